// Oxygen family (OXY): the module record copies and the shared section.
#include <cmath>
#include <cstdint>
#include <string>

#include "migration/ParInit.h"
#include "migration/Steps.h"

namespace morvane::migration {
namespace {

using enum FieldKind;

// Values of a module record copy that the 6.0 section values derive from.
constexpr Field kS{0x17, 1, Byte};
constexpr Field kA{0x37, 4, Single};
constexpr Field kB{0x46, 4, Single};

constexpr Field kOxyCopy40[] = {{0xB2, 1, Byte}, {0xB3, 17, Group}, {0xC4, 17, Group}};
constexpr Field kOxyCopy50[] = {{0xD5, 2, U16}};
constexpr Field kOxyCopy60[] = {{0xD7, 1, Byte}, {0xD8, 1, Byte}, {0xD9, 4, Single}, {0xDD, 4, Single}};
constexpr Field kOxyCopy60Rules[] = {kS};
// 6.0 drops S = 4; such a record continues as S = 3.
constexpr std::uint8_t kDroppedS = 0x04;
constexpr std::uint8_t kReplacementS = 0x03;

constexpr Field kOxyShared40[] = {
    {0x0D, 1, Byte},   {0x0E, 4, U32},    {0x12, 8, Text},   {0x1A, 10, Text},  {0x24, 10, Text},  {0x2E, 1, Byte},
    {0x2F, 4, Single}, {0x33, 4, Single}, {0x37, 4, Single}, {0x3B, 4, Single}, {0x3F, 4, Single}, {0x43, 4, Single},
    {0x47, 4, U32},    {0x4B, 4, U32},    {0x4F, 10, Text},  {0x59, 10, Text},  {0x63, 4, Single}};
constexpr Field kOxyShared50[] = {{0x67, 4, Single}};
constexpr Field kOxyShared60[] = {{0x6B, 1, Byte},
                                  {0x78, 1, Byte},
                                  {0x79, 1, Byte},
                                  {0x7A, 4, Single},
                                  {0x7E, 4, Single},
                                  {0x82, 4, Single},
                                  {0x86, 1, Byte},
                                  {0x87, 1, Byte},
                                  {0x88, 4, Single},
                                  {0x8C, 4, Single},
                                  {0x90, 4, Single},
                                  {0x94, 1, Byte},
                                  {0x95, 1, Byte},
                                  {0x96, 2, U16},
                                  {0x98, 1, Byte},
                                  {0x99, 1, Byte},
                                  {0x9A, 1, Byte},
                                  {0x9B, 1, Byte},
                                  {0x9C, 2, U16},
                                  {0x9E, 2, U16},
                                  // four rows of byte, 16-bit value, byte
                                  {0xA0, 1, Byte},
                                  {0xA1, 2, U16},
                                  {0xA3, 1, Byte},
                                  {0xA4, 1, Byte},
                                  {0xA5, 2, U16},
                                  {0xA7, 1, Byte},
                                  {0xA8, 1, Byte},
                                  {0xA9, 2, U16},
                                  {0xAB, 1, Byte},
                                  {0xAC, 1, Byte},
                                  {0xAD, 2, U16},
                                  {0xAF, 1, Byte}};

// Section values the step sets by its own rules.
constexpr Field kLimit6C{0x6C, 4, Single};
constexpr Field kLimit70{0x70, 4, Single};
constexpr Field kLimit74{0x74, 4, Single};
constexpr Field kBZeroFlag{0xB0, 1, Byte};
constexpr Field kA675Flag{0xB1, 1, Byte};
constexpr Field kOxyShared60Rules[] = {kLimit6C, kLimit70, kLimit74, kBZeroFlag, kA675Flag};
// Written into both copies when the lower copy holds no B.
constexpr Field kOxyShared60Copies[] = {kB};

struct LimitRow {
    std::uint8_t s;
    float limit6C;
    float limit70;
    float limit74;
};
constexpr LimitRow kLimitRows[] = {{1, -100.0f, -900.0f, -30.0f}, {3, -375.0f, -525.0f, -225.0f}};
constexpr LimitRow kOtherLimits{0, -50.0f, -110.0f, -30.0f};

constexpr float kDefaultB = 168.0f;
constexpr std::uint8_t kBWasZero = 0x01;
constexpr std::uint8_t kBWasSet = 0x03;
constexpr float kSpecialA = 675.0f;
constexpr std::uint8_t kAIsSpecial = 0x02;
constexpr std::uint8_t kAIsOther = 0x03;

constexpr StageBlock kOxyCopyBlocks[] = {{.stage = kStage40, .defaults = kOxyCopy40},
                                         {.stage = kStage50, .defaults = kOxyCopy50},
                                         {.stage = kStage60, .defaults = kOxyCopy60, .rules = kOxyCopy60Rules}};
constexpr StageBlock kOxySharedBlocks[] = {
    {.stage = kStage40, .defaults = kOxyShared40},
    {.stage = kStage50, .defaults = kOxyShared50},
    {.stage = kStage60, .defaults = kOxyShared60, .rules = kOxyShared60Rules, .copies = kOxyShared60Copies}};

// Infinities compare as numbers; a NaN has no answer to either test.
float ComparableValue(const DataImage& image, std::size_t at, const char* what) {
    const float value = image.F32(at);
    if (std::isnan(value)) throw ConversionError(std::string("oxygen module value ") + what + " is not a number");
    return value;
}

}  // namespace

void OxyCopyStep(DataImage& image, int stage, std::size_t record, int /*slot*/) {
    const StageBlock* writes = BlockAt(kOxyCopyBlocks, stage);
    if (!writes) return;
    CopyFields(image, record, ParInit::kOxyRecord, writes->defaults);
    if (stage == kStage60 && image.U8(record + kS.offset) == kDroppedS) image.SetU8(record + kS.offset, kReplacementS);
}

// At 6.0 the section's limits derive from the lower copy, after the copy
// steps of the same stage have replaced a dropped S.
void OxySharedStep(DataImage& image, int stage, std::size_t section, int slot) {
    const StageBlock* writes = BlockAt(kOxySharedBlocks, stage);
    if (!writes) return;
    if (stage != kStage60) {
        CopyFields(image, section, ParInit::kOxySection, writes->defaults);
        return;
    }
    const std::size_t lower = block::ModuleRecordLower(slot);
    const std::uint8_t s = image.U8(lower + kS.offset);
    const float a = ComparableValue(image, lower + kA.offset, "A");
    const bool bIsZero = ComparableValue(image, lower + kB.offset, "B") == 0.0f;  // -0.0 counts as zero
    LimitRow limits = kOtherLimits;
    for (const LimitRow& row : kLimitRows)
        if (row.s == s) limits = row;

    CopyFields(image, section, ParInit::kOxySection, writes->defaults);
    image.SetF32(section + kLimit6C.offset, limits.limit6C);
    image.SetF32(section + kLimit70.offset, limits.limit70);
    image.SetF32(section + kLimit74.offset, limits.limit74);
    image.SetU8(section + kBZeroFlag.offset, bIsZero ? kBWasZero : kBWasSet);
    if (bIsZero) {
        image.SetF32(lower + kB.offset, kDefaultB);
        image.SetF32(block::ModuleRecordUpper(slot) + kB.offset, kDefaultB);
    }
    image.SetU8(section + kA675Flag.offset, std::fabs(a) == kSpecialA ? kAIsSpecial : kAIsOther);
}

constexpr SlotFamily kOxyFamily{"OxyCopyStep", "OxySharedStep", OxyCopyStep,
                                OxySharedStep, kOxyCopyBlocks,  kOxySharedBlocks};

}  // namespace morvane::migration
