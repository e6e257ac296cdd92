#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

#include "gui/UndoQuestion.h"
#include "runs/HistoryList.h"
#include "runs/HistoryUndo.h"
#include "texts/Texte.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace morvane {

// The History window: the runs kept, newest first, the files of the selected
// one with what undo would find for each, and undo of that run. It reads the
// history afresh at each opening and after each undo; it writes nothing
// itself but through the undo.
class HistoryForm : public QDialog {
    Q_OBJECT
public:
    // `doWork` does the undo (see AskAndUndo).
    HistoryForm(Language language, HistoryPlace place, AskUser ask, TellUser tell, QWidget* parent = nullptr,
                DoWork doWork = {});
    ~HistoryForm() override;

    // The files of the selected run are being looked at (in a thread of their
    // own: a run of many files, or a slow card reader, must not freeze the window).
    bool Examining() const { return examining_; }

    // Undoes the selected run, after asking.
    void UndoSelected();
    // Shows what the selected run changed in its files, the selected file first.
    void ShowChanges();

signals:
    // The files of the selected run are shown.
    void FilesShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ReadRuns();
    void ShowSelectedRun();
    void ShowExamination(const std::string& id, const std::optional<RunExamination>& examination);
    const RunRecord* SelectedRun() const;

    const Language language_;
    const HistoryPlace place_;
    const AskUser ask_;
    const TellUser tell_;
    const DoWork doWork_;
    HistoryListing listing_;
    std::uint64_t examination_ = 0;  // the newest one asked for; older ones are dropped when they end
    bool examining_ = false;
    bool undoing_ = false;
    QLabel* runsLabel_;
    QTreeWidget* runs_;
    QLabel* filesLabel_;
    QTreeWidget* files_;
    QLabel* note_;
    QPushButton* changesButton_;
    QPushButton* undoButton_;
    QPushButton* closeButton_;
};

}  // namespace morvane
