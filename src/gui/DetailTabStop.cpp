#include "gui/DetailTabStop.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane {
namespace {

// The standard edit box sets a tab stop every 32 dialog units, a dialog unit
// being a quarter of the base unit: the average width of the 52 letters,
// rounded to whole pixels. The font's own average character width is smaller
// in the classic dialog face and sends the longer two-tab labels a stop too far.
qreal EditBoxTabStop(const QFont& font) {
    const int letters =
        QFontMetrics(font).horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int baseUnit = (letters / 26 + 1) / 2;
    return 8.0 * std::max(baseUnit, 1);
}

}  // namespace

qreal DetailTabStop(const QFont& font, const QStringList& lines, const QString& serialNo) {
    const qreal classic = EditBoxTabStop(font);
    if (serialNo.isEmpty()) return classic;

    struct Label {
        qreal width;
        int tabs;
    };
    const QFontMetricsF metrics(font);
    QList<Label> labels;
    int column = 0;  // in stops: where the serial numbers are meant to start
    for (const QString& text : lines) {
        for (QStringView line : QStringView(text).split(u'\n')) {
            const qsizetype serial = line.indexOf(serialNo);
            if (serial <= 0 || line[serial - 1] != u'\t') continue;
            qsizetype end = serial;
            while (end > 0 && line[end - 1] == u'\t') --end;
            const QStringView label = line.first(end);
            if (label.contains(u'\t') || label.contains(u'\r')) continue;
            const int tabs = int(serial - end);
            labels.append({metrics.horizontalAdvance(label.toString()), tabs});
            column = std::max(column, tabs);
        }
    }
    if (labels.isEmpty()) return classic;

    // A tab goes to the next stop beyond where the label ends, so a label of
    // width w followed by t tabs reaches the column when
    //   (column - t) * stop <= w < (column - t + 1) * stop.
    qreal low = 0, high = std::numeric_limits<qreal>::infinity();
    for (const Label& label : labels) {
        low = std::max(low, label.width / (column - label.tabs + 1));
        if (label.tabs < column) high = std::min(high, label.width / (column - label.tabs));
    }
    if (!(low < high)) return classic;  // no stop lines these labels up: keep the standard one
    // The classic stop where it suits, else the nearest one that does, a pixel
    // clear of every label's end: shaping a whole line may come out a
    // fraction wider or narrower than measuring its label alone.
    const qreal slack = std::min<qreal>(1, (high - low) / 2);
    return std::clamp(classic, low + slack, high - slack);
}

}  // namespace morvane
