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

}  // namespace

bool Reachable(const QRect& frame, const QList<QRect>& screens) {
    const QRect strip(frame.left(), frame.top(), frame.width(), std::min(kTitleStrip, frame.height()));
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
        const QRect seen = strip.intersected(screen);
        return seen.width() >= std::min(kGripWidth, frame.width()) && seen.height() >= std::min(kGripHeight, strip.height());
    });
}

QPoint PlaceOnScreens(const QRect& frame, const QList<QRect>& screens, const QRect& primary, const QPoint& design) {
    if (Reachable(frame, screens) || primary.isEmpty()) return frame.topLeft();
    QPoint place = design;
    // The designed place counts from the primary screen's corner; a window too
    // big for the screen keeps its top left corner on it.
    place.setX(std::max(primary.left(), std::min(place.x() + primary.left(), primary.right() + 1 - frame.width())));
    place.setY(std::max(primary.top(), std::min(place.y() + primary.top(), primary.bottom() + 1 - frame.height())));
    return place;
}

void BringOntoScreen(QWidget& window, const QPoint& design) {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    const QRect frame = window.frameGeometry();
    const QPoint place = PlaceOnScreens(frame, screens, primary->availableGeometry(), design);
    if (place != frame.topLeft()) window.move(place);
}

}  // namespace morvane
