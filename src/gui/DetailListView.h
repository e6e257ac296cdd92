#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

#include "image/DetailList.h"

namespace morvane {

// The detail lines of a run, read where the run left them: a line becomes
// text only when it is shown, so a run over 100,000 files opens at once.
class DetailLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit DetailLinesModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    // The lines must stay as they are while the model shows them; the first
    // `shown` of them are rows, all where it is larger than their number.
    void SetLines(const DetailList* lines, std::size_t shown = std::size_t(-1));
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const DetailList* lines_ = nullptr;
    std::size_t shown_ = 0;
};

// The detail list of a large run: one line per row, drawn only as far as it
// is seen, with the tab stop that lines up the serial numbers. Ctrl+C copies
// the selected lines.
class DetailListView : public QListView {
    Q_OBJECT
public:
    explicit DetailListView(QWidget* parent = nullptr);
    void SetLines(const DetailList* lines, qreal tabStop, std::size_t shown = std::size_t(-1));
    qreal TabStop() const { return tabStop_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    DetailLinesModel* model_;
    qreal tabStop_ = 0;
};

// Where the closing lines of a run begin: the lines that speak of the whole
// run (it was interrupted, older runs were removed, a path was passed over),
// each on its own after a blank line, as the last of the list; at most
// `most` of them. The blank line before the first is where they begin; the
// number of lines where there are none.
std::size_t ClosingLinesStart(const DetailList& lines, std::size_t most = 3);

// The few distinct texts of `lines` that decide the tab stop: each line that
// holds `serialNo`, up to and with it. Many files have the same labels.
QStringList TabStopSamples(const DetailList& lines, const QString& serialNo);

}  // namespace morvane
