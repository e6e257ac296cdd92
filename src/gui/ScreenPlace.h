#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

namespace morvane {

// Whether a user can take hold of a window at `frame`: enough of its top
// edge, where the title bar is, lies on one of the screens' usable areas.
bool Reachable(const QRect& frame, const QList<QRect>& screens);

// The screen (of `screens`, usable areas) that holds most of `frame`; an empty
// rectangle when none holds any of it.
QRect ScreenOf(const QRect& frame, const QList<QRect>& screens);

// `frame` moved in as far as needed to lie whole on `screen`; a window larger
// than the screen keeps its top left corner on it.
QPoint MovedOnto(const QRect& frame, const QRect& screen);

// The place of a window whose position was stored or designed for other
// screens (another screen, a larger scale factor): unchanged while the whole
// window lies on one screen's usable area; moved in onto the screen that holds
// most of it; and where no screen holds any of it, its designed place on the
// primary screen, moved in as far as needed.
QPoint PlaceOnScreens(const QRect& frame, const QList<QRect>& screens, const QRect& primary, const QPoint& design);

// The place of the results window: where it is (its designed place at the
// first showing) when it lies whole on the main window's screen; otherwise
// near the main window, at the offset the two designed places have, moved in
// onto that screen.
QPoint PlaceNear(const QRect& frame, const QRect& mainFrame, const QPoint& offset, const QList<QRect>& screens,
                 const QRect& primary);

// The frame of a window as the screens will see it; before the window manager
// has framed it, the client area with a typical title bar and border.
QRect ExpectedFrame(const QWidget& window);

// PlaceOnScreens with the screens of the running system.
void BringOntoScreen(QWidget& window, const QPoint& design);

// The window at its designed size where the usable area of its parent's
// screen (or the primary screen) has room for it, with its title bar and
// borders; smaller on a small screen at a large scale.
void ResizeToScreen(QWidget& window, const QWidget* parent, int designWidth, int designHeight);

// PlaceNear with the screens of the running system.
void BringNear(QWidget& window, const QWidget& main, const QPoint& offset);

}  // namespace morvane
