// The changes of a conversion, field by field: they name exactly the bytes a
// conversion changes, each with the bytes either side, and the fields and
// values the migration's tables give.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runs/Changes.h"
#include "support/RandomImages.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

using namespace morvane::testing;

// Holds the changes against the two images: every listed field differs, its
// bytes are the images' own, no two overlap, and every byte that differs lies
// in one of them (a field lists all its bytes, also those that kept their
// value). Counts the raw runs into `raw`.
::testing::AssertionResult CoverExactlyTheDifferingBytes(const DataImage& before, const DataImage& after,
                                                         const std::vector<FieldChange>& changes, int& raw) {
    // One counter per image byte. A second hit on the same byte means two listed fields overlap.
    std::vector<int> covered(kImageSize, 0);
    for (const FieldChange& change : changes) {
        // The loop below indexes both byte lists by size(), so they must be equally long before it
        // runs. An empty change is refused because it would name no byte at all.
        if (change.after.size() != change.size() || change.size() == 0)
            return ::testing::AssertionFailure() << "sizes at " << change.offset;
        if (change.before == change.after) return ::testing::AssertionFailure() << "unchanged at " << change.offset;
        for (std::size_t i = 0; i < change.size(); ++i) {
            const std::size_t at = change.offset + i;
            // The range test has to stand first: its short circuit keeps the increment from
            // writing past the end of `covered` when a change runs over the image's end.
            if (at >= kImageSize || ++covered[at] > 1)
                return ::testing::AssertionFailure() << "overlap or overrun at " << at;
            // A change carries its own bytes for both sides, so they are held against the images
            // here. This catches a field listed at the right offset with values taken from
            // somewhere else.
            if (change.before[i] != before.U8(at) || change.after[i] != after.U8(at))
                return ::testing::AssertionFailure()
                       << "bytes of the change at " << change.offset << " differ at " << at;
        }
        // The comparison adds 0 or 1 and `raw` is not reset here, so the caller has to start it at
        // 0.
        raw += change.kind == ChangeKind::Raw;
    }
    // The other direction: after the loop above each counter is 0 or 1, so a differing byte
    // without a 1 was listed by no field. An equal byte may still be covered: a U16 going from 0
    // to 5 lists two bytes although one of them keeps its value.
    for (std::size_t at = 0; at < kImageSize; ++at)
        if (before.U8(at) != after.U8(at) && covered[at] != 1)
            return ::testing::AssertionFailure() << "byte " << at << " changed unlisted";
    return ::testing::AssertionSuccess();
}

// Runs one image through ChangesOfContent and adds to `converted` if it would convert. A failing
// ASSERT leaves only this helper, so the calling test goes on with its next image.
void ExpectExactCover(const DataImage& image, const std::string& name, int& converted) {
    const ContentChanges found = ChangesOfContent({image.bytes()}, Language::English);
    // An image that is not converted, for whatever reason, must bring no changes. It is not
    // counted, so the caller can tell how many images really tested the cover.
    if (found.treated.outcome != FileOutcome::WouldConvert) {
        EXPECT_TRUE(found.changes.empty()) << name;
        return;
    }
    ++converted;
    int raw = 0;
    ASSERT_TRUE(CoverExactlyTheDifferingBytes(image, found.treated.image, found.changes, raw)) << name;
    EXPECT_EQ(raw, 0) << name << ": every byte a conversion changes lies in a field of the migration's tables";
}

// Treats 2 * 3000 + 64 = 6064 generated images. The message carries the image's name, as the
// images themselves stand nowhere in the source.
TEST(ConversionChanges, NameExactlyTheChangedBytesOfEveryPropertyImageAndFuzzSeed) {
    int converted = 0;
    // The property tests' images, then the fuzzer's seeds, from their own seeds.
    for (std::uint32_t seed : {6060u, 1604u}) {
        // The standard fixes the number sequence of mt19937 for a given seed, so the generator
        // starts from the same state in each run. Its state carries on from image to image, so
        // image i depends on the draws made for those before it.
        std::mt19937 random(seed);
        for (int i = 0; i < 3000; ++i) ExpectExactCover(RandomImage(random), "image " + std::to_string(i), converted);
    }
    std::mt19937 seeds(20240601);
    for (int i = 0; i < 64; ++i) ExpectExactCover(RandomImage(seeds), "seed-" + std::to_string(i), converted);
    // Keeps the test from passing emptily: images that do not convert check next to nothing, so
    // more than 3000 of the 6064 have to reach the cover check.
    EXPECT_GT(converted, 3000);
}

// Calls ChangesBetween directly with a hand-made second image, because the images converted in the
// test above are expected to give no raw runs.
TEST(ConversionChanges, ChangedBytesNoFieldNamesComeAsRawRunsOfTheirBlock) {
    DataImage before = MakeImage('5', '1');
    DataImage after = before;
    after.SetU8(0x0010, 1);  // not interpreted
    // Directly behind the byte at 0x0010, so the two must come back as one run of two bytes and
    // not as two changes.
    after.SetU8(0x0011, 2);
    // Far from the first two bytes and inside the shared section of slot 2, so it forms a second
    // run that has to name that block and slot.
    after.SetU8(block::ModuleSharedSection(2) + 0x80, 3);
    const std::vector<FieldChange> changes =
        ChangesBetween(before, after, SummarizeHeader(before), 0x51, Language::German);
    int raw = 0;
    ASSERT_TRUE(CoverExactlyTheDifferingBytes(before, after, changes, raw));
    // Has to be an ASSERT: `raw` counts entries of `changes`, so 2 guarantees that the indexes 0
    // and 1 used below exist.
    ASSERT_EQ(raw, 2);
    EXPECT_EQ(changes[0].offset, 0x0010u);
    EXPECT_EQ(changes[0].size(), 2u);
    EXPECT_EQ(changes[0].place, FieldPlace::Other);
    // A raw run is shown as two hex digits per byte in image order: the bytes 1 and 2 give "0102".
    EXPECT_EQ(FieldValueText(changes[0].kind, changes[0].after), "0102");
    EXPECT_EQ(changes[1].place, FieldPlace::ModuleShared);
    EXPECT_EQ(changes[1].slot, 2);
    // No migration step wrote this byte, so there is none to name.
    EXPECT_TRUE(changes[1].step.empty());
}

// One change a hand-checked image must show, by its image offset.
struct Expected {
    // The field's first byte. The lookup compares start offsets only, so an offset in the middle
    // of a field would find nothing.
    std::size_t offset;
    FieldPlace place;
    // -1 for places that belong to no slot, such as the header or the device block. The test then
    // expects an empty label instead of the case's own.
    int slot;
    ChangeKind kind;
    // Both values as FieldValueText writes them: texts in quotes with zero bytes as \x00, singles
    // in plain digits such as 2141192192 or 0.05.
    const char* before;
    const char* after;
    const char* step;
    // 0x40, 0x50 or 0x60 for a migration step, and 0 for the header fields, which SaveImage writes
    // outside the stages.
    int stage;
};
struct ChangeCase {
    const char* name;
    DataImage image;
    std::string label;  // of the slot's entries
    // A selection, not the full list. That nothing is missing from the changes is proved
    // separately by the cover check.
    std::vector<Expected> present;
    std::vector<std::size_t> absent;  // fields written with the value they had
};

// Slots lie 0x400 apart, a slot's shared section starts 0x320 into its lower block, and the upper
// copy lies 0x2000 above the lower one: for slot 1, 0x0C00 gives 0x0F20 and 0x2C00.
constexpr std::size_t kLower0 = 0x0800, kLower1 = 0x0C00, kUpper1 = 0x2C00, kShared0 = 0x0B20, kShared1 = 0x0F20;
// The calculation blocks keep the same distances: slot 1 starts at 0x1400 + 0x400 = 0x1800, so its
// shared section is at 0x1B20 and its upper copy at 0x3800.
constexpr std::size_t kCalcLower0 = 0x1400, kCalcUpper1 = 0x3800, kCalcShared1 = 0x1B20;

std::vector<ChangeCase> Cases() {
    using P = FieldPlace;
    using K = ChangeKind;
    std::vector<ChangeCase> cases;
    {  // pH, 5.1: only stage 0x60; the lower copy keeps S = 4 and its C, the upper copy's S becomes 1.
        // In the expected values the section's 53.28 is 0.9 times the 59.2 of the upper copy, and
        // its 0.5 lies 1 below the 1.5 of the lower copy.
        DataImage image = MakeImage('5', '1');
        FitModule(image, 1, 8);
        // The two copies get different values at 0x3A on purpose: 4 is kept and so must be absent
        // from the changes, while the 9 below is replaced by 1. A step that treated both copies
        // alike would fail here.
        image.SetU8(kLower1 + 0x3A, 4);
        image.SetF32(kLower1 + 0x44, 25.0f);
        image.SetU8(kUpper1 + 0x3A, 9);
        // Sealed only after the last edit: an image edited after its checksum was set counts as
        // defective and would give no changes.
        cases.push_back({"PH",
                         Seal(image),
                         "PH -852",
                         {{0x0002, P::Header, -1, K::Text, "\"5\"", "\"6\"", "SaveImage", 0},
                          {0x0004, P::Header, -1, K::Text, "\"1\"", "\"0\"", "SaveImage", 0},
                          {0x2080, P::ModuleTable, -1, K::Byte, "0", "2", "ModuleTableStep", 0x60},
                          {kLower1 + 0x3B, P::ModuleRecordLower, 1, K::Single, "0", "1.5", "PhCopyStep", 0x60},
                          {kLower1 + 0xC8, P::ModuleRecordLower, 1, K::Single, "0", "1013", "PhCopyStep", 0x60},
                          {kLower1 + 0xCC, P::ModuleRecordLower, 1, K::U16, "0", "3000", "PhCopyStep", 0x60},
                          {kUpper1 + 0x3A, P::ModuleRecordUpper, 1, K::Byte, "9", "1", "PhCopyStep", 0x60},
                          {kUpper1 + 0x3F, P::ModuleRecordUpper, 1, K::Single, "0", "59.2", "PhCopyStep", 0x60},
                          {kShared1 + 0x3B, P::ModuleShared, 1, K::Single, "0", "0.5", "PhSharedStep", 0x60},
                          {kShared1 + 0x32, P::ModuleShared, 1, K::Single, "0", "53.28", "PhSharedStep", 0x60},
                          {kShared1 + 0x5E, P::ModuleShared, 1, K::U16, "0", "80", "PhSharedStep", 0x60},
                          {kShared1 + 0xB7, P::ModuleShared, 1, K::Byte, "0", "3", "PhSharedStep", 0x60},
                          {kShared1 + 0xD6, P::ModuleShared, 1, K::Single, "0", "0.05", "PhSharedStep", 0x60}},
                         {kLower1 + 0x3A, kLower1 + 0x44, kUpper1 + 0x44, 0x2086, kShared1 + 0x05}});
    }
    {  // CO2, 5.0: the copies stay; the section follows the lower copy and C = 0 becomes 168 in both.
        DataImage image = MakeImage('5', '0');
        FitModule(image, 0, 40);
        image.SetU8(kLower0 + 0x3A, 2);
        // The section's limits follow from these two numbers: 5.5 minus and plus 1 gives 4.5 and
        // 6.5, and 50 times 0.9 and 1.03 gives 45 and 51.5.
        image.SetF32(kLower0 + 0x3B, 5.5f);
        image.SetF32(kLower0 + 0x3F, 50.0f);
        cases.push_back({"CO2",
                         Seal(image),
                         "CO2 -974",
                         {{kLower0 + 0x44, P::ModuleRecordLower, 0, K::Single, "0", "168", "PhSharedStep", 0x60},
                          {0x2844, P::ModuleRecordUpper, 0, K::Single, "0", "168", "PhSharedStep", 0x60},
                          {kShared0 + 0x3B, P::ModuleShared, 0, K::Single, "0", "4.5", "PhSharedStep", 0x60},
                          {kShared0 + 0x3F, P::ModuleShared, 0, K::Single, "0", "6.5", "PhSharedStep", 0x60},
                          {kShared0 + 0x32, P::ModuleShared, 0, K::Single, "0", "45", "PhSharedStep", 0x60},
                          {kShared0 + 0x36, P::ModuleShared, 0, K::Single, "0", "51.5", "PhSharedStep", 0x60},
                          {kShared0 + 0xB7, P::ModuleShared, 0, K::Byte, "0", "1", "PhSharedStep", 0x60}},
                         {kLower0 + 0x3A, kLower0 + 0x3B, kLower0 + 0xC5}});
    }
    {  // COND, 3.2: the section's texts and words at 0x40; its zero fields stay zero.
        DataImage image = MakeImage('3', '2');
        FitModule(image, 0, 16);
        // Makes the reset visible. Over a 0 the step's 0 would change nothing and the field would
        // not be listed, as with 0x0A in the absent list.
        image.SetU8(kShared0 + 0x09, 7);
        cases.push_back({"COND",
                         Seal(image),
                         "COND -872",
                         {{kShared0 + 0x09, P::ModuleShared, 0, K::Byte, "7", "0", "CondSharedStep", 0x40},
                          {kShared0 + 0x0E, P::ModuleShared, 0, K::Text, "\"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\"",
                           "\"........\"", "CondSharedStep", 0x40},
                          {kShared0 + 0x2B, P::ModuleShared, 0, K::Single, "0", "2141192192", "CondSharedStep", 0x40},
                          {0x006F, P::DeviceBlock, -1, K::U16, "0", "5", "DeviceBlockStep", 0x40},
                          {0x0160, P::GeneralRecordLower, -1, K::Byte, "0", "2", "GeneralRecordStep", 0x40},
                          {0x207E, P::ModuleTable, -1, K::U16, "0", "2958", "ModuleTableStep", 0x50}},
                         {kShared0 + 0x0A, kShared0 + 0x4B, 0x2072}});
    }
    {  // CONDI, 4.0: nothing of the module changes after 0x40.
        // A 4.0 image starts behind stage 0x40, so the device block's word at 0x006F, which the
        // 3.2 image above gets at that stage, must be absent here.
        DataImage image = MakeImage('4', '0');
        FitModule(image, 2, 24);
        cases.push_back({"CONDI",
                         Seal(image),
                         "CONDI -882",
                         {{0x207D, P::ModuleTable, -1, K::Byte, "0", "3", "ModuleTableStep", 0x50}},
                         {0x1320 + 0x12, 0x006F}});
    }
    {  // OXY, 4.9: stages 0x50 and 0x60; a dropped S = 4 continues as 3.
        // One step can work at several stages: OxyCopyStep writes 0xD5 at 0x50 and 0xDD at 0x60,
        // and each change has to name the stage that wrote it.
        DataImage image = MakeImage('4', '9');
        FitModule(image, 0, 32);
        image.SetU8(kLower0 + 0x17, 4);
        // A value already present, which has to survive both stages and so stands in the absent
        // list.
        image.SetF32(kLower0 + 0x46, 12.0f);
        cases.push_back({"OXY",
                         Seal(image),
                         "OXY -892",
                         {{kLower0 + 0xD5, P::ModuleRecordLower, 0, K::U16, "0", "10", "OxyCopyStep", 0x50},
                          {kLower0 + 0x17, P::ModuleRecordLower, 0, K::Byte, "4", "3", "OxyCopyStep", 0x60},
                          {kLower0 + 0xDD, P::ModuleRecordLower, 0, K::Single, "0", "9999", "OxyCopyStep", 0x60},
                          {kShared0 + 0x67, P::ModuleShared, 0, K::Single, "0", "1", "OxySharedStep", 0x50},
                          {kShared0 + 0x6C, P::ModuleShared, 0, K::Single, "0", "-375", "OxySharedStep", 0x60},
                          {kShared0 + 0xB0, P::ModuleShared, 0, K::Byte, "0", "3", "OxySharedStep", 0x60},
                          {kShared0 + 0xB1, P::ModuleShared, 0, K::Byte, "0", "3", "OxySharedStep", 0x60}},
                         {kLower0 + 0xB3, kLower0 + 0x46, 0x2846}});
    }
    {  // OUT, 3.0: the two choices of each copy, each copy by itself.
        DataImage image = MakeImage('3', '0');
        FitModule(image, 1, 128);
        // The lower copy's 3 is kept, while the upper copy's 7 is replaced by 2.
        image.SetU8(kLower1 + 0x27, 3);
        image.SetU8(kUpper1 + 0x27, 7);
        cases.push_back({"OUT",
                         Seal(image),
                         "OUT -784",
                         {{kUpper1 + 0x27, P::ModuleRecordUpper, 1, K::Byte, "7", "2", "OutCopyStep", 0x40},
                          {kLower1 + 0x9F, P::ModuleRecordLower, 1, K::Byte, "0", "2", "OutCopyStep", 0x40}},
                         {kLower1 + 0x27}});
    }
    {  // Calc 129, 3.5: a group is its byte and four singles, each listed only if it changed.
        // A group takes 1 + 4 * 4 = 17 bytes. The one at 0x88 has its singles at 0x89, 0x8D, 0x91
        // and 0x95, of which the first two keep their value. The next group starts at 0x99, so
        // 0x9A is its first single.
        DataImage image = MakeImage('3', '5');
        FitCalc(image, 0, 129);
        cases.push_back({"Calc 129",
                         Seal(image),
                         "Calc COND/COND",
                         {{kCalcLower0 + 0x88, P::CalcRecordLower, 0, K::Byte, "0", "2", "Calc129CopyStep", 0x40},
                          {kCalcLower0 + 0x91, P::CalcRecordLower, 0, K::Single, "0", "0.5", "Calc129CopyStep", 0x40},
                          {kCalcLower0 + 0x9A, P::CalcRecordLower, 0, K::Single, "0", "-2", "Calc129CopyStep", 0x40},
                          {kCalcLower0 + 0xAA, P::CalcRecordLower, 0, K::Single, "0", "243", "Calc129CopyStep", 0x50},
                          {kCalcLower0 + 0xAE, P::CalcRecordLower, 0, K::Single, "0", "3", "Calc129CopyStep", 0x60}},
                         {kCalcLower0 + 0x89, kCalcLower0 + 0x8D}});
    }
    {  // Calc 130, 3.9: defaults at 0x40 only.
        // The second digit does not let an image skip a stage: 3.9 still passes 0x40.
        DataImage image = MakeImage('3', '9');
        FitCalc(image, 1, 130);
        cases.push_back({"Calc 130",
                         Seal(image),
                         "Calc OXY/OXY",
                         {{kCalcUpper1 + 0x62, P::CalcRecordUpper, 1, K::Byte, "0", "1", "Calc130CopyStep", 0x40},
                          {kCalcUpper1 + 0x65, P::CalcRecordUpper, 1, K::Single, "0", "-150", "Calc130CopyStep", 0x40},
                          {kCalcUpper1 + 0x7E, P::CalcRecordUpper, 1, K::Single, "0", "9999", "Calc130CopyStep", 0x40}},
                         {kCalcUpper1 + 0x63}});
    }
    {  // Calc 131, 5.9: a 32-bit number and the section's three bytes.
        DataImage image = MakeImage('5', '9');
        FitCalc(image, 1, 131);
        // Only this one of the section's three bytes starts with another value than the step
        // writes, so its neighbours at 0x00 and 0x02 must not be listed.
        image.SetU8(kCalcShared1 + 0x01, 9);
        cases.push_back({"Calc 131",
                         Seal(image),
                         "Calc CO2/CO2",
                         {{kCalcUpper1, P::CalcRecordUpper, 1, K::U32, "0", "4294967295", "Calc131CopyStep", 0x60},
                          {kCalcShared1 + 0x01, P::CalcShared, 1, K::Byte, "9", "0", "Calc131SharedStep", 0x60}},
                         {kCalcUpper1 + 0x04, kCalcShared1, kCalcShared1 + 0x02}});
    }
    return cases;
}

TEST(ConversionChanges, HandCheckedImagesOfEachModuleFamilyAndCalculationBlock) {
    for (const ChangeCase& c : Cases()) {
        const ContentChanges found = ChangesOfContent({c.image.bytes()}, Language::English);
        // The ASSERTs in this loop end the whole test, so a failing case also leaves those after
        // it unchecked.
        ASSERT_EQ(found.treated.outcome, FileOutcome::WouldConvert) << c.name;
        int raw = 0;
        ASSERT_TRUE(CoverExactlyTheDifferingBytes(c.image, found.treated.image, found.changes, raw)) << c.name;
        // Finds a change by its first byte. The cover check above has ruled out overlaps, so the
        // first match is the only one. The pointer leads into `found` and holds for this case
        // only.
        auto at = [&](std::size_t offset) -> const FieldChange* {
            for (const FieldChange& change : found.changes)
                if (change.offset == offset) return &change;
            return nullptr;
        };
        for (const Expected& e : c.present) {
            const FieldChange* change = at(e.offset);
            ASSERT_NE(change, nullptr) << c.name << " at " << std::hex << e.offset;
            EXPECT_EQ(change->place, e.place) << c.name << " at " << std::hex << e.offset;
            EXPECT_EQ(change->slot, e.slot) << c.name << " at " << std::hex << e.offset;
            EXPECT_EQ(change->kind, e.kind) << c.name << " at " << std::hex << e.offset;
            // Values are compared as text, so a single such as 53.28 needs no exact binary match,
            // and the wording of each kind is checked along with it.
            EXPECT_EQ(FieldValueText(change->kind, change->before), e.before)
                << c.name << " at " << std::hex << e.offset;
            EXPECT_EQ(FieldValueText(change->kind, change->after), e.after) << c.name << " at " << std::hex << e.offset;
            EXPECT_EQ(change->step, e.step) << c.name << " at " << std::hex << e.offset;
            EXPECT_EQ(change->stage, e.stage) << c.name << " at " << std::hex << e.offset;
            EXPECT_EQ(change->label, e.slot < 0 ? "" : c.label) << c.name << " at " << std::hex << e.offset;
        }
        for (std::size_t offset : c.absent) EXPECT_EQ(at(offset), nullptr) << c.name << " at " << std::hex << offset;
        // The checksum is always a change of the header.
        ASSERT_NE(at(block::kChecksum), nullptr) << c.name;
        EXPECT_EQ(at(block::kChecksum)->kind, ChangeKind::U16) << c.name;
    }
}

TEST(ConversionChanges, NoneForAFileThatIsCurrentOrDefective) {
    DataImage current = MakeImage('6', '0');
    EXPECT_EQ(ChangesOfContent({current.bytes()}, Language::German).treated.outcome, FileOutcome::UpToDate);
    EXPECT_TRUE(ChangesOfContent({current.bytes()}, Language::German).changes.empty());
    // A 3.0 image would convert if its checksum held, so the outcome below comes from the byte
    // changed next and not from the version.
    DataImage broken = MakeImage('3', '0');
    broken.SetU8(0x100, 1);  // checksum no longer holds
    const ContentChanges found = ChangesOfContent({broken.bytes()}, Language::German);
    EXPECT_EQ(found.treated.outcome, FileOutcome::Defective);
    EXPECT_TRUE(found.changes.empty());
}

}  // namespace
}  // namespace morvane
