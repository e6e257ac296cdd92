#pragma once

#include <string_view>

#include "texts/Texte.h"

namespace morvane {

// Texts of the command-line batch and its options; in the same three
// languages as the text table. The desktop program shows only a few of them:
// write protection, and the words for a card or file a run refuses (not
// found, a folder of backup copies, cannot be examined).
enum class BatchText {
    WouldConvert,       // a check found a file to convert; nothing was written
    NeedsConversion,    // the report of a file of an older version
    BackupFailed,       // followed by the path of the copy
    CannotOpen,         // the file is there but cannot be read
    NotFound,           // followed by the path
    NoDataFiles,        // followed by the folder
    FolderUnreadable,   // followed by the folder
    SampleCardExists,   // followed by the path of a card file already there
    SampleCardFailed,   // followed by the path that could not be written
    InternalError,      // followed by the path; the program, not the file, is at fault
    Reason,             // followed by why a file could not be read, copied or written
    WriteProtected,     // a save refused by a read-only file, folder or medium
    ChangedDuringConversion,
    HeldByAnother,      // held by a program that cannot be told apart from another Morvane
    OwnerNotKept,
    NotRegularFile,     // followed by the path
    CannotExamine,      // followed by the path and why
    BackupFolderSkipped,  // followed by the folder
    ReportNotWritten,   // followed by why
    Interrupted,        // a run stopped by a signal before its end
};

std::string_view BatchTexte(BatchText text, Language language);

}  // namespace morvane
