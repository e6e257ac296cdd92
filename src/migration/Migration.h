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

// Every byte a conversion of a file with this header and version code may
// change: the fields of each stage it needs, slot by slot, and the version
// stamp and checksum (0x0000-0x0002 and 0x0004) that saving writes. Sorted,
// with touching runs merged; empty for a file that is already current.
std::vector<ByteRange> WrittenRanges(const HeaderSummary& header, std::uint8_t versionCode);

// The stages a file of this version code needs, in order: all three below 0x40,
// 0x50 and 0x60 below 0x50, 0x60 below 0x60.
void MigrateToCurrent(Session& session);

}  // namespace morvane
