#include "gui/ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace morvane {
namespace {

// A title bar's height, and how much of it has to be on a screen to be dragged.
constexpr int kTitleStrip = 24;
constexpr int kGripWidth = 48, kGripHeight = 8;
// A frame not yet drawn: a title bar and borders as most window managers draw them.
constexpr int kAssumedTitleBar = 30, kAssumedBorder = 4;

// Widened to 64 bits before multiplying; rectangles that do not meet intersect in an empty one,
// which counts as 0.
qint64 Area(const QRect& rect) { return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height(); }

QList<QRect> UsableAreas() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    return screens;
}

QRect PrimaryArea() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect();
}

void MoveFrameTo(QWidget& window, const QRect& frame, const QPoint& place) {
    if (place != frame.topLeft()) window.move(place);
}

}  // namespace

bool Reachable(const QRect& frame, const QList<QRect>& screens) {
    const QRect strip(frame.left(), frame.top(), frame.width(), std::min(kTitleStrip, frame.height()));
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
        const QRect seen = strip.intersected(screen);
        // A frame smaller than the grip needs only its own size: one 30 wide has to show 30, not
        // 48. Each screen is judged alone, so 30 pixels on each of two neighbours do not add up to
        // 48.
        return seen.width() >= std::min(kGripWidth, frame.width()) && seen.height() >= std::min(kGripHeight, strip.height());
    });
}

QRect ScreenOf(const QRect& frame, const QList<QRect>& screens) {
    QRect best;
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        const qint64 area = Area(frame.intersected(screen));
        // Strictly greater, so the earlier screen wins a tie and a screen without overlap is not
        // chosen.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

QPoint MovedOnto(const QRect& frame, const QRect& screen) {
    if (screen.isEmpty()) return frame.topLeft();
    // QRect's right and bottom are the last pixels inside, hence the + 1. On a screen from 0 to
    // 1919, a frame 400 wide at 1800 goes to 1520. One 2000 wide would get -80, which the outer
    // max brings back to 0.
    return {std::max(screen.left(), std::min(frame.left(), screen.right() + 1 - frame.width())),
            std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - frame.height()))};
}

QPoint PlaceOnScreens(const QRect& frame, const QList<QRect>& screens, const QRect& primary, const QPoint& design) {
    // The frame has to fit on a single screen; one that spans two is moved onto one of them.
    const bool whole = std::any_of(screens.begin(), screens.end(), [&](const QRect& s) { return s.contains(frame); });
    if (whole) return frame.topLeft();
    const QRect screen = ScreenOf(frame, screens);
    // Overlap alone is not enough: with the screen starting at 0, a frame whose top is at -100
    // shows no title strip and goes to its designed place instead.
    if (!screen.isEmpty() && Reachable(frame, screens)) return MovedOnto(frame, screen);
    if (primary.isEmpty()) return frame.topLeft();
    // The designed place counts from the primary screen's corner.
    return MovedOnto(QRect(design + primary.topLeft(), frame.size()), primary);
}

QPoint PlaceNear(const QRect& frame, const QRect& mainFrame, const QPoint& offset, const QList<QRect>& screens,
                 const QRect& primary) {
    QRect screen = ScreenOf(mainFrame, screens);
    if (screen.isEmpty()) screen = primary;
    // A window lying whole on another screen is still brought over to the main window's.
    if (screen.isEmpty() || screen.contains(frame)) return frame.topLeft();
    return MovedOnto(QRect(mainFrame.topLeft() + offset, frame.size()), screen);
}

// A window's position is its frame's corner, before it is framed as after.
QRect ExpectedFrame(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    // Equal rectangles mean there is no frame yet. A client area of 400 by 300 then counts as 408
    // by 334.
    if (frame != window.geometry()) return frame;
    return {window.pos(), window.size() + QSize(2 * kAssumedBorder, kAssumedTitleBar + kAssumedBorder)};
}

void BringOntoScreen(QWidget& window, const QPoint& design) {
    const QRect frame = ExpectedFrame(window);
    MoveFrameTo(window, frame, PlaceOnScreens(frame, UsableAreas(), PrimaryArea(), design));
}

void BringNear(QWidget& window, const QWidget& main, const QPoint& offset) {
    const QRect frame = ExpectedFrame(window);
    MoveFrameTo(window, frame, PlaceNear(frame, ExpectedFrame(main), offset, UsableAreas(), PrimaryArea()));
}

void ResizeToScreen(QWidget& window, const QWidget* parent, int designWidth, int designHeight) {
    const QScreen* shown = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = shown ? shown->availableGeometry() : QRect(0, 0, designWidth, designHeight);
    const int frame = 40;  // a title bar and borders
    window.resize(std::min(designWidth, area.width() - frame), std::min(designHeight, area.height() - frame));
}

}  // namespace morvane
