#pragma once

#include <QDialog>

#include "image/Session.h"

class QLabel;
class QPushButton;

namespace morvane {

// The About box: name, version, copyright and a short description, in the
// language current when it becomes active.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(const Session& session, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormActivate();

    const Session& session_;
    QLabel* productName_;
    QLabel* version_;
    QLabel* copyright_;
    QLabel* comments_;
    QPushButton* okButton_;
};

}  // namespace morvane
