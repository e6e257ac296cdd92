#pragma once

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

#include "platform/Drives.h"
#include "runs/Runs.h"
#include "gui/Settings.h"
#include "image/Session.h"

class QAction;
class QActionGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace morvane {

class AboutBox;
class ErgebnisForm;

// Shows the file-open dialog: parent window, initial folder, Qt filter; gives
// the chosen file's path, or an empty text when the user cancels.
using FileChooser = std::function<QString(QWidget*, const QString&, const QString&)>;

// The dialog of the platform: one existing file that may be written back.
QString ChooseFileWithDialog(QWidget* parent, const QString& folder, const QString& filter);

// What the main window asks of its surroundings; tests replace each part.
struct MorvaneServices {
    SettingsOpener openSettings = OpenUserSettings;
    std::function<std::vector<std::string>()> listDrives = [] { return ListRemovableDrives(); };
    FileChooser chooseFile = ChooseFileWithDialog;
};

// The main window: starts the two runs, browses for a file, switches the
// language and keeps its settings. The runs themselves live in Runs.
class MorvaneForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MorvaneForm(Session& session, MorvaneServices services = {}, QWidget* parent = nullptr);
    ~MorvaneForm() override;

    // The windows created after this one; the runs end in the results window.
    void SetAboutBox(AboutBox* about) { aboutBox_ = about; }
    void SetResultsWindow(ErgebnisForm* results);
    // Replaces how the results are shown (tests).
    void SetShowResults(std::function<void()> show) { showResults_ = std::move(show); }

    // The run counters and detail lines of the last run.
    const RunResult& Result() const { return result_; }

    // Handlers, public so that start-up and tests reach them as the user would.
    void CardConvert();
    void DateiConvert();
    void Durchsuchen();
    void Deutsch1Click(QAction* item);
    void HelpAbout1Execute();
    void FileExit1Execute();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildControls();
    void FormCreate();
    void LoadSettings();
    void SaveSettings();
    void FillDriveList();
    int SelectedDriveIndex() const;
    void FitControls();
    void Run(const std::function<void(const std::function<void()>&)>& run);

    Session& session_;
    MorvaneServices services_;
    RunResult result_;
    std::function<void()> showResults_;
    AboutBox* aboutBox_ = nullptr;
    int rememberedDrive_ = 0;
    QString openDir_;     // the dialog's initial folder
    QString chosenFile_;  // the file last chosen in the dialog

    QMenu* file1_ = nullptr;
    QMenu* einstellungen1_ = nullptr;
    QMenu* help1_ = nullptr;
    QAction* speicherkarte_ = nullptr;
    QAction* einzelneDatei_ = nullptr;
    QAction* fileExit_ = nullptr;
    QAction* deutsch_ = nullptr;
    QAction* englisch_ = nullptr;
    QAction* franzoesisch_ = nullptr;
    QAction* helpAbout_ = nullptr;
    QActionGroup* languages_ = nullptr;

    QGroupBox* groupBox1_ = nullptr;
    QGroupBox* groupBox2_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QComboBox* driveComboBox_ = nullptr;
    QLineEdit* dateiNameEdit_ = nullptr;
    QPushButton* button1_ = nullptr;
    QToolButton* speedButton1_ = nullptr;
    QToolButton* speedButton2_ = nullptr;
};

}  // namespace morvane
