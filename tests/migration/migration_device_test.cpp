// Device level: selection masks, device block, module table, general record.
#include <gtest/gtest.h>

#include <array>

#include "support/MigrationReference.h"
#include "support/MigrationTesting.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

using namespace morvane::testing;

// Checks the writes that do not depend on a fitted module: four mask bytes derived from three
// selection bytes, the fixed fields of each stage, and four choice bytes in the general record.
// Each test plants values in a 3.0 image, runs single stages through MigrateStage and compares the
// session's image with expected bytes or with the source image.
constexpr std::size_t kSel04 = 0x0044, kSel05 = 0x0045, kSel23 = 0x0063, kMasks = 0x2072;

struct MaskCase {
    std::uint8_t sel23, sel05, sel04;
    std::array<std::uint8_t, 4> masks;  // module table +0x32..+0x35
};
// In these rows 2 gives mask 0x01, 3 gives 0x02 and 4 gives 0x04, except that 4 in sel23 gives
// none. sel23 feeds +0x32, sel05 feeds +0x34 and sel04 feeds +0x33, so the order of the inputs is
// not the order of the masks. For {3, 3, 4}, sel05 yields 0x02, which +0x32 already holds, so
// +0x34 is cleared, and sel04 keeps its 0x04 at +0x33.
constexpr MaskCase kMaskCases[] = {
    {3, 3, 4, {0x02, 0x04, 0x00, 0x00}},  // +0x34 collides with +0x32
    {2, 4, 4, {0x01, 0x00, 0x04, 0x00}},  // +0x33 collides with +0x34
    {2, 2, 3, {0x01, 0x02, 0x00, 0x00}},  // +0x33 compared with the cleared +0x34
    {4, 0, 0, {0x00, 0x00, 0x00, 0x00}},  // 4 gives no mask from +0x23
    {2, 3, 4, {0x01, 0x04, 0x02, 0x00}},
    {3, 2, 2, {0x02, 0x00, 0x01, 0x00}},  // +0x33 equals +0x34
    {0, 2, 2, {0x00, 0x00, 0x01, 0x00}},
    {1, 1, 1, {0x00, 0x00, 0x00, 0x00}},
    {5, 5, 5, {0x00, 0x00, 0x00, 0x00}},
    {255, 255, 255, {0x00, 0x00, 0x00, 0x00}},
};

TEST(SelectionMaskStep, CollisionsKeepTheHigherPrioritySource) {
    for (const MaskCase& c : kMaskCases) {
        DataImage image = MakeImage('3', '0');
        image.SetU8(kSel23, c.sel23);
        image.SetU8(kSel05, c.sel05);
        image.SetU8(kSel04, c.sel04);
        // The masks start non-zero so that an expected 0x00 proves a write and not a byte left
        // alone.
        image.Write(kMasks, Bytes{0xAA, 0xBB, 0xCC, 0xDD});
        Session session = SessionWith(image);
        MigrateStage(session, kStage40);
        EXPECT_EQ(Read(session.image, kMasks, 4), Bytes(c.masks.begin(), c.masks.end()))
            << "selection bytes " << int(c.sel23) << ", " << int(c.sel05) << ", " << int(c.sel04);
        // Reads 0x0044 and 0x0045 together: the step may read the selection bytes but must not
        // alter them.
        EXPECT_EQ(Read(session.image, kSel04, 2), Read(image, kSel04, 2));
        EXPECT_EQ(session.image.U8(kSel23), c.sel23);
    }
}

TEST(DeviceSteps, EachStageWritesItsFields) {
    struct StageCase {
        int stage;
        std::vector<std::pair<std::size_t, Bytes>> expected;  // image offset, bytes
    };
    const StageCase cases[] = {
        {kStage40,
         {{0x006F, Hex("05 00 05 00")}, {0x008F, Hex("01 02 01 01")}, {0x00E8, Hex("01 01")}, {0x207C, Hex("00")}}},
        {kStage50, {{0x207D, Hex("03 8E 0B")}}},
        {kStage60, {{0x2080, Hex("02")}, {0x2086, Hex("00 00 00 01")}}},
    };
    for (const StageCase& c : cases) {
        DataImage image = MakeImage('3', '0');
        Scramble(image, 7);
        // Without modules or calculation blocks, a byte changed outside the declared ranges must
        // come from the device-level steps.
        image.SetU8(block::ModuleCodeAt(0), 0xFF);  // no module in any slot
        image.SetU8(block::ModuleCodeAt(1), 0xFF);
        image.SetU8(block::ModuleCodeAt(2), 0xFF);
        image.SetU8(block::CalcCodeAt(0), 0);
        image.SetU8(block::CalcCodeAt(1), 0);
        Session session = SessionWith(image);
        MigrateStage(session, c.stage);
        for (const auto& [at, bytes] : c.expected)
            EXPECT_EQ(Read(session.image, at, bytes.size()), bytes) << "stage " << std::hex << c.stage << " at " << at;
        // WrittenRanges takes a file's version code, not a stage. One below the stage, such as
        // 0x4F for 0x50, selects that stage and the later ones, so this is an outer bound and the
        // list above checks the stage's own bytes.
        EXPECT_TRUE(ChangedOnlyWithin(image, session.image, WrittenRanges(session.header, c.stage - 1)))
            << "stage " << std::hex << c.stage;
    }
}

TEST(GeneralRecordStep, ReplacesAnyValueButTwoAndThreeInEachCopyByItself) {
    // Two bytes in the lower copy and the same two 0x2000 higher in the upper copy.
    const std::size_t bytes[] = {0x0160, 0x01D8, 0x2160, 0x21D8};
    for (int value = 0; value < 256; ++value) {
        DataImage image = MakeImage('3', '0');
        for (std::size_t at : bytes) image.SetU8(at, static_cast<std::uint8_t>(value));
        // Has to follow the loop, which writes this byte too. With value 0 the other three must
        // become 2 while this one stays 3, which fails if one copy's choice is carried to the
        // other.
        image.SetU8(0x2160, 3);  // the upper copy's first byte holds 3 whatever the others hold
        Session session = SessionWith(image);
        MigrateStage(session, kStage40);
        const std::uint8_t want = (value == 2 || value == 3) ? value : 2;
        EXPECT_EQ(session.image.U8(0x0160), want) << value;
        EXPECT_EQ(session.image.U8(0x01D8), want) << value;
        EXPECT_EQ(session.image.U8(0x21D8), want) << value;
        EXPECT_EQ(session.image.U8(0x2160), 3) << value;
    }
}

TEST(DeviceSteps, LaterStagesLeaveTheStage40FieldsAlone) {
    DataImage image = MakeImage('3', '0');
    Scramble(image, 11);
    // Stage 0x40 would turn 9 into 2, so a general record step run by a later stage would show
    // here.
    image.SetU8(0x0160, 9);
    image.SetU8(block::ModuleCodeAt(0), 0xFF);
    image.SetU8(block::ModuleCodeAt(1), 0xFF);
    image.SetU8(block::ModuleCodeAt(2), 0xFF);
    for (int stage : {kStage50, kStage60}) {
        Session session = SessionWith(image);
        MigrateStage(session, stage);
        // 170 bytes reach from 0x0040 through 0x00E9, the last device block byte that the stage
        // 0x40 case above expects.
        EXPECT_EQ(Read(session.image, 0x0040, 170), Read(image, 0x0040, 170));
        EXPECT_EQ(Read(session.image, 0x2072, 4), Read(image, 0x2072, 4));
        EXPECT_EQ(session.image.U8(0x207C), image.U8(0x207C));
        EXPECT_EQ(session.image.U8(0x0160), 9);
    }
}

}  // namespace
}  // namespace morvane
