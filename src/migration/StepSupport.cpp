/*
 * Applies and describes what a migration step writes at one stage, both driven by the same stage
 * tables. CopyStageDefaults looks up the stage's block and copies its default fields into the
 * image, while AddStageFields lists the block's default, rule and copy fields without touching the
 * image. A stage with no block makes both do nothing.
 */
#include "migration/StepSupport.h"

#include <stdexcept>

namespace morvane::migration {

namespace {
constexpr std::uint8_t kChoiceTwo = 2;
constexpr std::uint8_t kChoiceThree = 3;
}  // namespace

// The first match wins, and the result points into the caller's table, so it lives only as long as
// that table.
const StageBlock* BlockAt(std::span<const StageBlock> blocks, int stage) {
    for (const StageBlock& block : blocks)
        if (block.stage == stage) return &block;
    return nullptr;
}

void CopyFields(DataImage& image, std::size_t target, std::span<const std::uint8_t> defaults,
                std::span<const Field> fields) {
    for (const Field& field : fields) {
        // Checked field by field, so fields earlier in the list are already written when this
        // throws.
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

namespace {

void AddField(std::vector<WrittenField>& fields, std::size_t at, const Field& field, FieldPlace place, int slot,
              const char* step, int stage) {
    if (field.kind != FieldKind::Group) {
        fields.push_back({at, field.width, field.kind, place, slot, step, stage});
        return;
    }
    if (field.width != kGroupWidth) throw std::logic_error("group of the wrong width");
    // A group's byte says how its four singles are used; each is a field of its own.
    constexpr std::size_t kSingleWidth = 4;
    constexpr int kGroupSingles = 4;
    fields.push_back({at, 1, FieldKind::Byte, place, slot, step, stage});
    // The singles follow the byte without a gap: a group at 100 gives its byte at 100 and singles
    // at 101, 105, 109 and 113.
    for (int i = 0; i < kGroupSingles; ++i)
        fields.push_back({at + 1 + kSingleWidth * i, kSingleWidth, FieldKind::Single, place, slot, step, stage});
}

}  // namespace

void AddStageFields(std::vector<WrittenField>& fields, std::span<const StageBlock> blocks, int stage,
                    std::size_t target, FieldPlace place, int slot, const char* step) {
    const StageBlock* block = BlockAt(blocks, stage);
    if (!block) return;
    for (const auto& own : {block->defaults, block->rules})
        for (const Field& field : own) AddField(fields, target + field.offset, field, place, slot, step, stage);
    // These ignore `target` and `place`: the slot alone fixes both bases, and each field is listed
    // twice.
    for (const Field& field : block->copies) {
        // Before `::`, lookup skips variables, so `block` here is the namespace, not the local
        // pointer.
        AddField(fields, block::ModuleRecordLower(slot) + field.offset, field, FieldPlace::ModuleRecordLower, slot,
                 step, stage);
        AddField(fields, block::ModuleRecordUpper(slot) + field.offset, field, FieldPlace::ModuleRecordUpper, slot,
                 step, stage);
    }
}

}  // namespace morvane::migration
