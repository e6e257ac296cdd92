#pragma once

#include <cstddef>
#include <string>

#include "runs/HistoryRecord.h"

namespace morvane {

// Removes the oldest runs until at most limits.maxRuns are left and they hold
// at most limits.maxBytes, never the run `keep`, never a run still running or
// being undone, and nothing but the folders of runs of a format this program
// knows. Returns how many were removed for the size alone.
std::size_t PruneHistory(const HistoryPlace& place, const std::string& keep);

}  // namespace morvane
