#pragma once

#include <chrono>
#include <span>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "image/DetailList.h"
#include "image/HeaderReport.h"
#include "image/Session.h"
#include "platform/Files.h"
#include "runs/RunHistory.h"
#include "runs/Treatment.h"

namespace morvane {

// How a file is treated. The defaults are the desktop runs'.
struct FileOptions {
    Treatment treatment = Treatment::Convert;
    // When backupDir is not empty, the original file is copied byte for byte
    // to backupDir / backupName before it is replaced. An existing copy is
    // never overwritten: the next free name NAME.1.EXT, NAME.2.EXT... is taken.
    // A copy that fails leaves the file unconverted.
    std::filesystem::path backupDir;
    std::filesystem::path backupName;
    // When set, the original is kept in the run's history before the file is
    // replaced, and what was written is recorded; a file whose original cannot
    // be kept there is not converted.
    RunHistory* history = nullptr;
    // Tests make the save fail on purpose with it.
    SaveFault saveFault;
    // How long a file another Morvane holds is waited for.
    std::chrono::milliseconds holdWait = kHoldWait;
    // Before the save, temporary files that interrupted saves of this file left
    // beside it are removed. A batch does it once per folder instead.
    bool removeStaleTemporaries = true;
};

struct FileResult {
    FileOutcome outcome = FileOutcome::NotThere;
    RunStatus loadStatus = status::kOk;  // what the load found; says what is wrong with a defective file
    FileFacts facts;
    DetailList report;    // the header report; empty when the file could not be read whole
    std::string error;    // what went wrong inside the program, for an internal error
    FileError fileError;  // why the file could not be opened, copied or saved
    // The new content was renamed over the file, whatever failed after (a
    // folder that could not be flushed): its original stays in the history.
    bool replaced = false;
};

// A file taken as far as its replace: held, converted, and its new content
// written and flushed beside it. The files of a group are replaced together
// by CommitFiles: their originals and records go to the history and are
// flushed once for all of them before the first rename (and after the
// replacements' own flushes, which then carry no copies with them), and each
// folder is flushed once for all files replaced in it.
struct PendingFile {
    FileResult result;  // final, unless `staged`
    HeldFile file;      // held until the commit
    RunHistory::Kept kept;
    bool staged = false;  // the new content waits beside the file
    // What was staged, for the history's record.
    std::uintmax_t sizeWritten = 0;
    std::string sha256Written;
};

// TreatFile up to the replace; `shown` as for TreatFile.
PendingFile PrepareFile(Session& session, const std::filesystem::path& path, std::string_view shown,
                        const FileOptions& options);

// Replaces the staged files of a group: first the original and record of
// every one of them are written to the history and made durable (a file
// whose original and record cannot be is not replaced), then each is renamed
// into place, then each folder is flushed once. Each file's result then says what became of it; the files are released.
void CommitFiles(std::span<PendingFile> files, const FileOptions& options);

// CommitFiles in its two halves, for a caller that flushes the history while
// it goes on with other files: KeepOriginals writes the originals and records
// (a file whose original or record cannot be written is not replaced) and
// returns the last kept, for RunHistory::MakeDurable; ReplaceFiles then
// renames and flushes as CommitFiles does, once `durable` says whether that
// flush succeeded (`why` says why not; then no file is replaced).
RunHistory::Kept KeepOriginals(std::span<PendingFile> files, const FileOptions& options);
void ReplaceFiles(std::span<PendingFile> files, const FileOptions& options, bool durable, const FileError& why);

// The one way a file goes, whatever the run: load, report, decide, convert
// (TreatContent), keep a copy of the original, save (PrepareFile, then
// CommitFiles of the one file). `shown` is the path as the report names it.
// Counting and the lines around the report are the run's, by the outcome table.
FileResult TreatFile(Session& session, const std::filesystem::path& path, std::string_view shown,
                     const FileOptions& options);

// Whether one of the files of `group` waiting for their commit is the file
// `path` names (another name of it): it is held, so the group must be
// committed before that file can be opened.
bool HeldInGroup(std::span<const PendingFile> group, const std::filesystem::path& path);
// The same for a file's identity (FileIdentity), known already.
bool IdentityHeldInGroup(std::span<const PendingFile> group, std::string_view identity);

// What each outcome means for the counters and the lines of a run.
enum class Tally { None, UpToDate, Converted, Failed };
enum class OutcomeLine {
    None,
    ErrorInFile,
    ConversionOk,
    WouldConvert,
    ErrorConverting,
    BackupFailed,
    HistoryFailed,
    ErrorSaving,
    InternalError
};

struct OutcomeRule {
    FileOutcome outcome;
    RunStatus status;  // as a single-file run ends; kFromLoad: the status the load found
    Tally tally;
    OutcomeLine line;  // the line after the report (FileWording.h says which run shape takes it where)
    const char* name;  // the outcome as the JSON report names it
};
inline constexpr RunStatus kFromLoad = -1;

const OutcomeRule& RuleFor(FileOutcome outcome);

// The status a single-file run ends with for this file.
RunStatus StatusOf(const FileResult& result);

// The name of the file a folder that holds copies of originals has in its root.
// A folder with it is never searched for files to convert.
inline constexpr const char* kBackupFolderMarker = ".morvane-originals";

}  // namespace morvane
