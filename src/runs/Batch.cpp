#include "runs/Batch.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <variant>

#include "platform/Files.h"
#include "platform/Processors.h"
#include "runs/FileWording.h"
#include "runs/GroupCommit.h"
#include "runs/ReportRing.h"
#include "runs/WorkerLoop.h"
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

// The path with links resolved: two names of one file in flight at once
// would be read twice before they are written.
std::string Identity(const fs::path& path) {
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    return PathText(ec ? path.lexically_normal() : resolved);
}

using BatchItem = std::variant<FileReport, PathReport>;
using BatchRing = ReportRing<FoundFile, BatchItem>;

// The batch: the walk adds the files and the problems it meets to a ring
// that hands the reports to the sink in list order; each worker takes the
// files it finds waiting into a group (GroupCommit) and replaces the group
// together (RunWorker).
class OrderedBatch {
public:
    OrderedBatch(const BatchOptions& options, BatchSink& sink, BatchSummary& summary)
        : options_(options),
          sink_(sink),
          summary_(summary),
          commitOptions_(ListedFileOptions(FoundFile{}, options)),
          waits_(options.clock),
          ring_(BatchInFlight(options), options.stop, [this](BatchItem& item) { Emit(item); }) {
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
        std::string key = Identity(file.path);
        ring_.Add(std::move(file), std::move(key));
    }

    void AddProblem(PathProblem problem, const fs::path& path, const EntryState& state) {
        // The system's code in the user's words; its own words where it gave no code.
        const std::string detail = state.code != 0 ? SystemCodeText(state.code, options_.language) : state.why;
        ring_.AddDone(PathReport{path, problem, PathMessage(ProblemText(problem), path, options_.language, detail)});
    }

    void Finish() {
        if (workers_.empty()) return;
        ring_.Close();
        for (auto& worker : workers_) worker.join();
        workers_.clear();
    }

private:
    // Temporary files that interrupted saves left behind, once per folder.
    void ClearStaleTemporaries(const fs::path& folder) {
        if (cleared_.insert(PathText(folder)).second) RemoveStaleTemporaries(folder.empty() ? fs::path(".") : folder);
    }

    // What one worker has in hand, for RunWorker.
    class Runner {
    public:
        explicit Runner(OrderedBatch& batch)
            : batch_(batch),
              group_(batch.commitOptions_, GroupOf(batch.options_),
                     [&batch](std::size_t seq, FileResult&& result, const std::string& shown) {
                         batch.ring_.Done(seq, ListedReport(std::move(result), batch.ring_.JobOf(seq), shown,
                                                            batch.options_.language));
                     }) {
            session_.language = batch.options_.language;
        }
        bool Empty() const { return group_.Empty(); }
        bool Full() const { return group_.Full(); }
        bool Flushing() const { return group_.Flushing(); }
        void Commit() { group_.Commit(); }
        void FinishFlush() { group_.FinishFlush(); }

        bool Try(std::size_t seq, bool last) {
            const FoundFile& file = batch_.ring_.JobOf(seq);
            // Another name of a file in hand: that one is held until replaced.
            if (group_.Holds(file.path)) {
                if (!group_.Empty()) group_.Commit();
                group_.FinishFlush();
            }
            std::string shown = ShownPath(file.path);
            FileOptions fileOptions = ListedFileOptions(file, batch_.options_);
            // Held files are waited for side by side, by the worker's loop.
            fileOptions.holdWait = std::chrono::milliseconds{0};
            PendingFile pending = PrepareFile(session_, file.path, shown, fileOptions);
            if (!last && pending.result.outcome == FileOutcome::CannotOpen &&
                pending.result.fileError.kind == FileError::Kind::Busy)
                return true;
            group_.Add(seq, std::move(shown), std::move(pending));
            return false;
        }

    private:
        OrderedBatch& batch_;
        Session session_;
        GroupCommit group_;
    };

    void Work() {
        Runner runner(*this);
        RunWorker(ring_, runner, waits_);
    }

    void Emit(BatchItem& item) {
        if (auto* problem = std::get_if<PathReport>(&item)) {
            Emit(*problem);
            return;
        }
        const FileReport& report = std::get<FileReport>(item);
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
    std::unordered_set<std::string> cleared_;  // folders cleared of stale temporary files
    HoldWaits waits_;
    BatchRing ring_;
    std::vector<std::thread> workers_;
};

}  // namespace

BatchSummary RunBatch(const std::vector<fs::path>& paths, const BatchOptions& options, BatchSink& sink) {
    BatchSummary summary;
    OrderedBatch batch(options, sink, summary);
    DataFileWalker(options.backupDir, options.stop)
        .Walk(
            paths, [&](FoundFile&& file) { batch.AddFile(std::move(file)); },
            [&](PathProblem problem, const fs::path& path, const EntryState& state) {
                batch.AddProblem(problem, path, state);
            });
    batch.Finish();
    summary.stopped = options.stop && options.stop();
    return summary;
}

}  // namespace morvane
