#pragma once

#include <QString>
#include <string_view>

#include "texts/DesktopTexts.h"
#include "texts/Texte.h"

namespace morvane {

// The program name, the same in every language.
QString ProgramName();

// UTF-8 text (every text of the texts layer, and paths as shown) as Qt text.
QString Qt8(std::string_view text);

// Entry `entry` of the text table in `language`, as Qt text.
QString UiText(int entry, Language language);

// A text of the desktop program's own, as Qt text.
QString UiText(DesktopText text, Language language);

// The program name followed directly by an entry: captions that name the program.
QString ProgramCaption(int entry, Language language);

// A hint holds a short and a long part, split at the first "|"; the status bar
// shows the long part, or the whole hint where there is no "|".
QString LongHint(const QString& hint);

// The file-dialog filter of the text table ("desc|pattern|desc|pattern", maybe
// with a trailing "|") in Qt's form ("desc (p1 p2);;desc (p)"). A description
// that ends in its own "(...)" gets that group replaced by the pattern list, so
// that Qt reads the patterns from it and the description is not doubled.
QString QtFilter(const QString& tableFilter);

}  // namespace morvane
