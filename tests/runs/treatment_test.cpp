// A file's treatment is decided by its content alone: a run that reads and
// writes the file ends where the in-memory treatment of the same bytes ends.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "image/Crc16.h"
#include "runs/FileTreatment.h"
#include "runs/Runs.h"
#include "runs/Treatment.h"
#include "support/Leftovers.h"
#include "support/RandomImages.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Bytes = std::vector<std::uint8_t>;

// A random file, now and then spoilt the ways a card's files are.
Bytes RandomFile(std::mt19937& random) {
    DataImage image = RandomImage(random);
    switch (random() % 8) {
        case 0: image.SetU8(0x1000, static_cast<std::uint8_t>(image.U8(0x1000) ^ 0x5A)); break;  // checksum
        case 1:
            image.SetU8(block::kKindByte, 'X');
            Seal(image);
            break;  // unknown kind
        case 2:
            // A value the migration cannot carry over: NaN where the CO2 module's new layout computes with it.
            image.SetU8(block::kMajorDigit, '3');
            FitModule(image, 0, 40);
            image.SetU32(block::ModuleRecordLower(0) + 0x44, 0x7FC00000u);
            Seal(image);
            break;
        default: break;
    }
    Bytes file = ImageBytes(image);
    switch (random() % 6) {
        case 0: file.resize(random() % kImageSize); break;                   // too short
        case 1: file.resize(kImageSize + 1 + random() % 3000, 0xEE); break;  // runs on past the image
        default: break;
    }
    return file;
}

TEST(TreatContent, TreatFileEndsWhereTheContentsTreatmentEnds) {
    const Treatment treatments[] = {Treatment::Convert, Treatment::Check, Treatment::Inspect};
    std::mt19937 random(1960);
    TempDir dir;
    std::map<FileOutcome, int> seen;
    for (int i = 0; i < 400; ++i) {
        const Bytes original = RandomFile(random);
        const Treatment treatment = treatments[random() % std::size(treatments)];
        const Language language = static_cast<Language>(random() % kLanguageCount);
        const fs::path path = dir / ("F" + std::to_string(i) + ".PAR");
        WriteBytes(path, original);
        const std::string shown = PathText(path);
        const std::string name = "file " + std::to_string(i);

        const ContentTreatment expected = TreatContent({original, false, shown}, treatment, language);
        Session session;
        session.language = language;
        session.image.bytes().fill(0x33);  // what an earlier file left behind
        FileOptions options;
        options.treatment = treatment;
        const FileResult result = TreatFile(session, path, shown, options);

        ++seen[expected.outcome];
        ASSERT_EQ(result.outcome, expected.outcome) << name;
        EXPECT_EQ(result.loadStatus, expected.loadStatus) << name;
        EXPECT_EQ(result.report, expected.report) << name;
        EXPECT_EQ(result.facts.reported, expected.facts.reported) << name;
        EXPECT_EQ(result.facts.kind, expected.facts.kind) << name;
        EXPECT_EQ(result.facts.majorDigit, expected.facts.majorDigit) << name;
        EXPECT_EQ(result.facts.minorDigit, expected.facts.minorDigit) << name;
        EXPECT_EQ(result.facts.frontSerial, expected.facts.frontSerial) << name;
        EXPECT_EQ(result.facts.header, expected.facts.header) << name;
        const Bytes now = ReadBytes(path);
        if (result.outcome == FileOutcome::Converted)
            EXPECT_EQ(now, ImageBytes(expected.image)) << name << ": the file is the converted image";
        else
            EXPECT_EQ(now, original) << name << ": the file is left as it was";
    }
    // Every outcome the content decides came up.
    for (const FileOutcome outcome : {FileOutcome::Defective, FileOutcome::UpToDate, FileOutcome::NeedsConversion,
                                      FileOutcome::WouldConvert, FileOutcome::Converted, FileOutcome::ConversionFailed})
        EXPECT_GT(seen[outcome], 3) << RuleFor(outcome).name << " " << static_cast<int>(outcome);
}

}  // namespace
}  // namespace morvane
