#pragma once

// What a conversion changes in one file, field by field: each field whose
// bytes differ between the image before and after, with the block it lies
// in, its kind and value either side, and the step and stage that wrote it.
// Pure and in memory: the command line, the desktop program and the tests
// all list a conversion's changes through this one function.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "image/DataImage.h"
#include "image/HeaderReport.h"
#include "migration/Migration.h"
#include "runs/Treatment.h"
#include "texts/Texte.h"
#include <string_view>

namespace morvane {

// A field's kind as a change shows it; Raw for changed bytes no known field covers.
enum class ChangeKind { Byte, U16, U32, Single, Text, Raw };

struct FieldChange {
    FieldPlace place = FieldPlace::Header;  // for Raw: the block the first byte lies in
    int slot = -1;                          // module or calculation slot; -1 for the device-level blocks
    std::string label;                      // the slot's module or calculation block ("PH -852"); empty for none
    std::size_t offset = 0;                 // image offset
    ChangeKind kind = ChangeKind::Byte;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    std::string step;  // empty for Raw
    int stage = 0;     // 0x40, 0x50, 0x60; 0 for saving and for Raw
    std::size_t size() const { return before.size(); }
};

// The value of a field as its kind reads it: a number for the byte and the
// numbers, a single as a float, a text as UTF-8; nothing for raw bytes.
using FieldValue = std::variant<std::monostate, std::uint32_t, float, std::string>;
FieldValue DecodeField(ChangeKind kind, const std::vector<std::uint8_t>& bytes);
// The value as one short line shows it: 2, 2958, 59.2, "..........", or hex for raw bytes.
std::string FieldValueText(ChangeKind kind, const std::vector<std::uint8_t>& bytes);
// The bytes as lowercase hex, no separators.
std::string HexText(const std::vector<std::uint8_t>& bytes);

// The changes of one block (one place and slot), in image order.
struct ChangeGroup {
    FieldPlace place = FieldPlace::Header;
    int slot = -1;
    std::vector<const FieldChange*> changes;
};
// The changes grouped by block, the blocks in the order of their first change.
std::vector<ChangeGroup> GroupByBlock(const std::vector<FieldChange>& changes);

// Words for a list of changes: the block ("Module slot 1 (PH -852), record,
// lower copy"), the kind, the step and stage ("PhCopyStep, 0x60").
std::string BlockTitle(FieldPlace place, int slot, const std::string& label, Language language);
std::string_view KindWord(ChangeKind kind, Language language);
std::string StepWords(const FieldChange& change, Language language);
// The field's offset within its block ("+0x3B"), and the image offset ("0x0C3B").
std::string BlockOffsetText(const FieldChange& change);
std::string ImageOffsetText(std::size_t offset);
// Names that do not depend on the language, as JSON gives them.
const char* PlaceCode(FieldPlace place);
const char* KindCode(ChangeKind kind);
std::string StageCode(int stage);  // "0x60"; empty for none

// The changes between an image and its conversion, in image order. `header`
// and `versionCode` are those the conversion started from: they say which
// fields it writes. Changed bytes outside those fields come as Raw runs.
std::vector<FieldChange> ChangesBetween(const DataImage& before, const DataImage& after, const HeaderSummary& header,
                                        std::uint8_t versionCode, Language language);

// A file's content checked in memory (nothing written) and, when a conversion
// would convert it, what that conversion changes.
struct ContentChanges {
    ContentTreatment treated;          // outcome WouldConvert, or what else the content is
    std::vector<FieldChange> changes;  // empty unless WouldConvert
};
ContentChanges ChangesOfContent(const FileContent& content, Language language);

}  // namespace morvane
