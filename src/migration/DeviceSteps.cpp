// Device level: the device block, the module table's selection masks and
// added fields, and the two copies of the general record.
#include <cstdint>

#include "migration/ParInit.h"
#include "migration/Steps.h"

namespace morvane::migration {
namespace {

using enum FieldKind;

// Selection bytes of the 3.x device block; they are read, never changed.
constexpr std::size_t kSelection04 = 0x04;
constexpr std::size_t kSelection05 = 0x05;
constexpr std::size_t kSelection23 = 0x23;

// The 4.0 selection masks in the module table.
constexpr Field kMask32{0x32, 1, Byte};
constexpr Field kMask33{0x33, 1, Byte};
constexpr Field kMask34{0x34, 1, Byte};
constexpr Field kMask35{0x35, 1, Byte};
constexpr Field kSelectionMasks[] = {kMask32, kMask33, kMask34, kMask35};

struct MaskRow {
    std::uint8_t selection;
    std::uint8_t mask;
};
constexpr MaskRow kMasksFrom23[] = {{2, 0x01}, {3, 0x02}};
constexpr MaskRow kMasksFrom04And05[] = {{2, 0x01}, {3, 0x02}, {4, 0x04}};
constexpr std::uint8_t kNoMask = 0x00;

std::uint8_t MaskOf(std::span<const MaskRow> rows, std::uint8_t selection) {
    for (const MaskRow& row : rows)
        if (row.selection == selection) return row.mask;
    return kNoMask;
}

constexpr Field kDeviceBlock40[] = {{0x2F, 2, U16},  {0x31, 2, U16},  {0x4F, 1, Byte}, {0x50, 1, Byte},
                                    {0x51, 1, Byte}, {0x52, 1, Byte}, {0xA8, 1, Byte}, {0xA9, 1, Byte}};

constexpr Field kModuleTable40[] = {{0x3C, 1, Byte}};
constexpr Field kModuleTable50[] = {{0x3D, 1, Byte}, {0x3E, 2, U16}};
constexpr Field kModuleTable60[] = {
    {0x40, 1, Byte}, {0x46, 1, Byte}, {0x47, 1, Byte}, {0x48, 1, Byte}, {0x49, 1, Byte}};

constexpr Field kGeneralChoices[] = {{0x60, 1, Byte}, {0xD8, 1, Byte}};

constexpr StageBlock kSelectionMaskBlocks[] = {{.stage = kStage40, .rules = kSelectionMasks}};
constexpr StageBlock kDeviceBlockBlocks[] = {{.stage = kStage40, .defaults = kDeviceBlock40}};
constexpr StageBlock kModuleTableBlocks[] = {{.stage = kStage40, .defaults = kModuleTable40},
                                             {.stage = kStage50, .defaults = kModuleTable50},
                                             {.stage = kStage60, .defaults = kModuleTable60}};
constexpr StageBlock kGeneralRecordBlocks[] = {{.stage = kStage40, .rules = kGeneralChoices}};

}  // namespace

constexpr std::span<const StageBlock> kSelectionMaskWrites = kSelectionMaskBlocks;
constexpr std::span<const StageBlock> kDeviceBlockWrites = kDeviceBlockBlocks;
constexpr std::span<const StageBlock> kModuleTableWrites = kModuleTableBlocks;
constexpr std::span<const StageBlock> kGeneralRecordWrites = kGeneralRecordBlocks;

// The 3.x layout kept three selection bytes; 4.0 keeps one mask per source,
// and no two masks may select the same thing: the mask from +0x23 wins over
// the one from +0x05, and both win over the one from +0x04.
void SelectionMaskStep(DataImage& image, int stage) {
    if (!BlockAt(kSelectionMaskBlocks, stage)) return;
    const std::size_t device = block::kDeviceBlock;
    const std::size_t table = block::kModuleTable;
    const std::uint8_t mask32 = MaskOf(kMasksFrom23, image.U8(device + kSelection23));
    std::uint8_t mask34 = MaskOf(kMasksFrom04And05, image.U8(device + kSelection05));
    std::uint8_t mask33 = MaskOf(kMasksFrom04And05, image.U8(device + kSelection04));
    if (mask34 == mask32) mask34 = kNoMask;
    if (mask33 == mask32 || mask33 == mask34) mask33 = kNoMask;
    image.SetU8(table + kMask32.offset, mask32);
    image.SetU8(table + kMask34.offset, mask34);
    image.SetU8(table + kMask33.offset, mask33);
    image.SetU8(table + kMask35.offset, kNoMask);
}

void DeviceBlockStep(DataImage& image, int stage, std::size_t deviceBlock) {
    CopyStageDefaults(image, kDeviceBlockBlocks, stage, deviceBlock, ParInit::kDeviceBlock);
}

void ModuleTableStep(DataImage& image, int stage, std::size_t moduleTable) {
    CopyStageDefaults(image, kModuleTableBlocks, stage, moduleTable, ParInit::kModuleTable);
}

void GeneralRecordStep(DataImage& image, int stage, std::size_t record) {
    if (const StageBlock* writes = BlockAt(kGeneralRecordBlocks, stage))
        for (const Field& choice : writes->rules) KeepTwoOrThree(image, record + choice.offset);
}

}  // namespace morvane::migration
