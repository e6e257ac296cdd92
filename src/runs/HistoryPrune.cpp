#include "runs/HistoryPrune.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/PathText.h"
#include "runs/HistoryCounts.h"
#include "runs/HistoryFormat.h"

namespace morvane {
namespace fs = std::filesystem;
using namespace history;

namespace {

// What a run folder is renamed to while it is removed. Not a run id, so no
// listing, undo or pruning takes it for a run.
constexpr std::string_view kRemoving = ".removing";

bool Fails(const HistoryPlace& place, HistoryStep step) { return place.fault && place.fault(step); }

bool BeingRemoved(const std::string& name) {
    return name.ends_with(kRemoving) && LooksLikeRunId(name.substr(0, name.size() - kRemoving.size()));
}

enum class Removal { Done, Failed, Killed };

// Renames the run folder `id` to mark it as being removed, makes the new name
// durable, then removes its record and then the rest; `left` is what could
// not be removed.
Removal RemoveRunFolder(const HistoryPlace& place, const std::string& id, std::uintmax_t& left) {
    left = 0;
    const fs::path folder = place.root / PathFromText(id);
    const fs::path removing = place.root / PathFromText(id + std::string(kRemoving));
    std::error_code ec;
    // One left by an earlier run of the same id (a clock set back) goes first.
    fs::remove_all(removing, ec);
    fs::rename(folder, removing, ec);
    if (ec) return Removal::Failed;
    // Before anything inside goes: a power cut must never bring back the run's
    // name over a folder whose record is gone.
    FileError unsynced;
    SyncFolder(place.root, unsynced);
    fs::remove(removing / kRunFile, ec);
    if (Fails(place, HistoryStep::RemoveRun)) return Removal::Killed;
    fs::remove_all(removing, ec);
    // What could not go is finished by a later run.
    if (fs::exists(fs::symlink_status(removing, ec))) left = FolderBytes(removing);
    return Removal::Done;
}

// A folder named like a run whose record is gone but whose pack is not: left
// by a version that removed run folders entry by entry. Its pack is made
// after its record, so no run that is starting looks like this.
bool RecordGoneOriginalsLeft(const fs::path& folder) {
    std::error_code ec;
    return !fs::exists(fs::symlink_status(folder / kRunFile, ec)) &&
           fs::is_regular_file(fs::symlink_status(folder / kPackFile, ec));
}

// Whether no run goes in `folder` and no undo works on it. The locks go
// before the folder does (Windows renames no folder with a file held open
// in it); a run that ended is never written again, and an undo that came in
// between finds its copies gone and puts nothing back.
bool Idle(const fs::path& folder) {
    FileError busy;
    HeldFile running = LockIn(folder, kRunLock, std::chrono::milliseconds{0}, busy);
    if (!running.IsOpen()) return false;
    HeldFile undoing = LockIn(folder, kUndoLock, std::chrono::milliseconds{0}, busy);
    return undoing.IsOpen();
}

}  // namespace

std::uintmax_t FinishRemovals(const HistoryPlace& place) {
    FileError refused;
    if (place.root.empty() || !RootTrusted(place, refused)) return 0;
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(place.root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (BeingRemoved(PathText(it->path().filename())) && it->is_directory(typeError) && !it->is_symlink(typeError))
            found.push_back(it->path());
    }
    std::uintmax_t left = 0;
    for (const fs::path& folder : found) {
        std::error_code removeError;
        if (!Fails(place, HistoryStep::FinishRemoval)) fs::remove_all(folder, removeError);
        if (fs::exists(fs::symlink_status(folder, removeError))) left += FolderBytes(folder);
    }
    return left;
}

PruneOutcome PruneRuns(const HistoryPlace& place, const std::string& keep) {
    PruneOutcome outcome;
    FileError refused;
    if (place.root.empty() || !RootTrusted(place, refused)) return outcome;
    std::uintmax_t total = FinishRemovals(place);
    // Only runs: folders of runs this program can read. Anything else in the
    // folder (a damaged run, one with a line that cannot be read, a folder of
    // someone else's) is neither counted nor touched.
    const std::vector<std::string> inOrder = RunIdsInOrder(place.root);
    // Every run with a record, damaged or not, is at least as many runs and
    // bytes as the sound ones among them: while those are within the limits,
    // nothing goes, and no run's lines need reading to know it.
    {
        std::size_t runs = 0;
        std::uintmax_t bytes = total;
        bool leftOver = false;  // a folder whose removal a crash cut short: it goes now
        for (const std::string& id : inOrder) {
            RunRecord head;
            const fs::path folder = place.root / PathFromText(id);
            if (ReadRunHead(folder, head) == FolderRead::NoRecord) {
                leftOver = leftOver || RecordGoneOriginalsLeft(folder);
                continue;
            }
            ++runs;
            bytes += FolderBytes(folder);
        }
        if (!leftOver && runs <= place.limits.maxRuns && bytes <= place.limits.maxBytes) {
            outcome.bytesLeft = bytes;
            return outcome;
        }
    }
    std::vector<std::string> ids;
    std::vector<std::uintmax_t> sizes;
    std::vector<bool> toUndo;  // with a file not yet put back
    for (const std::string& id : inOrder) {
        RunRecord run;
        const fs::path folder = place.root / PathFromText(id);
        const FolderRead read = ReadRunSummary(folder, run);
        if (read == FolderRead::NoRecord && RecordGoneOriginalsLeft(folder) && Idle(folder)) {
            std::uintmax_t left = 0;
            if (RemoveRunFolder(place, id, left) == Removal::Killed) return outcome;
            total += left;
            continue;
        }
        if (read != FolderRead::Sound || run.PartlyDamaged()) continue;
        ids.push_back(id);
        sizes.push_back(FolderBytes(folder));
        toUndo.push_back(run.RestoredCount() < run.FileCount());
        total += sizes.back();
    }
    std::vector<bool> keptForSize(ids.size(), false);
    for (std::size_t i = ids.size(), kept = 0; i-- > 0 && kept < kKeptWhateverTheirSize;)
        if (toUndo[i]) keptForSize[i] = true, ++kept;
    std::size_t count = ids.size();
    bool keptOver = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (count <= place.limits.maxRuns && total <= place.limits.maxBytes) break;
        if (ids[i] == keep) continue;
        const bool forSize = count <= place.limits.maxRuns;
        if (forSize && keptForSize[i]) {
            keptOver = true;
            continue;
        }
        if (!Idle(place.root / PathFromText(ids[i]))) continue;
        // Its counts say it is sound; a byte spoilt in its record since, with
        // no write, says otherwise only to one who reads every line. Such a
        // run stays, its counts gone, so that the listings to come name it.
        RunRecord checked;
        if (ReadRunChecked(place.root / PathFromText(ids[i]), checked) != FolderRead::Sound || checked.PartlyDamaged()) {
            RemoveCounts(place.root / PathFromText(ids[i]));
            continue;
        }
        std::uintmax_t left = 0;
        const Removal removal = RemoveRunFolder(place, ids[i], left);
        if (removal == Removal::Killed) return outcome;
        if (removal == Removal::Failed) continue;
        if (forSize) ++outcome.removedForSize;
        --count;
        // What the removal could not finish still takes its room.
        total = total - sizes[i] + left;
    }
    outcome.bytesLeft = total;
    if (keptOver && total > place.limits.maxBytes)
        outcome.keptOverLimit = static_cast<std::size_t>(std::count(keptForSize.begin(), keptForSize.end(), true));
    return outcome;
}

std::size_t PruneHistory(const HistoryPlace& place, const std::string& keep) { return PruneRuns(place, keep).removedForSize; }

}  // namespace morvane
