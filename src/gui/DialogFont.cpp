/*
 * Builds both fonts afresh on each call; the one sized in points follows the screen's font
 * resolution, while the one sized in pixels keeps its height.
 */
#include "gui/DialogFont.h"

#include <QStringList>

namespace morvane {

QFont DialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QFont GroupFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    return font;
}

}  // namespace morvane
