#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runs/HistoryRecord.h"

namespace morvane {

// The original of a file a run replaced, as the run's folder keeps it, once
// it matches its record (size and hash); nullopt when the copy is gone,
// cannot be read or does not match. Reads only: the history is left as it is.
// A copy larger than `most` bytes is not read.
std::optional<std::vector<std::uint8_t>> ReadKeptOriginal(const HistoryPlace& place, const RunRecord& run,
                                                          const KeptFile& file, std::uintmax_t most = 1u << 24);

}  // namespace morvane
