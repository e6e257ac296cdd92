#pragma once

#include <QIcon>
#include <QPixmap>

#include "texts/Texte.h"

namespace morvane {

// The program's pictures, drawn at start rather than loaded, so that they stay
// sharp at every size and need no image files.

// A memory card with a forward arrow: the card run and the program itself.
QPixmap CardPicture(int size);
// A document with a forward arrow: the single-file run.
QPixmap FilePicture(int size);
// The flag of the country of a language, for the language menu.
QPixmap FlagPicture(Language language, int size);
// The flag with a check mark: the language in use.
QPixmap CheckedFlagPicture(Language language, int size);

// Picture at the sizes a menu, a title bar and a task bar ask for.
QIcon IconOf(QPixmap (*draw)(int));
QIcon FlagIcon(Language language);
QIcon CheckedFlagIcon(Language language);
QIcon ProgramIcon();

}  // namespace morvane
