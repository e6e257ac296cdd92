/*
 * Copying a stage's default fields and listing the byte ranges a step may write both start from
 * the same BlockAt lookup, so a stage without a block writes nothing and adds no range.
 */
#include "migration/StepSupport.h"

#include <stdexcept>

namespace morvane::migration {

namespace {
constexpr std::uint8_t kChoiceTwo = 2;
constexpr std::uint8_t kChoiceThree = 3;
}  // namespace

// The result points into the caller's table; the first block wins if a stage occurs twice.
const StageBlock* BlockAt(std::span<const StageBlock> blocks, int stage) {
    for (const StageBlock& block : blocks)
        if (block.stage == stage) return &block;
    return nullptr;
}

void CopyFields(DataImage& image, std::size_t target, std::span<const std::uint8_t> defaults,
                std::span<const Field> fields) {
    for (const Field& field : fields) {
        // Checked field by field, so those ahead of a failing one are already written; {0x05, 4}
        // needs a record of at least 9 bytes.
        if (field.offset + field.width > defaults.size()) throw std::logic_error("field beyond its default record");
        image.Write(target + field.offset, defaults.subspan(field.offset, field.width));
    }
}

void CopyStageDefaults(DataImage& image, std::span<const StageBlock> blocks, int stage, std::size_t target,
                       std::span<const std::uint8_t> defaults) {
    if (const StageBlock* writes = BlockAt(blocks, stage)) CopyFields(image, target, defaults, writes->defaults);
}

void KeepTwoOrThree(DataImage& image, std::size_t at) {
    const std::uint8_t value = image.U8(at);
    if (value != kChoiceTwo && value != kChoiceThree) image.SetU8(at, kChoiceTwo);
}

void AddStageRanges(std::vector<ByteRange>& ranges, std::span<const StageBlock> blocks, int stage,
                    std::size_t target, int slot) {
    const StageBlock* block = BlockAt(blocks, stage);
    if (!block) return;
    for (const auto& fields : {block->defaults, block->rules})
        for (const Field& field : fields) ranges.push_back({target + field.offset, field.width});
    // These offsets count from the slot's two module records, not from `target`, so `slot` matters
    // only when the block has copies.
    for (const Field& field : block->copies) {
        ranges.push_back({block::ModuleRecordLower(slot) + field.offset, field.width});
        ranges.push_back({block::ModuleRecordUpper(slot) + field.offset, field.width});
    }
}

}  // namespace morvane::migration
