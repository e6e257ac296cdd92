#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "texts/Texte.h"

namespace morvane {

class HeldFile;

// The history of runs: before a run replaces a file, the original is copied
// into a folder of its own per run, with a run.json that says what was
// replaced by what. Undo puts the originals back, each only while the file
// still holds what the run wrote.

enum class RunKind { Card, SingleFile, Batch };

struct HistoryLimits {
    std::size_t maxRuns = 50;
    std::uintmax_t maxBytes = 500'000'000;
};

// Where the history lives and how much of it is kept.
struct HistoryPlace {
    std::filesystem::path root;  // empty: the system names no folder for it
    HistoryLimits limits;
};

// The folder named by MORVANE_HISTORY_DIR when set, otherwise the user's own
// (UserHistoryFolder), with the usual limits.
HistoryPlace DefaultHistoryPlace();

// One file a run replaced.
struct KeptFile {
    std::filesystem::path path;  // the full path of the file replaced
    std::string copy;            // the name of the original's copy in the run folder
    std::uintmax_t size = 0;     // of the original
    std::string sha256Before;    // of the original
    std::uintmax_t sizeWritten = 0;
    std::string sha256Written;  // of what the run wrote
    std::string restored;       // when undo put the original back (UTC, ISO 8601); empty while not
};

struct RunRecord {
    std::string id;  // the run folder's name: its start time (UTC), sortable
    RunKind kind = RunKind::SingleFile;
    std::string started;             // UTC, ISO 8601
    std::string drive;               // a card run's drive text
    std::vector<std::string> paths;  // the paths given to the other runs
    std::vector<KeptFile> files;
    std::string undone;  // when the last of its files was put back; empty while any is not

    bool Undone() const { return !undone.empty(); }
    std::size_t RestoredCount() const;
    std::time_t StartedAt() const;
};

// The part of a run that keeps the originals. Thread-safe: the workers of a
// batch keep their files through the same object. The run folder is made with
// the first file kept, so a run that writes nothing leaves none.
class RunHistory {
public:
    RunHistory(HistoryPlace place, RunKind kind, std::string driveText, std::vector<std::string> paths);
    ~RunHistory();
    RunHistory(const RunHistory&) = delete;
    RunHistory& operator=(const RunHistory&) = delete;

    // A file's original, kept until the save of the file is known: recorded
    // with what was written, or dropped with its copy when the file was not
    // written (or when it goes out of scope first).
    class Original {
    public:
        Original() = default;
        Original(Original&& other) noexcept;
        Original& operator=(Original&& other) noexcept;
        ~Original();
        // After a successful save: records the file with the bytes written.
        void Written(std::span<const std::uint8_t> bytes) noexcept;

    private:
        friend class RunHistory;
        void Drop() noexcept;
        RunHistory* history_ = nullptr;
        KeptFile file_;
    };

    // Copies the whole file, as it is held, into the run folder. False when it
    // could not be kept (no history folder, disk full...): the file must then
    // not be replaced. `copy` is where the original went, or was to go.
    bool Keep(HeldFile& file, Original& original, std::filesystem::path& copy);

    // Closes run.json and prunes older runs; a run that kept nothing leaves no
    // folder. Returns the run's id, or empty when nothing was kept. Called by
    // the destructor when not before.
    std::string Finish();

    std::size_t FilesKept() const;

private:
    bool MakeFolder();
    void Record(const KeptFile& file);

    HistoryPlace place_;
    RunRecord record_;  // the run's description; the files go to run.json as they come
    mutable std::mutex mutex_;
    std::filesystem::path folder_;
    std::ofstream journal_;
    bool failed_ = false;  // the folder could not be made
    bool finished_ = false;
    std::size_t copies_ = 0;
    std::size_t recorded_ = 0;
};

// The runs of the history, newest first. A run folder without a readable
// run.json is skipped; one whose run.json was cut short (a run interrupted)
// is read as far as it goes.
std::vector<RunRecord> ListRuns(const HistoryPlace& place);

// The newest run with a file not yet put back.
std::optional<RunRecord> NewestUndoable(const HistoryPlace& place);

// Removes the oldest runs until at most limits.maxRuns are left and they hold
// at most limits.maxBytes, never the run `keep`.
void PruneHistory(const HistoryPlace& place, const std::string& keep);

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
};

struct UndoReport {
    bool found = false;  // the run exists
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
UndoReport UndoRun(const HistoryPlace& place, const std::string& id);

const char* RunKindName(RunKind kind);

// How the command line and the desktop program tell of runs and undos, in `language`:
// a run by its local start time, what it converted and its number of files;
std::string DescribeRun(const RunRecord& run, Language language);
// what became of one file, naming it;
std::string RestoreLine(const RestoredFile& file, Language language);
// how many of the run's files hold their originals now.
std::string UndoSummary(const UndoReport& report, Language language);

}  // namespace morvane
