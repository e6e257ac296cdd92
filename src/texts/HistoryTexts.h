#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "texts/Texte.h"

namespace morvane {

// Texts of the history of runs and of undo, for the desktop program and the
// command line, in the languages of the text table. "%1", "%2"... stand for
// what Fill puts in.
enum class HistoryText {
    MenuUndo,           // the File menu item
    MenuUndoHint,       // its hint: short|long
    KeepFailed,         // followed by the copy's path
    KindCard,           // followed by the drive
    KindSingleFile,     // followed by the path
    KindBatch,          // followed by the paths
    FileCount,          // %1 files
    RunLine,            // %1 time, %2 what, %3 file count: a run as the history names it
    UndoQuestion,       // %1 the run as RunLine names it
    Restored,           // followed by the path
    AlreadyRestored,    // followed by the path
    Changed,            // followed by the path
    Missing,            // followed by the path
    CopyDoesNotVerify,  // followed by the path
    CannotOpen,         // followed by the path
    CannotWrite,        // followed by the path
    Summary,            // %1 restored of %2
    NothingToUndo,
    RunNotFound,      // followed by the id
    RecordFailed,     // followed by the folder
    Undone,           // a run listed as undone
    PartlyUndone,     // %1 of %2 files put back
    NoRuns,           // followed by the folder
    Folder,           // followed by the folder
    UndoTitle,        // the caption of the desktop's question and outcome
    RunBusy,          // %1 the run's id: another undo of it is under way
    RunNotLocked,     // %1 the run's id: it could not be locked for the undo
    RunStillRunning,  // %1 the run's id: it is still being written
    Damaged,          // a run listed as damaged; followed by why
    NotTrusted,       // %1 the folder, %2 why: the history folder is not read
    PrunedForSize,    // %1 the number of runs, %2 the limit ("500 MB")
    RunDamaged,       // %1 the run's id: undo passes it over; followed by why
    RecordEmpty,        // why a run is damaged: its run.json holds nothing
    RecordHeadCutShort, // why a run is damaged: its run.json ends inside its first line
    PartlyDamaged,      // %1 the numbers of the lines of run.json that cannot be read
    LineUnreadable,     // %1 the line's number; followed by the run.json it is in
    SummaryUnreadable,  // %1 restored of %2 readable files, %3 lines that cannot be read
    NotFlushed,         // followed by the path: holds its original, its folder not flushed
    WrittenAt,          // followed by the place written, where a link led elsewhere than the path
    UndoStopped,        // %1 the files not reached: the undo was ended early
    // %1 the runs removed, %2 what the history holds, %3 its limit, %4 the newest runs not undone it keeps
    PrunedOverLimit,
    OverLimit,  // %1 what the history holds, %2 its limit, %3 the newest runs not undone it keeps
    // Why a run is damaged:
    NoDescription,       // its run.json starts with no run's description
    FormatUnknown,       // %1 the format number of its run.json
    NoKind,              // its description names no known kind of run
    FormatAsLines,       // %1 a format number never written a line at a time
    NoFileList,          // its run.json has no list of files
    NotARunRecord,       // its run.json is no run's record
    FolderUntrusted,     // %1 why its folder cannot be trusted
    RecordUnreadable,    // %1 why its run.json cannot be read
    RecordCannotBeRead,  // the why of RecordUnreadable where nothing more is known
    // What the history was doing when it failed, in the order of its reasons:
    ReasonCreateHistoryFolder,
    ReasonHistoryFolderUntrusted,
    ReasonLockHistoryFolder,
    ReasonCreateRunFolder,
    ReasonWriteInHistoryFolder,
    ReasonLockRunFolder,
    ReasonTooManyRuns,
    ReasonCutBackRecord,
    ReasonReadOriginal,
    ReasonWriteCopy,
    ReasonWriteRecord,
    ReasonFlushHistory,
    ReasonReadFile,
    ReasonLockRun,
    LineTooLong,  // %1 the line of run.json, %2 the limit in bytes
};

std::string_view HistoryTexte(HistoryText text, Language language);

// `text` with %1, %2... replaced by the values in turn.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace morvane
