#pragma once

// The migration steps, one family per source file, and what each may write.
// Every step receives the stage and does only that stage's block; a stage
// value other than 0x40, 0x50 and 0x60 changes nothing.
#include <cstddef>
#include <span>

#include "image/DataImage.h"
#include "migration/StepSupport.h"

namespace morvane::migration {

// Device level.
void SelectionMaskStep(DataImage& image, int stage);
void DeviceBlockStep(DataImage& image, int stage, std::size_t deviceBlock);
void ModuleTableStep(DataImage& image, int stage, std::size_t moduleTable);
void GeneralRecordStep(DataImage& image, int stage, std::size_t record);

extern const std::span<const StageBlock> kSelectionMaskWrites;  // relative to the module table
extern const std::span<const StageBlock> kDeviceBlockWrites;
extern const std::span<const StageBlock> kModuleTableWrites;
extern const std::span<const StageBlock> kGeneralRecordWrites;

// Module slots.
void PhCopyStep(DataImage& image, int stage, std::size_t record, int slot);
void PhSharedStep(DataImage& image, int stage, std::size_t section, int slot);
void CondSharedStep(DataImage& image, int stage, std::size_t section, int slot);
void CondiSharedStep(DataImage& image, int stage, std::size_t section, int slot);
void OxyCopyStep(DataImage& image, int stage, std::size_t record, int slot);
void OxySharedStep(DataImage& image, int stage, std::size_t section, int slot);
void OutCopyStep(DataImage& image, int stage, std::size_t record, int slot);

// Calculation slots.
void Calc129CopyStep(DataImage& image, int stage, std::size_t record, int slot);
void Calc130CopyStep(DataImage& image, int stage, std::size_t record, int slot);
void Calc131CopyStep(DataImage& image, int stage, std::size_t record, int slot);
void Calc131SharedStep(DataImage& image, int stage, std::size_t section, int slot);

// The families as the driver selects them. The copy steps of CO2, COND and
// CONDI, the shared step of OUT and the shared steps of calculation blocks
// 129 and 130 change nothing and are left out; PID, COMPA and calculation
// block 128 have no step that changes anything and no family.
extern const SlotFamily kPhFamily;
extern const SlotFamily kCo2Family;
extern const SlotFamily kCondFamily;
extern const SlotFamily kCondiFamily;
extern const SlotFamily kOxyFamily;
extern const SlotFamily kOutFamily;
extern const SlotFamily kCalc129Family;
extern const SlotFamily kCalc130Family;
extern const SlotFamily kCalc131Family;

}  // namespace morvane::migration
