// pH family (PH, PHU) and CO2: the module record copies and the shared section.
#include <cmath>
#include <cstdint>
#include <string>

#include "migration/ExtendedProduct.h"
#include "migration/ParInit.h"
#include "migration/Steps.h"

namespace morvane::migration {
namespace {

using enum FieldKind;

// Values of a module record copy that the 6.0 section values derive from.
constexpr Field kS{0x3A, 1, Byte};
constexpr Field kA{0x3B, 4, Single};
constexpr Field kB{0x3F, 4, Single};
constexpr Field kC{0x44, 4, Single};

constexpr Field kPhCopy60[] = {{0xC5, 2, U16}, {0xC7, 1, Byte}, {0xC8, 4, Single}, {0xCC, 2, U16}};
constexpr Field kPhCopy60Rules[] = {kS, kA, kB};

// S values 6.0 keeps, each with the A it takes; any other S becomes 1.
struct SelectorRow {
    std::uint8_t s;
    float a;
};
constexpr SelectorRow kKeptSelectors[] = {{3, 7.0f}, {4, 1.5f}, {5, 10.0f}, {6, 7.0f}};
constexpr SelectorRow kOtherSelector{1, 7.0f};
constexpr float kCopyB = 59.2f;

constexpr Field kPhShared40[] = {{0x05, 4, Single}, {0x09, 4, Single}, {0x66, 4, U32},   {0x6A, 8, Text},
                                 {0x72, 10, Text},  {0x7C, 10, Text},  {0x86, 1, Byte},  {0x87, 4, U32},
                                 {0x8B, 4, U32},    {0x8F, 10, Text},  {0x99, 10, Text}, {0xA3, 4, U32},
                                 {0xA7, 8, Text},   {0xAF, 1, Byte},   {0xB0, 1, Byte}};
constexpr Field kPhShared60[] = {{0xB1, 1, Byte},
                                 {0xB2, 1, Byte},
                                 {0xB3, 1, Byte},
                                 {0xB4, 1, Byte},
                                 {0xB5, 1, Byte},
                                 {0xB6, 1, Byte},
                                 {0xB8, 1, Byte},
                                 {0xB9, 1, Byte},
                                 {0xBA, 1, Byte},
                                 {0xBB, 2, U16},
                                 // six rows of byte, 16-bit value, byte
                                 {0xBD, 1, Byte},
                                 {0xBE, 2, U16},
                                 {0xC0, 1, Byte},
                                 {0xC1, 1, Byte},
                                 {0xC2, 2, U16},
                                 {0xC4, 1, Byte},
                                 {0xC5, 1, Byte},
                                 {0xC6, 2, U16},
                                 {0xC8, 1, Byte},
                                 {0xC9, 1, Byte},
                                 {0xCA, 2, U16},
                                 {0xCC, 1, Byte},
                                 {0xCD, 1, Byte},
                                 {0xCE, 2, U16},
                                 {0xD0, 1, Byte},
                                 {0xD1, 1, Byte},
                                 {0xD2, 2, U16},
                                 {0xD4, 1, Byte},
                                 {0xD5, 1, Byte},
                                 {0xD6, 4, Single},
                                 {0xDA, 4, Single}};

// Section values the step derives or sets by its own rules.
constexpr Field kAMinusOne{0x3B, 4, Single};
constexpr Field kAPlusOne{0x3F, 4, Single};
constexpr Field kBTimes090{0x32, 4, Single};
constexpr Field kBTimes103{0x36, 4, Single};
constexpr Field kField5E{0x5E, 2, U16};
constexpr Field kField61{0x61, 4, Single};
constexpr Field kCZeroFlag{0xB7, 1, Byte};
constexpr Field kPhShared60Rules[] = {kAMinusOne, kAPlusOne, kBTimes090, kBTimes103, kField5E, kField61, kCZeroFlag};
// Written into both copies when the lower copy holds no C.
constexpr Field kPhShared60Copies[] = {kC};

constexpr std::uint16_t kValue5E = 80;
constexpr float kValue61 = 3.2f;
constexpr float kDefaultC = 168.0f;
constexpr std::uint8_t kCWasZero = 0x01;
constexpr std::uint8_t kCWasSet = 0x03;

struct SectionValues {
    float aMinusOne;
    float aPlusOne;
    float bTimes090;
    float bTimes103;
};
// S = 3 takes fixed values whatever A and B hold.
constexpr std::uint8_t kFixedS = 3;
constexpr SectionValues kFixedSValues{6.0f, 8.0f, 41.44f, 60.976f};
constexpr float kOne = 1.0f;

constexpr StageBlock kPhCopyBlocks[] = {{.stage = kStage60, .defaults = kPhCopy60, .rules = kPhCopy60Rules}};
constexpr StageBlock kPhSharedBlocks[] = {
    {.stage = kStage40, .defaults = kPhShared40},
    {.stage = kStage60, .defaults = kPhShared60, .rules = kPhShared60Rules, .copies = kPhShared60Copies}};

float FiniteValue(const DataImage& image, std::size_t at, const char* what) {
    const float value = image.F32(at);
    if (!std::isfinite(value)) throw ConversionError(std::string("pH/CO2 module value ") + what + " is not finite");
    return value;
}

SectionValues DeriveSectionValues(const DataImage& image, std::size_t lower) {
    if (image.U8(lower + kS.offset) == kFixedS) return kFixedSValues;
    const float a = FiniteValue(image, lower + kA.offset, "A");
    const float b = FiniteValue(image, lower + kB.offset, "B");
    const SectionValues values{a - kOne, a + kOne, MultiplyExtended(b, kNineTenths),
                               MultiplyExtended(b, kOnePointZeroThree)};
    if (std::isinf(values.bTimes090) || std::isinf(values.bTimes103))
        throw ConversionError("pH/CO2 module value B is beyond the single range when scaled");
    return values;
}

}  // namespace

void PhCopyStep(DataImage& image, int stage, std::size_t record, int /*slot*/) {
    const StageBlock* writes = BlockAt(kPhCopyBlocks, stage);
    if (!writes) return;
    CopyFields(image, record, ParInit::kPhRecord, writes->defaults);
    const std::uint8_t s = image.U8(record + kS.offset);
    SelectorRow row = kOtherSelector;
    for (const SelectorRow& kept : kKeptSelectors)
        if (kept.s == s) row = kept;
    if (row.s != s) image.SetU8(record + kS.offset, row.s);
    image.SetF32(record + kA.offset, row.a);
    image.SetF32(record + kB.offset, kCopyB);
}

// At 6.0 the section's limits derive from the lower copy, which the copy
// steps of the same stage have already brought up to date (a CO2 slot's
// copies stay as the file holds them).
void PhSharedStep(DataImage& image, int stage, std::size_t section, int slot) {
    const StageBlock* writes = BlockAt(kPhSharedBlocks, stage);
    if (!writes) return;
    if (stage != kStage60) {
        CopyFields(image, section, ParInit::kPhSection, writes->defaults);
        return;
    }
    const std::size_t lower = block::ModuleRecordLower(slot);
    const SectionValues values = DeriveSectionValues(image, lower);
    const bool cIsZero = FiniteValue(image, lower + kC.offset, "C") == 0.0f;  // -0.0 counts as zero

    CopyFields(image, section, ParInit::kPhSection, writes->defaults);
    image.SetF32(section + kAMinusOne.offset, values.aMinusOne);
    image.SetF32(section + kAPlusOne.offset, values.aPlusOne);
    image.SetF32(section + kBTimes090.offset, values.bTimes090);
    image.SetF32(section + kBTimes103.offset, values.bTimes103);
    image.SetU16(section + kField5E.offset, kValue5E);
    image.SetF32(section + kField61.offset, kValue61);
    image.SetU8(section + kCZeroFlag.offset, cIsZero ? kCWasZero : kCWasSet);
    if (cIsZero) {
        image.SetF32(lower + kC.offset, kDefaultC);
        image.SetF32(block::ModuleRecordUpper(slot) + kC.offset, kDefaultC);
    }
}

constexpr SlotFamily kPhFamily{"PhCopyStep", "PhSharedStep", PhCopyStep, PhSharedStep, kPhCopyBlocks, kPhSharedBlocks};
constexpr SlotFamily kCo2Family{nullptr, "PhSharedStep", nullptr, PhSharedStep, {}, kPhSharedBlocks};

}  // namespace morvane::migration
