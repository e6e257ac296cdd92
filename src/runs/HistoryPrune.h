#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runs/HistoryRecord.h"

namespace morvane {

// The newest runs with a file not yet put back, this many of them, are never
// removed for limits.maxBytes, whatever their size: a file longer than an
// image keeps its tail in the history alone. The history then goes over it.
inline constexpr std::size_t kKeptWhateverTheirSize = 3;

struct PruneOutcome {
    std::size_t removedForSize = 0;  // runs removed for limits.maxBytes alone
    std::uintmax_t bytesLeft = 0;    // what the history holds after
    // Over limits.maxBytes because the newest runs not undone were kept; how many those are.
    std::size_t keptOverLimit = 0;
};

// Removes the oldest runs until at most limits.maxRuns are left and they hold
// at most limits.maxBytes, never the run `keep`, never a run still running or
// being undone, never the newest not undone for the size alone, and nothing
// but the folders of runs of a format this program knows.
//
// A run folder is first given a name that marks it as being removed, then
// emptied: a removal cut short (a kill, a power cut) leaves no run that
// lists half of what it kept, and the next pruning or listing finishes it.
// Whatever cannot be finished counts in limits.maxBytes.
PruneOutcome PruneRuns(const HistoryPlace& place, const std::string& keep);
// PruneRuns' runs removed for the size alone.
std::size_t PruneHistory(const HistoryPlace& place, const std::string& keep);

// Finishes the removal of every run folder found being removed; returns the
// bytes of what is left of them.
std::uintmax_t FinishRemovals(const HistoryPlace& place);

}  // namespace morvane
