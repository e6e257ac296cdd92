#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "runs/HistoryRecord.h"

namespace morvane {

// The runs of a history folder, and why it was not read when it was not.
struct HistoryListing {
    std::vector<RunRecord> runs;  // newest first, damaged ones among them
    // Set when the history folder itself cannot be trusted (another user's,
    // or open to others) or read: then no run is listed.
    FileError refused;
};
HistoryListing ReadHistory(const HistoryPlace& place);

// The runs of the history, newest first (ReadHistory's runs). A folder
// without a run.json is not a run and is left out; a run whose run.json was
// cut short (a run interrupted) is read as far as it goes; a damaged run is
// listed as damaged.
std::vector<RunRecord> ListRuns(const HistoryPlace& place);

// Run `id` read whole, with every file it kept; nullopt when the history holds
// no such run or cannot be trusted. The listing above holds each run's counts only.
std::optional<RunRecord> ReadWholeRun(const HistoryPlace& place, const std::string& id);

// The newest sound run with a file not yet put back.
std::optional<RunRecord> NewestUndoable(const HistoryPlace& place);

}  // namespace morvane
