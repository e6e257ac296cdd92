#pragma once

#include <QString>

#include "texts/Texte.h"

namespace morvane {

// Texts of the desktop program's own comforts, which the text table does not
// hold; in the same three languages.
enum class DesktopText {
    ReadOnlyFile,    // the browse dialog refuses a read-only file; %1 is its path
    ReadOnlyFolder,  // ... a file on a write-protected medium or in such a folder; %1 is its path
};

QString DesktopTexte(DesktopText text, Language language);

}  // namespace morvane
