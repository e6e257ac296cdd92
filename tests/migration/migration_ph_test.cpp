// pH family (PH, PHU) and CO2 slots.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "support/MigrationReference.h"
#include "support/MigrationTesting.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

using namespace morvane::testing;
using namespace morvane::testing::ref;

// Code 8 has its copies rewritten at stage 60, code 40 keeps them; the tests that use both check
// what the two share.
constexpr std::uint8_t kPh852 = 8, kCo2 = 40;

// An image with the module in `slot` and nothing in the other slots.
DataImage ImageWith(std::uint8_t code, int slot, char major = '5', std::uint32_t seed = 3) {
    DataImage image = MakeImage(major, '1');
    Scramble(image, seed);
    // Set after Scramble, which may have changed the digits.
    image.SetU8(block::kMajorDigit, static_cast<std::uint8_t>(major));
    image.SetU8(block::kMinorDigit, '1');
    for (int s = 0; s < block::kModuleSlots; ++s) FitModule(image, s, s == slot ? code : 0xFF);
    FitCalc(image, 0, 0);
    FitCalc(image, 1, 0);
    // C of the lower copy must be finite and not zero here: NaN or infinity would stop stage 60,
    // and zero would put 168.0 in both copies.
    image.SetF32(Lower(slot) + 0x44, 25.0f);
    return image;
}

// Joins the two derived pairs, 0x3B/0x3F first and 0x32/0x36 second. Values() lays out its
// arguments in the same order, so the two must change together.
Bytes SectionValues(const DataImage& image, int slot) {
    return Cat({Read(image, Section(slot) + 0x3B, 8), Read(image, Section(slot) + 0x32, 8)});
}
Bytes Values(std::uint32_t at3B, std::uint32_t at3F, std::uint32_t at32, std::uint32_t at36) {
    return Cat({Le32(at3B), Le32(at3F), Le32(at32), Le32(at36)});
}

// Selectors 3 to 6 stay and the others become 1. The selector also fixes A: 1.5 for 4, 10.0 for 5,
// otherwise 7.0; B is always 59.2. The section then gets A - 1 and A + 1, so 10.0 gives 9.0 and
// 11.0, and B x 0.9 and B x 1.03, so 59.2 gives 53.28 and 60.976. Only S = 3 has 41.44 in place of
// 53.28.
TEST(PhSteps, SelectorDecidesCopiesAndSectionAtStage60) {
    struct Case {
        std::uint8_t s;
        std::uint8_t sAfter;
        std::uint32_t aAfter;
        Bytes section;  // 0x3B, 0x3F, 0x32, 0x36
    };
    const Case cases[] = {
        {3, 3, k7_0, Values(k6_0, k8_0, k41_44, k60_976)},
        {4, 4, k1_5, Values(0x3F000000, 0x40200000, k53_28, k60_976)},
        {5, 5, k10_0, Values(0x41100000, 0x41300000, k53_28, k60_976)},
        {6, 6, k7_0, Values(k6_0, k8_0, k53_28, k60_976)},
        {0, 1, k7_0, Values(k6_0, k8_0, k53_28, k60_976)},
        {1, 1, k7_0, Values(k6_0, k8_0, k53_28, k60_976)},
        {2, 1, k7_0, Values(k6_0, k8_0, k53_28, k60_976)},
        {7, 1, k7_0, Values(k6_0, k8_0, k53_28, k60_976)},
        {255, 1, k7_0, Values(k6_0, k8_0, k53_28, k60_976)},
    };
    for (const Case& c : cases) {
        for (int slot = 0; slot < block::kModuleSlots; ++slot) {
            DataImage image = ImageWith(kPh852, slot);
            image.SetU8(Lower(slot) + 0x3A, c.s);
            image.SetU8(Upper(slot) + 0x3A, 9);  // the upper copy is tested by itself
            Session session = SessionWith(image);
            MigrateStage(session, kStage60);
            const DataImage& out = session.image;
            EXPECT_EQ(out.U8(Lower(slot) + 0x3A), c.sAfter) << "S " << int(c.s);
            EXPECT_EQ(Read(out, Lower(slot) + 0x3B, 8), Cat({Le32(c.aAfter), Le32(k59_2)})) << "S " << int(c.s);
            // The 9 put into the upper copy becomes 1 whatever the lower selector is: each copy is
            // normalised by its own selector, while the section follows the lower one.
            EXPECT_EQ(out.U8(Upper(slot) + 0x3A), 1);
            EXPECT_EQ(Read(out, Upper(slot) + 0x3B, 8), Cat({Le32(k7_0), Le32(k59_2)}));
            for (std::size_t copy : {Lower(slot), Upper(slot)})
                EXPECT_EQ(Read(out, copy + 0xC5, 9), Hex("0A 00 33 00 40 7D 44 B8 0B"));
            EXPECT_EQ(SectionValues(out, slot), c.section) << "S " << int(c.s) << " slot " << slot;
            for (const Patch& p : kPhShared60) EXPECT_EQ(Read(out, Section(slot) + p.at, p.bytes.size()), p.bytes);
            // These two section bytes must come through with their scrambled values.
            EXPECT_EQ(out.U8(Section(slot) + 0x3A), image.U8(Section(slot) + 0x3A));
            EXPECT_EQ(out.U8(Section(slot) + 0x60), image.U8(Section(slot) + 0x60));
            // Catches a stray write that the value checks above would miss. The second argument is
            // a version code, not an offset.
            EXPECT_TRUE(ChangedOnlyWithin(image, out, WrittenRanges(session.header, 0x5F)));
        }
    }
}

TEST(PhSteps, EveryPhFamilyCodeGetsTheSteps) {
    for (std::uint8_t code : {8, 9, 10, 104, 112}) {
        DataImage image = ImageWith(code, 1);
        // Selector 4 gives 0.5 and 2.5 at 0x3B and 0x3F, unlike the 6.0 and 8.0 of the default, so
        // a code whose selector was ignored would fail here.
        image.SetU8(Lower(1) + 0x3A, 4);
        Session session = SessionWith(image);
        MigrateStage(session, kStage60);
        EXPECT_EQ(SectionValues(session.image, 1), Values(0x3F000000, 0x40200000, k53_28, k60_976)) << int(code);
    }
}

TEST(PhSteps, Co2SlotKeepsItsCopiesAndDerivesTheSectionFromThem) {
    struct Case {
        std::uint8_t s;
        float a;
        // Held as bits so that a NaN reaches the image exactly as written.
        std::uint32_t bBits;
        Bytes section;
    };
    const Case cases[] = {
        {2, 5.5f, 0x42480000, Values(0x40900000, 0x40D00000, 0x42340000, 0x424E0000)},  // 4.5 6.5 45.0 51.5
        {3, 5.5f, 0x42480000, Values(k6_0, k8_0, k41_44, k60_976)},
        {3, 0.0f, 0x7FC00000, Values(k6_0, k8_0, k41_44, k60_976)},  // A and B play no part
        {9, -3.0f, k59_2, Values(0xC0800000, 0xC0000000, k53_28, k60_976)},
    };
    for (const Case& c : cases) {
        DataImage image = ImageWith(kCo2, 2);
        image.SetU8(Lower(2) + 0x3A, c.s);
        image.SetF32(Lower(2) + 0x3B, c.a);
        image.SetU32(Lower(2) + 0x3F, c.bBits);
        Session session = SessionWith(image);
        MigrateStage(session, kStage60);
        EXPECT_EQ(SectionValues(session.image, 2), c.section) << "S " << int(c.s);
        for (std::size_t copy : {Lower(2), Upper(2)}) {
            // Nine bytes from 0x3A take in S, A and B together; the nine at 0xC5 are those a pH
            // slot has overwritten.
            EXPECT_EQ(Read(session.image, copy + 0x3A, 9), Read(image, copy + 0x3A, 9));
            EXPECT_EQ(Read(session.image, copy + 0xC5, 9), Read(image, copy + 0xC5, 9));
        }
    }
}

// Only C of the lower copy decides. Zero there sets the flag to 0x01 and puts 168.0 in both
// copies, although the upper one held 25.0; a zero in the upper copy alone is left as it is, with
// flag 0x03. The subnormal row would fail if the comparison used a tolerance or flushed subnormals
// to zero.
TEST(PhSteps, ZeroCInTheLowerCopyGivesBothCopies168) {
    struct Case {
        std::uint32_t lower, upper;
        std::uint8_t flag;
        std::uint32_t lowerAfter, upperAfter;
    };
    constexpr std::uint32_t k25 = 0x41C80000;
    const Case cases[] = {
        {0x00000000, k25, 0x01, k168_0, k168_0},
        {0x80000000, k25, 0x01, k168_0, k168_0},  // -0.0 counts as zero
        {k25, 0x00000000, 0x03, k25, 0x00000000},
        {0x00000001, 0x00000000, 0x03, 0x00000001, 0x00000000},  // the smallest subnormal is not zero
    };
    for (std::uint8_t code : {kPh852, kCo2}) {
        for (const Case& c : cases) {
            DataImage image = ImageWith(code, 0);
            // S = 3 keeps the scrambled A and B out of the arithmetic; with another selector a CO2
            // slot could throw on them before the flag is checked.
            image.SetU8(Lower(0) + 0x3A, 3);
            image.SetU32(Lower(0) + 0x44, c.lower);
            image.SetU32(Upper(0) + 0x44, c.upper);
            Session session = SessionWith(image);
            MigrateStage(session, kStage60);
            EXPECT_EQ(session.image.U8(Section(0) + 0xB7), c.flag) << std::hex << c.lower;
            EXPECT_EQ(session.image.U32(Lower(0) + 0x44), c.lowerAfter) << std::hex << c.lower;
            EXPECT_EQ(session.image.U32(Upper(0) + 0x44), c.upperAfter) << std::hex << c.lower;
        }
    }
}

TEST(PhSteps, Stage40FillsTheSectionAndStage50ChangesNothing) {
    for (std::uint8_t code : {kPh852, kCo2}) {
        const DataImage image = ImageWith(code, 1, '3');
        Session session = SessionWith(image);
        MigrateStage(session, kStage40);
        for (const Patch& p : kPhShared40)
            EXPECT_EQ(Read(session.image, Section(1) + p.at, p.bytes.size()), p.bytes) << int(code);
        // Stage 40 writes to the section only, so the copies are compared with the input image.
        EXPECT_EQ(Read(session.image, Lower(1), 0x320), Read(image, Lower(1), 0x320));
        EXPECT_EQ(Read(session.image, Upper(1), 0x400), Read(image, Upper(1), 0x400));

        // Starts again from the untouched image, so that a change made by stage 40 can't be taken
        // for one of stage 50.
        Session at50 = SessionWith(image);
        MigrateStage(at50, kStage50);
        EXPECT_EQ(Read(at50.image, Lower(1), 0x400), Read(image, Lower(1), 0x400));
        EXPECT_EQ(Read(at50.image, Upper(1), 0x400), Read(image, Upper(1), 0x400));
    }
}

// NaN, infinity and a product beyond the range of a single must all throw instead of being stored.
// The largest single is finite itself, but times 1.03 it overflows. The pH rows cover only C,
// because stage 60 replaces A and B of a pH slot with fixed values.
TEST(PhSteps, ValuesTheArithmeticCannotCarryAreConversionErrors) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::uint8_t code;
        std::size_t at;
        float value;
        const char* what;
    };
    const Case cases[] = {
        {kPh852, 0x44, kNan, "pH: C NaN"},        {kPh852, 0x44, kInf, "pH: C infinite"},
        {kCo2, 0x44, -kInf, "CO2: C -infinite"},  {kCo2, 0x3B, kNan, "CO2: A NaN"},
        {kCo2, 0x3B, kInf, "CO2: A infinite"},    {kCo2, 0x3F, kNan, "CO2: B NaN"},
        {kCo2, 0x3F, -kInf, "CO2: B -infinite"},  {kCo2, 0x3F, std::numeric_limits<float>::max(), "CO2: B x 1.03 overflows"},
    };
    for (const Case& c : cases) {
        DataImage image = ImageWith(c.code, 0);
        // S = 2 makes the CO2 slot compute with A and B; under 3 their bad values would go
        // unnoticed.
        image.SetU8(Lower(0) + 0x3A, 2);
        image.SetF32(Lower(0) + 0x3B, 5.5f);
        image.SetF32(Lower(0) + 0x3F, 50.0f);
        // Must come after the good values above, since it overwrites one of them. Exactly one
        // input is bad in each case, so the throw can be put down to it.
        image.SetF32(Lower(0) + c.at, c.value);
        Session session = SessionWith(image);
        MigrateStage(session, kStage40);
        MigrateStage(session, kStage50);
        // Taken after stages 40 and 50, which do write to the section.
        const DataImage beforeStage60 = session.image;
        EXPECT_THROW(MigrateStage(session, kStage60), ConversionError) << c.what;
        // Nothing of the shared step was written before the error.
        EXPECT_EQ(Read(session.image, Section(0), 0xE0), Read(beforeStage60, Section(0), 0xE0)) << c.what;
    }
    // With S = 3 the shared step never computes with A and B.
    DataImage image = ImageWith(kCo2, 0);
    image.SetU8(Lower(0) + 0x3A, 3);
    image.SetF32(Lower(0) + 0x3B, kNan);
    image.SetF32(Lower(0) + 0x3F, kInf);
    Session session = SessionWith(image);
    // C is still the 25.0 from ImageWith, so A and B are the only bad inputs here.
    EXPECT_NO_THROW(MigrateStage(session, kStage60));
}

}  // namespace
}  // namespace morvane
