#pragma once

#include <string_view>

#include "texts/Texte.h"

namespace morvane {

// Texts of the desktop program's "Save report", in the languages of the text
// table. "%1", "%2" stand for what Fill puts in.
enum class ReportText {
    MenuSaveReport,      // the File menu item
    MenuSaveReportHint,  // its hint: short|long
    TextFilter,          // the save dialog's choice of a text file, in Qt's filter form
    JsonFilter,          // ... of a JSON document
    SaveFailed,          // %1 the file, %2 why
    NameCard,            // the kind of run in the proposed file name: a card run
    NameSingleFile,      // ... a single file
    NameFolder,          // ... a folder
};

std::string_view ReportTexte(ReportText text, Language language);

}  // namespace morvane
