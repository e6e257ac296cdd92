// What the tests of the desktop windows share: the windows created as the
// program creates them, with the settings store, the drive list, the dialogs
// and the history replaced by the test's own, and helpers that drive them as
// a user would.
#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QtTest>
#include <deque>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "MorvaneVersion.h"
#include "gui/AboutBox.h"
#include "gui/DetailListView.h"
#include "gui/DetailTabStop.h"
#include "gui/DialogFont.h"
#include "gui/ErgebnisForm.h"
#include "gui/FolderProgress.h"
#include "gui/HintBar.h"
#include "gui/HistoryForm.h"
#include "gui/MorvaneForm.h"
#include "gui/OutcomeWindow.h"
#include "gui/PathInput.h"
#include "gui/Pictures.h"
#include "gui/QtTranslations.h"
#include "gui/ReportSaving.h"
#include "gui/ScreenPlace.h"
#include "gui/Settings.h"
#include "gui/UiText.h"
#include "image/HeaderReport.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "runs/DataFileWalker.h"
#include "texts/BatchTexts.h"
#include "runs/FileWording.h"
#include "support/TestImages.h"
#include "texts/HistoryTexts.h"
#include "texts/ReportTexts.h"
#include "GuiTestRegistry.h"

namespace morvane::gui_testing {

// How long a test waits for the History window to examine a run's files: a
// bound against a hang, not a timing (a sanitized or emulated build takes
// tens of seconds over 100,000 files).
inline constexpr int kExaminationWait = 300'000;

// The three windows, created in the order of the program's start.
struct Program {
    Session session;
    std::unique_ptr<MorvaneForm> form;
    AboutBox* about = nullptr;
    ErgebnisForm* results = nullptr;

    explicit Program(MorvaneServices services) {
        form = std::make_unique<MorvaneForm>(session, std::move(services));
        about = new AboutBox(session, form.get());
        results = new ErgebnisForm(form->Result(), session, form.get());
        form->SetAboutBox(about);
        form->SetResultsWindow(results);
    }

    template <typename T>
    T* Find(const char* name) const {
        QObject* root = form.get();
        T* found = root->findChild<T*>(QLatin1String(name));
        if (!found) qFatal("no control named %s", name);
        return found;
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }
    QComboBox* Drives() const { return Find<QComboBox>("DriveComboBox"); }
};

// What the results window showed, read while it was open.
struct ResultsSeen {
    bool shown = false;
    bool waitCursor = true;
    QString title;
    QStringList counts;
    QStringList countRightEdges;
    QStringList captions;
    QString memo;
    bool expanded = true;
    int height = 0;
    QString detailText;
};

QStringList Texts(const ErgebnisForm& window, int first);

ResultsSeen SeeResults(ErgebnisForm& window);

// Runs `whileShown` once `window` shows as the modal window. A run goes on its
// own thread while the event loop turns, so a timer set before the run would
// fire before the run's results show.
void WhenShown(QWidget* window, const std::function<void()>& whileShown);

// Starts `start`, which ends in the results window, and reads the window while
// it is shown; `whileShown` may act on it before it is closed with its button.
ResultsSeen RunAndSeeResults(Program& program, const std::function<void()>& start,
                             const std::function<void(ErgebnisForm&)>& whileShown = {});

QString Joined(const DetailList& details);

struct TextRow {
    const char* name;
    int caption;  // -1: none
    int hint;     // -1: none
};

// Every text the language switch puts in place.
const TextRow kMenuRows[] = {
    {"File1", text::kMenuFile, text::kMenuFileHint},
    {"Speicherkartekonvertieren1", text::kMenuCard, text::kMenuCardHint},
    {"EinzelneDateikonvertieren1", text::kMenuSingle, text::kMenuSingleHint},
    {"FileExitItem", text::kMenuExit, text::kMenuExitHint},
    {"Einstellungen1", text::kMenuLanguage, text::kMenuLanguageHint},
    {"Deutsch1", text::kMenuGerman, text::kMenuGermanHint},
    {"Englisch1", text::kMenuEnglish, text::kMenuEnglishHint},
    {"Franzsisch1", text::kMenuFrench, text::kMenuFrenchHint},
    {"Help1", text::kMenuHelp, text::kMenuHelpHint},
    {"HelpAboutItem", text::kMenuAbout, text::kMenuAboutHint},
};

const TextRow kControlRows[] = {
    {"GroupBox1", text::kCardGroup, -1},         {"Label1", text::kCardDriveLabel, -1},
    {"DriveComboBox", -1, text::kCardDriveHint}, {"SpeedButton1", -1, text::kCardStartHint},
    {"Label2", text::kFileStartLabel, -1},       {"Label3", text::kCardStartLabel, -1},
    {"GroupBox2", text::kFileGroup, -1},         {"DateiNameEdit", -1, text::kFileEditHint},
    {"Button1", text::kBrowse, text::kBrowseHint}, {"SpeedButton2", -1, text::kFileStartHint},
};

QString CaptionOf(QWidget* control);

const char* const kLanguageItems[] = {"Deutsch1", "Englisch1", "Franzsisch1"};

// Every module code of the report's table.
const std::uint8_t kModuleCodes[] = {0, 1, 2, 8, 9, 10, 16, 24, 32, 33, 34, 40, 48, 49, 104, 112, 128, 152, 200};

// A detail list with the report of images that together hold every module,
// as a card run writes it in `language`.
RunResult EveryModuleReport(Language language);

// Runs `whileOpen` once the next modal window (a message box, a dialog) is up.
void WhenModalShows(const std::function<void(QWidget&)>& whileOpen);

QMimeData* UrlsOf(const QList<QUrl>& urls);

// Drags `data` onto the window at `where` and drops it there, as a file
// manager would; gives whether the window took the drag.
bool DragAndDrop(QWidget& window, const QPoint& where, QMimeData* data);

// Opens the History window from the File menu, runs `whileOpen` on it once
// the files of the selected run show, then closes it.
void WithHistoryWindow(Program& program, const std::function<void(HistoryForm&)>& whileOpen);

QTreeView* RunList(HistoryForm& window);

QTreeView* FileList(HistoryForm& window);

// The texts of a list's row as shown, and of its headings.
QStringList Row(const QTreeView* list, int row);
QStringList Headings(const QTreeView* list);
int RowCount(const QTreeView* list);

// The files of the selected run as "path: state", in the run's order.
QStringList FileRows(HistoryForm& window);

// Selects the run listed in `row` and waits until its files show.
bool SelectRun(HistoryForm& window, int row);

QString Shown(const std::filesystem::path& path);

std::string FileText(const std::filesystem::path& path);

// The fixture of every test class: a fresh settings store, history folder and
// dialog answers for each test function.
class GuiFixture : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<QTemporaryDir> settingsDir_;
    QString settingsFile_;
    std::vector<std::string> drives_;
    std::deque<QString> dialogAnswers_;  // what the file dialog gives, in turn
    QMap<QString, WriteBlock> writeBlocks_;  // files that cannot be written back, and why
    QStringList dialogFolders_;          // the initial folder of each showing
    QStringList dialogFilters_;
    std::unique_ptr<QTemporaryDir> historyDir_;  // the history of runs, never the user's own
    std::deque<bool> confirmAnswers_;            // what the question before an undo gets, in turn
    QStringList questions_;
    QStringList told_;  // the outcome messages
    std::deque<QString> folderAnswers_;  // what the folder dialog gives, in turn
    QList<bool> toldOk_;
    std::deque<SaveChoice> saveChoices_;  // what the save dialog gives, in turn
    QList<QStringList> saveFilters_;      // the filters of each showing
    QStringList saveProposed_;            // the file each showing proposed

    MorvaneServices Services() {
        MorvaneServices services;
        services.openSettings = [this] { return std::make_unique<QSettings>(settingsFile_, QSettings::IniFormat); };
        services.listDrives = [this] { return drives_; };
        services.chooseFile = [this](QWidget*, const QString& folder, const QString& filter) {
            dialogFolders_ << folder;
            dialogFilters_ << filter;
            if (dialogAnswers_.empty()) return QString();
            QString answer = dialogAnswers_.front();
            dialogAnswers_.pop_front();
            return answer;
        };
        services.chooseFolder = [this](QWidget*, const QString&, const QString&) {
            if (folderAnswers_.empty()) return QString();
            QString answer = folderAnswers_.front();
            folderAnswers_.pop_front();
            return answer;
        };
        services.writeBlock = [this](const QString& path) { return writeBlocks_.value(path, WriteBlock::None); };
        services.historyPlace = [this] {
            return HistoryPlace{std::filesystem::path(historyDir_->filePath(QStringLiteral("history")).toStdString()), {}, {}};
        };
        services.confirm = [this](QWidget*, const QString&, const QString& text) {
            questions_ << text;
            if (confirmAnswers_.empty()) return false;
            const bool answer = confirmAnswers_.front();
            confirmAnswers_.pop_front();
            return answer;
        };
        services.tell = [this](QWidget*, const QString&, const QString& text, bool ok) {
            told_ << text;
            toldOk_ << ok;
        };
        services.chooseSaveFile = [this](QWidget*, const QString& proposed, const QStringList& filters) {
            saveProposed_ << proposed;
            saveFilters_ << filters;
            if (saveChoices_.empty()) return SaveChoice{};
            SaveChoice answer = saveChoices_.front();
            saveChoices_.pop_front();
            return answer;
        };
        return services;
    }
    void Store(const char* key, const QVariant& value) {
        QSettings store(settingsFile_, QSettings::IniFormat);
        store.setValue(QLatin1String(key), value);
    }
    QVariant Stored(const char* key) {
        QSettings store(settingsFile_, QSettings::IniFormat);
        return store.value(QLatin1String(key));
    }
    void CheckTexts(const Program& program, Language language);

private slots:
    void init();
};

}  // namespace morvane::gui_testing
