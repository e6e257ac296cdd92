#include "runs/HistoryUndo.h"

#include <algorithm>
#include <future>
#include <memory>
#include <array>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <mutex>
#include <utility>

#include "platform/DurableFile.h"
#include "platform/Hash.h"
#include "platform/PathText.h"
#include "runs/Batch.h"
#include "runs/HistoryCounts.h"
#include "runs/HistoryFormat.h"
#include "runs/HoldWaits.h"
#include "runs/ReportRing.h"
#include "runs/WorkerLoop.h"

namespace morvane {
namespace fs = std::filesystem;
using namespace history;

namespace {

constexpr std::size_t kChunk = 1 << 16;

// What `file` holds now, hashed a piece at a time up to one byte more than
// the larger of the two sizes the record names: never more memory than a
// piece, whatever a spoilt record says.
struct Content {
    std::uintmax_t size = 0;
    std::string sha256;
    bool readError = false;
};
Content ContentOf(HeldFile& file, std::uintmax_t limit) {
    Content content;
    Sha256 hash;
    std::array<std::uint8_t, kChunk> buffer;
    while (content.size <= limit) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(buffer.size(), limit + 1 - content.size));
        const ReadOutcome read = file.ReadAt(content.size, std::span(buffer.data(), want));
        if (read.readError) {
            content.readError = true;
            break;
        }
        if (read.bytes == 0) break;
        hash.Update(std::span(buffer.data(), read.bytes));
        content.size += read.bytes;
    }
    content.sha256 = hash.HexDigest();
    return content;
}

// What a restore found, once the file is checked and (where it is to be put
// back) its original staged beside it: only the rename and the folder's
// flush are still due.
enum class Found { Decided, Staged, HoldsOriginal };

struct Checked {
    Found found = Found::Decided;
    RestoreOutcome outcome = RestoreOutcome::Missing;
    HeldFile held;  // from the check to the replace, as a conversion holds it
};

// Checks `file` and stages its original beside it; a file another program
// holds comes back CannotOpen with a Busy error, for the caller to set aside.
// The copies of a run's originals. The pack that holds them all (from
// format 2 on) is opened once and read by every worker side by side.
struct Copies {
    fs::path folder;
    HeldFile pack;
    std::uintmax_t packLength = 0;
};

Checked CheckFile(Copies& copies, const KeptFile& file, FileError& error, const SaveFault& fault) {
    Checked checked;
    if (!file.restored.empty()) {
        checked.outcome = RestoreOutcome::AlreadyRestored;
        return checked;
    }
    checked.held = HeldFile::Open(file.path, error, std::chrono::milliseconds{0});
    HeldFile& held = checked.held;
    if (!held.IsOpen()) {
        checked.outcome = error.kind == FileError::Kind::NotThere ? RestoreOutcome::Missing : RestoreOutcome::CannotOpen;
        return checked;
    }
    const std::uintmax_t larger = std::max(file.sizeWritten, file.size);
    const Content now = ContentOf(held, larger == UINTMAX_MAX ? larger - 1 : larger);
    if (now.readError) {
        error = SystemError("cannot read the file");
        checked.outcome = RestoreOutcome::CannotOpen;
        return checked;
    }
    if (now.size == file.size && now.sha256 == file.sha256Before) {
        // It holds its original: put back by an undo whose record could not
        // be updated (or whose folder could not be flushed), or never
        // replaced by a run cut short before the rename. Its folder is
        // flushed before the record says so.
        checked.found = Found::HoldsOriginal;
        return checked;
    }
    if (now.size != file.sizeWritten || now.sha256 != file.sha256Written) {
        checked.outcome = RestoreOutcome::Changed;
        return checked;
    }
    // The copy must lie within its file, which is checked before anything is read by the record's numbers.
    HeldFile own;
    HeldFile* copy = &copies.pack;
    std::uintmax_t length = copies.packLength;
    if (file.copy != kPackFile || !copies.pack.IsOpen()) {
        FileError copyError;
        own = HeldFile::Open(copies.folder / PathFromText(file.copy), copyError, std::chrono::milliseconds{0});
        std::error_code ec;
        length = own.IsOpen() ? fs::file_size(own.Path(), ec) : 0;
        if (ec) length = 0;
        copy = &own;
    }
    if (!copy->IsOpen() || file.offset > length || file.size > length - file.offset) {
        checked.outcome = RestoreOutcome::CopyDoesNotVerify;
        return checked;
    }
    // Streamed from the copy into the replacement, and checked on the way: a
    // copy that does not match its record is never put in the file's place.
    Sha256 hash;
    bool copyRead = true;
    bool writeFault = false;
    const auto produce = [&](const WriteFn& write) {
        std::array<std::uint8_t, kChunk> buffer;
        for (std::uintmax_t done = 0; done < file.size;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(buffer.size(), file.size - done));
            const ReadOutcome read = copy->ReadAt(file.offset + done, std::span(buffer.data(), want));
            if (read.readError || read.bytes == 0) {
                copyRead = false;
                return false;
            }
            hash.Update(std::span(buffer.data(), read.bytes));
            if (fault && fault(SaveStep::Write)) {
                // As a full disk would: the replacement cut short.
                write(buffer.data(), read.bytes / 2);
                writeFault = true;
                return false;
            }
            if (!write(buffer.data(), read.bytes)) return false;
            done += read.bytes;
        }
        return true;
    };
    if (!held.Stage(produce, error, fault)) {
        if (!copyRead) {
            error = {};
            checked.outcome = RestoreOutcome::CopyDoesNotVerify;
        } else {
            if (writeFault) error = SystemError("injected failure");
            checked.outcome = RestoreOutcome::CannotWrite;
        }
        return checked;
    }
    if (hash.HexDigest() != file.sha256Before) {
        held.Abandon();
        checked.outcome = RestoreOutcome::CopyDoesNotVerify;
        return checked;
    }
    checked.found = Found::Staged;
    return checked;
}

FileState StateOf(const fs::path& folder, const KeptFile& file) {
    if (!file.restored.empty()) return FileState::Restored;
    FileError error;
    // Read without waiting long: the window that asks must not hang on a held file.
    HeldFile held = HeldFile::Open(file.path, error, std::chrono::milliseconds{0});
    if (!held.IsOpen()) return error.kind == FileError::Kind::NotThere ? FileState::Missing : FileState::CannotCheck;
    const std::uintmax_t larger = std::max(file.sizeWritten, file.size);
    const Content now = ContentOf(held, larger == UINTMAX_MAX ? larger - 1 : larger);
    if (now.readError) return FileState::CannotCheck;
    if (now.size == file.size && now.sha256 == file.sha256Before) return FileState::Restored;
    if (now.size != file.sizeWritten || now.sha256 != file.sha256Written) return FileState::ChangedSince;
    std::error_code ec;
    const std::uintmax_t length = fs::file_size(folder / PathFromText(file.copy), ec);
    if (ec || file.offset > length || file.size > length - file.offset) return FileState::CannotCheck;
    return FileState::CanBeRestored;
}

}  // namespace

std::optional<RunExamination> ExamineRun(const HistoryPlace& place, const std::string& id) {
    FileError refused;
    if (place.root.empty() || !LooksLikeRunId(id) || !RootTrusted(place, refused)) return std::nullopt;
    const fs::path folder = place.root / PathFromText(id);
    RunExamination examination;
    const FolderRead read = ForEachRunFile(folder, examination.run, [&](const KeptFile& file) {
        examination.files.push_back({file.path, StateOf(folder, file)});
        return true;
    });
    if (read == FolderRead::NoRecord) return std::nullopt;
    return examination;
}

bool UndoReport::Complete() const { return found && run.Undone(); }

std::size_t UndoReport::RestoredNow() const {
    return static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [](const RestoredFile& f) { return f.outcome == RestoreOutcome::Restored; }));
}

namespace {

// Files put back together: one flush of each of their folders for all of them.
constexpr std::size_t kUndoGroup = 32;

std::size_t UndoGroupOf(const UndoOptions& options) { return options.group ? options.group : kUndoGroup; }
unsigned UndoWorkersOf(const UndoOptions& options) { return options.workers ? options.workers : DefaultWorkers(); }

// Files of one folder taken together in the order undo takes them: a worker
// takes a share at a time, so that the files of a group lie in few folders
// and each folder is flushed once for them.
struct Share {
    std::size_t first = 0;  // in the undo's order
    std::size_t count = 0;
};
struct ShareReport {
    std::vector<std::pair<std::size_t, RestoredFile>> files;  // index in run.files, and what became of it
};
using UndoRing = ReportRing<Share, ShareReport>;

// The shares in flight: for each worker, what its group in the making and the
// group being flushed hold, and more waiting, so that a share slow to finish
// (its folder slow to flush) does not leave the other workers idle. A share holds a group's
// worth of files at the most.
std::size_t UndoShares(const UndoOptions& options) { return 16 * std::max(1u, UndoWorkersOf(options)); }

FileError FlushFolder(const fs::path& folder, const SaveFault& fault) {
    FileError error;
    if (fault && fault(SaveStep::SyncFolder))
        error = SystemError("injected failure");
    else
        SyncFolder(folder, error);
    return error;
}

// What one worker of an undo has in hand, for RunWorker: a group of files
// checked and staged, renamed together and then made durable by one flush
// of each of their folders. A file counts as restored only after that flush.
class UndoRunner {
public:
    UndoRunner(UndoRing& ring, RunRecord& run, const std::vector<std::size_t>& order, Copies& copies,
               const UndoOptions& options)
        : ring_(ring),
          run_(run),
          order_(order),
          copies_(copies),
          options_(options),
          size_(std::max<std::size_t>(UndoGroupOf(options), 1)) {}

    ~UndoRunner() {
        try {
            if (!Empty()) Commit();
            FinishFlush();
        } catch (...) {
        }
    }
    UndoRunner(const UndoRunner&) = delete;
    UndoRunner& operator=(const UndoRunner&) = delete;

    bool Empty() const { return group_.empty(); }
    bool Full() const { return group_.size() >= size_; }
    bool Flushing() const { return flushing_.valid(); }
    void FinishFlush() {
        if (flushing_.valid()) flushing_.get();
    }

    // Takes the files of share `seq` not yet tried; true when another program
    // holds one, which is then tried again later (the files before it are in hand).
    bool Try(std::size_t seq, bool last) {
        const Share share = ring_.JobOf(seq);
        std::size_t next;
        {
            std::lock_guard lock(mutex_);
            next = shares_[seq].tried;
        }
        for (; next < share.count; ++next) {
            InHand item{seq, order_[share.first + next], {}, {}};
            item.checked = CheckFile(copies_, run_.files[item.index], item.error, options_.fault);
            // Its wait over, a held file fails as held; so does one after it in the same share.
            if (!last && item.checked.found == Found::Decided && item.checked.outcome == RestoreOutcome::CannotOpen &&
                item.error.kind == FileError::Kind::Busy) {
                std::lock_guard lock(mutex_);
                shares_[seq].tried = next;
                return true;
            }
            group_.push_back(std::move(item));
        }
        std::lock_guard lock(mutex_);
        shares_[seq].tried = next;
        return false;
    }

    // A share given up at an end asked for: handed on with the files of it already in hand.
    void Drop(std::size_t seq) {
        std::unique_lock lock(mutex_);
        Progress& progress = shares_[seq];
        progress.dropped = true;
        HandOnIfDone(seq, progress, lock);
    }

    // The group's renames and folder flushes go on another thread while the
    // worker checks and stages the next group; one group at a time there.
    void Commit() {
        FinishFlush();
        auto held = std::make_shared<std::vector<InHand>>(std::move(group_));
        group_.clear();
        group_.reserve(size_);
        try {
            flushing_ = std::async(std::launch::async, [this, held] { Replace(*held); });
            return;
        } catch (const std::system_error&) {
            // No thread to be had: replaced here and now.
        }
        Replace(*held);
    }

private:
    struct InHand {
        std::size_t seq;
        std::size_t index;  // in run.files
        Checked checked;
        FileError error;
    };
    struct Progress {
        std::size_t tried = 0;  // files of the share taken in hand
        bool dropped = false;
        ShareReport report;
    };

    // With the lock held: hands the share on once every file of it taken in hand is done.
    void HandOnIfDone(std::size_t seq, Progress& progress, std::unique_lock<std::mutex>& lock) {
        const std::size_t expected = progress.dropped ? progress.tried : ring_.JobOf(seq).count;
        if (progress.report.files.size() < expected) return;
        ShareReport report = std::move(progress.report);
        const bool empty = report.files.empty();
        shares_.erase(seq);
        lock.unlock();
        if (empty)
            ring_.Skip(seq);
        else
            ring_.Done(seq, std::move(report));
        lock.lock();
    }

    void Replace(std::vector<InHand>& group) {
        std::vector<fs::path> folders;  // each flushed once for the group
        std::vector<std::size_t> folderOf(group.size(), 0);
        for (std::size_t i = 0; i < group.size(); ++i) {
            InHand& item = group[i];
            if (item.checked.found == Found::Staged && !item.checked.held.Commit(item.error, options_.fault)) {
                item.checked.found = Found::Decided;
                item.checked.outcome = RestoreOutcome::CannotWrite;
            }
            if (item.checked.found == Found::Decided) continue;
            const fs::path folder = item.checked.held.Path().parent_path();
            const auto known = std::find(folders.begin(), folders.end(), folder);
            folderOf[i] = static_cast<std::size_t>(known - folders.begin());
            if (known == folders.end()) folders.push_back(folder);
        }
        std::vector<FileError> flushed;
        flushed.reserve(folders.size());
        for (const fs::path& folder : folders) flushed.push_back(FlushFolder(folder, options_.fault));
        for (std::size_t i = 0; i < group.size(); ++i) {
            InHand& item = group[i];
            KeptFile& file = run_.files[item.index];
            RestoredFile done{file.path, item.checked.outcome, {}, {}};
            if (item.checked.found != Found::Decided) {
                const fs::path& place = item.checked.held.Path();
                if (place != file.path.lexically_normal()) done.written = place;
                if (const FileError& why = flushed[folderOf[i]]) {
                    // Renamed, but the name may not have reached the medium:
                    // the record keeps it as not restored, and a later undo
                    // flushes it again.
                    done.outcome = RestoreOutcome::NotFlushed;
                    done.error = why;
                } else {
                    file.restored = NowText();
                    done.outcome =
                        item.checked.found == Found::Staged ? RestoreOutcome::Restored : RestoreOutcome::AlreadyRestored;
                }
            } else if (done.outcome == RestoreOutcome::CannotOpen || done.outcome == RestoreOutcome::CannotWrite) {
                // Only what went wrong has a reason worth telling.
                done.error = std::move(item.error);
            }
            // Released before it is handed on: another entry of the same file waits for it.
            item.checked.held.Release();
            std::unique_lock lock(mutex_);
            Progress& progress = shares_[item.seq];
            progress.report.files.emplace_back(item.index, std::move(done));
            HandOnIfDone(item.seq, progress, lock);
        }
    }

    UndoRing& ring_;
    RunRecord& run_;
    const std::vector<std::size_t>& order_;
    Copies& copies_;
    const UndoOptions& options_;
    const std::size_t size_;
    std::vector<InHand> group_;
    std::future<void> flushing_;
    std::mutex mutex_;  // shares_, between the worker and its flush thread
    std::unordered_map<std::size_t, Progress> shares_;
};

// The ring as the worker loop sees it: a share given up goes through the
// runner, which hands on the files of it already in hand.
struct UndoRingView {
    UndoRing& ring;
    UndoRunner* runner = nullptr;
    std::optional<std::size_t> Next(bool wait) { return ring.Next(wait); }
    bool Ended() { return ring.Ended(); }
    bool Stopped() { return ring.Stopped(); }
    void Skip(std::size_t seq) { runner->Drop(seq); }
};

// The order undo takes the files in. A file named twice in a record (the
// same path converted twice) is put back from its last entry first, so the
// whole record is then taken last replaced first, a file at a time, and
// its entries wait for one another. Otherwise the files go folder by
// folder, so that a group lies in few folders.
std::vector<std::size_t> UndoOrder(const RunRecord& run, bool& byFolder) {
    std::vector<std::size_t> order(run.files.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
    // Folder, then name: the names worked out once, not at every comparison.
    std::vector<std::pair<std::string, std::string>> names;
    names.reserve(run.files.size());
    for (const KeptFile& file : run.files) {
        const fs::path normal = file.path.lexically_normal();
        names.emplace_back(PathText(normal.parent_path()), PathText(normal.filename()));
    }
    std::vector<std::size_t> sorted = order;
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    byFolder = true;
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (names[sorted[i]] == names[sorted[i - 1]]) byFolder = false;
    return byFolder ? sorted : order;
}

// Puts back the files of `report.run` not yet restored with the workers the
// options ask for; the reports are told to `progress` in the order undo takes
// the files, and kept in `report` in the record's order.
void RestoreFiles(const fs::path& folder, UndoReport& report, const UndoOptions& options) {
    RunRecord& run = report.run;
    Copies copies;
    copies.folder = folder;
    {
        FileError packError;
        copies.pack = HeldFile::Open(folder / kPackFile, packError, std::chrono::milliseconds{0});
        std::error_code ec;
        copies.packLength = copies.pack.IsOpen() ? fs::file_size(copies.pack.Path(), ec) : 0;
        if (ec) copies.pack.Release();
    }
    bool byFolder = true;
    const std::vector<std::size_t> order = UndoOrder(run, byFolder);
    const std::size_t total = order.size();
    const std::size_t most = std::max<std::size_t>(UndoGroupOf(options), 1);
    std::vector<std::pair<std::size_t, RestoredFile>> done;
    done.reserve(total);
    HoldWaits waits(options.clock);
    UndoRing ring(UndoShares(options), options.stop, [&](ShareReport& share) {
        for (auto& [index, file] : share.files) {
            done.emplace_back(index, std::move(file));
            if (options.progress) options.progress(done.back().second, done.size(), total);
        }
    });
    std::vector<std::thread> workers;
    const unsigned count = std::max(1u, UndoWorkersOf(options));
    const auto work = [&] {
        UndoRunner runner(ring, run, order, copies, options);
        UndoRingView view{ring, &runner};
        RunWorker(view, runner, waits);
    };
    for (unsigned i = 0; i < count; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            if (workers.empty()) throw;
            break;  // fewer workers than asked for: the ones there do the work
        }
    }
    for (std::size_t first = 0; first < total;) {
        Share share{first, 1};
        if (byFolder) {
            const fs::path parent = run.files[order[first]].path.parent_path();
            while (first + share.count < total && share.count < most &&
                   run.files[order[first + share.count]].path.parent_path() == parent)
                ++share.count;
        }
        // A file named twice waits for its other entry to be done.
        ring.Add(share, byFolder ? std::string() : PathText(run.files[order[first]].path.lexically_normal()));
        first += share.count;
    }
    ring.Close();
    for (std::thread& worker : workers) worker.join();
    report.stopped = done.size() < total;
    std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    report.files.reserve(done.size());
    for (auto& [index, file] : done) report.files.push_back(std::move(file));
}

}  // namespace

std::size_t UndoInFlight(const UndoOptions& options) {
    return UndoShares(options) * std::max<std::size_t>(UndoGroupOf(options), 1);
}

UndoReport UndoRun(const HistoryPlace& place, const std::string& id, std::chrono::milliseconds wait) {
    UndoOptions options;
    options.wait = wait;
    return UndoRun(place, id, options);
}

UndoReport UndoRun(const HistoryPlace& place, const std::string& id, const UndoOptions& options) {
    UndoReport report;
    report.folder = place.root;
    if (place.root.empty() || !LooksLikeRunId(id)) return report;
    if (!RootTrusted(place, report.refused)) return report;
    const fs::path folder = place.root / PathFromText(id);
    const auto read = ReadRunSummary(folder, report.run);
    if (read == FolderRead::NoRecord) return report;
    report.found = true;
    if (read == FolderRead::Damaged) return report;
    const HeldFile undoing = LockIn(folder, kUndoLock, options.wait, report.lockError);
    if (!undoing.IsOpen()) {
        if (!report.lockError) report.lockError.kind = FileError::Kind::System;
        return report;
    }
    // A run still being written is never undone in part: its later files would stay converted.
    FileError running;
    const HeldFile ended = LockIn(folder, kRunLock, std::chrono::milliseconds{0}, running);
    if (!ended.IsOpen()) {
        if (running.kind == FileError::Kind::Busy)
            report.stillRunning = true;
        else
            report.lockError = running ? running : SystemError("cannot lock the run");
        return report;
    }
    // Under the locks: an undo that held them before may have put files back.
    report.run = {};
    const FolderRead whole = ReadRun(folder, report.run);
    report.found = whole != FolderRead::NoRecord;
    if (whole != FolderRead::Sound) return report;
    // Counts taken before a byte of the record was spoilt in place: the
    // listings to come read its lines and name the one found here.
    if (!report.run.unreadable.empty()) RemoveCounts(folder);
    const std::size_t restoredBefore = report.run.RestoredCount();
    RestoreFiles(folder, report, options);
    bool changed = report.run.RestoredCount() != restoredBefore;
    // A line that cannot be read may name a file still converted: such a run is never undone in full.
    if (!report.run.Undone() && report.run.unreadable.empty() && report.run.RestoredCount() == report.run.files.size()) {
        report.run.undone = NowText();
        changed = true;
    }
    if (changed) {
        const std::string text = RunText(report.run);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        // Whoever lists the history opens the record for a moment, which on
        // Windows keeps it from being held; waited for as a file of a run is.
        FileError recordError;
        // They no longer hold once it is rewritten, and on a full medium the
        // rewrite may need their room.
        RemoveCounts(folder);
        HeldFile record = HeldFile::Open(folder / kRunFile, recordError);
        report.recordFailed = !record.IsOpen() || !record.Replace(std::span(bytes, text.size()), recordError);
    }
    // Still under the locks, the record no longer held.
    if (changed) KeepCounts(folder);
    return report;
}

}  // namespace morvane
