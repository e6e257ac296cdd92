// Conductivity modules (COND, CONDI): only the shared section changes, at 4.0.
#include <array>

#include "migration/ParInit.h"
#include "migration/Steps.h"

namespace morvane::migration {
namespace {

using enum FieldKind;

// The fields follow one another without a gap: each offset plus its width gives the next offset,
// from 0x09 up to 0x66, 94 bytes in all. Bytes 0x00 to 0x08 of the section are not listed.
constexpr Field kCondShared40[] = {
    {0x09, 1, Byte},   {0x0A, 4, U32},    {0x0E, 8, Text},   {0x16, 10, Text},  {0x20, 10, Text},  {0x2A, 1, Byte},
    {0x2B, 4, Single}, {0x2F, 4, Single}, {0x33, 4, Single}, {0x37, 4, Single}, {0x3B, 4, Single}, {0x3F, 4, Single},
    {0x43, 4, Single}, {0x47, 4, Single}, {0x4B, 4, U32},    {0x4F, 4, U32},    {0x53, 10, Text},  {0x5D, 10, Text}};

// The CONDI section holds the same run of fields four bytes further on.
constexpr std::size_t kCondiShift = 4;
// Built at compile time from the COND list, so a field changed there changes here too, with its
// width and kind. The first field moves from 0x09 to 0x0D, the last from 0x5D to 0x61.
constexpr auto kCondiShared40 = [] {
    std::array<Field, std::size(kCondShared40)> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = {kCondShared40[i].offset + kCondiShift, kCondShared40[i].width, kCondShared40[i].kind};
    return fields;
}();

constexpr StageBlock kCondSharedBlocks[] = {{.stage = kStage40, .defaults = kCondShared40}};
constexpr StageBlock kCondiSharedBlocks[] = {{.stage = kStage40, .defaults = kCondiShared40}};

}  // namespace

void CondSharedStep(DataImage& image, int stage, std::size_t section, int /*slot*/) {
    CopyStageDefaults(image, kCondSharedBlocks, stage, section, ParInit::kCondSection);
}

void CondiSharedStep(DataImage& image, int stage, std::size_t section, int /*slot*/) {
    CopyStageDefaults(image, kCondiSharedBlocks, stage, section, ParInit::kCondiSection);
}

// With no copy step, RunSlot goes straight to the shared section. The block table given here must
// be the one the step uses, because WrittenFields lists the changed bytes from it.
constexpr SlotFamily kCondFamily{nullptr, "CondSharedStep", nullptr, CondSharedStep, {}, kCondSharedBlocks};
constexpr SlotFamily kCondiFamily{nullptr, "CondiSharedStep", nullptr, CondiSharedStep, {}, kCondiSharedBlocks};

}  // namespace morvane::migration
