#pragma once

#include <string_view>

#include "texts/Texte.h"

namespace morvane {

// Texts of the desktop program's Changes window and of the service record
// (the PDF form of a saved report).
enum class ChangesWindowText {
    MenuShowChanges,  // the File menu's item
    MenuShowChangesHint,
    CaptionSuffix,  // after the program's name
    FilesLabel,
    FilterLabel,
    FilterPlaceholder,
    ChangesLabel,
    ColumnField,  // block, then the field's offsets
    ColumnKind,
    ColumnBefore,
    ColumnAfter,
    ColumnStep,
    CopyButton,
    CheckOnlyNote,  // a check-only run: what a conversion would change
    NoRun,          // nothing to show yet
    HistoryButton,  // the History window's button
    // The service record.
    PdfFilter,
    PdfTitle,
    PdfKind,
    PdfDrive,
    PdfPaths,
    PdfStarted,
    PdfMode,
    PdfCheckOnly,
    PdfConverted,
    PdfUndone,
    PdfYes,
    PdfNo,
    PdfVersion,
    PdfCounters,
    PdfFiles,
    PdfPath,
    PdfFileKind,
    PdfBackup,
    PdfParameterSet,
    PdfFrontSerial,
    PdfDataVersion,
    PdfModules,
    PdfSlot,  // before a slot's number
    PdfNoModules,
    PdfOutcome,
    PdfChangesPerBlock,
    PdfNoChanges,
    PdfAppendix,
    PdfPage,  // "Page %1 of %2"
    PdfRun,   // before the run's id
    PdfNotKept,  // the run has no id: nothing of it was kept in the history
    PdfProblems,
};

std::string_view ChangesWindowTexte(ChangesWindowText text, Language language);

}  // namespace morvane
