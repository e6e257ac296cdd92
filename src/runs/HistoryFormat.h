#pragma once

// What the parts of the history share: the layout of a run folder and of its
// run.json, in every format this program reads. Not for use outside History*.
#include <chrono>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "runs/HistoryRecord.h"

namespace morvane::history {

inline constexpr const char* kRunFile = "run.json";
// Not *.par or *.set: a search of folders never takes the pack for a data file.
inline constexpr const char* kPackFile = "originals.pack";
// Held by the run while it writes, so that no undo and no pruning touches it.
inline constexpr const char* kRunLock = "run.lock";
// Held by an undo of the run, so that two never work on it at once.
inline constexpr const char* kUndoLock = "undo.lock";
// In the history folder: held while a run takes its number and makes its
// folder, so that no two runs take the same one.
inline constexpr const char* kHistoryLock = "history.lock";

// Format 1 kept each original in a file of its own ("copy"); format 2
// appends them all to the run's pack ("offset"); format 3 writes run.json a
// JSON object a line (the run, then its files as they are kept, marks of
// files not replaced after all, and its end), so that a line is whole or
// missing and nothing written before it is ever rewritten while the run goes.
// All three are read, undone and rewritten in their own format.
inline constexpr int kFormat = 3;
inline constexpr int kOldestFormat = 1;

// A run.json of format 3 is read a line at a time, whatever its size, and no
// line of it beyond this is held: a line spoilt into something huge must not
// take the program's memory. A file's line stays within some hundred KB even
// with the longest names; the head is as long as the paths the run was given.
inline constexpr std::size_t kMaxLineBytes = 64u << 20;
// The older formats are one document, read whole, of runs that ended long ago.
inline constexpr std::size_t kMaxDocumentBytes = 256u << 20;
// The line limit in force: kMaxLineBytes, lowered by tests to show what a
// record larger than it does.
std::size_t LineLimit();
void SetLineLimit(std::size_t bytes);

struct UtcTime {
    int year, month, day, hour, minute, second;
};
UtcTime UtcOf(std::chrono::system_clock::time_point when);
std::string IsoText(const UtcTime& t);
std::string NowText();
std::string IdText(const UtcTime& t);
std::time_t TimeOfIso(const std::string& text);

// YYYYMMDD-HHMMSS, maybe -NN.
bool LooksLikeRunId(const std::string& name);
// The run folders, in the order of their names.
std::vector<std::string> RunIds(const std::filesystem::path& root);
// The number in the head line of the run in `folder`; 0 when it has none or
// the line cannot be read. Reads that line alone.
std::uint64_t HeadNumber(const std::filesystem::path& folder);
// The run folders, oldest first: by number, those without one before all
// others in the order of their ids.
std::vector<std::string> RunIdsInOrder(const std::filesystem::path& root);
std::uintmax_t FolderBytes(const std::filesystem::path& folder);

// The head line of a format-3 run.json, and the line of one file, each with its line break.
std::string HeadLine(const RunRecord& run);
std::string FileLine(const KeptFile& file, std::size_t index);
std::string NotReplacedLine(std::size_t index);
std::string EndLine();
// The whole run.json of a run, in the run's own format.
std::string RunText(const RunRecord& run);

enum class FolderRead {
    Sound,
    Damaged,   // run.damaged says why
    NoRecord,  // no run.json: not a run (or one not yet begun)
};
// Reads the run in `folder` into `run`, checking the folder and every entry.
FolderRead ReadRun(const std::filesystem::path& folder, RunRecord& run);
// The same, keeping of the files only their numbers (run.summary): what
// listing and pruning need, in memory that does not grow with the run. While
// the run's counts hold (runs/HistoryCounts.h), from them and the head line
// alone; otherwise every line is checked as ReadRun checks it.
FolderRead ReadRunSummary(const std::filesystem::path& folder, RunRecord& run);
// The same, every line read whatever the run's counts say: for one about to
// remove the run, who must not take a record spoilt in place for a sound one.
FolderRead ReadRunChecked(const std::filesystem::path& folder, RunRecord& run);
// Counts the record in `folder` for the listings to come (runs/HistoryCounts.h),
// or removes its counts when it cannot be counted so. For one who has just
// written the record and holds the run's lock.
void KeepCounts(const std::filesystem::path& folder);
// The files of the run in `folder`, one at a time in the order of its record
// and as ReadRun lists them, handed to `file` (false from it stops there),
// and the rest of the run into `run` as ReadRunSummary reads it: for those
// who go over a run's files without keeping them all.
FolderRead ForEachRunFile(const std::filesystem::path& folder, RunRecord& run,
                          const std::function<bool(const KeptFile&)>& file);
// The folder's checks and the record's first line alone: NoRecord and
// Damaged as ReadRun says them of the folder and the head; Sound says no more
// than that the rest was not read.
FolderRead ReadRunHead(const std::filesystem::path& folder, RunRecord& run);

// Whether the history folder may be read at all; a folder not there yet is
// simply empty.
bool RootTrusted(const HistoryPlace& place, FileError& refused);

// Holds the lock file `name` of a run folder, making it when an earlier
// version left none; a lock file is never removed while its run stays.
HeldFile LockIn(const std::filesystem::path& folder, const char* name, std::chrono::milliseconds wait, FileError& error);

// What the history was doing when it failed, worded in the user's language
// wherever its reasons are (FileError::reason).
enum class HistoryReason : std::uint8_t {
    None,
    CreateHistoryFolder,
    HistoryFolderUntrusted,
    LockHistoryFolder,
    CreateRunFolder,
    WriteInHistoryFolder,
    LockRunFolder,
    TooManyRuns,
    CutBackRecord,
    ReadOriginal,
    WriteCopy,
    WriteRecord,
    FlushHistory,
    ReadFile,
    LockRun,
    Injected,  // a test made it fail
};

// The history's reason `what` (one of its own phrases, kept in English where
// no words are known for it), with the system's words `detail`.
FileError SystemError(const std::string& what, const std::string& detail = {});
// The same, with the step and the system's code of the failure `cause`.
FileError SystemError(const std::string& what, const FileError& cause);

}  // namespace morvane::history
