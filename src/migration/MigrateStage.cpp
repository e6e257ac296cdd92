// The migration driver: the fixed order of the steps of one stage, and the
// byte ranges those steps may write.
#include <algorithm>
#include <iterator>

#include "migration/Migration.h"
#include "migration/Steps.h"

namespace morvane {
namespace {

using migration::SlotFamily;

struct ModuleFamilyRow {
    std::uint8_t moduleType;
    const SlotFamily* family;
};
// Module types with steps that change something; every other type (BASE,
// PID, COMPA, unknown codes) is passed over.
constexpr ModuleFamilyRow kModuleFamilies[] = {
    {3, &migration::kPhFamily},   {4, &migration::kPhFamily},    {12, &migration::kPhFamily},
    {13, &migration::kPhFamily},  {19, &migration::kPhFamily},   {18, &migration::kCo2Family},
    {5, &migration::kCondFamily}, {6, &migration::kCondiFamily}, {7, &migration::kOxyFamily},
    {10, &migration::kOxyFamily}, {11, &migration::kOxyFamily},  {20, &migration::kOxyFamily},
    {21, &migration::kOxyFamily}, {8, &migration::kOutFamily},
};

struct CalcFamilyRow {
    std::uint8_t calcCode;
    const SlotFamily* family;
};
// Calculation block 128 has nothing to change; 0 and unknown codes have no block.
constexpr CalcFamilyRow kCalcFamilies[] = {
    {129, &migration::kCalc129Family}, {130, &migration::kCalc130Family}, {131, &migration::kCalc131Family}};

const SlotFamily* ModuleFamilyOf(std::uint8_t moduleType) {
    for (const auto& row : kModuleFamilies)
        if (row.moduleType == moduleType) return row.family;
    return nullptr;
}

const SlotFamily* CalcFamilyOf(std::uint8_t calcCode) {
    for (const auto& row : kCalcFamilies)
        if (row.calcCode == calcCode) return row.family;
    return nullptr;
}

// Where one slot's steps work.
struct SlotRecords {
    std::size_t lower;
    std::size_t upper;
    std::size_t shared;
};

SlotRecords ModuleSlot(int slot) {
    return {block::ModuleRecordLower(slot), block::ModuleRecordUpper(slot), block::ModuleSharedSection(slot)};
}

SlotRecords CalcSlot(int slot) {
    return {block::CalcRecordLower(slot), block::CalcRecordUpper(slot), block::CalcSharedSection(slot)};
}

// Both copy steps before the shared step: the shared steps read the lower
// copy as this stage's copy step left it.
void RunSlot(const SlotFamily* family, DataImage& image, int stage, const SlotRecords& records, int slot) {
    if (!family) return;
    if (family->copy) {
        family->copy(image, stage, records.lower, slot);
        family->copy(image, stage, records.upper, slot);
    }
    if (family->shared) family->shared(image, stage, records.shared, slot);
}

// Where one slot's records lie in the block map.
struct SlotPlaces {
    FieldPlace lower;
    FieldPlace upper;
    FieldPlace shared;
};
constexpr SlotPlaces kModulePlaces{FieldPlace::ModuleRecordLower, FieldPlace::ModuleRecordUpper,
                                   FieldPlace::ModuleShared};
constexpr SlotPlaces kCalcPlaces{FieldPlace::CalcRecordLower, FieldPlace::CalcRecordUpper, FieldPlace::CalcShared};

// In the order RunSlot calls the steps.
void AddSlotFields(std::vector<WrittenField>& fields, const SlotFamily* family, int stage, const SlotRecords& records,
                   const SlotPlaces& places, int slot) {
    if (!family) return;
    migration::AddStageFields(fields, family->copyWrites, stage, records.lower, places.lower, slot, family->copyName);
    migration::AddStageFields(fields, family->copyWrites, stage, records.upper, places.upper, slot, family->copyName);
    migration::AddStageFields(fields, family->sharedWrites, stage, records.shared, places.shared, slot,
                              family->sharedName);
}

struct DeviceWrites {
    const std::span<const migration::StageBlock>* blocks;
    std::size_t target;
    FieldPlace place;
    const char* step;
};
// The device-level steps in their order, with the block each writes in.
const DeviceWrites kDeviceWrites[] = {
    {&migration::kSelectionMaskWrites, block::kModuleTable, FieldPlace::ModuleTable, "SelectionMaskStep"},
    {&migration::kDeviceBlockWrites, block::kDeviceBlock, FieldPlace::DeviceBlock, "DeviceBlockStep"},
    {&migration::kModuleTableWrites, block::kModuleTable, FieldPlace::ModuleTable, "ModuleTableStep"},
    {&migration::kGeneralRecordWrites, block::kGeneralRecordLower, FieldPlace::GeneralRecordLower, "GeneralRecordStep"},
    {&migration::kGeneralRecordWrites, block::kGeneralRecordUpper, FieldPlace::GeneralRecordUpper, "GeneralRecordStep"},
};

// Saving stamps the version digits and stores a new checksum; it belongs to no stage.
constexpr const char* kSaveStep = "SaveImage";
const WrittenField kSaveFields[] = {
    {block::kChecksum, 2, FieldKind::U16, FieldPlace::Header, -1, kSaveStep, 0},
    {block::kMajorDigit, 1, FieldKind::Text, FieldPlace::Header, -1, kSaveStep, 0},
    {block::kMinorDigit, 1, FieldKind::Text, FieldPlace::Header, -1, kSaveStep, 0},
};

constexpr std::uint8_t kStages[] = {kStage40, kStage50, kStage60};

}  // namespace

void MigrateStage(Session& session, int stage) {
    DataImage& image = session.image;
    migration::SelectionMaskStep(image, stage);
    migration::DeviceBlockStep(image, stage, block::kDeviceBlock);
    migration::ModuleTableStep(image, stage, block::kModuleTable);
    migration::GeneralRecordStep(image, stage, block::kGeneralRecordLower);
    migration::GeneralRecordStep(image, stage, block::kGeneralRecordUpper);
    // The tail blocks stay as they are at every stage.
    for (int slot = 0; slot < block::kModuleSlots; ++slot)
        RunSlot(ModuleFamilyOf(session.header.modules[slot].type), image, stage, ModuleSlot(slot), slot);
    for (int slot = 0; slot < block::kCalcSlots; ++slot)
        RunSlot(CalcFamilyOf(session.header.calcCodes[slot]), image, stage, CalcSlot(slot), slot);
}

void MigrateToCurrent(Session& session) {
    const std::uint8_t version = session.header.versionCode;
    for (std::uint8_t stage : kStages)
        if (version < stage) MigrateStage(session, stage);
}

std::vector<WrittenField> WrittenFields(const HeaderSummary& header, std::uint8_t versionCode) {
    std::vector<WrittenField> fields;
    if (versionCode >= kStage60) return fields;
    for (std::uint8_t stage : kStages) {
        if (versionCode >= stage) continue;
        for (const DeviceWrites& device : kDeviceWrites)
            migration::AddStageFields(fields, *device.blocks, stage, device.target, device.place, -1, device.step);
        for (int slot = 0; slot < block::kModuleSlots; ++slot)
            AddSlotFields(fields, ModuleFamilyOf(header.modules[slot].type), stage, ModuleSlot(slot), kModulePlaces,
                          slot);
        for (int slot = 0; slot < block::kCalcSlots; ++slot)
            AddSlotFields(fields, CalcFamilyOf(header.calcCodes[slot]), stage, CalcSlot(slot), kCalcPlaces, slot);
    }
    fields.insert(fields.end(), std::begin(kSaveFields), std::end(kSaveFields));
    // A field written again keeps its last writer, in the place of its first write.
    std::vector<WrittenField> once;
    for (const WrittenField& field : fields) {
        auto same = std::find_if(once.begin(), once.end(), [&](const WrittenField& kept) {
            return kept.offset == field.offset && kept.width == field.width;
        });
        if (same != once.end())
            *same = field;
        else
            once.push_back(field);
    }
    return once;
}

std::vector<ByteRange> WrittenRanges(const HeaderSummary& header, std::uint8_t versionCode) {
    std::vector<ByteRange> ranges;
    for (const WrittenField& field : WrittenFields(header, versionCode)) ranges.push_back({field.offset, field.width});
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
    std::vector<ByteRange> merged;
    for (const ByteRange& range : ranges) {
        if (!merged.empty() && range.offset <= merged.back().end())
            merged.back().length = std::max(merged.back().end(), range.end()) - merged.back().offset;
        else
            merged.push_back(range);
    }
    return merged;
}

}  // namespace morvane
