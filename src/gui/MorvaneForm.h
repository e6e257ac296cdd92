#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Drives.h"
#include "runs/HistoryRecord.h"
#include "runs/Runs.h"
#include "gui/QtTranslations.h"
#include "gui/ReportSaving.h"
#include "gui/Settings.h"
#include "gui/UndoQuestion.h"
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
class HintBar;
class PathLineEdit;

// Shows the file-open dialog: parent window, initial folder, Qt filter; gives
// the chosen file's path, or an empty text when the user cancels.
using FileChooser = std::function<QString(QWidget*, const QString&, const QString&)>;

// The dialog of the platform: one existing file.
QString ChooseFileWithDialog(QWidget* parent, const QString& folder, const QString& filter);

// Shows the folder dialog: parent window, title, initial folder; gives the
// chosen folder, or an empty text when the user cancels.
using FolderChooser = std::function<QString(QWidget*, const QString& title, const QString& folder)>;
QString ChooseFolderWithDialog(QWidget* parent, const QString& title, const QString& folder);

// Why a chosen file could not be written back, if it could not.
enum class WriteBlock { None, ReadOnlyFile, ReadOnlyFolder };
WriteBlock WriteBlockOf(const QString& path);
bool AskWithMessageBox(QWidget* parent, const QString& title, const QString& text);
void TellWithMessageBox(QWidget* parent, const QString& title, const QString& text, bool ok);

// The path the program was started with (a file manager's "Open with", a
// desktop entry's %f): the first argument that is no option, a file URL taken
// as its path; empty when there is none.
QString StartPath(const QStringList& arguments);

// What the main window asks of its surroundings; tests replace each part.
struct MorvaneServices {
    SettingsOpener openSettings = OpenUserSettings;
    std::function<std::vector<std::string>()> listDrives = [] { return ListRemovableDrives(); };
    FileChooser chooseFile = ChooseFileWithDialog;
    FolderChooser chooseFolder = ChooseFolderWithDialog;
    std::function<WriteBlock(const QString&)> writeBlock = WriteBlockOf;
    std::function<HistoryPlace()> historyPlace = DefaultHistoryPlace;
    // A yes/no question (true: yes) and a message; message boxes unless tests answer.
    std::function<bool(QWidget*, const QString& title, const QString& text)> confirm = AskWithMessageBox;
    std::function<void(QWidget*, const QString& title, const QString& text, bool ok)> tell = TellWithMessageBox;
    SaveChooser chooseSaveFile = ChooseSaveFileWithDialog;
    // How long a file that another program holds is waited for.
    std::chrono::milliseconds holdWait = kHoldWait;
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

    // The catalogue of Qt's own texts in use; empty in English or when none was found.
    const QString& QtCatalogue() const { return qtCatalogue_; }

    // Handlers, public so that start-up and tests reach them as the user would.
    void CardConvert();
    void DateiConvert();
    // Asks for a folder and converts the data files below it, with a progress window.
    void FolderConvert();
    // Whether a run is going; the controls that would start another are disabled meanwhile.
    bool Running() const { return running_; }
    // A path the program was started with: a folder goes into the drive field,
    // anything else into the file field. Nothing starts by itself.
    void OpenPath(const QString& path);
    // Puts back the originals of the newest run not yet undone, after asking.
    void UndoLastRun();
    // Shows the runs kept, the state of their files, and undoes any of them.
    void ShowHistory();
    // Shows what the last run changed (a check only: would change) in each of its files, field by field.
    void ShowChanges();
    // Saves the last run's report as text or JSON, the form chosen in the save dialog.
    void SaveReportExecute();
    void Durchsuchen();
    void Deutsch1Click(QAction* item);
    void HelpAbout1Execute();
    void FileExit1Execute();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void BuildControls();
    void FormCreate();
    void LoadSettings();
    void SaveSettings();
    void FillDriveList();
    int SelectedDriveIndex() const;
    void FitControls();
    void ShowLanguageCheck();
    void ShowCheckOnly();
    // What a run does on its own thread: the session and the result are the
    // run's own, handed to the window when it ends; `stop` tells when the user
    // asked for the run to end after the file in hand.
    using RunWork = std::function<void(Session& session, const FileOptions& options, RunResult& result,
                                       const std::function<bool()>& stop)>;
    // True when the run ended and its results were shown.
    bool Run(RunKind kind, const std::string& named, const RunWork& work,
             const std::function<std::unique_ptr<QWidget>()>& showProgress = {});
    void SetRunning(bool running);
    void UpdateUndoItem();
    void KeepReport(std::optional<RunReport> report);
    // Hands work to a thread while the window goes on, its run controls off.
    DoWork BackgroundWork();

    Session& session_;
    MorvaneServices services_;
    RunResult result_;
    RunReport report_;  // the last run's, for "Save report"
    bool reportKept_ = false;
    RunKind reportKind_ = RunKind::Card;  // the kind and start of the run whose report is kept
    QDateTime reportStarted_;
    bool reportCheckOnly_ = false;  // the kept run wrote nothing
    std::string reportNamed_;       // the drive or path it was given
    QString reportDir_;  // where the last report was saved
    std::function<void()> showResults_;
    AboutBox* aboutBox_ = nullptr;
    QtTranslations qtTexts_;
    QString qtCatalogue_;
    int rememberedDrive_ = 0;
    QString rememberedFolder_;  // a card folder typed in an earlier session
    // A folder handed over by the desktop (the start's argument, a drop): used
    // for this start only, it replaces neither the remembered drive nor folder.
    QString handedOver_;
    QString openDir_;     // the dialog's initial folder
    QString chosenFile_;  // the file last chosen in the dialog
    bool keepHistory_ = true;
    ErgebnisForm* results_ = nullptr;
    bool running_ = false;
    bool closeRequested_ = false;  // the window was closed while a run went: it closes when the run ends
    std::atomic<bool> stopRequested_{false};

    QMenu* file1_ = nullptr;
    QMenu* einstellungen1_ = nullptr;
    QMenu* help1_ = nullptr;
    QAction* speicherkarte_ = nullptr;
    QAction* einzelneDatei_ = nullptr;
    QAction* undoLast_ = nullptr;
    QAction* folder_ = nullptr;
    QAction* checkOnly_ = nullptr;
    QAction* history_ = nullptr;
    QAction* showChanges_ = nullptr;
    QAction* saveReport_ = nullptr;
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
    PathLineEdit* driveText_ = nullptr;  // the drive list's text field
    PathLineEdit* dateiNameEdit_ = nullptr;
    QPushButton* button1_ = nullptr;
    QToolButton* speedButton1_ = nullptr;
    QToolButton* speedButton2_ = nullptr;
    HintBar* statusBar_ = nullptr;
};

}  // namespace morvane
