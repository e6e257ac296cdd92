#include "runs/HistoryPrune.h"

#include <system_error>
#include <vector>

#include "platform/PathText.h"
#include "runs/HistoryFormat.h"

namespace morvane {
namespace fs = std::filesystem;
using namespace history;

std::size_t PruneHistory(const HistoryPlace& place, const std::string& keep) {
    FileError refused;
    if (place.root.empty() || !RootTrusted(place, refused)) return 0;
    // Only runs: folders of runs this program can read. Anything else in the
    // folder (a damaged run, one with a line that cannot be read, a folder of
    // someone else's) is neither counted nor touched.
    std::vector<std::string> ids;
    std::vector<std::uintmax_t> sizes;
    std::uintmax_t total = 0;
    for (const std::string& id : RunIdsInOrder(place.root)) {
        RunRecord run;
        const fs::path folder = place.root / PathFromText(id);
        if (ReadRun(folder, run) != FolderRead::Sound || run.PartlyDamaged()) continue;
        ids.push_back(id);
        sizes.push_back(FolderBytes(folder));
        total += sizes.back();
    }
    std::size_t count = ids.size();
    std::size_t forSize = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (count <= place.limits.maxRuns && total <= place.limits.maxBytes) break;
        if (ids[i] == keep) continue;
        const fs::path folder = place.root / PathFromText(ids[i]);
        // Never a run still being written, nor one being undone. The locks
        // go before the folder does (Windows removes no file held open); a
        // run that ended is never written again, and an undo that came in
        // between finds its copies gone and puts nothing back.
        {
            FileError busy;
            HeldFile running = LockIn(folder, kRunLock, std::chrono::milliseconds{0}, busy);
            if (!running.IsOpen()) continue;
            HeldFile undoing = LockIn(folder, kUndoLock, std::chrono::milliseconds{0}, busy);
            if (!undoing.IsOpen()) continue;
        }
        std::error_code ec;
        fs::remove_all(folder, ec);
        if (ec) continue;
        if (count <= place.limits.maxRuns) ++forSize;
        --count;
        total -= sizes[i];
    }
    return forSize;
}

}  // namespace morvane
