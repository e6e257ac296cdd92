#include "runs/HistoryList.h"

#include "platform/PathText.h"
#include "runs/HistoryFormat.h"

namespace morvane {
namespace fs = std::filesystem;
using namespace history;

HistoryListing ReadHistory(const HistoryPlace& place) {
    HistoryListing listing;
    if (place.root.empty() || !RootTrusted(place, listing.refused)) return listing;
    const std::vector<std::string> ids = RunIdsInOrder(place.root);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        RunRecord run;
        if (ReadRun(place.root / PathFromText(*it), run) != FolderRead::NoRecord) listing.runs.push_back(std::move(run));
    }
    return listing;
}

std::vector<RunRecord> ListRuns(const HistoryPlace& place) { return ReadHistory(place).runs; }

std::optional<RunRecord> NewestUndoable(const HistoryPlace& place) {
    FileError refused;
    if (place.root.empty() || !RootTrusted(place, refused)) return std::nullopt;
    // Newest first, reading no more runs than needed: the desktop asks at every opening of its menu.
    const std::vector<std::string> ids = RunIdsInOrder(place.root);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        RunRecord run;
        if (ReadRun(place.root / PathFromText(*it), run) == FolderRead::Sound && !run.Undone() &&
            (!run.files.empty() || run.PartlyDamaged()))
            return run;
    }
    return std::nullopt;
}

}  // namespace morvane
