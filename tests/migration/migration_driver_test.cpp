// The driver: which stages a version code gets, the order of the steps, and
// that a conversion writes nothing outside the ranges it declares.
#include <gtest/gtest.h>

#include <random>

#include "support/MigrationReference.h"
#include "support/MigrationTesting.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

using namespace morvane::testing;

// One byte each stage always writes in the module table, and its value then.
struct StageMarker {
    int stage;
    std::size_t at;
    std::uint8_t value;
};
constexpr StageMarker kMarkers[] = {{kStage40, 0x207C, 0x00}, {kStage50, 0x207D, 0x03}, {kStage60, 0x2080, 0x02}};
constexpr std::uint8_t kUnwritten = 0xEE;

constexpr std::uint8_t kModuleCodes[] = {0, 1, 2, 8, 9, 10, 16, 24, 32, 33, 34, 40, 48, 49, 104, 112, 128, 152, 200, 3, 255};
constexpr std::uint8_t kCalcCodes[] = {0, 128, 129, 130, 131, 5, 255};

// A random image holding the given modules, with values the arithmetic can carry.
DataImage RandomImage(std::mt19937& random, std::uint8_t version) {
    DataImage image;
    Scramble(image, random());
    image.SetU8(block::kMajorDigit, static_cast<std::uint8_t>('0' + (version >> 4)));
    image.SetU8(block::kMinorDigit, static_cast<std::uint8_t>('0' + (version & 0x0F)));
    image.SetU8(block::kKindByte, kKindBackup);
    for (int slot = 0; slot < block::kModuleSlots; ++slot) {
        FitModule(image, slot, kModuleCodes[random() % std::size(kModuleCodes)], static_cast<std::int32_t>(random()));
        const std::size_t lower = ref::Lower(slot);
        const float picks[] = {0.0f, -0.0f, 25.0f, 675.0f, -675.0f, 168.0f};
        image.SetF32(lower + 0x37, picks[random() % std::size(picks)]);  // oxygen A
        image.SetF32(lower + 0x46, picks[random() % std::size(picks)]);  // oxygen B
        image.SetF32(lower + 0x44, picks[random() % std::size(picks)]);  // pH C
        image.SetF32(lower + 0x3B, picks[random() % std::size(picks)]);  // CO2 A
        image.SetU32(lower + 0x3F, random() % 2 ? ref::k59_2 : 0x42480000);  // CO2 B: 59.2 or 50.0
        image.SetU8(lower + 0x3A, static_cast<std::uint8_t>(random() % 8));
        image.SetU8(lower + 0x17, static_cast<std::uint8_t>(random() % 6));
    }
    for (int slot = 0; slot < block::kCalcSlots; ++slot) FitCalc(image, slot, kCalcCodes[random() % std::size(kCalcCodes)]);
    return image;
}

TEST(MigrationDriver, VersionCodeSelectsTheStages) {
    struct Case {
        char major, minor;
        std::vector<int> stages;
    };
    const Case cases[] = {
        {'3', '0', {kStage40, kStage50, kStage60}}, {0, 0, {kStage40, kStage50, kStage60}},
        {'2', '9', {kStage40, kStage50, kStage60}}, {'4', '0', {kStage50, kStage60}},
        {'4', '5', {kStage50, kStage60}},           {'5', '0', {kStage60}},
        {'5', '?', {kStage60}},                     {'6', '0', {}},
        {'9', '9', {}},
    };
    for (const Case& c : cases) {
        DataImage image = MakeImage(c.major, c.minor);
        for (const StageMarker& m : kMarkers) image.SetU8(m.at, kUnwritten);
        Session session = SessionWith(image);
        MigrateToCurrent(session);
        for (const StageMarker& m : kMarkers) {
            const bool applied = std::find(c.stages.begin(), c.stages.end(), m.stage) != c.stages.end();
            EXPECT_EQ(session.image.U8(m.at), applied ? m.value : kUnwritten)
                << "version code 0x" << std::hex << int(session.header.versionCode) << ", stage " << m.stage;
        }
    }
}

TEST(MigrationDriver, OtherStageValuesChangeNothing) {
    std::mt19937 random(77);
    for (int stage : {0x00, 0x30, 0x3F, 0x41, 0x45, 0x4F, 0x51, 0x5F, 0x61, 0x70, 0xC0, -0x40, 0x140}) {
        for (int i = 0; i < 20; ++i) {
            const DataImage image = RandomImage(random, 0x30);
            Session session = SessionWith(image);
            MigrateStage(session, stage);
            EXPECT_EQ(session.image, image) << "stage 0x" << std::hex << stage;
        }
    }
}

// Random images of every version holding random modules and calculation
// blocks: the driver's result equals the reference conversion, and no byte
// outside the declared ranges changes.
TEST(MigrationDriver, RandomImagesMatchTheReferenceAndStayWithinTheirRanges) {
    std::mt19937 random(2024);
    const std::uint8_t versions[] = {0x00, 0x30, 0x39, 0x40, 0x45, 0x4F, 0x50, 0x51, 0x5F};
    for (int i = 0; i < 600; ++i) {
        const std::uint8_t version = versions[i % std::size(versions)];
        const DataImage image = RandomImage(random, version);
        Session session = SessionWith(image);
        MigrateToCurrent(session);
        DataImage converted = session.image;
        converted.SetU8(block::kMajorDigit, '6');
        converted.SetU8(block::kMinorDigit, '0');
        StoreChecksum(converted);
        ASSERT_EQ(converted, ref::Convert(image)) << "image " << i << ", version 0x" << std::hex << int(version);
        ASSERT_TRUE(ChangedOnlyWithin(image, converted, WrittenRanges(session.header, version))) << "image " << i;
    }
}

TEST(WrittenRanges, SortedDisjointAndEmptyForACurrentFile) {
    DataImage image = MakeImage('3', '0');
    FitModule(image, 0, 8);
    FitModule(image, 1, 32);
    FitModule(image, 2, 40);
    FitCalc(image, 0, 129);
    FitCalc(image, 1, 131);
    const HeaderSummary header = SummarizeHeader(image);
    const std::vector<ByteRange> ranges = WrittenRanges(header, 0x30);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front(), (ByteRange{0x0000, 3}));  // checksum and major digit
    for (std::size_t i = 1; i < ranges.size(); ++i) EXPECT_LT(ranges[i - 1].end(), ranges[i].offset);
    EXPECT_LE(ranges.back().end(), kImageSize);
    EXPECT_TRUE(WrittenRanges(header, 0x60).empty());
    EXPECT_TRUE(WrittenRanges(header, 0x61).empty());
    // A later version code needs fewer stages and so fewer bytes.
    std::size_t total[3] = {};
    const std::uint8_t codes[] = {0x30, 0x40, 0x50};
    for (int k = 0; k < 3; ++k)
        for (const ByteRange& r : WrittenRanges(header, codes[k])) total[k] += r.length;
    EXPECT_GT(total[0], total[1]);
    EXPECT_GT(total[1], total[2]);
}

// The ranges of a 5.x file, written out from the layout: stage 0x60 only.
TEST(WrittenRanges, NameExactlyTheBytesOfTheStagesAFileNeeds) {
    DataImage image = MakeImage('5', '1');
    FitModule(image, 0, 32);  // OXY
    FitModule(image, 1, 8);   // PH
    FitModule(image, 2, 40);  // CO2
    FitCalc(image, 0, 131);
    FitCalc(image, 1, 129);
    const std::vector<ByteRange> expected = {
        {0x0000, 3},  {0x0004, 1},                                  // checksum and version digits
        {0x0817, 1},  {0x0846, 4},  {0x08D7, 10}, {0x0B8B, 0x47},  // OXY copy, B, section 0x6B-0xB1
        {0x0C3A, 9},  {0x0C44, 4},  {0x0CC5, 9},                   // PH copy
        {0x0F52, 8},  {0x0F5B, 8},  {0x0F7E, 2},  {0x0F81, 4},  {0x0FD1, 45},  // PH section
        {0x1044, 4},                                                // CO2 copy: only C
        {0x1352, 8},  {0x135B, 8},  {0x137E, 2},  {0x1381, 4},  {0x13D1, 45},  // CO2 section
        {0x1400, 0x50}, {0x1720, 3}, {0x18AE, 4},                  // calc 131, its section, calc 129
        {0x2080, 1},  {0x2086, 4},                                  // module table
        {0x2817, 1},  {0x2846, 4},  {0x28D7, 10},                  // upper copies
        {0x2C3A, 9},  {0x2C44, 4},  {0x2CC5, 9},  {0x3044, 4},  {0x3400, 0x50}, {0x38AE, 4},
    };
    EXPECT_EQ(WrittenRanges(SummarizeHeader(image), 0x51), expected);
}

}  // namespace
}  // namespace morvane
