#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gui/UndoQuestion.h"
#include "runs/HistoryList.h"
#include "runs/HistoryUndo.h"
#include "texts/Texte.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace morvane {

class FileStateModel;
class LineFilter;

// The History window: the runs kept, newest first, the files of the selected
// one in path order with what undo would find for each, and undo of that run.
// Both lists sort on a click on a heading, and the filter box narrows them to
// the runs and files whose lines hold its text. It reads the history afresh at
// each opening and after each undo; it writes nothing itself but through the undo.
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
    void resizeEvent(QResizeEvent* event) override;

private:
    void ReadRuns();
    void ShowSelectedRun();
    void ShowExamination(const std::string& id, std::optional<RunExamination> examination,
                         std::vector<std::pair<QString, FileState>> files);
    void Filter(const QString& text);
    void FilterFiles();
    void FitColumns();
    const RunRecord* SelectedRun() const;
    int SelectedRunRow() const;  // in listing_.runs, -1 for none

    const Language language_;
    const HistoryPlace place_;
    const AskUser ask_;
    const TellUser tell_;
    const DoWork doWork_;
    HistoryListing listing_;
    std::vector<QString> runFiles_;  // each run's file paths as shown, one a line; made when a filter first needs them
    std::uint64_t examination_ = 0;  // the newest one asked for; older ones are dropped when they end
    bool examining_ = false;
    bool undoing_ = false;
    QLabel* runsLabel_;
    QStandardItemModel* runModel_;
    LineFilter* runFilter_;
    QTreeView* runs_;
    QLabel* filesLabel_;
    FileStateModel* fileModel_;
    LineFilter* fileFilter_;
    QTreeView* files_;
    QLabel* filterLabel_;
    QLineEdit* filter_;
    QLabel* note_;
    QPushButton* changesButton_;
    QPushButton* undoButton_;
    QPushButton* closeButton_;
};

}  // namespace morvane
