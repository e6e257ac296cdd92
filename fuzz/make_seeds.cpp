// Writes a seed corpus for the fuzzer: images of every data version, both
// kinds and many module mixes, each with a checksum that holds.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/RandomImages.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER [COUNT]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int count = argc > 2 ? std::stoi(argv[2]) : 64;
    std::filesystem::create_directories(folder);
    std::mt19937 random(20240601);
    for (int i = 0; i < count; ++i) {
        const morvane::DataImage image = morvane::testing::RandomImage(random);
        std::ofstream out(folder / ("seed-" + std::to_string(i) + ".par"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    return 0;
}
