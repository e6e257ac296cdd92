#pragma once

#include <QDialog>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runs/HistoryRecord.h"
#include "runs/RunChanges.h"
#include "runs/RunReport.h"
#include "texts/Texte.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTreeWidget;

namespace morvane {

// The files of one run and where the changes of each are found: a file the
// run replaced, from the original the history keeps (or the backup copy,
// where the history was off); a file a check only looked at, from what a
// conversion would change in it now. Only the few facts needed are kept, so
// that a folder run of many thousand files costs little; the changes of a
// file are worked out when they are asked for.
class RunChangeSource {
public:
    RunChangeSource() = default;
    // The last run as the main window holds its report.
    static RunChangeSource OfReport(const RunReport& report, bool checkOnly, HistoryPlace place);
    // A run kept in the history.
    static RunChangeSource OfHistoryRun(HistoryPlace place, RunRecord run);

    std::size_t Count() const { return files_.size(); }
    const std::filesystem::path& Path(std::size_t index) const { return files_[index].path; }
    bool CheckOnly() const { return checkOnly_; }
    // The run's id in the history; empty when nothing of it was kept there.
    const std::string& RunId() const { return runId_; }
    // Whether every file of the run has been put back.
    bool Undone() const;

    FileChanges ChangesOf(std::size_t index, Language language) const;

private:
    struct File {
        std::filesystem::path path;
        FileOutcome outcome = FileOutcome::NotThere;
        std::string message;  // what became of it, in one line
        std::filesystem::path historyCopy;
        std::filesystem::path backupCopy;
    };
    const RunRecord* RunOf(const std::string& id) const;

    HistoryPlace place_;
    std::vector<File> files_;
    bool checkOnly_ = false;
    bool fromHistory_ = false;
    std::string runId_;
    // The history's runs read so far, by id (none: no such run); shared by copies.
    std::shared_ptr<std::map<std::string, std::optional<RunRecord>>> runs_ =
        std::make_shared<std::map<std::string, std::optional<RunRecord>>>();
};

class ChangedFilesModel;

// The Changes window: the files of a run in a list, and for the selected one
// what the run changed (or a check only would change) as a tree of blocks
// and their fields, with a filter and a copy of the selection as text.
class ChangesForm : public QDialog {
    Q_OBJECT
public:
    ChangesForm(Language language, RunChangeSource source, QWidget* parent = nullptr, std::size_t selected = 0);
    ~ChangesForm() override;

    // Selects the file listed in `row`, its changes shown at once.
    void SelectFile(int row);
    // The selected lines of the tree as text, as Copy and Ctrl+C put them on the clipboard.
    QString SelectionText() const;
    void CopySelection();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowSelectedFile();
    void ApplyFilter();
    void MeasureColumns();
    void FitColumns();

    const Language language_;
    const RunChangeSource source_;
    ChangedFilesModel* model_;
    QLabel* filesLabel_;
    QListView* files_;
    QLabel* filterLabel_;
    QLineEdit* filter_;
    QLabel* changesLabel_;
    QTreeWidget* changes_;
    QLabel* note_;
    // What each column of the changes needs to show its texts whole, measured once a file is shown.
    std::vector<int> wanted_;
    QPushButton* copyButton_;
    QPushButton* closeButton_;
};

}  // namespace morvane
