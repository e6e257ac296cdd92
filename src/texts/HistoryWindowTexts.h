#pragma once

#include <string_view>

#include "texts/Texte.h"

namespace morvane {

// Texts of the desktop program's History window, in the languages of the
// text table. The run and undo texts it shares with the command line are
// HistoryTexte.
enum class HistoryWindowText {
    MenuHistory,      // the File menu item
    MenuHistoryHint,  // its hint: short|long
    CaptionSuffix,    // after the program name in the window's caption
    RunsLabel,        // above the list of runs
    ColumnTime,
    ColumnKind,
    ColumnWhat,  // the drive or the paths
    ColumnFiles,
    ColumnState,
    KindCard,
    KindSingleFile,
    KindBatch,
    NotUndone,   // a run none of whose files was put back
    FilesLabel,  // above the files of the selected run
    ColumnFile,
    FileCanBeRestored,
    FileRestored,
    FileChangedSince,
    FileMissing,
    FileCannotCheck,
    Checking,    // while the files of a run are being looked at
    UndoButton,  // undoes the selected run
    FilterLabel,  // before the box that narrows both lists to the lines holding its text
    FilterHint,   // what that box does, for a screen reader
};

std::string_view HistoryWindowTexte(HistoryWindowText text, Language language);

}  // namespace morvane
