#include "runs/HistoryList.h"

#include "platform/PathText.h"
#include "runs/HistoryFormat.h"
#include "runs/HistoryPrune.h"

namespace morvane {
namespace fs = std::filesystem;
using namespace history;

HistoryListing ReadHistory(const HistoryPlace& place) {
    HistoryListing listing;
    if (place.root.empty() || !RootTrusted(place, listing.refused)) return listing;
    // A pruning cut short left a run half removed: no longer a run, finished here.
    FinishRemovals(place);
    const std::vector<std::string> ids = RunIdsInOrder(place.root);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        RunRecord run;
        if (ReadRunSummary(place.root / PathFromText(*it), run) != FolderRead::NoRecord) listing.runs.push_back(std::move(run));
    }
    return listing;
}

std::vector<RunRecord> ListRuns(const HistoryPlace& place) { return ReadHistory(place).runs; }

std::optional<RunRecord> ReadWholeRun(const HistoryPlace& place, const std::string& id) {
    FileError refused;
    if (place.root.empty() || !LooksLikeRunId(id) || !RootTrusted(place, refused)) return std::nullopt;
    RunRecord run;
    if (ReadRun(place.root / PathFromText(id), run) == FolderRead::NoRecord) return std::nullopt;
    return run;
}

std::optional<RunRecord> NewestUndoable(const HistoryPlace& place) {
    FileError refused;
    if (place.root.empty() || !RootTrusted(place, refused)) return std::nullopt;
    // Newest first, reading no more runs than needed: the desktop asks at every opening of its menu.
    const std::vector<std::string> ids = RunIdsInOrder(place.root);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        RunRecord run;
        if (ReadRunSummary(place.root / PathFromText(*it), run) == FolderRead::Sound && !run.Undone() &&
            (run.FileCount() != 0 || run.PartlyDamaged()))
            return run;
    }
    return std::nullopt;
}

}  // namespace morvane
