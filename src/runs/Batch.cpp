#include "runs/Batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "platform/Files.h"
#include "platform/Processors.h"
#include "texts/BatchTexts.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

std::string PathMessage(BatchText text, const fs::path& path, Language language, const std::string& detail = {}) {
    std::string message = std::string(BatchTexte(text, language)) + ShownPath(path);
    if (!detail.empty()) message += " (" + detail + ")";
    return message;
}

BatchText ProblemText(PathProblem problem) {
    switch (problem) {
        case PathProblem::NotFound: return BatchText::NotFound;
        case PathProblem::NoDataFiles: return BatchText::NoDataFiles;
        case PathProblem::FolderUnreadable: return BatchText::FolderUnreadable;
        case PathProblem::NotRegularFile: return BatchText::NotRegularFile;
        case PathProblem::CannotExamine: return BatchText::CannotExamine;
        case PathProblem::BackupFolder: return BatchText::BackupFolderSkipped;
    }
    return BatchText::CannotExamine;
}

FileReport ReportOf(FileResult&& file, const fs::path& path, FileWords&& words, RunResult&& result) {
    FileReport report;
    report.path = path;
    report.outcome = file.outcome;
    report.status = StatusOf(file);
    report.message = std::move(words.message);
    report.facts = std::move(file.facts);
    report.error = std::move(file.error);
    report.reason = std::move(words.reason);
    report.result = std::move(result);
    return report;
}

}  // namespace

namespace {

FileOptions ListedFileOptions(const FoundFile& found, const BatchOptions& options) {
    FileOptions fileOptions;
    fileOptions.treatment = options.treatment;
    fileOptions.backupDir = options.backupDir;
    fileOptions.backupName = found.relative;
    fileOptions.history = options.history;
    // The batch clears each folder of stale temporary files once, as it meets it.
    fileOptions.removeStaleTemporaries = false;
    return fileOptions;
}

// A file of a list as the batch tells it, once its treatment is over.
FileReport ListedReport(FileResult&& file, const FoundFile& found, const std::string& shown, Language language) {
    FileWords words = ListedFileWords(file, shown, language);
    RunResult result;
    if (file.outcome != FileOutcome::NotThere) CountFile(file, result.counters);
    for (const std::string& line : words.lines) result.details.Add(line);
    return ReportOf(std::move(file), found.path, std::move(words), std::move(result));
}

}  // namespace

FileReport ReportListedFile(Session& session, const FoundFile& found, const BatchOptions& options) {
    session.language = options.language;
    const std::string shown = ShownPath(found.path);
    FileResult file = TreatFile(session, found.path, shown, ListedFileOptions(found, options));
    return ListedReport(std::move(file), found, shown, options.language);
}

FileReport SingleFileReport(Session& session, std::string_view fileText, const FileOptions& options) {
    RunResult result;
    FileResult file = DateiConvert(session, fileText, options, result);
    return SingleFileReportOf(std::move(file), session.language, fileText, result);
}

FileReport SingleFileReportOf(FileResult&& file, Language language, std::string_view fileText, RunResult& result) {
    FileWords words = SingleFileWords(file, ShownText(fileText), language);
    // As in a list: the final line alone does not say what the system refused.
    if (!words.reason.empty()) result.details.Add(ReasonLine(words.reason, language));
    return ReportOf(std::move(file), PathFromText(fileText), std::move(words), RunResult(result));
}

FileReport ListedFileReport(const FileResult& file, const fs::path& path, const std::string& shown, Language language) {
    return ListedReport(FileResult(file), FoundFile{path, path.filename()}, shown, language);
}

namespace {

// Files replaced together: one flush of the history and one of each folder
// for all of them.
constexpr std::size_t kGroup = 32;

std::size_t GroupOf(const BatchOptions& options) { return options.group ? options.group : kGroup; }

}  // namespace

unsigned DefaultWorkers() { return std::clamp(UsableProcessors(), 1u, kMaxWorkers); }

// A group in the making, one being replaced and one more's worth for the walk
// to fill meanwhile, for each worker.
std::size_t BatchInFlight(const BatchOptions& options) { return 3 * GroupOf(options) * std::max(1u, options.workers); }

namespace {

// Hands the files to the workers and the reports to the sink in list order.
// A ring of slots, one per item in flight, keeps the order; the walk waits
// while the ring is full. Each worker takes the files it finds waiting, up to
// a group, takes each as far as its replace, and then replaces the group
// together: the history is flushed once for the group, each folder once,
// while the worker goes on with the next group.
class OrderedBatch {
public:
    OrderedBatch(const BatchOptions& options, BatchSink& sink, BatchSummary& summary)
        : options_(options),
          sink_(sink),
          summary_(summary),
          commitOptions_(ListedFileOptions(FoundFile{}, options)),
          group_(GroupOf(options)),
          slots_(BatchInFlight(options)) {
        for (unsigned i = 0; i < std::max(1u, options_.workers); ++i) workers_.emplace_back([this] { Work(); });
    }
    OrderedBatch(const OrderedBatch&) = delete;
    OrderedBatch& operator=(const OrderedBatch&) = delete;
    ~OrderedBatch() { Finish(); }

    void AddFile(FoundFile&& file) {
        if (options_.treatment == Treatment::Convert) {
            ClearStaleTemporaries(file.path.parent_path());
            // A copy cut short leaves its temporary file beside the copies.
            if (!options_.backupDir.empty()) ClearStaleTemporaries(options_.backupDir / file.relative.parent_path());
        }
        // The same file twice in flight (a folder and a file in it both given)
        // would be read twice before it is written: the second waits for the first.
        std::string key = Identity(file.path);
        {
            std::unique_lock lock(mutex_);
            slotDone_.wait(lock, [&] { return !InFlight(key); });
        }
        Slot& slot = TakeSlot();
        slot.file = std::move(file);
        slot.key = std::move(key);
        slot.isFile = true;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                slot.skipped = slot.done = true;  // found after the end was asked for: left as it is
            else
                jobs_.push_back(next_);
            ++next_;
        }
        workReady_.notify_one();
        EmitReady(false);
    }

    void AddProblem(PathProblem problem, const fs::path& path, const std::string& detail) {
        PathReport report{path, problem, PathMessage(ProblemText(problem), path, options_.language, detail)};
        Slot& slot = TakeSlot();
        slot.isFile = false;
        slot.problem = std::move(report);
        {
            std::lock_guard lock(mutex_);
            slot.done = true;
            ++next_;
        }
        EmitReady(false);
    }

    void Finish() {
        if (workers_.empty()) return;
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            // Asked to end: the files in hand are finished, those only queued are left as they are.
            stopping_ = stopping_ || (options_.stop && options_.stop());
        }
        workReady_.notify_all();
        EmitReady(true);
        for (auto& worker : workers_) worker.join();
        workers_.clear();
    }

private:
    // Temporary files that interrupted saves left behind, once per folder.
    void ClearStaleTemporaries(const fs::path& folder) {
        if (cleared_.insert(PathText(folder)).second) RemoveStaleTemporaries(folder.empty() ? fs::path(".") : folder);
    }

    struct Slot {
        bool isFile = false;
        bool done = false;
        bool skipped = false;  // left untreated: the run was asked to end first
        FoundFile file;
        std::string key;  // the file's identity: its path with links resolved
        PathReport problem;
        FileReport report;
    };

    Slot& SlotOf(std::size_t seq) { return slots_[seq % slots_.size()]; }

    static std::string Identity(const fs::path& path) {
        std::error_code ec;
        const fs::path resolved = fs::weakly_canonical(path, ec);
        return PathText(ec ? path.lexically_normal() : resolved);
    }

    // With the lock held: whether a worker has the file in hand or still to do.
    bool InFlight(const std::string& key) {
        for (std::size_t seq = emitted_; seq < next_; ++seq) {
            const Slot& slot = SlotOf(seq);
            if (slot.isFile && !slot.done && slot.key == key) return true;
        }
        return false;
    }

    // The slot for the next item; waits for the oldest to be handed on when all are in use.
    Slot& TakeSlot() {
        if (next_ - emitted_ == slots_.size()) EmitOne(true);
        return SlotOf(next_);
    }

    struct InHand {
        std::size_t seq;
        std::string shown;
    };

    // Files a worker has taken as far as their replace.
    struct Group {
        std::vector<PendingFile> files;
        std::vector<InHand> inHand;
        bool Empty() const { return files.empty(); }
    };

    // A group whose originals and records are written: another thread
    // flushes the history, then renames the files and hands on their reports.
    struct Flushing {
        std::future<void> done;
        std::vector<std::string> identities;  // of the files it holds
    };

    // Whether `path` names a file the worker holds, in the group it is making
    // or in the one being replaced: then it must wait until they are replaced.
    static bool Holds(const Group& group, const std::optional<Flushing>& flushing, const fs::path& path) {
        if (!flushing) return HeldInGroup(group.files, path);
        // The file's identity once, for both groups.
        const std::string identity = FileIdentity(path);
        const std::vector<std::string>& replacing = flushing->identities;
        return (!identity.empty() && std::find(replacing.begin(), replacing.end(), identity) != replacing.end()) ||
               IdentityHeldInGroup(group.files, identity);
    }

    // Hands each file's report of a replaced group to its slot.
    void Deliver(Group& group) {
        for (std::size_t i = 0; i < group.files.size(); ++i) {
            Slot& slot = SlotOf(group.inHand[i].seq);
            FileReport report =
                ListedReport(std::move(group.files[i].result), slot.file, group.inHand[i].shown, options_.language);
            std::lock_guard lock(mutex_);
            slot.report = std::move(report);
            slot.done = true;
        }
        group.files.clear();
        group.inHand.clear();
        slotDone_.notify_all();
    }

    // Waits for the group handed over before, if any, to be replaced.
    static void FinishFlush(std::optional<Flushing>& flushing) {
        if (!flushing) return;
        std::future<void> done = std::move(flushing->done);
        flushing.reset();
        done.get();
    }

    // Replaces a group. With a history, the flush that makes its originals
    // and records durable, and the renames after it, run on another thread
    // while the worker takes on the next files (reading, converting and
    // staging them): a worker does not wait on the history's flush, and a
    // file is still renamed only after its original and record are on the
    // medium. A worker has at most one group in the hands of that thread.
    void Commit(Group& group, std::optional<Flushing>& flushing) {
        FinishFlush(flushing);
        const RunHistory::Kept last = KeepOriginals(group.files, commitOptions_);
        if (!last) {
            ReplaceFiles(group.files, commitOptions_, true, {});
            Deliver(group);
            return;
        }
        Flushing next;
        for (const PendingFile& pending : group.files)
            if (pending.staged) next.identities.push_back(pending.file.Identity());
        // Shared, so that it stays here when no thread can be started for it.
        auto held = std::make_shared<Group>(std::move(group));
        auto replace = [this, last, held] {
            FileError why;
            bool durable = false;
            try {
                durable = commitOptions_.history->MakeDurable(last, why);
            } catch (const std::exception& e) {
                why = {FileError::Kind::System, std::string("cannot flush the history: ") + e.what()};
            }
            ReplaceFiles(held->files, commitOptions_, durable, why);
            Deliver(*held);
        };
        group = Group{};
        group.files.reserve(group_);
        try {
            next.done = std::async(std::launch::async, replace);
            flushing.emplace(std::move(next));
            return;
        } catch (const std::system_error&) {
            // No thread to be had: replaced here and now.
        }
        replace();
    }

    void Work() {
        Session session;
        session.language = options_.language;
        Group group;
        std::optional<Flushing> flushing;
        group.files.reserve(group_);
        for (;;) {
            std::optional<std::size_t> seq;
            {
                std::unique_lock lock(mutex_);
                if (group.Empty() && !flushing) workReady_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
                while (stopping_ && !jobs_.empty()) {
                    Slot& left = SlotOf(jobs_.front());
                    jobs_.pop_front();
                    left.skipped = left.done = true;
                    slotDone_.notify_all();
                }
                if (!jobs_.empty() && group.files.size() < group_) {
                    seq = jobs_.front();
                    jobs_.pop_front();
                }
            }
            if (!seq) {
                // No more files waiting (or the group is full): replace what is in hand.
                if (!group.Empty()) {
                    Commit(group, flushing);
                    continue;
                }
                if (flushing) {
                    FinishFlush(flushing);
                    continue;
                }
                std::lock_guard lock(mutex_);
                if (closing_ && jobs_.empty()) return;
                continue;
            }
            const Slot& slot = SlotOf(*seq);
            // Another name of a file in hand: that one is held until replaced.
            if (Holds(group, flushing, slot.file.path)) {
                if (!group.Empty()) Commit(group, flushing);
                FinishFlush(flushing);
            }
            std::string shown = ShownPath(slot.file.path);
            FileOptions fileOptions = ListedFileOptions(slot.file, options_);
            const auto wait = fileOptions.holdWait;
            // A file another Morvane holds is waited for, but not with files
            // in hand: they are replaced first, so that their reports (the
            // progress a window shows) do not wait with it.
            if (!group.Empty()) fileOptions.holdWait = std::chrono::milliseconds{0};
            PendingFile pending = PrepareFile(session, slot.file.path, shown, fileOptions);
            if (fileOptions.holdWait != wait && pending.result.outcome == FileOutcome::CannotOpen &&
                pending.result.fileError.kind == FileError::Kind::Busy) {
                Commit(group, flushing);
                fileOptions.holdWait = wait;
                pending = PrepareFile(session, slot.file.path, shown, fileOptions);
            }
            group.files.push_back(std::move(pending));
            group.inHand.push_back({*seq, std::move(shown)});
        }
    }

    // Hands on the oldest item if it is done (or once it is, when `wait`); false when there was none.
    bool EmitOne(bool wait) {
        if (emitted_ == next_) return false;
        Slot& slot = SlotOf(emitted_);
        {
            std::unique_lock lock(mutex_);
            if (wait) {
                // Asked between waits, on this thread alone: an end asked for
                // meanwhile leaves the files only queued as they are.
                while (!slot.done) {
                    if (!stopping_ && options_.stop && options_.stop()) {
                        stopping_ = true;
                        workReady_.notify_all();
                    }
                    slotDone_.wait_for(lock, std::chrono::milliseconds{50}, [&] { return slot.done; });
                }
            } else if (!slot.done) {
                return false;
            }
        }
        if (slot.skipped) {
            // Not treated, not counted.
        } else if (slot.isFile) {
            Emit(slot.report);
        } else {
            Emit(slot.problem);
        }
        slot = Slot{};
        ++emitted_;
        return true;
    }

    void EmitReady(bool wait) {
        while (EmitOne(wait)) {
        }
    }

    void Emit(const FileReport& report) {
        if (report.outcome == FileOutcome::NotThere) {
            // Gone between the search and its turn.
            Emit(PathReport{report.path, PathProblem::NotFound, report.message});
            return;
        }
        summary_.counters += report.result.counters;
        sink_.File(report);
    }

    void Emit(const PathReport& report) {
        ++summary_.problems;
        sink_.Problem(report);
    }

    const BatchOptions& options_;
    BatchSink& sink_;
    BatchSummary& summary_;
    const FileOptions commitOptions_;          // what a group's replace needs: the history
    const std::size_t group_;                  // the most files of a group
    std::unordered_set<std::string> cleared_;  // folders cleared of stale temporary files

    std::vector<Slot> slots_;
    std::size_t next_ = 0;     // sequence number of the next item added
    std::size_t emitted_ = 0;  // items handed on so far; only the walking thread touches these two

    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable slotDone_;
    std::deque<std::size_t> jobs_;
    bool closing_ = false;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace

BatchSummary RunBatch(const std::vector<fs::path>& paths, const BatchOptions& options, BatchSink& sink) {
    BatchSummary summary;
    OrderedBatch batch(options, sink, summary);
    DataFileWalker(options.backupDir, options.stop)
        .Walk(
            paths, [&](FoundFile&& file) { batch.AddFile(std::move(file)); },
            [&](PathProblem problem, const fs::path& path, const std::string& detail) {
                batch.AddProblem(problem, path, detail);
            });
    batch.Finish();
    summary.stopped = options.stop && options.stop();
    return summary;
}

}  // namespace morvane
