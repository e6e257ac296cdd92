// OUT, PID and COMPA module slots; the calculation slots.
#include <gtest/gtest.h>

#include "support/MigrationReference.h"
#include "support/MigrationTesting.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

using namespace morvane::testing;
using namespace morvane::testing::ref;


// Covers the output, controller and comparator modules and both calculation slots, one stage at a
// time. ImageWith scrambles a 3.0 image, fits one module into the chosen slot, marks the others
// empty with 0xFF and sets both calculation codes. The tests then run MigrateStage on a session
// made from that image and compare the lower and upper records with the source image or with a
// patched copy of it.
DataImage ImageWith(std::uint8_t moduleCode, int slot, std::uint8_t calc0, std::uint8_t calc1, std::uint32_t seed = 9) {
    DataImage image = MakeImage('3', '0');
    Scramble(image, seed);
    for (int s = 0; s < block::kModuleSlots; ++s) FitModule(image, s, s == slot ? moduleCode : 0xFF);
    FitCalc(image, 0, calc0);
    FitCalc(image, 1, calc1);
    return image;
}

TEST(OutCopyStep, KeepsTwoAndThreeAndReplacesAnythingElseAtStage40) {
    for (int value = 0; value < 256; ++value) {
        // The mirrored value gives the two fields of a copy different contents: with value 2 this
        // is 253, so one field is kept and the other replaced. Over the loop each field still sees
        // all 256 values.
        const std::uint8_t other = static_cast<std::uint8_t>(255 - value);
        DataImage image = ImageWith(128, 1, 0, 0);
        image.SetU8(Lower(1) + 0x27, static_cast<std::uint8_t>(value));
        image.SetU8(Lower(1) + 0x9F, other);
        // Stays 3 whatever the lower copy holds, so a choice carried over from the lower copy
        // would show.
        image.SetU8(Upper(1) + 0x27, 3);
        image.SetU8(Upper(1) + 0x9F, static_cast<std::uint8_t>(value));
        Session session = SessionWith(image);
        MigrateStage(session, kStage40);
        // Only 2 and 3 survive; 0, 4 and 255 become 2.
        auto want = [](int v) { return (v == 2 || v == 3) ? v : 2; };
        EXPECT_EQ(session.image.U8(Lower(1) + 0x27), want(value)) << value;
        EXPECT_EQ(session.image.U8(Lower(1) + 0x9F), want(other)) << value;
        EXPECT_EQ(session.image.U8(Upper(1) + 0x27), 3) << value;
        EXPECT_EQ(session.image.U8(Upper(1) + 0x9F), want(value)) << value;
        // 0x3F lies just below 0x40, so the ranges are those of a file that needs all three
        // stages, and the single stage run here must stay inside them.
        EXPECT_TRUE(ChangedOnlyWithin(image, session.image, WrittenRanges(session.header, 0x3F)));
    }
}

// Module slots and calculation slots whose steps change nothing, at every stage;
// OUT outside stage 0x40 too.
TEST(OutputCalcSteps, SlotsWithNothingToChangeKeepEveryByte) {
    struct Case {
        std::uint8_t moduleCode;
        std::uint8_t calcCode;
        std::vector<int> stages;
    };
    const Case cases[] = {
        {152, 128, {kStage40, kStage50, kStage60}},  // PID, calc PH/PH
        {200, 0, {kStage40, kStage50, kStage60}},    // COMPA, no calculation block
        {0, 5, {kStage40, kStage50, kStage60}},      // BASE, unknown calc code
        {1, 132, {kStage40, kStage50, kStage60}},
        {2, 255, {kStage40, kStage50, kStage60}},
        {255, 127, {kStage40, kStage50, kStage60}},  // no module
        {3, 128, {kStage40, kStage50, kStage60}},    // a code the table does not know
        {128, 0, {kStage50, kStage60}},              // OUT
    };
    for (const Case& c : cases) {
        for (int slot = 0; slot < block::kModuleSlots; ++slot) {
            // The same calculation code goes into both slots, so one pass covers the module slot
            // and both calculation slots.
            const DataImage image = ImageWith(c.moduleCode, slot, c.calcCode, c.calcCode);
            for (int stage : c.stages) {
                // A fresh session for each stage keeps one stage's writes from being taken for
                // another's.
                Session session = SessionWith(image);
                MigrateStage(session, stage);
                // Reads whole 0x400-byte records. The shared sections lie inside the lower ones,
                // so they are covered without a read of their own.
                for (std::size_t at : {Lower(slot), Upper(slot), CalcLower(0), CalcUpper(0), CalcLower(1), CalcUpper(1)})
                    EXPECT_EQ(Read(session.image, at, 0x400), Read(image, at, 0x400))
                        << "module " << int(c.moduleCode) << " calc " << int(c.calcCode) << " stage " << std::hex
                        << stage << " record " << at;
            }
        }
    }
}

TEST(CalcSteps, EachBlockGetsItsFieldsInBothSlots) {
    struct Case {
        std::uint8_t calcCode;
        int stage;
        const Patches* copy;     // null: copies unchanged
        const Patches* section;  // null: section unchanged
    };
    // Block 129 changes at every stage, 130 at 0x40 only and 131 at 0x60 only. The rows with two
    // nulls matter as much as the others: they require that the stage leaves the block alone.
    const Case cases[] = {
        {129, kStage40, &kCalc129Copy40, nullptr}, {129, kStage50, &kCalc129Copy50, nullptr},
        {129, kStage60, &kCalc129Copy60, nullptr}, {130, kStage40, &kCalc130Copy40, nullptr},
        {130, kStage50, nullptr, nullptr},         {130, kStage60, nullptr, nullptr},
        {131, kStage40, nullptr, nullptr},         {131, kStage50, nullptr, nullptr},
        {131, kStage60, &kCalc131Copy60, &kCalc131Shared60},
    };
    for (const Case& c : cases) {
        for (int slot = 0; slot < block::kCalcSlots; ++slot) {
            // Only the slot under test gets the code; the other gets 0, meaning no calculation
            // block.
            const DataImage image =
                ImageWith(0xFF, 0, slot == 0 ? c.calcCode : 0, slot == 1 ? c.calcCode : 0, 40 + slot);
            // The expectation starts as the input and receives only the listed patches, so a
            // missing write and an extra one both fail the comparison.
            DataImage expected = image;
            if (c.copy) {
                Apply(expected, CalcLower(slot), *c.copy);
                Apply(expected, CalcUpper(slot), *c.copy);
            }
            // Applied once, unlike the copy patches, because the section exists only in the lower
            // record.
            if (c.section) Apply(expected, CalcSection(slot), *c.section);
            Session session = SessionWith(image);
            MigrateStage(session, c.stage);
            // Checks both slots, so a block converted in one slot must not disturb the empty one.
            for (int j = 0; j < block::kCalcSlots; ++j)
                for (std::size_t at : {CalcLower(j), CalcUpper(j)})
                    EXPECT_EQ(Read(session.image, at, 0x400), Read(expected, at, 0x400))
                        << "calc " << int(c.calcCode) << " in slot " << slot << " stage " << std::hex << c.stage
                        << " record " << at;
        }
    }
}

}  // namespace
}  // namespace morvane
