#pragma once

// What the migration steps share: fields as (offset, width, kind), the table
// of what a step writes at each stage, and the one helper that copies fields
// from a default record.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/DataImage.h"
#include "migration/Migration.h"

namespace morvane::migration {

// One field of a record, relative to the start of the record.
struct Field {
    std::size_t offset;
    std::size_t width;
    FieldKind kind;
};

// What one step writes at one stage: the fields it copies from its default
// record, the fields its own rules may write in the record it is given, and
// the fields it may write in both of its slot's module record copies.
struct StageBlock {
    int stage;
    std::span<const Field> defaults = {};
    std::span<const Field> rules = {};
    std::span<const Field> copies = {};
};

// The block of the given stage, or nullptr when the step has nothing to do then.
const StageBlock* BlockAt(std::span<const StageBlock> blocks, int stage);

// Copies each field from the same offset of the default record into the record at `target`.
void CopyFields(DataImage& image, std::size_t target, std::span<const std::uint8_t> defaults,
                std::span<const Field> fields);

// Copies the default fields of the given stage's block, if the step has one then.
void CopyStageDefaults(DataImage& image, std::span<const StageBlock> blocks, int stage, std::size_t target,
                       std::span<const std::uint8_t> defaults);

// A choice byte the newer firmware only accepts as 2 or 3; anything else becomes 2.
void KeepTwoOrThree(DataImage& image, std::size_t at);

// Adds the fields of `blocks` at `stage` to `fields`, written by `step`: own
// fields at `target` in `place`, shared-copy fields at both copies of module
// slot `slot`. A group becomes its byte and its four singles.
void AddStageFields(std::vector<WrittenField>& fields, std::span<const StageBlock> blocks, int stage,
                    std::size_t target, FieldPlace place, int slot, const char* step);

// A copy or shared step of a module or calculation slot: (stage, record, slot index).
using SlotStep = void (*)(DataImage& image, int stage, std::size_t record, int slot);

// The steps of one module family or calculation block. A step that changes
// nothing at any stage is left empty.
struct SlotFamily {
    const char* copyName = nullptr;
    const char* sharedName = nullptr;
    SlotStep copy = nullptr;
    SlotStep shared = nullptr;
    std::span<const StageBlock> copyWrites = {};
    std::span<const StageBlock> sharedWrites = {};
};

}  // namespace morvane::migration
