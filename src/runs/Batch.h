#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runs/DataFileWalker.h"
#include "runs/HoldWaits.h"
#include "runs/Runs.h"

namespace morvane {

struct BatchOptions {
    Treatment treatment = Treatment::Convert;
    std::filesystem::path backupDir;
    Language language = Language::German;
    unsigned workers = 1;
    RunHistory* history = nullptr;  // keeps the originals of the files written, when set
    // The most files a worker replaces together (0: the batch's own choice).
    std::size_t group = 0;
    // Asked between files: true ends the run (an interrupt, a report that
    // cannot be written); the file in hand is finished first.
    std::function<bool()> stop;
    // What the waits for files another program holds are timed by; tests
    // count them with a clock of their own (none: the system's).
    WaitClock* clock = nullptr;
};

// One file of a batch as it is handed on.
struct FileReport {
    std::filesystem::path path;
    FileOutcome outcome = FileOutcome::NotThere;
    // As a single-file run would end: 1 up to date, 2 converted, 3 would be
    // converted, 0 needs conversion (report only), otherwise the failure.
    RunStatus status = status::kOk;
    std::string message;  // what happened, in one line
    FileFacts facts;
    std::string error;   // what went wrong inside the program, for an internal error
    std::string reason;  // why the file could not be opened, copied or written, in words
    RunResult result;    // the file's detail lines and its share of the counters
};

struct PathReport {
    std::filesystem::path path;
    PathProblem problem = PathProblem::NotFound;
    std::string message;  // names the path, and why where the system said
};

// Receives a batch's reports in list order, on the thread that runs the batch.
class BatchSink {
public:
    virtual ~BatchSink() = default;
    virtual void File(const FileReport& report) = 0;
    virtual void Problem(const PathReport& report) = 0;
};

struct BatchSummary {
    RunCounters counters;
    bool stopped = false;  // ended by `stop` before every file was treated
    std::size_t problems = 0;  // paths not found, folders without data files or unreadable
    bool Failed() const { return counters.failed != 0 || problems != 0; }
};

// One file treated as a batch treats it, with its own detail lines.
FileReport ReportListedFile(Session& session, const FoundFile& file, const BatchOptions& options);

// The single-file run of `fileText` with the options, told as a batch tells a file.
FileReport SingleFileReport(Session& session, std::string_view fileText, const FileOptions& options);
// The same once DateiConvert has treated the file: its message, and the line
// with the system's reason added to `result`, as `convert FILE` tells them.
FileReport SingleFileReportOf(FileResult&& file, Language language, std::string_view fileText, RunResult& result);

// A file of a card run as a batch tells a file of its list.
FileReport ListedFileReport(const FileResult& file, const std::filesystem::path& path, const std::string& shown,
                            Language language);

// The most workers a batch starts by itself: past that, the medium (a card,
// a laptop's disk) is the limit, not the processors.
inline constexpr unsigned kMaxWorkers = 8;

// The workers a batch starts when the user names none: one per processor the
// program may use, at most kMaxWorkers.
unsigned DefaultWorkers();

// How many files a batch with these options keeps in flight at the most:
// taken from the walk and not yet handed on. A run stopped earlier than that
// may still finish them all.
std::size_t BatchInFlight(const BatchOptions& options);

// Treats every data file of the paths, one after the other as the card run
// does, each file on its own: with several workers, each has its own session,
// and the reports are handed on in list order. Only a few reports are held at
// a time, so memory does not grow with the number of files.
BatchSummary RunBatch(const std::vector<std::filesystem::path>& paths, const BatchOptions& options, BatchSink& sink);

}  // namespace morvane
