#pragma once

#include <QString>
#include <QStringList>

#include "texts/Texte.h"

namespace morvane {

// What the program is asked at its start: its window, perhaps with a file or
// folder for its fields (a file manager's "Open with", a desktop entry's %f),
// or only an answer (help, version, an option it does not know).
struct StartRequest {
    enum class Kind { Window, Help, Version, WrongOption };
    Kind kind = Kind::Window;
    QString path;    // Window: the path handed over, a file URL taken as its path
    QString option;  // WrongOption: as given
};

StartRequest ReadStart(const QStringList& arguments);

// The answer to a request that opens no window, in `language`.
QString StartAnswer(const StartRequest& request, Language language);

// The exit status after that answer: 0, or 2 for an option the program does not know.
int StartAnswerStatus(const StartRequest& request);

}  // namespace morvane
