#pragma once

#include <QDialog>

#include "image/DetailList.h"

class QLabel;
class QPushButton;

namespace morvane {

class DetailListView;

// What a long piece of work did (the undo of a large run): its first line, the
// summary, on top; the lines after it in a list that scrolls and makes text
// only of the lines in sight; the close button below, always on the screen.
class OutcomeWindow : public QDialog {
    Q_OBJECT
public:
    OutcomeWindow(const QString& title, const QString& text, bool ok, QWidget* parent = nullptr);

    // Long enough for this window rather than a message box, whose height
    // grows with every line and whose button leaves the screen.
    static bool WantedFor(const QString& text);

private:
    DetailList lines_;
    QLabel* summary_;
    DetailListView* list_;
    QPushButton* closeButton_;
};

}  // namespace morvane
