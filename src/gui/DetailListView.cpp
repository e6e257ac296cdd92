#include "gui/DetailListView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <algorithm>
#include <set>
#include <string>

namespace morvane {
namespace {

QString LineText(const std::string& line) { return QString::fromStdString(line); }

// Draws a line with the list's tab stop; a line too long for the row ends in
// "…" in its middle, so that a path keeps its drive and its file name.
class TabbedLineDelegate : public QStyledItemDelegate {
public:
    TabbedLineDelegate(const DetailListView& view)
        : QStyledItemDelegate(const_cast<DetailListView*>(&view)), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        const QString text = plain.text;
        // With its text removed, the style draws just the row's background, selection and focus;
        // the text follows below with the tab stop, which the style would not apply.
        plain.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);

        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setTabStopDistance(view_.TabStop());
        layout.setWrapMode(QTextOption::NoWrap);
        const QRect room = option.rect.adjusted(2, 0, -2, 0);
        const QString shown =
            text.contains(u'\t') ? text : option.fontMetrics.elidedText(text, Qt::ElideMiddle, room.width());
        painter->drawText(room, shown, layout);
        painter->restore();
    }

private:
    const DetailListView& view_;
};

}  // namespace

void DetailLinesModel::SetLines(const DetailList* lines, std::size_t shown) {
    beginResetModel();
    lines_ = lines;
    shown_ = lines ? std::min(shown, lines->Lines().size()) : 0;
    endResetModel();
}

int DetailLinesModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !lines_) return 0;
    return int(shown_);
}

QVariant DetailLinesModel::data(const QModelIndex& index, int role) const {
    if (!lines_ || !index.isValid() || index.row() >= rowCount()) return {};
    // The tooltip carries the full line, so one shortened in the middle can still be read.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return LineText(lines_->Lines()[std::size_t(index.row())]);
    return {};
}

DetailListView::DetailListView(QWidget* parent) : QListView(parent), model_(new DetailLinesModel(this)) {
    setModel(model_);
    // Every row is one line of one font: the view measures none of them.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setItemDelegate(new TabbedLineDelegate(*this));
}

void DetailListView::SetLines(const DetailList* lines, qreal tabStop, std::size_t shown) {
    tabStop_ = tabStop;
    model_->SetLines(lines, shown);
}

void DetailListView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        QModelIndexList rows = selectionModel()->selectedRows();
        // The selection does not promise its rows in list order, for instance after single rows
        // were added with Ctrl, so they are sorted to copy the lines as they stand in the list.
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        QStringList lines;
        for (const QModelIndex& row : rows) lines << row.data().toString();
        QGuiApplication::clipboard()->setText(lines.join(u'\n'));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

std::size_t ClosingLinesStart(const DetailList& list, std::size_t most) {
    const std::vector<std::string>& lines = list.Lines();
    std::size_t start = lines.size();
    // A file's lines are several after their blank line (its kind, its path,
    // what came of it); a line of the whole run is one.
    for (std::size_t found = 0; found < most && start >= 2; ++found) {
        const std::string& line = lines[start - 1];
        if (!lines[start - 2].empty() || line.empty() || line.find('\t') != std::string::npos) break;
        start -= 2;
    }
    return start;
}

QStringList TabStopSamples(const DetailList& lines, const QString& serialNo) {
    const std::string serial = serialNo.toStdString();
    std::set<std::string> samples;
    // Searching for an empty text succeeds at position 0 in every line, which would give one
    // useless empty sample.
    if (serial.empty()) return {};
    for (const std::string& line : lines.Lines()) {
        const std::size_t at = line.find(serial);
        // For the serial "123", both "No.:\t\t123 a" and "No.:\t\t123 b" give "No.:\t\t123", which
        // the set keeps once. The samples come out in the set's sorted order, not in that of the
        // lines.
        if (at != std::string::npos) samples.insert(line.substr(0, at + serial.size()));
    }
    QStringList texts;
    for (const std::string& sample : samples) texts << LineText(sample);
    return texts;
}

}  // namespace morvane
