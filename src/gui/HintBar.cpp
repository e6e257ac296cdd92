#include "gui/HintBar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace morvane {
namespace {

constexpr int kTextMargin = 4;
// How far a hint may be shrunk before it is cut: beyond this it no longer
// reads well, and a face set narrower than it was made to be may lose the
// edges of its glyphs.
constexpr qreal kSmallestScale = 0.9;
// Drawing may come out a little wider than measuring: hinting rounds each
// glyph to whole pixels on some screens.
constexpr int kSlack = 2;

bool Fits(const QString& text, const QFont& font, int width) {
    return QFontMetrics(font).horizontalAdvance(text) <= width - kSlack;
}

}  // namespace

FittedHint FitHint(const QString& text, const QFont& font, int width) {
    if (text.isEmpty() || Fits(text, font, width)) return {font, text};
    const bool inPixels = font.pixelSize() > 0;
    const qreal size = inPixels ? font.pixelSize() : font.pointSizeF();
    const qreal step = inPixels ? 1.0 : 0.5;
    QFont tried = font;
    for (qreal current = size - step; current >= size * kSmallestScale; current -= step) {
        if (inPixels)
            tried.setPixelSize(static_cast<int>(current));
        else
            tried.setPointSizeF(current);
        if (Fits(text, tried, width)) return {tried, text};
    }
    // Cut in the bar's own font, after a whole glyph, with "…" to say so.
    return {font, QFontMetrics(font).elidedText(text, Qt::ElideRight, width - kSlack)};
}

HintBar::HintBar(QWidget* parent) : QStatusBar(parent) {
    connect(this, &QStatusBar::messageChanged, this, [this] { update(); });
}

void HintBar::SetIdleText(const QString& text) {
    idle_ = text;
    update();
}

int HintBar::TextWidth() const { return std::max(0, width() - 2 * kTextMargin); }

// Draws the hint itself, fitted, where the bar would draw it cut at its edge.
void HintBar::paintEvent(QPaintEvent* event) {
    const QString message = ShownText();
    if (message.isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    const FittedHint shown = Shown();
    QPainter painter(this);
    painter.setFont(shown.font);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect().adjusted(kTextMargin, 0, -kTextMargin, 0),
                     Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shown.text);
}

}  // namespace morvane
