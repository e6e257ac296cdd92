// How the windows name their controls and give them their hints.
#pragma once

#include <QLatin1String>
#include <QString>

#include "gui/UiText.h"

namespace morvane {

// The whole hint is kept for whoever looks for it; the status bar gets the long part.
template <typename Target>
void SetHint(Target* target, const QString& hint) {
    target->setProperty("hint", hint);
    target->setStatusTip(LongHint(hint));
}

template <typename Target>
void SetName(Target* target, const char* name) {
    target->setObjectName(QLatin1String(name));
}

}  // namespace morvane
