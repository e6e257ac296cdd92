#include "gui/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace morvane {
namespace {

// Pictures are drawn on a 38-unit square and scaled to the size asked for.
constexpr qreal kDesign = 38.0;

// A new QPixmap holds undefined pixels, so it must be filled before painting; whatever a picture
// leaves unpainted stays see-through.
QPixmap Blank(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Has to run before the first shape, as scaling affects what is drawn afterwards. kDesign is a
// qreal, so the division keeps its fraction: size 19 gives a factor of 0.5, and the point (37,
// 28.5) lands at (18.5, 14.25). Pen widths shrink and grow with it.
void BeginDesign(QPainter& painter, int size) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kDesign, size / kDesign);
}

// The green arrow that says "start", in the lower right corner.
void DrawStartArrow(QPainter& painter) {
    // The shaft spans y 24 to 33 and the head y 19 to 38; both centre on 28.5, the height of the
    // tip.
    const QPolygonF arrow({{19, 24}, {27, 24}, {27, 19}, {37, 28.5}, {27, 38}, {27, 33}, {19, 33}});
    painter.setPen(QPen(QColor(0x1E, 0x5E, 0x1E), 1.2));
    painter.setBrush(QColor(0x3C, 0xB0, 0x3C));
    painter.drawPolygon(arrow);
}

}  // namespace

QPixmap CardPicture(int size) {
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    BeginDesign(painter, size);
    // Card body with the cut corner of a SmartMedia card.
    const QPolygonF body({{4, 2}, {24, 2}, {30, 8}, {30, 34}, {4, 34}});
    painter.setPen(QPen(QColor(0x20, 0x2A, 0x3A), 1.5));
    painter.setBrush(QColor(0x4A, 0x5E, 0x80));
    painter.drawPolygon(body);
    // Gold contact field.
    painter.setPen(QPen(QColor(0x8A, 0x6A, 0x10), 1));
    painter.setBrush(QColor(0xE8, 0xC2, 0x3A));
    painter.drawRoundedRect(QRectF(8, 8, 12, 14), 2, 2);
    painter.setPen(QPen(QColor(0x8A, 0x6A, 0x10), 0.8));
    // Lines fall at y 11, 14.5, 18 and 21.5, all inside the field, which ends at 22.
    for (qreal y = 11; y < 22; y += 3.5) painter.drawLine(QPointF(8, y), QPointF(20, y));
    // Drawn last so that the arrow lies over the card's corner.
    DrawStartArrow(painter);
    return pixmap;
}

QPixmap FilePicture(int size) {
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    BeginDesign(painter, size);
    // Sheet with a folded corner and a few text lines.
    const QPolygonF sheet({{5, 2}, {21, 2}, {29, 10}, {29, 35}, {5, 35}});
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    painter.setBrush(QColor(0xFC, 0xFC, 0xF4));
    painter.drawPolygon(sheet);
    painter.setBrush(QColor(0xD8, 0xD8, 0xCC));
    painter.drawPolygon(QPolygonF({{21, 2}, {21, 10}, {29, 10}}));
    painter.setPen(QPen(QColor(0x50, 0x70, 0xA0), 1.6));
    // The lines at y 14 and 18 run to x 25; those at 22 and 26 stop at 17, leaving room for the
    // arrow, which starts at x 19.
    for (qreal y = 14; y < 30; y += 4) painter.drawLine(QPointF(9, y), QPointF(y < 22 ? 25 : 17, y));
    DrawStartArrow(painter);
    return pixmap;
}

QPixmap FlagPicture(Language language, int size) {
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    BeginDesign(painter, size);
    const QRectF flag(1, 7, 36, 24);
    painter.setPen(Qt::NoPen);
    switch (language) {
        case Language::German: {
            const QColor bands[] = {QColor(0x10, 0x10, 0x10), QColor(0xDD, 0x00, 0x00), QColor(0xFF, 0xCE, 0x00)};
            // Three bands of 8 units fill the height of 24, with tops at y 7, 15 and 23.
            for (int i = 0; i < 3; ++i) painter.fillRect(QRectF(flag.left(), flag.top() + i * 8, flag.width(), 8), bands[i]);
            break;
        }
        case Language::French: {
            const QColor bands[] = {QColor(0x00, 0x23, 0x95), QColor(0xFF, 0xFF, 0xFF), QColor(0xED, 0x29, 0x39)};
            // Three bands of 12 units fill the width of 36, starting at x 1, 13 and 25.
            for (int i = 0; i < 3; ++i) painter.fillRect(QRectF(flag.left() + i * 12, flag.top(), 12, flag.height()), bands[i]);
            break;
        }
        case Language::English: {
            // The union flag, simplified to what reads at menu size.
            painter.setClipRect(flag);
            painter.fillRect(flag, QColor(0x01, 0x21, 0x69));
            // The order matters from here on: white diagonals, narrower red ones on top, then the
            // upright cross over both. The thick lines end in the flag's corners and would stick
            // out there without the clip.
            painter.setPen(QPen(Qt::white, 6));
            painter.drawLine(flag.topLeft(), flag.bottomRight());
            painter.drawLine(flag.bottomLeft(), flag.topRight());
            painter.setPen(QPen(QColor(0xC8, 0x10, 0x2E), 2));
            painter.drawLine(flag.topLeft(), flag.bottomRight());
            painter.drawLine(flag.bottomLeft(), flag.topRight());
            painter.setPen(Qt::NoPen);
            painter.fillRect(QRectF(flag.center().x() - 4, flag.top(), 8, flag.height()), Qt::white);
            painter.fillRect(QRectF(flag.left(), flag.center().y() - 4, flag.width(), 8), Qt::white);
            // Red 5 units wide on white 8 wide leaves a white edge of 1.5 on either side.
            painter.fillRect(QRectF(flag.center().x() - 2.5, flag.top(), 5, flag.height()), QColor(0xC8, 0x10, 0x2E));
            painter.fillRect(QRectF(flag.left(), flag.center().y() - 2.5, flag.width(), 5), QColor(0xC8, 0x10, 0x2E));
            // The outline below is centred on the flag's edge, so the clip would cut off its outer
            // half.
            painter.setClipping(false);
            break;
        }
    }
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(flag);
    return pixmap;
}

// Calls draw once for each size, so every pixmap has its own rendering and QIcon can pick the one
// nearest to what is asked for.
QIcon IconOf(QPixmap (*draw)(int)) {
    QIcon icon;
    for (int size : {16, 24, 32, 38, 48, 64}) icon.addPixmap(draw(size));
    return icon;
}

// Paints onto the finished flag. The scale belongs to the painter, not to the pixmap, so this new
// painter needs BeginDesign again. The same line is drawn twice, 11 units wide in white and then 6
// in green, which leaves a white rim of 2.5 on each side.
QPixmap CheckedFlagPicture(Language language, int size) {
    QPixmap pixmap = FlagPicture(language, size);
    QPainter painter(&pixmap);
    BeginDesign(painter, size);
    // A bold check mark across the flag, edged in white so that it reads on
    // every flag's colours.
    const QPolygonF check({{7, 19}, {15, 29}, {33, 5}});
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(check);
    painter.setPen(QPen(QColor(0x10, 0x7C, 0x10), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(check);
    return pixmap;
}

namespace {

// The same picture in every mode and state: the menu item's icon is chosen by
// whether its language is the current one.
QIcon FixedIcon(Language language, QPixmap (*draw)(Language, int)) {
    QIcon icon;
    for (int size : {16, 24, 32}) {
        // Drawn once per size and shared by the six mode and state pairs below. Giving Active,
        // Selected and On their own entries keeps Qt from deriving a tinted variant for a
        // highlighted item.
        const QPixmap picture = draw(language, size);
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected})
            for (const QIcon::State state : {QIcon::Off, QIcon::On}) icon.addPixmap(picture, mode, state);
    }
    return icon;
}

}  // namespace

QIcon FlagIcon(Language language) { return FixedIcon(language, FlagPicture); }

QIcon CheckedFlagIcon(Language language) { return FixedIcon(language, CheckedFlagPicture); }

// The program's icon as Explorer, the Start menu and the desktop menus show
// it: the renderings of packaging/icons/morvane.svg, built in as resources, so
// that the title bar, the task bar and Alt-Tab show that same picture.
QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/com.zendrix.Morvane.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace morvane
