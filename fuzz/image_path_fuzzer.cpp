// libFuzzer target: the whole way of one file through the tool, in memory.
// The input is the file. It is validated as it stands; then, so that the
// fuzzer gets past the checksum, its first 16,384 bytes are sealed with a
// checksum that holds and taken through report, every stage it needs, stamp
// and checksum, checking what a converted file must be.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>

#include "image/Crc16.h"
#include "support/InMemoryRun.h"

namespace {

using namespace morvane;
using morvane::testing::ConvertInMemory;

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Language language = static_cast<Language>(size % kLanguageCount);
    ConvertInMemory({data, size}, language);

    DataImage sealed;
    std::copy_n(data, std::min(size, kImageSize), sealed.bytes().begin());
    StoreChecksum(sealed);
    const auto run = ConvertInMemory(sealed.bytes(), language);
    if (!run.converted) return 0;

    const DataImage& converted = run.image;
    Require(VersionCodeOf(converted) == kStage60, "a converted image reads 6.0");
    Require(ImageChecksum(converted) == StoredChecksum(converted), "a converted image has a valid checksum");
    Require(converted.U8(block::kKindByte) == sealed.U8(block::kKindByte), "the kind byte stays");
    std::array<bool, kImageSize> writable{};
    for (const auto& range : WrittenRanges(run.header, VersionCodeOf(sealed)))
        for (std::size_t at = range.offset; at < range.end() && at < kImageSize; ++at) writable[at] = true;
    for (std::size_t at = 0; at < kImageSize; ++at)
        Require(writable[at] || converted.U8(at) == sealed.U8(at), "nothing changes outside the written ranges");
    // Converting the result again finds it current.
    const auto again = ConvertInMemory(converted.bytes(), language);
    Require(again.loadStatus == status::kOk && again.header.versionCode >= kStage60, "a converted image is up to date");
    return 0;
}
