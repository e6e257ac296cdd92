// Properties of a conversion over many random images of every data version,
// odd version bytes, both kinds and any module mix.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "runs/Runs.h"
#include "runs/Treatment.h"
#include "image/Crc16.h"
#include "image/ImageFile.h"
#include "migration/Migration.h"
#include "support/Leftovers.h"
#include "support/MigrationTesting.h"
#include "support/RandomImages.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;

// What a run makes of the file, with nothing written.
ContentTreatment ConvertInMemory(std::span<const std::uint8_t> file) {
    return TreatContent({file}, Treatment::Convert, Language::German);
}

// False for a file that was already current as well as for one that failed.
bool Converts(const ContentTreatment& run) { return run.outcome == FileOutcome::Converted; }

// Family of a version code for the tally: 3, 4, 5, or 0 for anything else.
int FamilyOf(std::uint8_t version) { return version >= 0x30 && version < 0x60 ? version >> 4 : 0; }

TEST(ConversionProperties, AConvertedImageIsCurrentValidAndChangedOnlyWhereTheMigrationWrites) {
    // A fixed seed, so the image number in a failure message can be found again by running the
    // test once more.
    std::mt19937 random(6060);
    std::map<int, int> convertedByFamily;
    std::map<std::uint8_t, int> convertedByModule;
    int abandoned = 0;
    for (int i = 0; i < 3000; ++i) {
        const DataImage original = RandomImage(random);
        // Read before the conversion, because the converted image carries the new version code and
        // the family and the written ranges depend on the old one.
        const std::uint8_t version = VersionCodeOf(original);
        const ContentTreatment run = ConvertInMemory(original.bytes());
        if (!Converts(run)) {
            // Only images older than stage 60 count as abandoned; for the others there was nothing
            // to convert.
            abandoned += version < kStage60;
            continue;
        }
        ++convertedByFamily[FamilyOf(version)];
        // Counts slots, not images: the same module in two slots adds two.
        for (const auto& slot : run.facts.header.modules) ++convertedByModule[slot.code];
        const DataImage& converted = run.image;
        ASSERT_EQ(VersionCodeOf(converted), kStage60) << "image " << i;
        // The migration changes bytes under the checksum, so the stored one has to be worked out
        // again afterwards.
        ASSERT_EQ(ImageChecksum(converted), StoredChecksum(converted)) << "image " << i;
        ASSERT_EQ(converted.U8(block::kKindByte), original.U8(block::kKindByte)) << "image " << i;
        ASSERT_TRUE(ChangedOnlyWithin(original, converted, WrittenRanges(run.facts.header, version))) << "image " << i;

        // Feeds the result back in: it must load without complaint and be read as stage 60.
        const ContentTreatment again = ConvertInMemory(converted.bytes());
        ASSERT_EQ(again.loadStatus, status::kOk) << "image " << i;
        ASSERT_EQ(again.facts.header.versionCode, kStage60) << "image " << i << " is current once converted";
    }
    // Every family and every module the instrument knows went through the check.
    for (int family : {0, 3, 4, 5}) EXPECT_GT(convertedByFamily[family], 20) << "version family " << family;
    for (std::uint8_t code : kKnownModuleCodes) EXPECT_GT(convertedByModule[code], 20) << "module code " << int(code);
    // Without this bound the loop could pass while checking very little, as abandoned images skip
    // the assertions.
    EXPECT_LT(abandoned, 3000 / 2) << "most random images should convert";
}

TEST(ConversionProperties, OnDiskAConvertedFileIsExactlyTheConversionAndASecondRunLeavesIt) {
    std::mt19937 random(1604);
    TempDir dir;
    RunCounters totals;
    for (int i = 0; i < 300; ++i) {
        const DataImage original = RandomImage(random);
        std::vector<std::uint8_t> file(original.bytes().begin(), original.bytes().end());
        // Every fourth file runs on past the image; the rest is never read.
        if (i % 4 == 0) file.resize(kImageSize + 1 + random() % 5000, static_cast<std::uint8_t>(random()));
        // Odd numbers become .SET and even ones .PAR, so the overlong files, at multiples of four,
        // are all .PAR.
        const fs::path path = dir / ("F" + std::to_string(i) + (i % 2 ? ".SET" : ".PAR"));
        WriteBytes(path, file);

        // Worked out from the image without its tail, so a tail that influenced the conversion
        // would show as a difference.
        const ContentTreatment expected = ConvertInMemory(original.bytes());
        Session session;
        RunResult first;
        DateiConvert(session, PathText(path), first);
        const auto written = ReadBytes(path);
        if (Converts(expected)) {
            ASSERT_EQ(first.counters.converted, 1) << "file " << i;
            // A converted file ends with the image: the tail of an overlong file is dropped.
            ASSERT_EQ(written.size(), kImageSize) << "file " << i;
            ASSERT_TRUE(std::equal(written.begin(), written.end(), expected.image.bytes().begin())) << "file " << i;
        } else {
            ASSERT_EQ(first.counters.converted, 0) << "file " << i;
            // Compared with `file`, not with the image, so an overlong file that isn't converted
            // must keep its tail too.
            ASSERT_EQ(written, file) << "file " << i << " is left alone";
        }

        RunResult second;
        DateiConvert(session, PathText(path), second);
        // Holds for files that did not convert as well: a second run must not touch them either.
        ASSERT_EQ(ReadBytes(path), written) << "file " << i;
        if (Converts(expected)) {
            ASSERT_EQ(second.counters.upToDate, 1) << "file " << i;
        }
        totals.converted += first.counters.converted;
        totals.upToDate += first.counters.upToDate;
        totals.failed += first.counters.failed;
    }
    // The files share one folder, so a single look at the end finds what any of the 600 runs left
    // behind.
    EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
    // Totals of the first runs only; they show that both outcomes really occurred.
    EXPECT_GT(totals.converted, 150);
    EXPECT_GT(totals.upToDate, 0);
}

}  // namespace
}  // namespace morvane
