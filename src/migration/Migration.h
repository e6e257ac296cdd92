#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "image/Session.h"

namespace morvane {

// Migration stages: each brings an image to the layout of one data version.
inline constexpr std::uint8_t kStage40 = 0x40;
inline constexpr std::uint8_t kStage50 = 0x50;
inline constexpr std::uint8_t kStage60 = 0x60;

// Raised when the image holds a value the migration cannot carry over
// (a NaN where a step computes with it, a product beyond the single range).
// The run abandons that file: it is counted as failed and not written.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Applies one stage to the session's image, slot by slot as the session's
// header summary selects. A stage value other than 0x40, 0x50, 0x60 changes nothing.
void MigrateStage(Session& session, int stage);

// A run of image bytes: [offset, offset + length).
struct ByteRange {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::size_t end() const { return offset + length; }
    bool operator==(const ByteRange&) const = default;
};

// How a field's bytes are read: what a list of changes shows as its value.
enum class FieldKind {
    Byte,    // one byte, unsigned
    U16,     // 16-bit number, unsigned
    U32,     // 32-bit number, unsigned
    Single,  // IEEE 754 single
    Text,    // a fixed run of characters, no length byte, no terminating zero
    Group,   // 17 bytes: a byte, then four singles; listed as those five fields
};
inline constexpr std::size_t kGroupWidth = 17;

// The block of the image a field lies in.
enum class FieldPlace {
    Header,  // checksum and version digits
    DeviceBlock,
    ModuleTable,
    GeneralRecordLower,
    GeneralRecordUpper,
    ModuleRecordLower,  // of a module slot
    ModuleRecordUpper,
    ModuleShared,
    CalcRecordLower,  // of a calculation slot
    CalcRecordUpper,
    CalcShared,
    Other,  // the rest of the image: no step writes there
};

// One field a conversion writes, at its image offset, with the step and the
// stage that write it. Saving writes the header fields at no stage (0).
struct WrittenField {
    std::size_t offset = 0;
    std::size_t width = 0;
    FieldKind kind = FieldKind::Byte;  // never Group: a group is listed as its members
    FieldPlace place = FieldPlace::Header;
    int slot = -1;  // module or calculation slot; -1 for the device-level blocks
    const char* step = "";
    int stage = 0;
    std::size_t end() const { return offset + width; }
};

// The fields a conversion of a file with this header and version code writes,
// in the order they are written; a field written again (at a later stage)
// appears once, with its last writer. Empty for a file that is already current.
std::vector<WrittenField> WrittenFields(const HeaderSummary& header, std::uint8_t versionCode);

// Every byte a conversion of a file with this header and version code may
// change: the fields of each stage it needs, slot by slot, and the version
// stamp and checksum (0x0000-0x0002 and 0x0004) that saving writes. Sorted,
// with touching runs merged; empty for a file that is already current.
std::vector<ByteRange> WrittenRanges(const HeaderSummary& header, std::uint8_t versionCode);

// The stages a file of this version code needs, in order: all three below 0x40,
// 0x50 and 0x60 below 0x50, 0x60 below 0x60.
void MigrateToCurrent(Session& session);

}  // namespace morvane
