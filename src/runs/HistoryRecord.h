#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Files.h"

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
// fail at each step; a real run passes none. Pruning: RemoveRun is taken
// between the removal of a run's record and of its originals, and its fault
// stops the pruning there as a kill would; FinishRemoval's fault leaves a
// folder being removed where it is, as a file some other program holds would.
enum class HistoryStep { MakeFolder, WriteCopy, WriteRecord, Flush, MarkNotReplaced, RemoveRun, FinishRemoval };
using HistoryFault = std::function<bool(HistoryStep)>;
// The clock a run takes its start time from. Tests set one of their own (a
// clock a year ahead, one set back); a real run uses the system's.
using HistoryClock = std::function<std::chrono::system_clock::time_point()>;

// Where the history lives and how much of it is kept.
struct HistoryPlace {
    HistoryPlace() = default;
    HistoryPlace(std::filesystem::path root_, HistoryLimits limits_ = {}, HistoryFault fault_ = {})
        : root(std::move(root_)), limits(limits_), fault(std::move(fault_)) {}
    std::filesystem::path root;  // empty: the system names no folder for it
    HistoryLimits limits;
    HistoryFault fault;
    HistoryClock clock;  // empty: the system's clock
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
    std::size_t index = 0;      // its number in a run.json written a line per file
};

// Why a run as a whole cannot be read, where the words come from the text
// table; Other: `damaged` holds the reason as the system or the record gave it.
// The values after HeadCutShort: worded from `damageError` or the run's format.
enum class RunDamage {
    Other,
    RecordEmpty,
    HeadCutShort,
    NoDescription,     // the first line is no run's description
    FormatUnknown,     // `format` is not known to this version
    NoKind,            // no known kind of run
    FormatAsLines,     // `format` is one not written a line at a time
    NoFileList,        // the document has no list of files
    NotARunRecord,     // not a run's record at all
    FolderUntrusted,   // `damageError` says why the run's folder cannot be trusted
    RecordUnreadable,  // `damageError` says why run.json cannot be read
    LineTooLong,       // line `damageLine` of run.json is longer than `damageError.number` bytes
};

// A line of run.json that cannot be read (a changed byte, a media error, an
// editor): it may have named a file the run replaced, so it is kept exactly
// as it stands whenever the record is rewritten, and named wherever the run is.
struct UnreadableLine {
    std::size_t number = 0;  // counted from 1, the run's description being line 1
    std::string text;        // without its line break
    std::size_t after = 0;   // how many of the run's files come before it, where a rewrite puts it back
};

struct RunRecord {
    std::string id;  // the run folder's name: its start time (UTC), sortable
    // One more than the highest in the history when the run began: the order
    // of runs, whatever the clock did meanwhile (a flat clock battery, a date
    // put right, a time server setting it back). 0 in runs written before
    // runs had one: they are older than every numbered run, in the order of
    // their ids.
    std::uint64_t number = 0;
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
    RunDamage damage = RunDamage::Other;
    FileError damageError;  // for FolderUntrusted and RecordUnreadable (and LineTooLong's limit)
    std::size_t damageLine = 0;  // for LineTooLong
    // Lines other than a last one cut short that cannot be read: the run is
    // partly damaged. Its whole lines are undone; the run is never pruned and
    // never counts as undone while it has any.
    std::vector<UnreadableLine> unreadable;
    // Read for a listing: `files` is left empty, these say how many it holds.
    bool summary = false;
    std::size_t fileCount = 0;
    std::size_t restoredCount = 0;

    bool Damaged() const { return !damaged.empty(); }
    bool PartlyDamaged() const { return !Damaged() && !unreadable.empty(); }
    bool Undone() const { return !undone.empty(); }
    std::size_t FileCount() const { return summary ? fileCount : files.size(); }
    std::size_t RestoredCount() const;
    std::time_t StartedAt() const;
};

// Its name in run.json.
const char* RunKindName(RunKind kind);

}  // namespace morvane
