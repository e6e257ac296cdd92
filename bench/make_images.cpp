// Writes N valid data files of versions 3.x, 4.x and 5.x as memory cards
// below a folder (DIR/cardNNNNN/BACKUP/BACKUP01.PAR, PARASET/1.SET..5.SET),
// for the whole-process benchmark.
//
//   make_images N DIR
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "image/Crc16.h"
#include "image/DataImage.h"

int main(int argc, char** argv) {
    using namespace morvane;
    namespace fs = std::filesystem;
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_images N DIR\n");
        return 2;
    }
    const long count = std::atol(argv[1]);
    const fs::path root = argv[2];
    const char* names[] = {"BACKUP/BACKUP01.PAR", "PARASET/1.SET", "PARASET/2.SET",
                           "PARASET/3.SET",       "PARASET/4.SET", "PARASET/5.SET"};
    const char versions[][2] = {{'3', '0'}, {'4', '1'}, {'5', '1'}};
    const std::uint8_t modules[] = {8, 16, 24, 32, 40, 112, 128, 152, 200, 0};
    // Six files make a card: i / 6 picks the card and i % 6 the name. File 7 becomes
    // card00001/PARASET/1.SET with version 4.1, since 7 % 3 is 1. As 3 divides 6, a name has the
    // same version on every card; the backup is always 3.0.
    for (long i = 0; i < count; ++i) {
        char card[32];
        std::snprintf(card, sizeof card, "card%05ld", i / 6);
        const fs::path path = root / card / names[i % 6];
        fs::create_directories(path.parent_path());
        DataImage image;
        image.SetU8(block::kMajorDigit, static_cast<std::uint8_t>(versions[i % 3][0]));
        image.SetU8(block::kMinorDigit, static_cast<std::uint8_t>(versions[i % 3][1]));
        // This relies on the backup standing first in names.
        image.SetU8(block::kKindByte, i % 6 == 0 ? kKindBackup : kKindParameterSet);
        image.SetI32(block::kFrontSerial, static_cast<std::int32_t>(1000000 + i / 6));
        // The start moves on by one with each file, so module mixes vary. File 7 begins at
        // modules[7], which is 152, and wraps round after the last entry.
        for (int slot = 0; slot < block::kModuleSlots; ++slot)
            image.SetU8(block::ModuleCodeAt(slot), modules[(i + slot) % std::size(modules)]);
        image.SetU8(block::CalcCodeAt(0), static_cast<std::uint8_t>(128 + i % 4));
        // The checksum comes last; a field set after it would leave it stale.
        StoreChecksum(image);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        // A failed open shows here too, because writing to such a stream leaves it failed.
        if (!out) {
            std::fprintf(stderr, "make_images: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
