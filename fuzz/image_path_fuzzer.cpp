// libFuzzer target: the whole way of one file through the tool, in memory,
// by the treatment the runs use (TreatContent). The input is the file. It is
// treated as it stands; then, so that the fuzzer gets past the checksum, its
// first 16,384 bytes are sealed with a checksum that holds and treated again,
// checking what a converted file must be.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>

#include "image/Crc16.h"
#include "migration/Migration.h"
#include "runs/Treatment.h"

namespace {

using namespace morvane;

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

ContentTreatment Convert(std::span<const std::uint8_t> file, Language language) {
    return TreatContent({file}, Treatment::Convert, language);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Language language = static_cast<Language>(size % kLanguageCount);
    Convert({data, size}, language);

    DataImage sealed;
    std::copy_n(data, std::min(size, kImageSize), sealed.bytes().begin());
    StoreChecksum(sealed);
    const auto run = Convert(sealed.bytes(), language);
    // A check and an inspection decide as the conversion does; only the outcome says what they did.
    const bool converts = run.outcome == FileOutcome::Converted;
    const auto checked = TreatContent({sealed.bytes()}, Treatment::Check, language);
    const auto inspected = TreatContent({sealed.bytes()}, Treatment::Inspect, language);
    Require(checked.outcome == (converts ? FileOutcome::WouldConvert : run.outcome),
            "a check finds what converting does");
    Require(!converts || checked.image == run.image, "a check converts as converting does");
    Require(inspected.outcome ==
                (converts || run.outcome == FileOutcome::ConversionFailed ? FileOutcome::NeedsConversion : run.outcome),
            "an inspection finds what converting does");
    Require(checked.report == run.report && inspected.report == run.report, "the report is the treatment's own");
    if (!converts) return 0;

    const DataImage& converted = run.image;
    Require(VersionCodeOf(converted) == kStage60, "a converted image reads 6.0");
    Require(ImageChecksum(converted) == StoredChecksum(converted), "a converted image has a valid checksum");
    Require(converted.U8(block::kKindByte) == sealed.U8(block::kKindByte), "the kind byte stays");
    std::array<bool, kImageSize> writable{};
    for (const auto& range : WrittenRanges(run.facts.header, VersionCodeOf(sealed)))
        for (std::size_t at = range.offset; at < range.end() && at < kImageSize; ++at) writable[at] = true;
    for (std::size_t at = 0; at < kImageSize; ++at)
        Require(writable[at] || converted.U8(at) == sealed.U8(at), "nothing changes outside the written ranges");
    // Converting the result again finds it current.
    const auto again = Convert(converted.bytes(), language);
    Require(again.outcome == FileOutcome::UpToDate, "a converted image is up to date");
    return 0;
}
