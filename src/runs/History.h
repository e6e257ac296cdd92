#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <chrono>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/DurableFile.h"
#include "platform/Files.h"
#include "texts/Texte.h"

namespace morvane {

// The history of runs: before a run replaces a file, the original is copied
// into a folder of its own per run, with a run.json that says what was
// replaced by what. Both are written ahead: a file is replaced only once its
// original and its record are on the medium, so that whatever happens next
// (a kill, a power cut, a full disk) undo can put every replaced file back.
// Undo puts the originals back, each only while the file still holds what
// the run wrote.

enum class RunKind { Card, SingleFile, Batch };

struct HistoryLimits {
    std::size_t maxRuns = 50;
    std::uintmax_t maxBytes = 500'000'000;
};

// Where writing the history can fail. Tests pass a HistoryFault to make it
// fail at each step; a real run passes none.
enum class HistoryStep { MakeFolder, WriteCopy, WriteRecord, Flush, MarkNotReplaced };
using HistoryFault = std::function<bool(HistoryStep)>;

// Where the history lives and how much of it is kept.
struct HistoryPlace {
    HistoryPlace() = default;
    HistoryPlace(std::filesystem::path root_, HistoryLimits limits_ = {}, HistoryFault fault_ = {})
        : root(std::move(root_)), limits(limits_), fault(std::move(fault_)) {}
    std::filesystem::path root;  // empty: the system names no folder for it
    HistoryLimits limits;
    HistoryFault fault;
};

// The folder named by MORVANE_HISTORY_DIR when set, otherwise the user's own
// (UserHistoryFolder), with the usual limits.
HistoryPlace DefaultHistoryPlace();

// One file a run replaced.
struct KeptFile {
    std::filesystem::path path;  // the full path of the file replaced
    std::string copy;            // the file in the run folder that holds the original's copy
    std::uintmax_t offset = 0;   // where in that file the copy starts
    std::uintmax_t size = 0;     // of the original
    std::string sha256Before;    // of the original
    std::uintmax_t sizeWritten = 0;
    std::string sha256Written;  // of what the run wrote
    std::string restored;       // when undo put the original back (UTC, ISO 8601); empty while not
};

struct RunRecord {
    std::string id;  // the run folder's name: its start time (UTC), sortable
    int format = 0;  // of its run.json; older formats are read and rewritten as they are
    RunKind kind = RunKind::SingleFile;
    std::string started;             // UTC, ISO 8601
    std::string drive;               // a card run's drive text
    std::vector<std::string> paths;  // the paths given to the other runs
    std::vector<KeptFile> files;
    std::string undone;  // when the last of its files was put back; empty while any is not
    // Why the run cannot be read or trusted (its record spoilt, too large, not
    // a regular file, its folder open to others...); empty for a sound run.
    // A damaged run is listed, but never undone and never pruned.
    std::string damaged;

    bool Damaged() const { return !damaged.empty(); }
    bool Undone() const { return !undone.empty(); }
    std::size_t RestoredCount() const;
    std::time_t StartedAt() const;
};

// The part of a run that keeps the originals. Thread-safe: the workers of a
// batch keep their files through the same object. The run folder is made with
// the first file kept, so a run that writes nothing leaves none. While the
// run goes its folder is locked: no undo and no pruning touches it.
class RunHistory {
public:
    RunHistory(HistoryPlace place, RunKind kind, std::string driveText, std::vector<std::string> paths);
    ~RunHistory();
    RunHistory(const RunHistory&) = delete;
    RunHistory& operator=(const RunHistory&) = delete;

    // A file whose original and record were written; what MakeDurable and
    // NotReplaced need of it.
    struct Kept {
        std::uint64_t ticket = 0;  // 0: nothing kept
        std::size_t index = 0;     // its number in run.json
        std::uintmax_t offset = 0;
        std::uintmax_t size = 0;
        explicit operator bool() const { return ticket != 0; }
    };

    // Copies the whole file, as it is held, into the run's pack, streamed, and
    // appends its record (path, where the copy starts, the size and SHA-256
    // of the original and of its replacement) to run.json. Neither is flushed
    // here: MakeDurable does that for many files at once. False when either
    // could not be written (no history folder, disk full...): the file must
    // then not be replaced; `error` says why where the system did. `copy` is
    // where the original went, or was to go.
    bool Keep(HeldFile& file, std::uintmax_t sizeWritten, const std::string& sha256Written, Kept& kept,
              std::filesystem::path& copy, FileError& error);

    // Flushes the pack and run.json (and, the first time, the folders that
    // hold them), so that the original and record of `kept` and of every file
    // kept before it last a power cut. Only then may the file be replaced.
    // False with the reason when they could not be flushed: no file kept
    // since the last flush may then be replaced, and nothing more is kept.
    bool MakeDurable(const Kept& kept, FileError& error);

    // The file of `kept` was not replaced after all (its save failed before
    // the rename): run.json says so, and its copy is written over where it
    // was the last. Should the mark be lost, undo finds the file holding its
    // original, which is nothing to undo.
    void NotReplaced(const Kept& kept) noexcept;

    // Ends run.json, unlocks the run and prunes older runs; a run that kept
    // nothing leaves no folder. Returns the run's id, or empty when nothing
    // was kept. Called by the destructor when not before.
    std::string Finish();

    // Files kept and not marked as not replaced.
    std::size_t FilesKept() const;
    // How many older runs Finish removed to stay within limits.maxBytes.
    std::size_t PrunedForSize() const;
    const HistoryLimits& Limits() const { return place_.limits; }

private:
    bool MakeFolder(FileError& error);
    bool AppendLine(const std::string& line, FileError& error, HistoryStep step);

    HistoryPlace place_;
    RunRecord record_;  // the run's description; the files go to run.json as they come
    mutable std::mutex mutex_;  // everything below but the flush
    std::mutex flushMutex_;     // one flush at a time; the others wait and find their files flushed
    std::filesystem::path folder_;
    HeldFile runLock_;  // held while the run goes
    DurableFile journal_;
    // The originals, one after the other: one file per run costs far less
    // than one per original when a batch converts thousands.
    DurableFile pack_;
    std::uint64_t journalEnd_ = 0;
    std::uint64_t packEnd_ = 0;  // where the next copy goes
    std::uint64_t kept_ = 0;     // records written, each a ticket
    std::uint64_t durable_ = 0;  // records flushed
    bool foldersFlushed_ = false;
    bool rootMade_ = false;      // the history folder was made by this run: its parent needs a flush too
    FileError broken_;           // why nothing more can be kept (a failed flush or a record that could not be cut back)
    FileError folderError_;      // why the folder could not be made
    bool failed_ = false;        // the folder could not be made
    bool finished_ = false;
    std::size_t notReplaced_ = 0;
    std::size_t prunedForSize_ = 0;
};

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

// The newest sound run with a file not yet put back.
std::optional<RunRecord> NewestUndoable(const HistoryPlace& place);

// Removes the oldest runs until at most limits.maxRuns are left and they hold
// at most limits.maxBytes, never the run `keep`, never a run still running or
// being undone, and nothing but the folders of runs of a format this program
// knows. Returns how many were removed for the size alone.
std::size_t PruneHistory(const HistoryPlace& place, const std::string& keep);

enum class RestoreOutcome {
    Restored,          // the original is back
    AlreadyRestored,   // an earlier undo put it back, or it holds the original already
    Changed,           // the file holds other bytes than the run wrote: left alone
    Missing,           // the file is gone: nothing put back
    CopyDoesNotVerify, // the kept copy is gone or differs from what was recorded: never restored
    CannotOpen,        // the file is there but cannot be read or held: left alone
    CannotWrite,       // the file could not be replaced: left as it was
};

struct RestoredFile {
    std::filesystem::path path;
    RestoreOutcome outcome = RestoreOutcome::Missing;
    FileError error;  // why it could not be opened or written, where the system said
};

struct UndoReport {
    bool found = false;  // the run exists
    // Another undo of the same run was under way and did not end within the
    // wait (Busy), or the run could not be locked at all: nothing was done.
    FileError lockError;
    bool stillRunning = false;  // the run is still being written: nothing was done
    FileError refused;          // the history folder cannot be trusted: nothing was read
    std::filesystem::path folder;  // the history folder
    // run.damaged says why a damaged run was passed over: nothing was done.
    RunRecord run;       // as it stands after the undo
    std::vector<RestoredFile> files;
    bool recordFailed = false;  // run.json could not be updated
    // Every file of the run holds its original now.
    bool Complete() const;
    std::size_t RestoredNow() const;
};

// Puts back the originals of run `id`, the last file replaced first. A file
// is replaced (as safely as a conversion replaces it) only while it holds
// exactly what the run wrote and only from a copy that matches its record.
// One undo of a run at a time: another one under way is waited for up to
// `wait`, then this one does nothing (lockError).
UndoReport UndoRun(const HistoryPlace& place, const std::string& id, std::chrono::milliseconds wait = kHoldWait);

// What undo would find for each file of a run, without changing anything.
enum class FileState {
    CanBeRestored,  // holds what the run wrote, and its copy is there
    Restored,       // put back by an undo, or holding its original
    ChangedSince,   // holds other bytes than the run wrote
    Missing,        // gone
    CannotCheck,    // cannot be read (no access, held by another program), or its copy is damaged
};
struct FileStateReport {
    std::filesystem::path path;
    FileState state = FileState::Missing;
};
// The run `id` with the state of each of its files; nullopt when there is no
// such run. A damaged run comes back with no files (run.damaged says why).
struct RunExamination {
    RunRecord run;
    std::vector<FileStateReport> files;
};
std::optional<RunExamination> ExamineRun(const HistoryPlace& place, const std::string& id);

const char* RunKindName(RunKind kind);

// How the command line and the desktop program tell of runs and undos, in `language`:
// a run by its local start time, what it converted and its number of files;
std::string DescribeRun(const RunRecord& run, Language language);
// what became of one file, naming it;
std::string RestoreLine(const RestoredFile& file, Language language);
// the system's reason that goes with it, as a line of its own; empty when none;
std::string RestoreReason(const RestoredFile& file, Language language);
// why an undo did nothing at all (the run being undone by another, say); empty when it ran.
std::string UndoRefusal(const UndoReport& report, Language language);
// why the history folder was not read; empty when it was.
std::string HistoryRefusal(const HistoryPlace& place, const FileError& refused, Language language);
// the line a run that removed older runs for the size limit ends with; empty when it removed none.
std::string PrunedNotice(const RunHistory& history, Language language);
// the state of a listed run: "damaged, passed over (why)", "undone", "partly undone (N of M)", or empty.
std::string RunStateText(const RunRecord& run, Language language);
// how many of the run's files hold their originals now.
std::string UndoSummary(const UndoReport& report, Language language);

}  // namespace morvane
