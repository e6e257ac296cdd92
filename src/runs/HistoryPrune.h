#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runs/HistoryRecord.h"

namespace morvane {

// Removes the oldest runs until at most limits.maxRuns are left and they hold
// at most limits.maxBytes, never the run `keep`, never a run still running or
// being undone, and nothing but the folders of runs of a format this program
// knows. Returns how many were removed for the size alone.
//
// A run folder is first given a name that marks it as being removed, then
// emptied: a removal cut short (a kill, a power cut) leaves no run that
// lists half of what it kept, and the next pruning or listing finishes it.
// Whatever cannot be finished counts in limits.maxBytes.
std::size_t PruneHistory(const HistoryPlace& place, const std::string& keep);

// Finishes the removal of every run folder found being removed; returns the
// bytes of what is left of them.
std::uintmax_t FinishRemovals(const HistoryPlace& place);

}  // namespace morvane
