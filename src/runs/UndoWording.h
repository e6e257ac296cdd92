#pragma once

#include <string>
#include <string_view>

#include "runs/HistoryUndo.h"
#include "texts/Texte.h"

namespace morvane {

// How what an undo did is told: the command line and the desktop program
// both take their text from here.
enum class UndoLayout {
    Console,  // the run first, then each file, the summary last
    Window,   // a message box: the summary first, then each file
};

struct UndoWords {
    std::string text;  // its lines joined by line breaks, with none after the last
    bool ok = false;   // every file of the run holds its original, and its record says so
};

// What the undo of run `askedId` did, or why it did nothing (the run not
// found, the history not trusted, the run busy or damaged...).
UndoWords UndoText(const UndoReport& report, std::string_view askedId, Language language, UndoLayout layout);

}  // namespace morvane
