#pragma once

#include <cstdint>
#include <stdexcept>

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

// The stages a file of this version code needs, in order: all three below 0x40,
// 0x50 and 0x60 below 0x50, 0x60 below 0x60.
void MigrateToCurrent(Session& session);

}  // namespace morvane
