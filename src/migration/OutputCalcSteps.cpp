// Output modules and calculation blocks. PID and COMPA modules and
// calculation block 128 have nothing to bring up to date.
#include "migration/ParInit.h"
#include "migration/Steps.h"

namespace morvane::migration {
namespace {

using enum FieldKind;

// Held as rules, not defaults: OutCopyStep passes KeepTwoOrThree only the image and an offset, so
// no ParInit record is involved.
constexpr Field kOutChoices40[] = {{0x27, 1, Byte}, {0x9F, 1, Byte}};

// The three stages extend the record end to end: 4.0 covers 0x86 to 0xA9, 5.0 covers 0xAA to 0xAD
// and 6.0 covers 0xAE to 0xB1. A file at version 0x50 therefore needs just the last field, while
// one below 0x40 goes through all three lists.
constexpr Field kCalc129Copy40[] = {{0x86, 1, Byte}, {0x87, 1, Byte}, {0x88, 17, Group}, {0x99, 17, Group}};
constexpr Field kCalc129Copy50[] = {{0xAA, 4, Single}};
constexpr Field kCalc129Copy60[] = {{0xAE, 4, Single}};

constexpr Field kCalc130Copy40[] = {{0x62, 1, Byte}, {0x63, 1, Byte}, {0x64, 17, Group}, {0x75, 17, Group}};

// These fields fill 0x00 to 0x4F without a gap, starting at the very beginning of the record,
// whereas the lists for 129 and 130 begin further in.
constexpr Field kCalc131Copy60[] = {{0x00, 4, U32},    {0x04, 4, U32},   {0x08, 1, Byte},   {0x09, 1, Byte},
                                    {0x0A, 1, Byte},   {0x0B, 1, Byte},  {0x0C, 17, Group}, {0x1D, 17, Group},
                                    {0x2E, 17, Group}, {0x3F, 17, Group}};
constexpr Field kCalc131Shared60[] = {{0x00, 1, Byte}, {0x01, 1, Byte}, {0x02, 1, Byte}};

constexpr StageBlock kOutCopyBlocks[] = {{.stage = kStage40, .rules = kOutChoices40}};
constexpr StageBlock kCalc129CopyBlocks[] = {{.stage = kStage40, .defaults = kCalc129Copy40},
                                             {.stage = kStage50, .defaults = kCalc129Copy50},
                                             {.stage = kStage60, .defaults = kCalc129Copy60}};
constexpr StageBlock kCalc130CopyBlocks[] = {{.stage = kStage40, .defaults = kCalc130Copy40}};
constexpr StageBlock kCalc131CopyBlocks[] = {{.stage = kStage60, .defaults = kCalc131Copy60}};
constexpr StageBlock kCalc131SharedBlocks[] = {{.stage = kStage60, .defaults = kCalc131Shared60}};

}  // namespace

// RunSlot calls this twice per slot, with the image offset of the lower and then of the upper
// record. At 5.0 and 6.0 the table has no block, so both choices stay as they are.
void OutCopyStep(DataImage& image, int stage, std::size_t record, int /*slot*/) {
    if (const StageBlock* writes = BlockAt(kOutCopyBlocks, stage))
        for (const Field& choice : writes->rules) KeepTwoOrThree(image, record + choice.offset);
}

void Calc129CopyStep(DataImage& image, int stage, std::size_t record, int /*slot*/) {
    CopyStageDefaults(image, kCalc129CopyBlocks, stage, record, ParInit::kCalc129Record);
}

void Calc130CopyStep(DataImage& image, int stage, std::size_t record, int /*slot*/) {
    CopyStageDefaults(image, kCalc130CopyBlocks, stage, record, ParInit::kCalc130Record);
}

void Calc131CopyStep(DataImage& image, int stage, std::size_t record, int /*slot*/) {
    CopyStageDefaults(image, kCalc131CopyBlocks, stage, record, ParInit::kCalc131Record);
}

void Calc131SharedStep(DataImage& image, int stage, std::size_t section, int /*slot*/) {
    CopyStageDefaults(image, kCalc131SharedBlocks, stage, section, ParInit::kCalc131Section);
}

constexpr SlotFamily kOutFamily{"OutCopyStep", nullptr, OutCopyStep, nullptr, kOutCopyBlocks, {}};
constexpr SlotFamily kCalc129Family{"Calc129CopyStep", nullptr, Calc129CopyStep, nullptr, kCalc129CopyBlocks, {}};
constexpr SlotFamily kCalc130Family{"Calc130CopyStep", nullptr, Calc130CopyStep, nullptr, kCalc130CopyBlocks, {}};
// The only calculation family here with both steps: the lower and upper records are written first,
// then the shared section once. Each step is paired with its own block table, and swapping the two
// would make WrittenFields report wrong offsets.
constexpr SlotFamily kCalc131Family{"Calc131CopyStep", "Calc131SharedStep", Calc131CopyStep,
                                    Calc131SharedStep, kCalc131CopyBlocks,  kCalc131SharedBlocks};

}  // namespace morvane::migration
