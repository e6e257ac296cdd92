#pragma once

#include <string_view>

#include "texts/Texte.h"

namespace morvane {

// Texts of the desktop program's own comforts, which the text table does not
// hold; in the same three languages. %1 and %2 are filled in by the window.
enum class DesktopText {
    ReadOnlyFile,    // the browse dialog refuses a read-only file; %1 is its path
    ReadOnlyFolder,  // ... a file on a write-protected medium or in such a folder; %1 is its path
    MenuFolder,      // the File menu's folder run
    MenuFolderHint,
    MenuCheckOnly,  // the File menu's switch: every run only checks
    MenuCheckOnlyHint,
    NothingWritten,  // heads the results of a run that only checked
    FolderTitle,     // the folder dialog's and the progress window's title
    ProgressCounts,  // %1 files done, %2 found so far
    ProgressRate,    // %1 files per second
    ProgressCancel,
    ProgressStopping,  // after Cancel, until the file in hand is done
    FileFieldName,     // what a screen reader calls the main window's file field
    StatusBarName,     // ... and its status bar
    NoCardDrive,       // a card run with an empty drive field
    StartHelp,         // `morvane --help`
    StartVersion,      // `morvane --version`; %1 is the version
    StartWrongOption,  // an option the program does not know; %1 is it
    CheckOnlyShown,    // the status bar while Check only is ticked
    NotUndoable,       // the results of a converting run with the history off
    UndoCounts,        // the progress of an undo, which knows its files: %1 done of %2
};

std::string_view DesktopTexte(DesktopText text, Language language);

}  // namespace morvane
