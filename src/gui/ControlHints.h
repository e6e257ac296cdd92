// How the windows name their controls and give them their hints.
#pragma once

#include <QLatin1String>
#include <QRegularExpression>
#include <QString>
#include <QWidget>
#include <type_traits>

#include "gui/UiText.h"

namespace morvane {

// The whole hint is kept for whoever looks for it; the status bar gets the
// long part, and so does a screen reader, as what the control does.
template <typename Target>
void SetHint(Target* target, const QString& hint) {
    target->setProperty("hint", hint);
    target->setStatusTip(LongHint(hint));
    if constexpr (std::is_base_of_v<QWidget, Target>) target->setAccessibleDescription(LongHint(hint));
}

template <typename Target>
void SetName(Target* target, const char* name) {
    target->setObjectName(QLatin1String(name));
}

// A caption as a screen reader should say it: without its access key, the
// blanks of a group title or the colon of a label.
inline QString SpokenName(QString caption) {
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    caption = caption.trimmed();
    while (caption.endsWith(u':')) caption = caption.chopped(1).trimmed();
    return caption;
}

}  // namespace morvane
