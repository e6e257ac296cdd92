#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "runs/HistoryRecord.h"

namespace morvane {

enum class RestoreOutcome {
    Restored,          // the original is back
    AlreadyRestored,   // an earlier undo put it back, or it holds the original already
    Changed,           // the file holds other bytes than the run wrote: left alone
    Missing,           // the file is gone: nothing put back
    CopyDoesNotVerify, // the kept copy is gone or differs from what was recorded: never restored
    CannotOpen,        // the file is there but cannot be read or held: left alone
    CannotWrite,       // the file could not be replaced: left as it was
    // The file holds its original, but its folder could not be flushed: the
    // name may not have reached the medium. The record keeps it as not
    // restored, and a later undo flushes it again.
    NotFlushed,
};

struct RestoredFile {
    std::filesystem::path path;
    RestoreOutcome outcome = RestoreOutcome::Missing;
    FileError error;  // why it could not be opened or written, where the system said
    // Where the original was written when that is not `path` itself (a
    // symbolic link on the way named another place); empty otherwise.
    std::filesystem::path written;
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
    // Ended by `stop` before every file was treated: the files not reached
    // are as they were, and undoing the run again finishes it.
    bool stopped = false;
    // Every file of the run holds its original now.
    bool Complete() const;
    std::size_t RestoredNow() const;
};

class WaitClock;

struct UndoOptions {
    // For another undo of the same run under way, before this one does nothing (lockError).
    std::chrono::milliseconds wait = kHoldWait;
    unsigned workers = 0;    // 0: DefaultWorkers()
    std::size_t group = 0;   // the most files a worker puts back together (0: undo's own choice)
    // Asked between files: true ends the undo once the files in hand are put back.
    std::function<bool()> stop;
    // Each file as it is done, in the order undo takes them (folder by
    // folder), on the thread that called UndoRun; `done` of `total`.
    std::function<void(const RestoredFile& file, std::size_t done, std::size_t total)> progress;
    WaitClock* clock = nullptr;  // times the waits for held files (none: the system's)
    SaveFault fault;             // tests make a file's replace fail at a step
};

// How many files an undo with these options has in hand at the most: an
// undo stopped earlier than that may still put them all back.
std::size_t UndoInFlight(const UndoOptions& options);

// Puts back the originals of run `id`, folder by folder (a file the record
// names twice from its last entry first). A file is replaced (as safely as a
// conversion replaces it) only while it holds exactly what the run wrote and
// only from a copy that matches its record. Each worker puts back a group of
// files together and flushes each of their folders once; a file counts as
// restored, in the report and in the record, only once its folder is
// flushed. `report.files` lists the files treated in the record's order. One undo of a run at a time: another one
// under way is waited for up to `options.wait`, then this one does nothing
// (lockError).
UndoReport UndoRun(const HistoryPlace& place, const std::string& id, const UndoOptions& options);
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
    RunRecord run;  // as listed: its counts, not its files
    std::vector<FileStateReport> files;
};
std::optional<RunExamination> ExamineRun(const HistoryPlace& place, const std::string& id);

}  // namespace morvane
