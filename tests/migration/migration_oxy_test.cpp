// Oxygen-family slots (OXY).
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "support/MigrationReference.h"
#include "support/MigrationTesting.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

using namespace morvane::testing;
using namespace morvane::testing::ref;

// One of the codes that EachStageFillsItsRanges runs through; the tests after it use this one
// alone.
constexpr std::uint8_t kOxy892 = 32;
// Bit patterns of the singles 675.0 and 25.0, held as integers so that a test can step to the
// neighbouring single with +1 or -1 and set the sign with the top bit.
constexpr std::uint32_t k675 = 0x4428C000, k25 = 0x41C80000;

// Builds a 3.0 image with the module in one slot and 0xFF in the others. The digits are set again
// after Scramble, so the version holds whatever the seed put there.
DataImage ImageWith(std::uint8_t code, int slot, std::uint32_t seed = 5) {
    DataImage image = MakeImage('3', '0');
    Scramble(image, seed);
    image.SetU8(block::kMajorDigit, '3');
    image.SetU8(block::kMinorDigit, '0');
    for (int s = 0; s < block::kModuleSlots; ++s) FitModule(image, s, s == slot ? code : 0xFF);
    FitCalc(image, 0, 0);
    FitCalc(image, 1, 0);
    // A (0x37) and B (0x46) of the lower copy get a plain 25.0: left scrambled, they could be NaN,
    // which stage 60 refuses, or a zero B, which takes another path.
    image.SetU32(Lower(slot) + 0x37, k25);
    image.SetU32(Lower(slot) + 0x46, k25);
    return image;
}

TEST(OxySteps, EachStageFillsItsRanges) {
    struct StageCase {
        int stage;
        const Patches& copy;
        const Patches& section;
    };
    const StageCase cases[] = {{kStage40, kOxyCopy40, kOxyShared40},
                               {kStage50, kOxyCopy50, kOxyShared50},
                               {kStage60, kOxyCopy60, kOxyShared60}};
    for (std::uint8_t code : {32, 33, 34, 48, 49}) {
        for (const StageCase& c : cases) {
            // Spreads the codes over the slots: 32 goes to slot 2, 33 and 48 to slot 0, 34 and 49
            // to slot 1.
            const int slot = code % 3;
            const DataImage image = ImageWith(code, slot);
            // A fresh session for each stage, so a stage is checked from the 3.0 image and not on
            // top of what an earlier stage wrote.
            Session session = SessionWith(image);
            MigrateStage(session, c.stage);
            for (std::size_t copy : {Lower(slot), Upper(slot)})
                for (const Patch& p : c.copy)
                    EXPECT_EQ(Read(session.image, copy + p.at, p.bytes.size()), p.bytes) << int(code) << " " << c.stage;
            for (const Patch& p : c.section)
                EXPECT_EQ(Read(session.image, Section(slot) + p.at, p.bytes.size()), p.bytes) << int(code) << " " << c.stage;
        }
    }
}

// A selector of 4 becomes 3 in either copy, but only the lower copy picks the limits. The pair (1,
// 3) gives `first` although the upper copy holds 3, and (2, 4) gives `other` although the upper
// one turns into 3.
TEST(OxySteps, LowerCopySelectorChoosesTheLimits) {
    struct Case {
        std::uint8_t lowerS, upperS;
        std::uint8_t lowerAfter, upperAfter;
        Bytes limits;  // section 0x6C, 0x70, 0x74
    };
    const Bytes first = Cat({Le32(0xC2C80000), Le32(0xC4610000), Le32(0xC1F00000)});
    const Bytes second = Cat({Le32(0xC3BB8000), Le32(0xC4034000), Le32(0xC3610000)});
    const Bytes other = Cat({Le32(0xC2480000), Le32(0xC2DC0000), Le32(0xC1F00000)});
    const Case cases[] = {
        {4, 1, 3, 1, second}, {3, 4, 3, 3, second}, {1, 3, 1, 3, first}, {2, 4, 2, 3, other},
        {0, 0, 0, 0, other},  {5, 5, 5, 5, other},  {255, 9, 255, 9, other},
    };
    for (const Case& c : cases) {
        DataImage image = ImageWith(kOxy892, 0);
        image.SetU8(Lower(0) + 0x17, c.lowerS);
        image.SetU8(Upper(0) + 0x17, c.upperS);
        Session session = SessionWith(image);
        MigrateStage(session, kStage60);
        EXPECT_EQ(session.image.U8(Lower(0) + 0x17), c.lowerAfter) << int(c.lowerS);
        EXPECT_EQ(session.image.U8(Upper(0) + 0x17), c.upperAfter) << int(c.upperS);
        EXPECT_EQ(Read(session.image, Section(0) + 0x6C, 12), c.limits) << int(c.lowerS);
    }
}

// The flag at 0xB0 is 0x01 when B of the lower copy is zero, otherwise 0x03; the one at 0xB1 is
// 0x02 when A is 675.0 of either sign, otherwise 0x03. A zero B in the lower copy puts 168.0 in
// both copies, even where the upper held 25.0; a zero in the upper copy alone changes nothing.
TEST(OxySteps, ZeroBAndA675SetTheFlags) {
    struct Case {
        std::uint32_t aLower;
        std::uint32_t bLower, bUpper;
        std::uint8_t bFlag, aFlag;
        std::uint32_t bLowerAfter, bUpperAfter;
    };
    const float kInf = std::numeric_limits<float>::infinity();
    const std::uint32_t inf = std::bit_cast<std::uint32_t>(kInf);
    const Case cases[] = {
        {k675, 0x00000000, k25, 0x01, 0x02, k168_0, k168_0},
        {k675 | 0x80000000, 0x80000000, k25, 0x01, 0x02, k168_0, k168_0},  // -675.0; -0.0 counts as zero
        {k675 + 1, k25, 0x00000000, 0x03, 0x03, k25, 0x00000000},            // the next single above 675.0
        {k675 - 1, k25, k25, 0x03, 0x03, k25, k25},                          // the next single below
        {0x00000000, inf, k25, 0x03, 0x03, inf, k25},                        // infinity is not zero
        {inf, k25, k25, 0x03, 0x03, k25, k25},                               // nor 675
    };
    for (const Case& c : cases) {
        DataImage image = ImageWith(kOxy892, 1);
        image.SetU32(Lower(1) + 0x37, c.aLower);
        image.SetU32(Lower(1) + 0x46, c.bLower);
        image.SetU32(Upper(1) + 0x46, c.bUpper);
        Session session = SessionWith(image);
        MigrateStage(session, kStage60);
        EXPECT_EQ(session.image.U8(Section(1) + 0xB0), c.bFlag) << std::hex << c.bLower;
        EXPECT_EQ(session.image.U8(Section(1) + 0xB1), c.aFlag) << std::hex << c.aLower;
        EXPECT_EQ(session.image.U32(Lower(1) + 0x46), c.bLowerAfter) << std::hex << c.bLower;
        EXPECT_EQ(session.image.U32(Upper(1) + 0x46), c.bUpperAfter) << std::hex << c.bLower;
        // The upper A still holds its scrambled value, since A is only looked at and not
        // rewritten.
        EXPECT_EQ(session.image.U32(Upper(1) + 0x37), image.U32(Upper(1) + 0x37));
    }
}

TEST(OxySteps, NanInTheLowerCopyIsAConversionError) {
    for (std::size_t at : {0x37, 0x46}) {
        DataImage image = ImageWith(kOxy892, 2);
        image.SetU32(Lower(2) + at, 0x7FC00000);
        Session session = SessionWith(image);
        // Stages 40 and 50 must pass with the NaN in place; only stage 60 compares the value.
        MigrateStage(session, kStage40);
        MigrateStage(session, kStage50);
        // Taken after stage 50, so the comparison below shows just what stage 60 did to the
        // section before it threw.
        const DataImage before = session.image;
        EXPECT_THROW(MigrateStage(session, kStage60), ConversionError) << std::hex << at;
        EXPECT_EQ(Read(session.image, Section(2), 0xE0), Read(before, Section(2), 0xE0));
    }
}

}  // namespace
}  // namespace morvane
