#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

namespace morvane {

// Whether a user can take hold of a window at `frame`: enough of its top
// edge, where the title bar is, lies on one of the screens' usable areas.
bool Reachable(const QRect& frame, const QList<QRect>& screens);

// The place of a window whose position may have been stored while a screen
// was there that is gone now: unchanged while it is reachable; otherwise its
// designed place on the primary screen, moved in as far as needed for the
// whole window to be on that screen.
QPoint PlaceOnScreens(const QRect& frame, const QList<QRect>& screens, const QRect& primary, const QPoint& design);

// PlaceOnScreens with the screens of the running system, for a window whose
// frame may not be known yet (then its client area stands for it).
void BringOntoScreen(QWidget& window, const QPoint& design);

}  // namespace morvane
