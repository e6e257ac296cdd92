// The desktop windows, driven through their widgets as a user would, with the
// settings store, the drive list and the file dialog replaced by the test's own.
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
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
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
#include "gui/PathInput.h"
#include "gui/Pictures.h"
#include "gui/QtTranslations.h"
#include "gui/ReportSaving.h"
#include "gui/ScreenPlace.h"
#include "gui/Settings.h"
#include "gui/UiText.h"
#include "image/HeaderReport.h"
#include "platform/Files.h"
#include "runs/Batch.h"
#include "runs/DataFileWalker.h"
#include "runs/HistoryLines.h"
#include "texts/BatchTexts.h"
#include "support/TestImages.h"
#include "texts/HistoryTexts.h"
#include "texts/ReportTexts.h"

using namespace morvane;

namespace {

// The three windows, created in the order of the program's start.
struct Program {
    // The form works on this very object: after a language switch the tests read the new language
    // here. Members are destroyed in reverse order of declaration, so it has to stand before the
    // form to outlive it.
    Session session;
    // The one window Program owns itself. A Program leaving its scope takes the form with it, so a
    // test models the next start of the program by building a second Program on the same settings
    // file.
    std::unique_ptr<MorvaneForm> form;
    // Program never deletes this window or the results window; both are created with the form as
    // their last argument and are to be used only while the form lives.
    AboutBox* about = nullptr;
    ErgebnisForm* results = nullptr;

    // The form comes first, because the results window is built on the form's own result object
    // and both other windows are given the form. Only then does the form learn of them through the
    // two setters, so nothing that opens a window may be triggered before this constructor is
    // done.
    explicit Program(MorvaneServices services) {
        form = std::make_unique<MorvaneForm>(session, std::move(services));
        about = new AboutBox(session, form.get());
        results = new ErgebnisForm(form->Result(), session, form.get());
        form->SetAboutBox(about);
        form->SetResultsWindow(results);
    }

    // Looks a control up by its object name. qFatal ends the whole test program on a missing one,
    // so callers use the result without a null check. The class has to match as well as the name:
    // a QToolButton asked for as a QPushButton counts as missing.
    template <typename T>
    T* Find(const char* name) const {
        QObject* root = form.get();
        T* found = root->findChild<T*>(QLatin1String(name));
        if (!found) qFatal("no control named %s", name);
        return found;
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }
    // The list can be edited: besides a listed drive it takes a folder as text, which is how the
    // tests point a card run at a temporary folder.
    QComboBox* Drives() const { return Find<QComboBox>("DriveComboBox"); }
};

// What the results window showed, read while it was open.
struct ResultsSeen {
    bool shown = false;
    // The starting values are the opposite of what a good run shows. A window that never came up
    // leaves `shown` false, the wait cursor on and the list expanded, and so fails the checks made
    // on it.
    bool waitCursor = true;
    QString title;
    // Six numbers in the order of the window's rows: total, backups, parameter sets, up to date,
    // converted, failed. A run over one old parameter set reads 1, 0, 1, 0, 1, 0.
    QStringList counts;
    // Pixel positions kept as text, so that a failed comparison prints the whole list.
    QStringList countRightEdges;
    QStringList captions;
    QString memo;
    bool expanded = true;
    int height = 0;
    QString detailText;
};

// The labels come in pairs: Label2, Label4 up to Label12 hold the counts, Label3, Label5 up to
// Label13 the captions. Starting at 2 gives the six counts and starting at 3 the six captions; the
// one bound 13 serves both, since 12 is followed by 14.
QStringList Texts(const ErgebnisForm& window, int first) {
    QStringList texts;
    for (int i = first; i <= 13; i += 2)
        texts << window.findChild<QLabel*>(QStringLiteral("Label%1").arg(i))->text();
    return texts;
}

// Copies everything out at once, because right afterwards a test may click in the window and the
// caller closes it.
ResultsSeen SeeResults(ErgebnisForm& window) {
    ResultsSeen seen;
    // A results window has to block the main window, so one that is visible without being modal
    // counts as not shown.
    seen.shown = window.isVisible() && window.isModal();
    seen.waitCursor = QApplication::overrideCursor() != nullptr;
    seen.title = window.windowTitle();
    seen.counts = Texts(window, 2);
    for (int i = 2; i <= 12; i += 2) {
        const QLabel* count = window.findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
        // QRect::right() is x + width - 1, the last pixel inside. The added 1 gives the edge
        // itself: a label at x 8 that is 17 wide ends at 25.
        seen.countRightEdges << QString::number(count->geometry().right() + 1);
    }
    seen.captions = Texts(window, 3);
    seen.memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
    seen.expanded = window.IsExpanded();
    seen.height = window.OuterHeight();
    seen.detailText = window.findChild<QPushButton*>(QStringLiteral("DetailButton"))->text();
    return seen;
}

// Runs `whileShown` once `window` shows as the modal window. A run goes on its
// own thread while the event loop turns, so a timer set before the run would
// fire before the run's results show.
void WhenShown(QWidget* window, const std::function<void()>& whileShown) {
    // As a child of the window the timer goes with it, should the window never be shown.
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [poll, window, whileShown] {
        // Both conditions are needed: a window that is visible beneath another modal box is not
        // yet the one a user could act on.
        if (!window->isVisible() || QApplication::activeModalWidget() != window) return;
        // Stopped before whileShown runs, since that may turn the event loop itself, as the tests
        // that wait for activation do. A timer still running would then call it a second time from
        // inside the first.
        poll->stop();
        poll->deleteLater();
        whileShown();
    });
    // Only arms the timer and returns at once. The caller next starts whatever opens the window,
    // and that window's event loop drives the polling.
    poll->start(5);
}

// Starts `start`, which ends in the results window, and reads the window while
// it is shown; `whileShown` may act on it before it is closed with its button.
ResultsSeen RunAndSeeResults(Program& program, const std::function<void()>& start,
                             const std::function<void(ErgebnisForm&)>& whileShown = {}) {
    ResultsSeen seen;
    // Armed before `start` is called, because `start` stays in the window's event loop until the
    // window is closed, and the closing happens inside this callback. The captured references are
    // good for the same reason: the callback runs while this function is still on the stack.
    WhenShown(program.results, [&] {
        // Read before whileShown acts, so the record is that of the window as it opened; a test
        // that clicks Details afterwards still finds the collapsed height here.
        seen = SeeResults(*program.results);
        if (whileShown) whileShown(*program.results);
        // The click ends the window's event loop and lets `start` return; without it the test
        // would hang there.
        program.results->findChild<QPushButton*>(QStringLiteral("OKErgebnis"))->click();
    });
    start();
    return seen;
}

// Joins with plain line feeds, as QPlainTextEdit::toPlainText does, so that the two texts compare
// directly.
QString Joined(const DetailList& details) {
    QStringList lines;
    for (const auto& line : details.Lines()) lines << QString::fromStdString(line);
    return lines.join(u'\n');
}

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
// Rows for widgets, where the table above is for actions. In CheckTexts a -1 as caption skips the
// caption check, while a -1 as hint makes it demand an empty hint.
const TextRow kControlRows[] = {
    {"GroupBox1", text::kCardGroup, -1},         {"Label1", text::kCardDriveLabel, -1},
    {"DriveComboBox", -1, text::kCardDriveHint}, {"SpeedButton1", -1, text::kCardStartHint},
    {"Label2", text::kFileStartLabel, -1},       {"Label3", text::kCardStartLabel, -1},
    {"GroupBox2", text::kFileGroup, -1},         {"DateiNameEdit", -1, text::kFileEditHint},
    {"Button1", text::kBrowse, text::kBrowseHint}, {"SpeedButton2", -1, text::kFileStartHint},
};

// Each widget class keeps its caption under another property. Other classes give an empty text,
// but their rows in kControlRows (the drive list, the file field, the tool buttons) have -1 as
// caption and are not compared.
QString CaptionOf(QWidget* control) {
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
    return {};
}

// The index is the number of the Language: 0 German, 1 English, 2 French, the same numbers the
// settings store. Tests convert between index and Language with a plain cast, so the order here
// has to follow the enum.
const char* const kLanguageItems[] = {"Deutsch1", "Englisch1", "Franzsisch1"};

// Every module code of the report's table.
const std::uint8_t kModuleCodes[] = {0, 1, 2, 8, 9, 10, 16, 24, 32, 33, 34, 40, 48, 49, 104, 112, 128, 152, 200};

// A detail list with the report of images that together hold every module,
// as a card run writes it in `language`.
RunResult EveryModuleReport(Language language) {
    RunResult result;
    // An image has three module slots: the 19 codes fill seven images, the last with code 200
    // alone and two empty slots. A code added to the table is taken in without a change here.
    for (std::size_t first = 0; first < std::size(kModuleCodes); first += 3) {
        // The first image is a backup and the others are parameter sets, so the header lines of
        // both kinds stand in the report.
        DataImage image = testing::MakeImage('5', '1', first == 0 ? kKindBackup : kKindParameterSet);
        for (std::size_t slot = 0; slot < 3; ++slot) {
            // Code 255 names no module: the slot gets no line.
            const std::uint8_t code = first + slot < std::size(kModuleCodes) ? kModuleCodes[first + slot] : 255;
            // Each filled slot gets a seven-digit serial. The tests that use this report look at
            // where a serial starts, not at its value.
            testing::FitModule(image, int(slot), code, 2200101 + int(slot));
        }
        AppendHeaderLines(image, "E:\\PARASET\\1.SET", language, result.details);
    }
    return result;
}

// Runs `whileOpen` once the next modal window (a message box, a dialog) is up.
void WhenModalShows(const std::function<void(QWidget&)>& whileOpen) {
    // The window to wait for may not exist yet, so the application object is parent and context
    // here; WhenShown, which knows its window, ties its timer to that window.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, whileOpen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        // Stopped before the callback for the same reason as in WhenShown: callbacks here wait
        // with qWaitFor, which would let the timer fire again.
        poll->stop();
        poll->deleteLater();
        // The callback has to close the window in the end, or the call that opened it never
        // returns.
        whileOpen(*modal);
    });
    poll->start(10);
}

// The caller owns the result; the tests pass it straight to DragAndDrop, which deletes it.
QMimeData* UrlsOf(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Drags `data` onto the window at `where` and drops it there, as a file
// manager would; gives whether the window took the drag.
bool DragAndDrop(QWidget& window, const QPoint& where, QMimeData* data) {
    // Taken over at once, so that the data is freed on each way out, the refused drag included.
    // The two events hold only plain pointers to it and must not outlive this function.
    const std::unique_ptr<QMimeData> owned(data);
    QDragEnterEvent enter(where, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // As in a real drag, a window that does not accept the entering drag never gets the drop.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(where), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

// Opens the History window from the File menu, runs `whileOpen` on it once
// the files of the selected run show, then closes it.
void WithHistoryWindow(Program& program, const std::function<void(HistoryForm&)>& whileOpen) {
    // Set only when the modal window really was the History window. It is checked after the
    // trigger has returned, because a QVERIFY inside the callback would leave just the callback.
    bool opened = false;
    WhenModalShows([&](QWidget& modal) {
        auto* window = qobject_cast<HistoryForm*>(&modal);
        if (!window) {
            // Another window is closed all the same: left open, it would keep the trigger below
            // from ever returning.
            modal.close();
            return;
        }
        opened = true;
        // The window goes on looking at the selected run's files after it has opened, so its file
        // list is complete only once Examining turns false.
        if (QTest::qWaitFor([window] { return !window->Examining(); }, 10'000)) whileOpen(*window);
        // Ends the window's event loop and with it the trigger call below.
        window->reject();
    });
    program.Action("Verlauf1")->trigger();
    // A failing QVERIFY2 returns from this helper only. The calling test goes on, but Qt Test has
    // already marked it as failed.
    QVERIFY2(opened, "the History window did not open");
}

QTreeWidget* RunList(HistoryForm& window) { return window.findChild<QTreeWidget*>(QStringLiteral("RunList")); }
QTreeWidget* FileList(HistoryForm& window) { return window.findChild<QTreeWidget*>(QStringLiteral("FileList")); }

// A row that does not exist gives as many empty texts as there are columns, so a missing run shows
// as a failed comparison and not as a crash.
QStringList Row(const QTreeWidget* list, int row) {
    QStringList texts;
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int column = 0; column < list->columnCount(); ++column) texts << (item ? item->text(column) : QString());
    return texts;
}

// The files of the selected run as "path: state", in the run's order.
QStringList FileRows(HistoryForm& window) {
    QStringList rows;
    const QTreeWidget* list = FileList(window);
    for (int row = 0; row < list->topLevelItemCount(); ++row) rows << Row(list, row).join(QStringLiteral(": "));
    return rows;
}

// Selects the run listed in `row` and waits until its files show.
bool SelectRun(HistoryForm& window, int row) {
    // Changing the current item makes the window look at that run's files, so the wait has to come
    // after it. False means that this took longer than ten seconds; callers wrap the call in
    // QVERIFY.
    RunList(window)->setCurrentItem(RunList(window)->topLevelItem(row));
    return QTest::qWaitFor([&window] { return !window.Examining(); }, 10'000);
}

// Expected paths go through the program's own ShownPath, so the comparisons do not depend on how a
// platform writes its paths.
QString Shown(const std::filesystem::path& path) { return QString::fromStdString(ShownPath(path)); }

std::string FileText(const std::filesystem::path& path) {
    // Binary mode keeps the line ends as they were written; text mode on Windows would turn CR LF
    // into LF and hide a difference.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Each private slot is a test that Qt Test calls by itself; a slot of the same name with _data
// gives its rows, and init runs before each row. The members stand for the world around the
// program: the functions made by Services read and write them at the time of the call, so a test
// may change an answer while its Program runs. No test may rely on what another left behind.
class GuiTest : public QObject {
    Q_OBJECT

private:
    // The folder is deleted with its object, so the new one assigned in init also clears away the
    // settings of the test before.
    std::unique_ptr<QTemporaryDir> settingsDir_;
    // Only the path is kept. Store, Stored and the program each open the file anew.
    QString settingsFile_;
    // Looked at when the program asks for its drives, so a test that wants another list changes it
    // before building the Program.
    std::vector<std::string> drives_;
    std::deque<QString> dialogAnswers_;  // what the file dialog gives, in turn
    // Keyed by the path just as the dialog answers it, with forward slashes.
    QMap<QString, WriteBlock> writeBlocks_;  // files that cannot be written back, and why
    QStringList dialogFolders_;          // the initial folder of each showing
    QStringList dialogFilters_;
    std::unique_ptr<QTemporaryDir> historyDir_;  // the history of runs, never the user's own
    std::deque<bool> confirmAnswers_;            // what the question before an undo gets, in turn
    QStringList questions_;
    QStringList told_;  // the outcome messages
    std::deque<QString> folderAnswers_;  // what the folder dialog gives, in turn
    // Runs in step with told_: entry n says whether outcome message n was told as a success.
    QList<bool> toldOk_;
    std::deque<SaveChoice> saveChoices_;  // what the save dialog gives, in turn
    QList<QStringList> saveFilters_;      // the filters of each showing

    // Builds the replacements for what the program would otherwise ask of the system or the user.
    // An empty answer queue acts like a cancelled dialog or a "no", so a test that queues nothing
    // never waits for anybody. The lambdas hold `this`, so a Program must not outlive the test
    // object.
    MorvaneServices Services() {
        MorvaneServices services;
        // A new store object for each call, on the same INI file that Store and Stored use. That
        // is what lets a test plant values before a start and look at them after a close.
        services.openSettings = [this] { return std::make_unique<QSettings>(settingsFile_, QSettings::IniFormat); };
        services.listDrives = [this] { return drives_; };
        services.chooseFile = [this](QWidget*, const QString& folder, const QString& filter) {
            // Noted before the answer is looked up, so a cancelled showing is recorded too.
            // Several tests only want to know the folder the dialog opened in and queue no answer
            // at all.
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
        // QMap::value gives the default for a path it does not hold, so a test lists just the
        // files that are to be blocked.
        services.writeBlock = [this](const QString& path) { return writeBlocks_.value(path, WriteBlock::None); };
        services.historyPlace = [this] {
            // The "history" folder itself is not created here: keepHistorySetting checks that it
            // is still absent after a run with the history off.
            return HistoryPlace{std::filesystem::path(historyDir_->filePath(QStringLiteral("history")).toStdString()), {}, {}};
        };
        services.confirm = [this](QWidget*, const QString&, const QString& text) {
            questions_ << text;
            // An undo nobody planned for gets "no" and changes no file.
            if (confirmAnswers_.empty()) return false;
            const bool answer = confirmAnswers_.front();
            confirmAnswers_.pop_front();
            return answer;
        };
        services.tell = [this](QWidget*, const QString&, const QString& text, bool ok) {
            told_ << text;
            toldOk_ << ok;
        };
        services.chooseSaveFile = [this](QWidget*, const QString&, const QStringList& filters) {
            saveFilters_ << filters;
            // An empty choice stands for a cancelled save dialog, the case with which
            // saveReportAsTextOrJson ends.
            if (saveChoices_.empty()) return SaveChoice{};
            SaveChoice answer = saveChoices_.front();
            saveChoices_.pop_front();
            return answer;
        };
        return services;
    }
    // Plants a value as an earlier session would have left it. The store object is local and
    // writes its file on destruction, so the value is there when this returns. The call has to
    // come before the Program that should read it is built.
    void Store(const char* key, const QVariant& value) {
        QSettings store(settingsFile_, QSettings::IniFormat);
        store.setValue(QLatin1String(key), value);
    }
    // A key that is not there gives an invalid QVariant. Tests use isValid to tell "never written"
    // from a stored 0 or an empty text, which toInt and toString would show alike.
    QVariant Stored(const char* key) {
        QSettings store(settingsFile_, QSettings::IniFormat);
        return store.value(QLatin1String(key));
    }
    void CheckTexts(const Program& program, Language language);

private slots:
    // Runs before each test and each data row. Both folders are replaced and the queues and
    // records emptied, so that no row sees the settings, the kept runs or an unused answer of the
    // one before. A new queue or record has to be cleared here as well.
    void init() {
        settingsDir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(settingsDir_->isValid());
        settingsFile_ = settingsDir_->filePath(QStringLiteral("morvane.ini"));
        // Two drives: 0 and 1 are valid indexes, and 2 is the first one past the list in the tests
        // of the stored drive.
        drives_ = {"E:", "F:"};
        dialogAnswers_.clear();
        dialogFolders_.clear();
        dialogFilters_.clear();
        writeBlocks_.clear();
        historyDir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(historyDir_->isValid());
        confirmAnswers_.clear();
        questions_.clear();
        told_.clear();
        toldOk_.clear();
        folderAnswers_.clear();
        saveChoices_.clear();
        saveFilters_.clear();
    }

    // A file held by another program is waited for up to 5 s: meanwhile the
    // window turns its event loop, shows that it works, and lets no other run start.
    void aRunKeepsTheWindowTurning() {
        testing::TempDir folder;
        const auto file = folder / "held.set";
        testing::WriteImage(file, testing::MakeImage('4', '2', kKindParameterSet));
        FileError error;
        // A wait of zero milliseconds: nobody else has the file yet, so the test gets hold of it
        // now or not at all. The program's run then has to wait for this very handle.
        HeldFile held = HeldFile::Open(file, error, std::chrono::milliseconds{0});
        QVERIFY(held.IsOpen());

        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
        const char* const runItems[] = {"Speicherkartekonvertieren1", "EinzelneDateikonvertieren1",
                                        "OrdnerKonvertieren1", "LetzteKonvertierungRueckgaengig1"};
        int ticks = 0;
        QStringList enabledWhileRunning;
        // Both start as true and are only and-ed afterwards, so a single bad tick during the run
        // turns them false for good.
        bool busyCursor = true, running = true;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            // Ticks before the run starts and after it ends are passed over, so `ticks` counts
            // only the turns of the event loop during the run.
            if (!program.form->Running()) return;
            ++ticks;
            running = running && program.form->Running();
            busyCursor = busyCursor && QApplication::overrideCursor() != nullptr;
            // Collects names and does not fail on the spot, so the comparison at the end lists
            // each item that stayed enabled.
            for (const char* item : runItems)
                if (program.Action(item)->isEnabled()) enabledWhileRunning << item;
            for (const char* button : {"SpeedButton1", "SpeedButton2"})
                if (program.Find<QWidget>(button)->isEnabled()) enabledWhileRunning << button;
            // A click on a disabled start changes nothing; once the window has
            // turned a few times, the other program lets go of the file.
            program.form->CardConvert();
            // Ten ticks of 20 ms are about 0.2 s, well inside the 5 s the run is ready to wait.
            // The run then gets the file and converts it.
            if (ticks == 10) held.Release();
        });
        tick.start(20);
        // Does not return before the results window has been read and closed, so the checks below
        // see the state after the run.
        const ResultsSeen seen = RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        tick.stop();
        // The file is let go by the tenth tick. Fewer ticks would mean that the event loop stood
        // still while the run was waiting.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(running);
        QVERIFY(busyCursor);
        QCOMPARE(enabledWhileRunning, QStringList());
        // The wait cursor that had to show at each tick must be gone by the time the results can
        // be read.
        QVERIFY(!seen.waitCursor);
        QCOMPARE(seen.counts, (QStringList{"1", "0", "1", "0", "1", "0"}));
        // The image was made with '4' as its major digit; a '6' shows that the file was written
        // once it could be opened.
        QCOMPARE(testing::ReadBytes(file).at(block::kMajorDigit), '6');
        QVERIFY(!program.form->Running());
        for (const char* item : runItems) QVERIFY2(program.Action(item)->isEnabled(), item);
        QVERIFY(program.Find<QWidget>("SpeedButton1")->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // The run ends after the file in hand, its history kept; the window closes
    // without showing results, and its settings are written.
    void closingDuringARunEndsItAfterTheFileInHand() {
        testing::TempDir card;
        const auto old = testing::ImageBytes(testing::MakeImage('5', '1', kKindParameterSet));
        testing::WriteImage(card / "BACKUP/BACKUP01.PAR", testing::MakeImage('5', '1', kKindBackup));
        testing::WriteBytes(card / "PARASET/1.SET", old);
        FileError error;
        // A card run takes the backup before the parameter sets, so holding the backup stops the
        // run at its first file, and the close below falls into the middle of the run.
        HeldFile held = HeldFile::Open(card / "BACKUP/BACKUP01.PAR", error, std::chrono::milliseconds{0});
        QVERIFY(held.IsOpen());

        Program program(Services());
        int shown = 0;
        // Puts a counter in the place of opening the results window; after a close during the run
        // it has to stay at 0.
        program.form->SetShowResults([&] { ++shown; });
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        bool visibleAfterClose = false;
        // Queued before the click, because the click does not return until the run is over. The
        // callback fires from the event loop that turns during the run, while the held file keeps
        // the run waiting.
        QTimer::singleShot(50, program.form.get(), [&] {
            program.form->close();
            // Only noted here and checked after the click: a failing QVERIFY would leave just this
            // callback, and the file would stay held.
            visibleAfterClose = program.form->isVisible();
            // Let go only after the close has been asked for; the other way round the run might
            // finish first and the test would show nothing.
            held.Release();
        });
        program.Find<QToolButton>("SpeedButton1")->click();
        QVERIFY(visibleAfterClose);  // still there while the file in hand is finished
        QVERIFY(!program.form->isVisible());
        QCOMPARE(shown, 0);
        QCOMPARE(testing::ReadBytes(card / "BACKUP/BACKUP01.PAR").at(block::kMajorDigit), '6');
        // The parameter set was still to come at the close and has to keep its old bytes.
        QCOMPARE(testing::ReadBytes(card / "PARASET/1.SET"), old);
        QVERIFY(Stored("PosX").isValid());
        const auto run = NewestUndoable(Services().historyPlace());
        QVERIFY(run.has_value());
        // One file, not two: the kept run lists what was really converted, and an undo will touch
        // nothing else.
        QCOMPARE(run->files.size(), std::size_t{1});
    }

    // Every run only checks while the item is checked: nothing is written,
    // nothing is kept for undo, and the results say so first.
    void checkOnlyWritesNothing_data() {
        // Three rows, each pairing one kind of run with another language, cover both without going
        // through all nine combinations.
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("language");
        QTest::newRow("card, German") << "card" << 0;
        QTest::newRow("single file, English") << "single" << 1;
        QTest::newRow("folder, French") << "folder" << 2;
    }
    void checkOnlyWritesNothing() {
        QFETCH(QString, run);
        QFETCH(int, language);
        testing::TempDir card;
        const auto backup = testing::ImageBytes(testing::MakeImage('5', '1', kKindBackup));
        const auto set = testing::ImageBytes(testing::MakeImage('4', '2', kKindParameterSet));
        testing::WriteBytes(card / "BACKUP/BACKUP01.PAR", backup);
        testing::WriteBytes(card / "PARASET/1.SET", set);
        const QString cardText = QString::fromStdString(PathText(card.path()));
        {
            // Built in a scope of its own, so that this program is gone before the next one starts
            // on the same settings.
            Program program(Services());
            program.Action(kLanguageItems[language])->trigger();
            QAction* check = program.Action("NurPruefen1");
            QVERIFY(check->isCheckable());
            QVERIFY(!check->isChecked());
            // Triggering a checkable item toggles it, as a click in the menu does. The same call
            // takes the check off and sets it again further down.
            check->trigger();
            // Both fields and the folder answer are filled in each row, whatever its kind of run;
            // the start below uses the one it needs.
            program.Drives()->setEditText(cardText);
            program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(card / "PARASET/1.SET")));
            folderAnswers_ = {cardText};
            QString heading;
            const ResultsSeen seen = RunAndSeeResults(
                program,
                [&] {
                    if (run == "card") program.Find<QToolButton>("SpeedButton1")->click();
                    if (run == "single") program.Find<QToolButton>("SpeedButton2")->click();
                    if (run == "folder") program.Action("OrdnerKonvertieren1")->trigger();
                },
                [&](ErgebnisForm& window) { heading = window.findChild<QLabel*>(QStringLiteral("Label1"))->text(); });
            QVERIFY(seen.shown);
            const QString nothingWritten = UiText(DesktopText::NothingWritten, Language(language));
            QCOMPARE(heading, nothingWritten);
            QVERIFY2(seen.memo.startsWith(nothingWritten + u'\n'), qPrintable(seen.memo));
            const bool single = run == "single";
            // In a check-only run a file that would be converted counts as converted. The single
            // run has that one parameter set; the card and folder runs have one backup and one
            // parameter set, so 2 in total and 2 converted.
            QCOMPARE(seen.counts, single ? QStringList({"1", "0", "1", "0", "1", "0"})
                                         : QStringList({"2", "1", "1", "0", "2", "0"}));
            QVERIFY(seen.memo.contains(QString::fromUtf8(BatchTexte(BatchText::WouldConvert, Language(language)))));
            QCOMPARE(testing::ReadBytes(card / "BACKUP/BACKUP01.PAR"), backup);
            QCOMPARE(testing::ReadBytes(card / "PARASET/1.SET"), set);
            // With nothing written there is no run in the history, and so nothing to undo.
            QVERIFY(!program.Action("LetzteKonvertierungRueckgaengig1")->isEnabled());

            // Unchecked, the same window writes again; its heading is the designed one.
            check->trigger();
            // Started with the single-file button in each row; the file field was filled above
            // whatever the row's run was.
            const ResultsSeen written = RunAndSeeResults(
                program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); },
                [&](ErgebnisForm& window) { heading = window.findChild<QLabel*>(QStringLiteral("Label1"))->text(); });
            QCOMPARE(heading, UiText(text::kResultsHeading, Language(language)));
            QVERIFY(!written.memo.contains(nothingWritten));
            QCOMPARE(testing::ReadBytes(card / "PARASET/1.SET").at(block::kMajorDigit), '6');
            // Checked once more before the close, so that the next start would give it away if the
            // state were stored.
            check->trigger();
            program.form->close();
        }
        // Off at every start, whatever it was at the last close.
        Program again(Services());
        QVERIFY(!again.Action("NurPruefen1")->isChecked());
    }

    void newMenuItemsInEachLanguage() {
        const struct {
            const char* language;
            const char* folder;
            const char* check;
        } expected[] = {
            {"Deutsch1", "Ordner konvertieren...", "Nur prüfen (nichts schreiben)"},
            {"Englisch1", "Convert folder...", "Check only (write nothing)"},
            {"Franzsisch1", "Convertir un dossier...", "Vérifier seulement (ne rien écrire)"},
        };
        // One program goes through the three languages in turn, so each row also shows that the
        // texts of the row before are replaced.
        Program program(Services());
        auto* fileMenu = program.form->findChild<QMenu*>(QStringLiteral("File1"));
        for (const auto& row : expected) {
            program.Action(row.language)->trigger();
            QCOMPARE(program.Action("OrdnerKonvertieren1")->text(), QString::fromUtf8(row.folder));
            QCOMPARE(program.Action("NurPruefen1")->text(), QString::fromUtf8(row.check));
            for (const char* item : {"OrdnerKonvertieren1", "NurPruefen1"}) {
                QVERIFY(!program.Action(item)->statusTip().isEmpty());
                QVERIFY(fileMenu->actions().contains(program.Action(item)));
            }
        }
        // The designed items keep their places; the new ones come before Exit.
        QCOMPARE(fileMenu->actions().indexOf(program.Action("LetzteKonvertierungRueckgaengig1")), 2);
        QCOMPARE(fileMenu->actions().last(), program.Action("FileExitItem"));
    }

    void folderProgressInEachLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("stopping");
        QTest::newRow("German") << 0 << "Ordner konvertieren"
                                << "1.200 von 12.345 bisher gefundenen Dateien behandelt"
                                << "80 Dateien pro Sekunde"
                                << "Abbrechen"
                                << "Wird nach der aktuellen Datei beendet...";
        QTest::newRow("English") << 1 << "Convert folder"
                                 << "1,200 of 12,345 files found so far done"
                                 << "80 files per second"
                                 << "Cancel"
                                 << "Stopping after the current file...";
        // The narrow no-break space is written as an escape, since in the source it could not be
        // told from a common blank.
        QTest::newRow("French") << 2 << "Convertir un dossier"
                                << QStringLiteral("1\u202F200 sur 12\u202F345 fichiers trouvés jusqu'ici traités")
                                << "80 fichiers par seconde"
                                << "Annuler" << QStringLiteral("Arrêt après le fichier en cours...");
    }
    void folderProgressInEachLanguage() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, counts);
        QFETCH(QString, rate);
        QFETCH(QString, cancel);
        QFETCH(QString, stopping);
        RunProgress progress;
        // The counts are fed in by hand, with no batch behind them, so the window shows the same
        // figures each time.
        for (int i = 0; i < 12345; ++i) progress.FileFound();
        for (int i = 0; i < 1200; ++i) progress.FileDone("/media/card/" + std::to_string(i) + ".par");
        int cancelled = 0;
        // The function called on Cancel only counts, which lets the test see that a second press
        // does not reach it.
        FolderProgress window(progress, Language(language), [&] { ++cancelled; });
        const auto start = std::chrono::steady_clock::now();
        // A clock that gives the start on its first call and 15 s later on each further one: 1200
        // files in 15 s make the expected 80 files per second. It has to be set before Refresh, or
        // the rate would come from the real time and change from machine to machine.
        window.SetClock([start, calls = 0]() mutable { return start + std::chrono::seconds(calls++ ? 15 : 0); });
        window.Refresh();
        QCOMPARE(window.windowTitle(), title);
        // French groups thousands with a narrow no-break space, as Qt's locale does.
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Counts"))->text().replace(QChar(0xA0), QChar(0x202F)),
                 counts);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Rate"))->text(), rate);
        // The file shown is the one last passed to FileDone. Counting starts at 0, so the 1200th
        // is 1199.
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("CurrentFile"))->text(),
                 QStringLiteral("/media/card/1199.par"));
        auto* button = window.findChild<QPushButton*>(QStringLiteral("CancelButton"));
        QCOMPARE(button->text(), cancel);
        QTest::keyClick(&window, Qt::Key_Escape);  // as the button
        QCOMPARE(cancelled, 1);
        QCOMPARE(button->text(), stopping);
        QVERIFY(!button->isEnabled());
        // The text has just changed from "Cancel" to a longer one, and the button must have become
        // wide enough to show it whole.
        QVERIFY(button->width() >= button->sizeHint().width());
        button->click();
        QCOMPARE(cancelled, 1);  // once is enough
    }

    // What `morvane-cli convert FOLDER` does: the search below the folder,
    // a folder of copies refused, the lines and counters, and a history that undo takes back.
    void folderRunConvertsTheFolder() {
        testing::TempDir folder;
        const auto old = testing::ImageBytes(testing::MakeImage('5', '1', kKindBackup));
        testing::WriteBytes(folder / "a/BACKUP01.PAR", old);
        testing::WriteImage(folder / "b/deep/2.set", testing::MakeImage('6', '0', kKindParameterSet));
        DataImage broken = testing::MakeImage('5', '1', kKindParameterSet);
        // Flipping all eight bits gives a checksum that differs from the stored one, whatever that
        // was, so this file has to fail.
        broken.SetU8(block::kChecksum, static_cast<std::uint8_t>(broken.U8(block::kChecksum) ^ 0xFF));
        testing::WriteImage(folder / "c.SET", broken);
        testing::WriteBytes(folder / "copies/x.par", old);
        // An empty file of this name is all that marks a folder as one of copies. The x.par beside
        // it is an ordinary old backup that would be converted without the marker.
        testing::WriteBytes(folder / "copies" / kBackupFolderMarker, {});
        // Neither .par nor .set, so it must not raise the total of 3.
        testing::WriteBytes(folder / "notes.txt", {'x'});

        Program program(Services());
        const QString folderText = QString::fromStdString(PathText(folder.path()));
        folderAnswers_ = {folderText};
        const ResultsSeen seen = RunAndSeeResults(program, [&] { program.Action("OrdnerKonvertieren1")->trigger(); });
        // The counts that follow come from three files: a/BACKUP01.PAR is the backup that gets
        // converted, b/deep/2.set is at 6.0 already and so up to date, and c.SET fails because of
        // its checksum.
        QVERIFY(seen.shown);
        // The folder of copies below is passed over.
        QCOMPARE(seen.counts, (QStringList{"3", "1", "2", "1", "1", "1"}));
        QVERIFY(seen.memo.contains(QStringLiteral("Konvertierung: OK")));
        QVERIFY(!seen.memo.contains(QStringLiteral("x.par")));
        QCOMPARE(testing::ReadBytes(folder / "a/BACKUP01.PAR").at(block::kMajorDigit), '6');
        QCOMPARE(testing::ReadBytes(folder / "copies/x.par"), old);
        // Its report is the one File > Save report saves, as `convert --json` writes it.
        testing::TempDir reports;
        saveChoices_ = {{QString::fromStdString(PathText(reports / "folder.json")), ReportForm::Json}};
        program.Action("BerichtSpeichern1")->trigger();
        const auto json = nlohmann::json::parse(FileText(reports / "folder.json"));
        QCOMPARE(json["files"].size(), std::size_t{3});
        // The text in the report is turned back into a path first, so that the comparison does not
        // depend on how separators are written.
        QVERIFY(PathFromText(json["files"][0]["path"].get<std::string>()) == folder / "a" / "BACKUP01.PAR");
        QCOMPARE(json["counters"]["total"].get<int>(), 3);
        QCOMPARE(json["counters"]["converted"].get<int>(), 1);

        // Chosen itself, the folder of copies is refused with the reason.
        const QString copies = QDir::toNativeSeparators(folderText + QStringLiteral("/copies"));
        folderAnswers_ = {copies};
        const ResultsSeen refused =
            RunAndSeeResults(program, [&] { program.Action("OrdnerKonvertieren1")->trigger(); });
        QVERIFY2(refused.memo.contains(QStringLiteral("Ordner mit Sicherungskopien, nicht durchsucht: ") + copies),
                 qPrintable(refused.memo));
        // The refusal is told as a line in the details and is no failed file: all six counters
        // stay at 0.
        QCOMPARE(refused.counts, (QStringList{"0", "0", "0", "0", "0", "0"}));
        QCOMPARE(testing::ReadBytes(folder / "copies/x.par"), old);

        // The refused run converted nothing and has left no run behind, so "Undo last" still means
        // the folder run before it; the question has to name that folder.
        confirmAnswers_ = {true};
        program.Action("LetzteKonvertierungRueckgaengig1")->trigger();
        QVERIFY2(questions_.value(0).contains(folderText), qPrintable(questions_.value(0)));
        QCOMPARE(testing::ReadBytes(folder / "a/BACKUP01.PAR"), old);

        // A cancelled folder dialog starts nothing.
        int shown = 0;
        program.form->SetShowResults([&] { ++shown; });
        // The queue of folder answers is used up by now, so this showing counts as cancelled.
        program.Action("OrdnerKonvertieren1")->trigger();
        QCOMPARE(shown, 0);
    }

    // Cancel in the progress window ends the run after the files in hand; the
    // results show what was done, and that can be undone.
    void cancelEndsTheFolderRunAfterTheFileInHand() {
        testing::TempDir folder;
        const auto old = testing::ImageBytes(testing::MakeImage('5', '1', kKindBackup));
        // More files than the desktop's batch keeps in flight on this machine,
        // so that some are still to come at the cancel, however many workers it starts.
        BatchOptions inFlight;
        // The number of files under way depends on the number of workers, so the reckoning has to
        // start from the same default as the desktop's batch.
        inFlight.workers = DefaultWorkers();
        // 200 more files than can be under way at once: the cancel is sure to leave some that no
        // worker has begun.
        const int kFiles = static_cast<int>(BatchInFlight(inFlight)) + 200;
        const QString allFound = QStringLiteral("1 of %1 files found so far done").arg(kFiles);
        // Padding to four digits makes the names sort like the numbers: 0000.par comes first, and
        // 0001.par is the second, which the test holds.
        for (int i = 0; i < kFiles; ++i)
            testing::WriteBytes(folder / QStringLiteral("%1.par").arg(i, 4, 10, QChar(u'0')).toStdString(), old);
        FileError error;
        // With the second file held, the progress is expected to stay at one file done. That gives
        // the poll below a steady state to wait for, however fast the machine is.
        HeldFile held = HeldFile::Open(folder / "0001.par", error, std::chrono::milliseconds{0});
        QVERIFY(held.IsOpen());

        Program program(Services());
        program.Action("Englisch1")->trigger();
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        folderAnswers_ = {QString::fromStdString(PathText(folder.path()))};
        QString counts, rate, title;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            // The progress window is a child of the form only while the run lasts, so it is looked
            // up again at each tick and may not be there yet.
            auto* progress = program.form->findChild<FolderProgress*>();
            if (!progress || !progress->isVisible()) return;
            // Refreshed by hand, so that the text read next is current at this tick and does not
            // hang on the window's own timing.
            progress->Refresh();
            const QString now = progress->findChild<QLabel*>(QStringLiteral("Counts"))->text();
            // Waits for the search to have found every file while the second is held.
            if (now != allFound) return;
            // Stopped at the first match, so Cancel is pressed once.
            poll.stop();
            counts = now;
            rate = progress->findChild<QLabel*>(QStringLiteral("Rate"))->text();
            title = progress->windowTitle();
            // Cancel first, then the release. The other way round the run could go on to further
            // files before it learns of the cancel.
            progress->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
            held.Release();
        });
        poll.start(10);
        const ResultsSeen seen = RunAndSeeResults(program, [&] { program.Action("OrdnerKonvertieren1")->trigger(); });
        QCOMPARE(counts, allFound);
        QVERIFY2(rate.endsWith(QStringLiteral(" files per second")), qPrintable(rate));
        QCOMPARE(title, QStringLiteral("Convert folder"));
        QVERIFY(!program.form->findChild<FolderProgress*>());
        QVERIFY(seen.shown);
        QVERIFY2(seen.memo.endsWith(QStringLiteral("Interrupted, not every file was treated")), qPrintable(seen.memo));
        const int done = seen.counts[0].toInt();
        // At least two: 0000.par, done before the cancel, and 0001.par, which was in hand. Fewer
        // than kFiles shows that the cancel cut the run short.
        QVERIFY2(done >= 2 && done < kFiles, qPrintable(seen.counts.join(u',')));
        // The files are all copies of one old backup, so each file treated is a file converted.
        QCOMPARE(seen.counts[4].toInt(), done);
        // Exactly the files the results count were written; the rest are as they were.
        int converted = 0;
        for (int i = 0; i < kFiles; ++i)
            converted +=
                testing::ReadBytes(folder / QStringLiteral("%1.par").arg(i, 4, 10, QChar(u'0')).toStdString()) != old;
        QCOMPARE(converted, done);

        confirmAnswers_ = {true};
        program.Action("LetzteKonvertierungRueckgaengig1")->trigger();
        for (int i = 0; i < kFiles; ++i)
            QCOMPARE(testing::ReadBytes(folder / QStringLiteral("%1.par").arg(i, 4, 10, QChar(u'0')).toStdString()),
                     old);
    }

    void undoLastConversionFromTheMenu() {
        testing::TempDir card;
        const auto backup = testing::ImageBytes(testing::MakeImage('5', '1', kKindBackup));
        const auto set = testing::ImageBytes(testing::MakeImage('4', '2', kKindParameterSet));
        testing::WriteBytes(card / "BACKUP/BACKUP01.PAR", backup);
        testing::WriteBytes(card / "PARASET/1.SET", set);
        const QString cardText = QString::fromStdString(PathText(card.path()));

        Program program(Services());
        QAction* undo = program.Action("LetzteKonvertierungRueckgaengig1");
        auto* fileMenu = program.form->findChild<QMenu*>(QStringLiteral("File1"));
        QCOMPARE(fileMenu->actions().indexOf(undo), 2);  // below the two runs
        QCOMPARE(undo->text(), QStringLiteral("Letzte Konvertierung rückgängig machen"));
        QVERIFY(!undo->isEnabled());

        program.Drives()->setEditText(cardText);
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QVERIFY(undo->isEnabled());
        // The converted bytes are kept: put back later on, they make the file look untouched since
        // the run.
        const auto written = testing::ReadBytes(card / "PARASET/1.SET");

        // Asked first; "no" changes nothing.
        confirmAnswers_ = {false};
        undo->trigger();
        QCOMPARE(questions_.size(), 1);
        // The question has to tell the kind of run, its place and the number of files, here both
        // files of the card.
        QVERIFY2(questions_[0].contains(QStringLiteral("Speicherkarte ") + cardText + QStringLiteral(", 2 Datei(en)")),
                 qPrintable(questions_[0]));
        QVERIFY(told_.isEmpty());
        QCOMPARE(testing::ReadBytes(card / "PARASET/1.SET"), written);

        // A file changed since is left alone and named; the run can be undone again for it.
        testing::WriteImage(card / "PARASET/1.SET", testing::MakeImage('6', '1', kKindParameterSet));
        confirmAnswers_ = {true};
        undo->trigger();
        QCOMPARE(testing::ReadBytes(card / "BACKUP/BACKUP01.PAR"), backup);
        QCOMPARE(told_.size(), 1);
        QVERIFY2(told_[0].startsWith(QStringLiteral("1 von 2 Datei(en) wiederhergestellt\n")), qPrintable(told_[0]));
        QVERIFY(told_[0].contains(QStringLiteral("Seit der Konvertierung geändert, nicht angetastet: ")));
        // One file of two was left alone, so the outcome is not told as a success, and the item
        // stays enabled for the file that remains.
        QVERIFY(!toldOk_[0]);
        QVERIFY(undo->isEnabled());

        // With the very bytes the run wrote, the file no longer counts as changed, and the second
        // undo may replace it.
        testing::WriteBytes(card / "PARASET/1.SET", written);
        confirmAnswers_ = {true};
        // Switched between the two undos: the second outcome has to come in English although the
        // run was made in German.
        program.Action("Englisch1")->trigger();
        undo->trigger();
        QCOMPARE(testing::ReadBytes(card / "PARASET/1.SET"), set);
        // It says 2 of 2 and not 1 of 1, because the file put back by the first undo counts as
        // restored.
        QVERIFY2(told_[1].startsWith(QStringLiteral("2 of 2 file(s) restored\n")), qPrintable(told_[1]));
        QVERIFY(toldOk_[1]);
        QVERIFY(!undo->isEnabled());

        const struct {
            const char* item;
            const char* caption;
            const char* hint;
        } languages[] = {
            {"Deutsch1", "Letzte Konvertierung rückgängig machen",
             "Die Originaldateien der letzten Konvertierung zurückschreiben"},
            {"Englisch1", "Undo last conversion", "Put back the original files of the last conversion"},
            {"Franzsisch1", "Annuler la dernière conversion",
             "Remettre les fichiers d'origine de la dernière conversion"},
        };
        // The item is disabled by now, which must not keep its caption and hint from following the
        // language.
        for (const auto& language : languages) {
            program.Action(language.item)->trigger();
            QCOMPARE(undo->text(), QString::fromUtf8(language.caption));
            QCOMPARE(undo->statusTip(), QString::fromUtf8(language.hint));
        }
    }

    // The question and the outcome as message boxes, answered as a user would
    // (pictures of them with MORVANE_GRAB_DIR).
    void undoAsksAndTellsInMessageBoxes() {
        testing::TempDir folder;
        const auto file = folder / "one.set";
        const auto original = testing::ImageBytes(testing::MakeImage('4', '2', kKindParameterSet));
        testing::WriteBytes(file, original);
        // Starts from the test's replacements and puts the program's real message boxes in the
        // place of two of them; settings, drives and history stay the test's own.
        MorvaneServices services = Services();
        services.confirm = AskWithMessageBox;
        services.tell = TellWithMessageBox;
        Program program(std::move(services));
        program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });

        const QString grabs = qEnvironmentVariable("MORVANE_GRAB_DIR");
        QStringList seen;
        // Each box in turn: read, pictured, then its default-less answer clicked.
        std::function<void()> answer = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The box may not be up yet; then the function looks again in 10 ms. To be able to
            // queue itself it is a named std::function captured by reference, which stays alive
            // because the trigger below does not return before the boxes are answered.
            if (!box) {
                QTimer::singleShot(10, program.form.get(), answer);
                return;
            }
            seen << box->text();
            // The text has just been added to `seen`, so the pictures count from 1: undo-1.png is
            // the question, undo-2.png the outcome.
            if (!grabs.isEmpty()) box->grab().save(grabs + QStringLiteral("/undo-%1.png").arg(seen.size()));
            QAbstractButton* button = box->button(QMessageBox::Yes);
            // Only the question has a Yes button. For the outcome box button() gives null, and OK
            // is taken.
            if (!button) button = box->button(QMessageBox::Ok);
            button->click();
            // Queued again only while fewer than two boxes have been answered. The second box
            // opens once the click has let the first return, and its event loop then runs this
            // timer.
            if (seen.size() < 2) QTimer::singleShot(10, program.form.get(), answer);
        };
        // Has to be queued first, since the trigger stays inside the first box until that is
        // answered.
        QTimer::singleShot(0, program.form.get(), answer);
        program.Action("LetzteKonvertierungRueckgaengig1")->trigger();
        QCOMPARE(seen.size(), 2);
        QVERIFY2(seen[0].contains(QStringLiteral("Einzelne Datei ")), qPrintable(seen[0]));
        QVERIFY2(seen[1].startsWith(QStringLiteral("1 von 1 Datei(en) wiederhergestellt")), qPrintable(seen[1]));
        QCOMPARE(testing::ReadBytes(file), original);
    }

    // Each run kept, newest first, with what it converted and what became of
    // it, and for the selected run the state of each of its files.
    void historyWindowListsRunsAndTheirFiles_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        // Menu item, its hint, caption, headings; kinds; run states; file states.
        QTest::newRow("de") << 0
                            << QStringList{"Verlauf...",
                                           "Die aufbewahrten Konvertierungen ansehen und einzeln rückgängig machen",
                                           "Morvane-Verlauf",
                                           "Zeit|Art|Laufwerk oder Pfade|Dateien|Zustand",
                                           "Speicherkarte",
                                           "Einzelne Datei",
                                           "nicht rückgängig gemacht",
                                           "rückgängig gemacht",
                                           "teilweise rückgängig gemacht (1 von 3)",
                                           "beschädigt, übergangen",
                                           "kann wiederhergestellt werden",
                                           "wiederhergestellt",
                                           "seitdem geändert",
                                           "fehlt"};
        QTest::newRow("en") << 1
                            << QStringList{"History...",
                                           "See the conversions kept and undo any one of them",
                                           "Morvane History",
                                           "Time|Kind|Drive or paths|Files|State",
                                           "Memory card",
                                           "Single file",
                                           "not undone",
                                           "undone",
                                           "partly undone (1 of 3)",
                                           "damaged, passed over",
                                           "can be restored",
                                           "restored",
                                           "changed since",
                                           "missing"};
        QTest::newRow("fr") << 2
                            << QStringList{"Historique...",
                                           "Voir les conversions conservées et annuler l'une d'elles",
                                           "Morvane Historique",
                                           "Date et heure|Type|Lecteur ou chemins|Fichiers|État",
                                           "Carte mémoire",
                                           "Fichier individuel",
                                           "non annulée",
                                           "annulée",
                                           "annulée en partie (1 sur 3)",
                                           "endommagée, ignorée",
                                           "peut être restauré",
                                           "restauré",
                                           "modifié depuis",
                                           "introuvable"};
    }
    void historyWindowListsRunsAndTheirFiles() {
        QFETCH(int, language);
        // Used by position: 0 to 3 are the item, its hint, the caption and the headings, 4 and 5
        // the kinds, 6 to 9 the states of a run, 10 to 13 the states of a file. A text put in
        // between shifts the rest, in all three rows.
        QFETCH(QStringList, texts);
        // The same folder the program gets, since both come from Services. The test can thus
        // damage and undo runs directly, without going through the window.
        const HistoryPlace place = Services().historyPlace();
        testing::TempDir card;
        testing::WriteImage(card / "BACKUP/BACKUP01.PAR", testing::MakeImage('5', '1', kKindBackup));
        testing::WriteImage(card / "PARASET/1.SET", testing::MakeImage('4', '2', kKindParameterSet));
        testing::WriteImage(card / "PARASET/2.SET", testing::MakeImage('4', '2', kKindParameterSet));
        testing::TempDir folder;
        const auto undone = folder / "undone.set", kept = folder / "kept.set";
        testing::WriteImage(undone, testing::MakeImage('4', '2', kKindParameterSet));
        testing::WriteImage(kept, testing::MakeImage('4', '2', kKindParameterSet));

        Program program(Services());
        program.Action(kLanguageItems[language])->trigger();
        QAction* item = program.Action("Verlauf1");
        const auto* fileMenu = program.form->findChild<QMenu*>(QStringLiteral("File1"));
        QCOMPARE(fileMenu->actions().indexOf(item), 3);  // next to "Undo last"
        QCOMPARE(item->text(), texts[0]);
        QCOMPARE(item->statusTip(), texts[1]);
        QVERIFY(item->isEnabled());

        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        // Two more runs follow the card run. ListRuns gives the newest first, so `kept` is
        // runs[0], `undone` runs[1], the card runs[2] and the damaged run made below runs[3].
        for (const auto& file : {undone, kept}) {
            program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        }
        // A run damaged long ago: listed, and no reason to keep the window shut.
        const auto damaged = place.root / "20200101-000000";
        // A run's folder is named after its time, so one from 2020 is listed behind the runs just
        // made.
        std::filesystem::create_directory(damaged);
        // Proper JSON with a format number the program does not know: the run is damaged by what
        // it says, not by broken syntax.
        const std::string unknownFormat = "{\"format\": 99, \"kind\": \"card\"}\n";
        testing::WriteBytes(damaged / "run.json",
                            std::vector<std::uint8_t>(unknownFormat.begin(), unknownFormat.end()));
        const std::vector<RunRecord> runs = ListRuns(place);
        QCOMPARE(runs.size(), std::size_t{4});
        QVERIFY(runs[3].Damaged());
        // The card run partly undone: one file changed since, one gone.
        testing::WriteImage(card / "PARASET/1.SET", testing::MakeImage('6', '1', kKindParameterSet));
        std::filesystem::remove(card / "PARASET/2.SET");
        // The undo puts back only what is still as the run wrote it, here the backup alone. That
        // leaves the card run with one file restored, one changed and one missing, the three
        // states checked in the window below.
        QVERIFY(!UndoRun(place, runs[2].id).Complete());
        QVERIFY(UndoRun(place, runs[1].id).Complete());

        WithHistoryWindow(program, [&](HistoryForm& window) {
            QCOMPARE(window.windowTitle(), texts[2]);
            QTreeWidget* list = RunList(window);
            QStringList headings;
            for (int column = 0; column < list->columnCount(); ++column) headings << list->headerItem()->text(column);
            QCOMPARE(headings.join(u'|'), texts[3]);
            QCOMPARE(list->topLevelItemCount(), 4);
            // In the order of the list, newest first. The damaged run in row 3 has other columns
            // and is checked on its own.
            const QString what[] = {Shown(kept), Shown(undone),
                                    QString::fromStdString(ShownText(PathText(card.path())))};
            const QString kinds[] = {texts[5], texts[5], texts[4]};
            const QString files[] = {"1", "1", "3"};
            const QString states[] = {texts[6], texts[7], texts[8]};
            for (int row = 0; row < 3; ++row) {
                const QStringList seen = Row(list, row);
                // The time as the command line's history gives it.
                const std::string described = DescribeRun(runs[row], Language(language));
                // The description starts with the time and a comma, so only its beginning is
                // compared with the first column.
                QVERIFY2(described.starts_with(seen[0].toStdString() + ", "), qPrintable(seen.join(u'|')));
                // mid(1) leaves out the time, which the line above has checked.
                QCOMPARE(seen.mid(1), (QStringList{kinds[row], what[row], files[row], states[row]}));
            }
            const QStringList broken = Row(list, 3);
            // A damaged run is listed under its folder's name, in the column where the others show
            // their time.
            QCOMPARE(broken[0], QStringLiteral("20200101-000000"));
            QCOMPARE(broken[4], texts[9]);  // why shows below, where there is room for it

            // The newest run is selected at the opening.
            auto* undo = window.findChild<QPushButton*>(QStringLiteral("UndoButton"));
            QCOMPARE(list->currentItem(), list->topLevelItem(0));
            // Selected without a click: the newest run's files must already be listed when the
            // window has opened.
            QCOMPARE(FileRows(window), QStringList{Shown(kept) + ": " + texts[10]});
            QVERIFY(undo->isEnabled());
            QVERIFY(SelectRun(window, 1));
            QCOMPARE(FileRows(window), QStringList{Shown(undone) + ": " + texts[11]});
            // Its only file has been put back, so there is nothing left to undo.
            QVERIFY(!undo->isEnabled());
            QVERIFY(SelectRun(window, 2));
            // CardPath numbers the files of a card: 0 is the backup, 1 and 2 are the first two
            // parameter sets.
            QCOMPARE(FileRows(window), (QStringList{Shown(CardPath(PathText(card.path()), 0)) + ": " + texts[11],
                                                    Shown(CardPath(PathText(card.path()), 1)) + ": " + texts[12],
                                                    Shown(CardPath(PathText(card.path()), 2)) + ": " + texts[13]}));
            QVERIFY(undo->isEnabled());  // partly undone: the rest may be put back later
            QVERIFY(SelectRun(window, 3));
            QVERIFY(FileRows(window).isEmpty());
            // Compared up to the opening bracket only; the reason inside it is left open here.
            QVERIFY2(window.findChild<QLabel*>(QStringLiteral("Note"))->text().startsWith(texts[9] + " ("),
                     qPrintable(window.findChild<QLabel*>(QStringLiteral("Note"))->text()));
            QVERIFY(!undo->isEnabled());
        });
    }

    // Any run, not only the newest, undone with the question and the outcome of "Undo last".
    void historyWindowUndoesTheSelectedRun() {
        testing::TempDir folder;
        const auto older = folder / "older.set", newer = folder / "newer.set";
        const auto original = testing::ImageBytes(testing::MakeImage('4', '2', kKindParameterSet));
        testing::WriteBytes(older, original);
        testing::WriteBytes(newer, original);
        Program program(Services());

        // Without runs the window opens, says where it looked and offers no undo.
        WithHistoryWindow(program, [&](HistoryForm& window) {
            QCOMPARE(RunList(window)->topLevelItemCount(), 0);
            const QString note = window.findChild<QLabel*>(QStringLiteral("Note"))->text();
            // The folder named after the colon is a temporary one with a new name each time, so
            // only the start is compared.
            QVERIFY2(note.startsWith(QStringLiteral("Keine Konvertierungen im Verlauf: ")), qPrintable(note));
            QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("UndoButton"))->isEnabled());
        });

        for (const auto& file : {older, newer}) {
            program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        }
        const auto written = testing::ReadBytes(older);
        QVERIFY(written != original);
        // Taken before anything is undone, with index 1 for the older of the two runs. Its
        // description is needed below to build the exact question.
        const RunRecord olderRun = ListRuns(Services().historyPlace()).at(1);

        WithHistoryWindow(program, [&](HistoryForm& window) {
            auto* undo = window.findChild<QPushButton*>(QStringLiteral("UndoButton"));
            // Row 1 is not the newest run, which is what sets this undo apart from "Undo last".
            QVERIFY(SelectRun(window, 1));
            // "No" changes nothing.
            confirmAnswers_ = {false};
            undo->click();
            // Compared as a whole list: up to here there was just this one question, so neither
            // the conversions nor the empty window may have asked anything.
            QCOMPARE(questions_,
                     QStringList{QString::fromStdString(Fill(HistoryTexte(HistoryText::UndoQuestion, Language::German),
                                                             {DescribeRun(olderRun, Language::German)}))});
            QVERIFY(told_.isEmpty());
            QCOMPARE(testing::ReadBytes(older), written);

            confirmAnswers_ = {true};
            undo->click();
            QCOMPARE(testing::ReadBytes(older), original);
            // The newer file has to stay converted, which shows that the undo went by the
            // selection.
            QCOMPARE(testing::ReadBytes(newer), written);
            QCOMPARE(told_, QStringList{QStringLiteral("1 von 1 Datei(en) wiederhergestellt\n\nWiederhergestellt: ") +
                                        Shown(older)});
            QCOMPARE(toldOk_, QList<bool>{true});
            // Read afresh: the same run still selected, now undone, its file back.
            QVERIFY(QTest::qWaitFor([&window] { return !window.Examining(); }, 10'000));
            // Reading the list afresh must not let the selection fall back to the newest run in
            // row 0.
            QCOMPARE(RunList(window)->currentItem(), RunList(window)->topLevelItem(1));
            QCOMPARE(Row(RunList(window), 1)[4], QStringLiteral("rückgängig gemacht"));
            QCOMPARE(FileRows(window), QStringList{Shown(older) + QStringLiteral(": wiederhergestellt")});
            QVERIFY(!undo->isEnabled());
        });

        // "Undo last" goes on as before: to the newest run not yet undone.
        QAction* undoLast = program.Action("LetzteKonvertierungRueckgaengig1");
        QVERIFY(undoLast->isEnabled());
        confirmAnswers_ = {true};
        // The older run is undone already, so the undo reaches newer.set, although the older run
        // was the last one acted on.
        undoLast->trigger();
        QCOMPARE(testing::ReadBytes(newer), original);
        QVERIFY(!undoLast->isEnabled());
    }

    // The last run's report as the command line writes it: text or JSON, as
    // the filter chosen in the save dialog says.
    void saveReportAsTextOrJson_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");  // the item, its hint, the two filters, the failure
        QTest::newRow("de") << 0
                            << QStringList{"Bericht speichern...",
                                           "Den Bericht der letzten Konvertierung als Text oder JSON speichern",
                                           "Textdatei (*.txt)", "JSON-Dokument (*.json)",
                                           "Der Bericht konnte nicht gespeichert werden:\n"};
        QTest::newRow("en") << 1
                            << QStringList{"Save report...", "Save the report of the last conversion as text or JSON",
                                           "Text file (*.txt)", "JSON document (*.json)",
                                           "The report could not be saved:\n"};
        QTest::newRow("fr") << 2
                            << QStringList{"Enregistrer le rapport...",
                                           "Enregistrer le rapport de la dernière conversion en texte ou en JSON",
                                           "Fichier texte (*.txt)", "Document JSON (*.json)",
                                           "Impossible d'enregistrer le rapport :\n"};
    }
    void saveReportAsTextOrJson() {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        testing::TempDir card;
        testing::WriteImage(card / "BACKUP/BACKUP01.PAR", testing::MakeImage('5', '1', kKindBackup));
        testing::WriteImage(card / "PARASET/1.SET", testing::MakeImage('6', '0', kKindParameterSet));
        testing::TempDir reports;
        Program program(Services());
        program.Action(kLanguageItems[language])->trigger();
        QAction* save = program.Action("BerichtSpeichern1");
        const auto* fileMenu = program.form->findChild<QMenu*>(QStringLiteral("File1"));
        QCOMPARE(fileMenu->actions().indexOf(save), 4);
        QCOMPARE(save->text(), texts[0]);
        QCOMPARE(save->statusTip(), texts[1]);
        QVERIFY(!save->isEnabled());  // no run, no report

        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QVERIFY(save->isEnabled());

        // Text: the detail list, an empty line, the six counters with their captions.
        saveChoices_ = {{QString::fromStdString(PathText(reports / "card")), ReportForm::Text}};
        // The chosen path has no ending. The program adds the one of the chosen form, so the
        // reports are looked for as card.txt here and card.json below.
        save->trigger();
        // Text comes first and JSON second, both in the language switched to above.
        QCOMPARE(saveFilters_, QList<QStringList>{(QStringList{texts[2], texts[3]})});
        const auto text = [&](int entry) { return UiText(entry, Language(language)); };
        // Of the two line feeds one ends the last detail line and the other makes the empty line
        // before the counters.
        QString expected = Joined(program.form->Result().details) + "\n\n";
        // The backup at 5.1 is converted and the parameter set at 6.0 is up to date, so 2 in
        // total, one of each kind, and none failed.
        const std::pair<int, int> counters[] = {{2, text::kCountTotal},         {1, text::kCountBackups},
                                                {1, text::kCountParameterSets}, {1, text::kCountUpToDate},
                                                {1, text::kCountConverted},     {0, text::kCountFailed}};
        // Count, tab, caption, line feed, in the order of the rows in the results window.
        for (const auto& [count, caption] : counters) expected += QString::number(count) + '\t' + text(caption) + '\n';
        // FileText reads in binary, so this also fixes the line ends: a single line feed on each
        // platform.
        QCOMPARE(QString::fromStdString(FileText(reports / "card.txt")), expected);

        // JSON: each file the card had, and the counters.
        saveChoices_ = {{QString::fromStdString(PathText(reports / "card")), ReportForm::Json}};
        save->trigger();
        const auto cardJson = nlohmann::json::parse(FileText(reports / "card.json"));
        QCOMPARE(cardJson["files"].size(), std::size_t{2});
        QCOMPARE(cardJson["files"][0]["path"].get<std::string>(), PathText(CardPath(PathText(card.path()), 0)));
        QCOMPARE(cardJson["files"][0]["outcome"].get<std::string>(), std::string("converted"));
        QCOMPARE(cardJson["files"][0]["kind"].get<std::string>(), std::string("backup"));
        QCOMPARE(cardJson["files"][1]["outcome"].get<std::string>(), std::string("up to date"));
        QCOMPARE(cardJson["problems"].size(), std::size_t{0});
        QCOMPARE(cardJson["counters"]["total"].get<int>(), 2);
        QCOMPARE(cardJson["counters"]["converted"].get<int>(), 1);

        // The single-file run replaces the report; its message is the run's last line.
        const auto single = card / "single.set";
        // Lies beside the card's two folders and is reached only through the file field.
        testing::WriteImage(single, testing::MakeImage('4', '2', kKindParameterSet));
        program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(single)));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        saveChoices_ = {{QString::fromStdString(PathText(reports / "single.json")), ReportForm::Json}};
        save->trigger();
        const auto singleJson = nlohmann::json::parse(FileText(reports / "single.json"));
        // One file and not three: the card run's files must not linger in the report of the next
        // run.
        QCOMPARE(singleJson["files"].size(), std::size_t{1});
        QCOMPARE(singleJson["files"][0]["path"].get<std::string>(), PathText(single));
        QCOMPARE(singleJson["files"][0]["outcome"].get<std::string>(), std::string("converted"));
        QCOMPARE(QString::fromStdString(singleJson["files"][0]["message"].get<std::string>()),
                 QString::fromStdString(program.form->Result().details.Lines().back()));
        QCOMPARE(singleJson["counters"]["total"].get<int>(), 1);

        // A file that cannot be written is told, with the reason; nothing is left behind.
        const auto nowhere = reports / "missing" / "report.txt";
        saveChoices_ = {{QString::fromStdString(PathText(nowhere)), ReportForm::Text}};
        save->trigger();
        QCOMPARE(told_.size(), 1);
        // Compared up to the path only, since the reason behind it comes from the system and
        // differs between platforms.
        QVERIFY2(told_[0].startsWith(texts[4] + QDir::toNativeSeparators(QString::fromStdString(PathText(nowhere)))),
                 qPrintable(told_[0]));
        QVERIFY(!toldOk_[0]);
        QVERIFY(!std::filesystem::exists(reports / "missing"));
        // Cancelled: nothing written, nothing told.
        save->trigger();
        // The count of messages stays at the one from the failed save.
        QCOMPARE(told_.size(), 1);
    }

    void keepHistorySetting() {
        testing::TempDir folder;
        const auto file = folder / "one.set";
        testing::WriteImage(file, testing::MakeImage('4', '2', kKindParameterSet));
        Store("KeepHistory", 0);
        {
            Program program(Services());
            program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
            QCOMPARE(testing::ReadBytes(file).at(block::kMajorDigit), '6');
            QVERIFY(!program.Action("LetzteKonvertierungRueckgaengig1")->isEnabled());
            // With the history off not even its folder may appear.
            QVERIFY(!QDir(historyDir_->filePath(QStringLiteral("history"))).exists());
            program.form->close();
        }
        // The close writes the setting back as it was found and does not return it to the default.
        QCOMPARE(Stored("KeepHistory").toInt(), 0);
        // Not stored: kept, and written at close so that it can be found.
        QSettings(settingsFile_, QSettings::IniFormat).remove(QStringLiteral("KeepHistory"));
        // The first run has brought the file to version 6. Without an old image in its place the
        // second run would convert nothing, and there would be nothing to undo.
        testing::WriteImage(file, testing::MakeImage('4', '2', kKindParameterSet));
        Program program(Services());
        program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        QVERIFY(program.Action("LetzteKonvertierungRueckgaengig1")->isEnabled());
        program.form->close();
        QCOMPARE(Stored("KeepHistory").toInt(), 1);
    }

    void firstStartUsesDefaultsAndWritesThemAtClose() {
        Program program(Services());
        QCOMPARE(program.form->pos(), QPoint(349, 120));
        QCOMPARE(program.form->windowTitle(), QStringLiteral("Morvane - Konvertierungstool"));
        QVERIFY(program.Action("Deutsch1")->isChecked());
        QCOMPARE(program.session.language, Language::German);
        QCOMPARE(program.Drives()->currentIndex(), 0);
        QCOMPARE(program.Drives()->currentText(), QStringLiteral("E:"));
        QCOMPARE(program.form->centralWidget()->size(), QSize(442, 209));
        QCOMPARE(program.form->statusBar()->height(), 19);
        // The height without the menu bar: 209 for the centre and 19 for the status bar make 228.
        // The menu bar is taken off by its own hint, because its height depends on font and style.
        QCOMPARE(program.form->height() - program.form->menuBar()->sizeHint().height(), 228);

        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        // Leaving by the Exit item has to close the window properly, since the settings checked
        // below are written at the close.
        program.Action("FileExitItem")->trigger();
        QVERIFY(!program.form->isVisible());
        QCOMPARE(Stored("PosX").toInt(), 349);
        QCOMPARE(Stored("PosY").toInt(), 120);
        QCOMPARE(Stored("CardDrive").toInt(), 0);
        QCOMPARE(Stored("Language").toInt(), 0);
        // No file has been chosen, so there is no folder to remember, and the key stays out of the
        // store.
        QVERIFY(!Stored("OpenDir").isValid());
    }

    void keyboardOrder() {
        Program program(Services());
        program.form->show();
        program.form->activateWindow();
        // The focus widget is that of the active window, so the key presses below need the window
        // to be active and not just visible.
        QVERIFY(QTest::qWaitForWindowActive(program.form.get()));
        program.Drives()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), program.Find<QWidget>("DateiNameEdit"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), program.Find<QWidget>("Button1"));
        // From the browse button the focus comes back to the drive list: three stops make up the
        // whole ring.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), program.Find<QWidget>("DriveComboBox"));
        // The picture buttons take no keyboard focus.
        QCOMPARE(program.Find<QWidget>("SpeedButton1")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(program.Find<QWidget>("SpeedButton2")->focusPolicy(), Qt::NoFocus);

        QStringList order;
        WhenShown(program.results, [&] {
            program.results->activateWindow();
            // A wait that fails is noted in the list, which then differs from the expected one. A
            // QVERIFY would leave only this callback, with the window still open.
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == program.results; })) order << "inactive";
            program.results->DetailButtonClick();  // the detail list takes part only when shown
            for (int i = 0; i < 3; ++i) {
                // The focus is noted before Tab moves it on, so the first entry is the control
                // that has the focus from the start.
                order << QApplication::focusWidget()->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QTest::keyClick(program.results, Qt::Key_Escape);  // answered by no button
            // Escape must not close the results; if it did, the last entry would read "closed".
            order << (program.results->isVisible() ? "open" : "closed");
            program.results->accept();
        });
        // The file field is empty, so no file is converted, but the run still ends in the results
        // window, which is all this test needs.
        program.form->DateiConvert();
        QCOMPARE(order, (QStringList{"OKErgebnis", "DetailButton", "Memo1", "open"}));
        program.form->close();
    }

    void noDriveLeavesTheListEmpty() {
        drives_.clear();
        Program program(Services());
        QCOMPARE(program.Drives()->count(), 0);
        // -1 is Qt's index for no selection. The default drive 0 must not be forced on an empty
        // list.
        QCOMPARE(program.Drives()->currentIndex(), -1);
        QCOMPARE(program.Drives()->currentText(), QString());
    }

    void storedValuesAreApplied() {
        Store("PosX", 10);
        Store("PosY", 20);
        Store("CardDrive", 1);
        Store("OpenDir", QStringLiteral("/cards/old"));
        Program program(Services());
        QCOMPARE(program.form->pos(), QPoint(10, 20));
        QCOMPARE(program.Drives()->currentText(), QStringLiteral("F:"));
        // No answer is queued, so the dialog counts as cancelled, but the folder it opened in has
        // been noted.
        program.Find<QPushButton>("Button1")->click();
        QCOMPARE(dialogFolders_, QStringList{QStringLiteral("/cards/old")});
    }

    void storedLanguage_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("checkedItem");
        QTest::addColumn<int>("writtenBack");
        QTest::newRow("English") << 1 << "Englisch1" << 1;
        QTest::newRow("French") << 2 << "Franzsisch1" << 2;
        QTest::newRow("5 gives German") << 5 << "Deutsch1" << 0;
        QTest::newRow("-1 gives German") << -1 << "Deutsch1" << 0;
    }
    void storedLanguage() {
        QFETCH(int, stored);
        QFETCH(QString, checkedItem);
        QFETCH(int, writtenBack);
        Store("Language", stored);
        Program program(Services());
        // Numbers outside 0 to 2 become German, as the rows with 5 and -1 show.
        const Language language = LanguageFromIndex(stored);
        QCOMPARE(program.session.language, language);
        for (const char* item : kLanguageItems)
            QCOMPARE(program.Action(item)->isChecked(), checkedItem == QLatin1String(item));
        QCOMPARE(program.form->windowTitle(), ProgramCaption(text::kTitleSuffix, language));
        QCOMPARE(program.Find<QGroupBox>("GroupBox1")->title(), UiText(text::kCardGroup, language));
        program.form->close();
        // The close writes the language in use and not the number read, so a stored 5 turns into
        // 0.
        QCOMPARE(Stored("Language").toInt(), writtenBack);
    }

    void storedDriveOutsideTheListSelectsNothing_data() {
        QTest::addColumn<int>("stored");
        QTest::newRow("one past the end") << 2;
        QTest::newRow("well past the end") << 3;
        QTest::newRow("negative") << -1;
    }
    void storedDriveOutsideTheListSelectsNothing() {
        QFETCH(int, stored);
        // With the two drives from init, 2 and 3 lie past the end. Such an index must select
        // nothing; falling back to the first drive would let a card run treat a drive nobody
        // picked.
        Store("CardDrive", stored);
        Program program(Services());
        QCOMPARE(program.Drives()->count(), 2);
        QCOMPARE(program.Drives()->currentIndex(), -1);
        QCOMPARE(program.Drives()->currentText(), QString());
        program.form->close();
        // The missing selection is written as -1, and the number that did not fit is not carried
        // on.
        QCOMPARE(Stored("CardDrive").toInt(), -1);
    }

    void valuesOfTheWrongTypeKeepTheDefaults() {
        Store("PosX", QStringLiteral("abc"));
        // Begins with digits on purpose: the value has to be refused whole and not read as 12.
        Store("PosY", QStringLiteral("12x"));
        Store("CardDrive", QStringLiteral("second"));
        Store("Language", QStringLiteral("English"));
        // A list in the place of a text. The dialog then gets an empty folder, not one pieced
        // together from the parts.
        Store("OpenDir", QStringList{QStringLiteral("a"), QStringLiteral("b")});
        Program program(Services());
        QCOMPARE(program.form->pos(), QPoint(349, 120));
        QCOMPARE(program.Drives()->currentIndex(), 0);
        QVERIFY(program.Action("Deutsch1")->isChecked());
        program.Find<QPushButton>("Button1")->click();
        QCOMPARE(dialogFolders_, QStringList{QString()});
    }

    void openDirChangesOnlyWhenAFileIsChosen() {
        Store("OpenDir", QStringLiteral("/cards/old"));
        {
            Program program(Services());
            auto* edit = program.Find<QLineEdit>("DateiNameEdit");
            // A typed path is not a chosen one: the folder of this text must never become the one
            // the dialog opens in.
            QTest::keyClicks(edit, QStringLiteral("/typed/not/browsed.par"));
            program.Find<QPushButton>("Button1")->click();  // cancelled
            QCOMPARE(edit->text(), QStringLiteral("/typed/not/browsed.par"));
            program.Find<QPushButton>("Button1")->click();  // still the stored folder
            QCOMPARE(dialogFolders_, (QStringList{QStringLiteral("/cards/old"), QStringLiteral("/cards/old")}));
            program.form->close();
        }
        QCOMPARE(Stored("OpenDir").toString(), QStringLiteral("/cards/old"));

        // One answer only: the first showing below takes this file, and the second is cancelled.
        dialogAnswers_ = {QStringLiteral("/cards/new/BACKUP01.PAR")};
        {
            Program program(Services());
            program.Find<QPushButton>("Button1")->click();
            // The dialog answers with forward slashes, while the field shows the platform's own
            // separators.
            QCOMPARE(program.Find<QLineEdit>("DateiNameEdit")->text(),
                     QDir::toNativeSeparators(QStringLiteral("/cards/new/BACKUP01.PAR")));
            program.Find<QPushButton>("Button1")->click();  // cancelled: the chosen folder stays
            QCOMPARE(dialogFolders_.last(), QDir::toNativeSeparators(QStringLiteral("/cards/new")));
            QCOMPARE(dialogFilters_.first(), QStringLiteral("Ardune-Datensatz (*.par *.set);;Backup (*.par);;"
                                                            "Parametersatz (*.set);;Alle Dateien (*.*)"));
            // Writes the folder taken over from the chosen file, although the last dialog was
            // cancelled.
            program.form->close();
        }
        QCOMPARE(Stored("OpenDir").toString(), QDir::toNativeSeparators(QStringLiteral("/cards/new")));
    }

    // The program's own store, the registry on Windows. It belongs to the user,
    // so this runs only where MORVANE_TEST_USER_SETTINGS says the account is a
    // throw-away one (the Windows stage's Wine prefix, which then reads the
    // values back with their registry types).
    void settingsInTheUsersStore() {
        if (!qEnvironmentVariableIsSet("MORVANE_TEST_USER_SETTINGS"))
            QSKIP("writes the user's own settings; set MORVANE_TEST_USER_SETTINGS in a throw-away account");
        dialogAnswers_ = {QStringLiteral("E:\\BACKUP\\BACKUP01.PAR")};
        MorvaneServices services = Services();
        // Only the store is the real one; drives, dialogs and history remain the test's own.
        services.openSettings = OpenUserSettings;
        {
            Program program(std::move(services));
            // Position, drive and language are all set away from their defaults, so a value read
            // back below cannot be a default that was never stored.
            program.form->move(40, 50);
            program.Drives()->setCurrentIndex(1);
            program.Action("Franzsisch1")->trigger();
            program.Find<QPushButton>("Button1")->click();
            program.form->close();
        }
        // Opened anew after the program has gone, so that the values really come from the user's
        // store.
        const std::unique_ptr<QSettings> store = OpenUserSettings();
        const StoredSettings stored = ReadSettings(*store);
        // A value that is missing reads as -1, which none of the expected numbers is.
        QCOMPARE(stored.posX.value_or(-1), 40);
        QCOMPARE(stored.posY.value_or(-1), 50);
        QCOMPARE(stored.cardDrive.value_or(-1), 1);
        QCOMPARE(stored.language.value_or(-1), 2);
        QCOMPARE(stored.openDir.value_or(QString()), QStringLiteral("E:\\BACKUP"));
    }

    // The same cases stand in gui_functions_test.cpp for GoogleTest. A changed rule has to be
    // changed in both tables.
    void folderPart_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder") << "E:\\BACKUP\\BACKUP01.PAR" << "E:\\BACKUP";
        QTest::newRow("drive root keeps its separator") << "E:\\1.SET" << "E:\\";
        QTest::newRow("unix folder") << "/media/card/x.par" << "/media/card";
        QTest::newRow("unix root") << "/x.par" << "/";
        QTest::newRow("no separator") << "x.par" << "";
        QTest::newRow("nothing chosen") << "" << "";
    }
    void folderPart() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(FolderPart(path), folder);
    }

    void dialogFilterInEachLanguage() {
        // English and French end in one more "|": no empty filter may come of it.
        QCOMPARE(QtFilter(UiText(text::kOpenFilter, Language::English)),
                 QStringLiteral("Ardune data record (*.par *.set);;Backup (*.par);;Parameter set (*.set);;"
                                "All files (*.*)"));
        QCOMPARE(QtFilter(UiText(text::kOpenFilter, Language::French)),
                 QStringLiteral("Ardune bloc de donn\u00E9es (*.par *.set);;Backup (*.par);;Jeu de param\u00E8tres "
                                "(*.set);;Tous les fichiers (*.*)"));
        // One caption with two patterns: the semicolon between them becomes a blank, and with a
        // single pair no ";;" is added.
        QCOMPARE(QtFilter(QStringLiteral("Plain|*.a;*.b")), QStringLiteral("Plain (*.a *.b)"));
    }

    void languageSwitchSetsEveryText_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("German after French") << 0;
        QTest::newRow("English") << 1;
        QTest::newRow("French") << 2;
    }
    void languageSwitchSetsEveryText() {
        QFETCH(int, language);
        Program program(Services());
        // The program starts in German. Going through French first makes the German row a real
        // switch; otherwise it would pass even if no German text were ever put back.
        program.Action("Franzsisch1")->trigger();
        program.Action(kLanguageItems[language])->trigger();
        CheckTexts(program, static_cast<Language>(language));
        // Clicking the checked item again changes nothing.
        program.Action(kLanguageItems[language])->trigger();
        // A checkable item of its own would turn off at the second click; of the three languages
        // one has to stay checked.
        CheckTexts(program, static_cast<Language>(language));
    }

    void statusBarShowsTheLongPartOfTheHint() {
        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        auto* button = program.Find<QToolButton>("SpeedButton1");
        // Sent to the button directly, so the test does not depend on where the real mouse pointer
        // is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
        QCOMPARE(program.form->statusBar()->currentMessage(), QStringLiteral("Speicherkarte konvertieren"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        // Leaving the button has to clear the message, or the hint would stay for a control no
        // longer pointed at.
        QCOMPARE(program.form->statusBar()->currentMessage(), QString());
        auto* fileMenu = program.form->findChild<QMenu*>(QStringLiteral("File1"));
        // The menu is opened first, because its items show their hints only when they become
        // active in the open menu.
        program.form->menuBar()->setActiveAction(fileMenu->menuAction());
        QVERIFY(QTest::qWaitForWindowExposed(fileMenu));
        fileMenu->setActiveAction(program.Action("FileExitItem"));
        QCOMPARE(program.form->statusBar()->currentMessage(), QStringLiteral("Programm beenden"));
        fileMenu->hide();
        program.form->close();
    }

    void cardRunShowsItsCountersAndDetails() {
        testing::TempDir card;
        DataImage backup = testing::MakeImage('5', '1', kKindBackup);
        testing::WriteImage(card / "BACKUP/BACKUP01.PAR", backup);
        testing::WriteImage(card / "PARASET/2.SET", testing::MakeImage('6', '0', kKindParameterSet));
        DataImage broken = testing::MakeImage('5', '1', kKindParameterSet);
        broken.SetU8(block::kChecksum, static_cast<std::uint8_t>(broken.U8(block::kChecksum) ^ 0xFF));
        testing::WriteImage(card / "PARASET/5.SET", broken);

        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        // The folder goes into the list's own edit field key by key, as a user would type it,
        // where most tests set the text at once.
        QLineEdit* driveText = program.Drives()->lineEdit();
        driveText->clear();
        QTest::keyClicks(driveText, QString::fromStdString(PathText(card.path())));

        QList<int> heightsWhileShown;
        QStringList detailTexts;
        const ResultsSeen seen = RunAndSeeResults(
            program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); },
            [&](ErgebnisForm& window) {
                auto* details = window.findChild<QPushButton*>(QStringLiteral("DetailButton"));
                auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
                // Three clicks open, close and open the list again. After each one the outer
                // height is noted and 1 or 0 for the list being visible: 374, 1, 220, 0, 374, 1.
                // The odd number leaves the window expanded for the second run.
                for (int i = 0; i < 3; ++i) {
                    details->click();
                    heightsWhileShown << window.OuterHeight() << (memo->isVisible() ? 1 : 0);
                    detailTexts << details->text();
                }
            });
        QVERIFY(seen.shown);
        QVERIFY(!seen.waitCursor);
        QCOMPARE(seen.title, QStringLiteral("Morvane-Ergebnisse"));
        QCOMPARE(seen.counts, (QStringList{"3", "1", "2", "1", "1", "1"}));
        // All six counts end at the same edge, which is what puts their digits in one
        // right-aligned column.
        QCOMPARE(seen.countRightEdges, (QStringList{"25", "25", "25", "25", "25", "25"}));
        QCOMPARE(seen.captions.first(), QStringLiteral("Dateien gesamt"));
        QCOMPARE(seen.captions.last(), QStringLiteral("Datei konnte nicht konvertiert werden"));
        QCOMPARE(seen.memo, Joined(program.form->Result().details));
        QVERIFY(seen.memo.contains(QStringLiteral("Konvertierung: OK")));
        QVERIFY(!seen.expanded);
        // SeeResults read this before the three clicks, so it is the height at the opening.
        QCOMPARE(seen.height, ErgebnisForm::kCollapsedHeight);
        QCOMPARE(seen.detailText, QStringLiteral("Details  >>"));
        QCOMPARE(heightsWhileShown, (QList<int>{374, 1, 220, 0, 374, 1}));
        QCOMPARE(detailTexts, (QStringList{"<<  Details", "Details  >>", "<<  Details"}));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QCOMPARE(testing::ReadBytes(card / "BACKUP/BACKUP01.PAR").at(block::kMajorDigit), '6');

        // Left expanded; the next showing starts collapsed again, here from the menu item.
        const ResultsSeen again =
            RunAndSeeResults(program, [&] { program.Action("Speicherkartekonvertieren1")->trigger(); });
        QVERIFY(again.shown);
        QVERIFY(!again.expanded);
        QCOMPARE(again.height, ErgebnisForm::kCollapsedHeight);
        // The first run has brought the backup to version 6, so with 2.SET there are now 2 up to
        // date and 0 converted, while the broken file fails once more.
        QCOMPARE(again.counts, (QStringList{"3", "1", "2", "2", "0", "1"}));
        program.form->close();
        QCOMPARE(Stored("CardDrive").toInt(), -1);  // a typed folder is no item of the list
    }

    void singleFileRunsFromTheButtonAndTheMenu() {
        testing::TempDir folder;
        const auto file = folder / "one.set";
        testing::WriteImage(file, testing::MakeImage('4', '2', kKindParameterSet));
        Program program(Services());
        QTest::keyClicks(program.Find<QLineEdit>("DateiNameEdit"), QString::fromStdString(PathText(file)));

        const ResultsSeen converted =
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        QVERIFY(converted.shown);
        QCOMPARE(converted.counts, (QStringList{"1", "0", "1", "0", "1", "0"}));
        QVERIFY(converted.memo.endsWith(QStringLiteral("Konvertierung erfolgreich")));

        const ResultsSeen current =
            RunAndSeeResults(program, [&] { program.Action("EinzelneDateikonvertieren1")->trigger(); });
        // The same file a second time: it moves from the converted count to the one for files that
        // are up to date.
        QCOMPARE(current.counts, (QStringList{"1", "0", "1", "1", "0", "0"}));
        QVERIFY(current.memo.endsWith(QStringLiteral("keine Konvertierung notwendig,\nVersion ist aktuell")));
    }

    // Copies of originals kept with --backup-dir have a card's layout; with the
    // history off they may be the only originals. Both runs name them and
    // convert nothing, in the results window as the batch words it.
    void bothRunsRefuseAFolderOfBackupCopies() {
        testing::TempDir copies;
        const auto old = testing::ImageBytes(testing::MakeImage('4', '2', kKindParameterSet));
        testing::WriteBytes(copies / "BACKUP/BACKUP01.PAR", old);
        testing::WriteBytes(copies / "PARASET/1.SET", old);
        // The marker lies at the top of the copies. The single-file run below is given a file one
        // folder further down and has to find the marker from there.
        testing::WriteBytes(copies / kBackupFolderMarker, std::vector<std::uint8_t>{});
        const QString card = QString::fromStdString(PathText(copies.path()));
        const QString file = QString::fromStdString(PathText(copies / "PARASET/1.SET"));
        Program program(Services());

        program.Drives()->setEditText(card);
        const ResultsSeen cardRun =
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QVERIFY(cardRun.shown);
        QCOMPARE(cardRun.counts, (QStringList{"0", "0", "0", "0", "0", "0"}));
        // Compared whole: an empty line, the refusal with the folder, and the line that says no
        // files were found.
        QCOMPARE(cardRun.memo, QStringLiteral("\nOrdner mit Sicherungskopien, nicht durchsucht: ") + card +
                                   QStringLiteral("\nkeine Datei(en) gefunden"));

        QTest::keyClicks(program.Find<QLineEdit>("DateiNameEdit"), file);
        const ResultsSeen single =
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        QVERIFY(single.shown);
        QCOMPARE(single.counts, (QStringList{"0", "0", "0", "0", "0", "0"}));
        // For a single file the refusal names the file asked for, not the folder that holds the
        // marker.
        QCOMPARE(single.memo, QStringLiteral("\nOrdner mit Sicherungskopien, nicht durchsucht: ") + file +
                                  QStringLiteral("\nkeine Datei(en) gefunden"));

        QCOMPARE(testing::ReadBytes(copies / "BACKUP/BACKUP01.PAR"), old);
        QCOMPARE(testing::ReadBytes(copies / "PARASET/1.SET"), old);
        QVERIFY(!program.Action("LetzteKonvertierungRueckgaengig1")->isEnabled());  // no run was kept
    }

    void linesKeepTheirLanguageAndTheWindowFollowsTheSwitch() {
        testing::TempDir emptyCard;
        Program program(Services());
        // An empty folder as card gives just one line of details, which is easy to compare in
        // either language.
        program.Drives()->setEditText(QString::fromStdString(PathText(emptyCard.path())));
        const ResultsSeen german =
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QCOMPARE(german.memo, QStringLiteral("keine Datei(en) gefunden"));
        QCOMPARE(german.counts, (QStringList{"0", "0", "0", "0", "0", "0"}));

        program.Action("Englisch1")->trigger();
        // The lines were written in the language of their run. The switch must neither translate
        // nor clear them, neither here nor in the window.
        QCOMPARE(Joined(program.form->Result().details), QStringLiteral("keine Datei(en) gefunden"));
        QCOMPARE(program.results->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(),
                 QStringLiteral("keine Datei(en) gefunden"));

        const ResultsSeen english =
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QCOMPARE(english.title, QStringLiteral("Morvane Results"));
        // A run started after the switch writes its line in the new language and replaces the
        // German one.
        QCOMPARE(english.memo, QStringLiteral("No file(s) found"));
        QCOMPARE(english.captions.first(), QStringLiteral("Total files"));
        QCOMPARE(english.detailText, QStringLiteral("Details  >>"));
    }

    void aboutBoxTextsInEachLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("product");
        QTest::newRow("German") << 0 << QStringLiteral("Info \u00FCber Morvane")
                                << QStringLiteral("Morvane - Konvertierungstool");
        QTest::newRow("English") << 1 << QStringLiteral("About Morvane") << QStringLiteral("Morvane - Converting Tool");
        QTest::newRow("French") << 2 << QStringLiteral("Infos sur de Morvane")
                                << QStringLiteral("Morvane - Outil de conversion");
    }
    void aboutBoxTextsInEachLanguage() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, product);
        Program program(Services());
        program.Action(kLanguageItems[language])->trigger();
        QString seenTitle, seenProduct, seenVersion, seenComments;
        bool modal = false, okDefault = false;
        // The box opens as soon as the item is triggered, with no run before it, so one shot into
        // its event loop is enough and WhenShown's polling is not needed. The values are copied
        // out and compared after the trigger: a failed QCOMPARE in here would leave the callback
        // before the box is closed.
        QTimer::singleShot(0, program.about, [&] {
            AboutBox& box = *program.about;
            modal = box.isVisible() && box.isModal();
            seenTitle = box.windowTitle();
            seenProduct = box.findChild<QLabel*>(QStringLiteral("ProductName"))->text();
            seenVersion = box.findChild<QLabel*>(QStringLiteral("Version"))->text();
            seenComments = box.findChild<QLabel*>(QStringLiteral("Comments"))->text();
            auto* ok = box.findChild<QPushButton*>(QStringLiteral("OKButton"));
            okDefault = ok->isDefault();
            ok->click();
        });
        program.Action("HelpAboutItem")->trigger();
        QVERIFY(modal);
        QVERIFY(okDefault);
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenProduct, product);
        // Written out as a user reads it; the next line ties it to kMorvaneVersion. A new version
        // therefore has to be put in here by hand.
        QCOMPARE(seenVersion, QStringLiteral("Version 3.0"));
        QCOMPARE(seenVersion, QStringLiteral("Version ") + QLatin1String(kMorvaneVersion));  // the project's version
        QCOMPARE(seenComments, UiText(text::kAboutComment, static_cast<Language>(language)));
        QCOMPARE(program.about->size(), QSize(298, 228));
    }

    void detailListLinesUpTheSerials() {
        for (const Language language : {Language::German, Language::English, Language::French}) {
            Session session;
            session.language = language;
            const RunResult result = EveryModuleReport(language);
            // A results window without a main form: a result and a session are all it is given,
            // and both are declared before it so that they outlive it.
            ErgebnisForm window(result, session);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.DetailButtonClick();
            auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
            const QString serialNo = UiText(text::kSerialNo, language);
            // The room a line of text has: the viewport less the document's margin on either side.
            const int room = memo->viewport()->width() - 2 * int(memo->document()->documentMargin());
            QList<qreal> serialsAt;
            int moduleLines = 0;
            for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
                const qsizetype serial = block.text().indexOf(serialNo);
                if (serial < 0) continue;  // kind lines: the file's name may wrap
                // Asking for the rectangle makes QPlainTextEdit's layout lay the block out. Until
                // then a block out of sight may have no lines at all, and lineAt(0) below would
                // have nothing to give.
                const QRectF bounds = memo->document()->documentLayout()->blockBoundingRect(block);
                QVERIFY(bounds.isValid());
                const QTextLayout* layout = block.layout();
                QVERIFY2(layout->lineCount() == 1, qPrintable(block.text()));
                QVERIFY2(layout->lineAt(0).naturalTextWidth() <= room, qPrintable(block.text()));
                // The place of the serial's caption in pixels, with the tab stops already applied.
                serialsAt << layout->lineAt(0).cursorToX(int(serial));
                // The FRONT lines have a tab and a serial too, but they belong to the image and
                // not to one of its modules.
                if (block.text().contains(u'\t') && !block.text().startsWith(QStringLiteral("FRONT"))) ++moduleLines;
            }
            // One line for each of the 19 codes. A line for an empty slot would make the count too
            // high.
            QCOMPARE(moduleLines, int(std::size(kModuleCodes)));
            // FRONT and every module: the serial numbers start in one column.
            for (const qreal x : serialsAt) QCOMPARE(x, serialsAt.first());
            window.close();
        }
    }

    // A larger font (Windows' "Make text bigger", a higher font resolution)
    // grows the results window: the heading's second line, every row apart,
    // the buttons' texts whole, and no serial number wrapped; the designed
    // font keeps the designed size.
    void resultsWindowGrowsForALargeFont_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("pixels");
        // Three languages by three sizes make nine rows. The 0 is no size: it means that the
        // window keeps the font it was designed with.
        for (int language = 0; language < 3; ++language) {
            for (const int pixels : {0, 18, 24}) {
                const QString name = QStringLiteral("%1, %2")
                                         .arg(kLanguageItems[language])
                                         .arg(pixels ? QString::number(pixels) + " px" : "designed font");
                QTest::newRow(qPrintable(name)) << language << pixels;
            }
        }
    }
    void resultsWindowGrowsForALargeFont() {
        QFETCH(int, language);
        QFETCH(int, pixels);
        Session session;
        session.language = Language(language);
        const RunResult result = EveryModuleReport(Language(language));
        ErgebnisForm window(result, session);
        if (pixels > 0) {
            QFont large = DialogFont();
            large.setPixelSize(pixels);
            // Set before the window is shown, so that it opens with this font, as it would under a
            // system that already uses large text.
            window.setFont(large);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (pixels == 0) {
            QCOMPARE(window.width(), 237);
            QCOMPARE(window.CollapsedHeight(), ErgebnisForm::kCollapsedHeight);
            QCOMPARE(window.ExpandedHeight(), ErgebnisForm::kExpandedHeight);
        } else {
            QVERIFY(window.CollapsedHeight() > ErgebnisForm::kCollapsedHeight);
        }
        auto* heading = window.findChild<QLabel*>(QStringLiteral("Label1"));
        // The heading wraps, so the height it needs depends on its width; a label lower than that
        // would cut off the second line.
        QVERIFY2(heading->heightForWidth(heading->width()) <= heading->height(), qPrintable(heading->text()));
        QList<QRect> rows;
        for (int label = 2; label <= 13; ++label) {
            const QLabel* shown = window.findChild<QLabel*>(QStringLiteral("Label%1").arg(label));
            // sizeHint is the room the text takes in the present font, so a smaller label would
            // cut it.
            QVERIFY2(shown->height() >= shown->sizeHint().height() && shown->width() >= shown->sizeHint().width(),
                     qPrintable(shown->text()));
            QVERIFY(shown->geometry().right() < window.width());
            // The odd labels are the captions, one for each of the six rows; the counts stand
            // beside them.
            if (label % 2 == 1) rows << shown->geometry();
        }
        QVERIFY(window.findChild<QFrame*>(QStringLiteral("Bevel1"))->y() >= heading->geometry().bottom());
        // QRect::bottom() is the last pixel row inside. A caption that ends at 60 wants the next
        // one at 62 or below, so that at least one row of pixels stays free between them.
        for (int row = 1; row < rows.size(); ++row) QVERIFY(rows[row].top() > rows[row - 1].bottom() + 1);  // apart
        QVERIFY(window.findChild<QFrame*>(QStringLiteral("Bevel2"))->y() > rows.last().bottom());
        window.DetailButtonClick();
        for (const char* name : {"OKErgebnis", "DetailButton"}) {
            const QPushButton* button = window.findChild<QPushButton*>(QLatin1String(name));
            // A button drawn smaller than its hint would cut its text, above all the longer one it
            // shows while the list is open.
            QVERIFY2(button->width() >= button->sizeHint().width() && button->height() >= button->sizeHint().height(),
                     name);
            QVERIFY(button->geometry().bottom() < window.height());
        }
        QCOMPARE(window.OuterHeight(), window.ExpandedHeight());
        auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        // The list grows with the window but has to end above the buttons.
        QVERIFY(memo->geometry().bottom() < window.findChild<QPushButton*>(QStringLiteral("OKErgebnis"))->y());
        const QString serialNo = UiText(text::kSerialNo, Language(language));
        int serialLines = 0;
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
            if (!block.text().contains(serialNo)) continue;
            // Called only to have the block laid out, as in detailListLinesUpTheSerials; lineCount
            // below needs that.
            memo->document()->documentLayout()->blockBoundingRect(block);
            QVERIFY2(block.layout()->lineCount() == 1, qPrintable(block.text()));
            ++serialLines;
        }
        // More than the 19 module lines, because the FRONT lines carry a serial too. It also makes
        // sure that the loop has checked something.
        QVERIFY(serialLines > int(std::size(kModuleCodes)));
        window.close();
    }

    // A large run's lines show in a list that makes text only of the lines in
    // sight: every line there, the serials lined up as in the edit box, and
    // the selected lines copied.
    void largeRunsShowTheirDetailsInAList() {
        Session session;
        RunResult result;
        const RunResult one = EveryModuleReport(Language::German);
        // Adds the whole report again and again. As the condition is "not more than", the loop
        // ends with more than kLargeDetailLines lines, the side on which the list takes the place
        // of the edit box.
        while (result.details.Lines().size() <= ErgebnisForm::kLargeDetailLines)
            for (const std::string& line : one.details.Lines()) result.details.Add(line);
        QStringList lines;
        for (const std::string& line : result.details.Lines()) lines << QString::fromStdString(line);

        ErgebnisForm window(result, session);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* list = window.findChild<DetailListView*>(QStringLiteral("DetailList"));
        auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        QVERIFY(!list->isVisible());
        window.DetailButtonClick();
        QVERIFY(list->isVisible());
        QVERIFY(!memo->isVisible());
        QCOMPARE(window.OuterHeight(), ErgebnisForm::kExpandedHeight);
        // The list stands exactly where the edit box would, so the layout tested for the edit box
        // holds for it as well.
        QCOMPARE(list->geometry(), memo->geometry());
        QCOMPARE(list->model()->rowCount(), lines.size());
        // The first two rows, one near the top, the middle and the last stand for the rest, since
        // each row's text is made when it is asked for.
        for (const int row : {0, 1, 7, int(lines.size()) / 2, int(lines.size()) - 1})
            QCOMPARE(list->model()->index(row, 0).data().toString(), lines[row]);
        // The stop has to come from all lines and not only from those in sight, or the column
        // would move while scrolling.
        QCOMPARE(list->TabStop(), DetailTabStop(list->font(), lines, UiText(text::kSerialNo, Language::German)));

        list->setFocus();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        // Copying has to gather each selected line, including those that were never drawn.
        QCOMPARE(QGuiApplication::clipboard()->text(), lines.join(u'\n'));
        // Shown again for a small run, the edit box is back.
        window.accept();
        // The window reads this same object, so changing it between two showings acts like the
        // next run writing its result.
        result.details.Clear();
        result.details.Add("keine Datei(en) gefunden");
        window.show();
        window.DetailButtonClick();
        QVERIFY(memo->isVisible());
        QVERIFY(!list->isVisible());
        QCOMPARE(memo->toPlainText(), QStringLiteral("keine Datei(en) gefunden"));
        window.accept();
    }

    // The labels' tabs were laid out for one face; the Windows dialog face,
    // Linux's and a user's larger or other font must line the serials up too.
    void detailTabStopLinesUpTheSerialsInAnyFace() {
        const QStringList families = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                                      QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"),
                                      QStringLiteral("DejaVu Sans Mono")};
        for (const Language language : {Language::German, Language::English, Language::French}) {
            const RunResult report = EveryModuleReport(language);
            QStringList lines;
            for (const std::string& line : report.details.Lines()) lines << QString::fromStdString(line);
            const QString serialNo = UiText(text::kSerialNo, language);
            for (const QString& family : families) {
                // Three languages, five faces and thirteen sizes make 195 combinations. A face
                // that is not installed is replaced through Qt's font matching and is tested under
                // its substitute.
                for (int pixels = 8; pixels <= 20; ++pixels) {
                    QFont font(family);
                    font.setPixelSize(pixels);
                    const qreal stop = DetailTabStop(font, lines, serialNo);
                    const QString face = QStringLiteral("%1 %2 px").arg(family).arg(pixels);
                    QList<qreal> serialsAt;
                    // An entry of the details may itself hold several lines. Joining and splitting
                    // again gives the single lines as they are shown.
                    for (const QString& line : lines.join(u'\n').split(u'\n')) {
                        const qsizetype serial = line.indexOf(serialNo);
                        if (serial < 0) continue;
                        // Lays the line out as a text widget would, but without a window, so that
                        // only the font and the tab stop under test have a say.
                        QTextLayout layout(line, font);
                        QTextOption option;
                        option.setTabStopDistance(stop);
                        layout.setTextOption(option);
                        layout.beginLayout();
                        layout.createLine().setLineWidth(10000);
                        layout.endLayout();
                        serialsAt << layout.lineAt(0).cursorToX(int(serial));
                    }
                    QVERIFY(serialsAt.size() > int(std::size(kModuleCodes)));
                    // Compared exactly: a tab carries the text to a multiple of the stop, so
                    // serials in the same column have equal positions and not merely close ones.
                    for (const qreal x : serialsAt)
                        QVERIFY2(x == serialsAt.first(), qPrintable(face + QStringLiteral(": a serial at %1, the first at %2").arg(x).arg(serialsAt.first())));
                }
            }
        }
    }

    void tabLeavesTheDetailList() {
        testing::TempDir emptyCard;
        Program program(Services());
        program.form->show();
        program.Drives()->setEditText(QString::fromStdString(PathText(emptyCard.path())));
        QStringList order;
        QString memoAfter;
        WhenShown(program.results, [&] {
            ErgebnisForm& window = *program.results;
            window.activateWindow();
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; })) order << "inactive";
            window.DetailButtonClick();
            auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
            memo->setFocus();
            // Everything is selected first. A Tab taken as input would then replace the whole
            // text, which the last check would show.
            QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(memo, Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
            // The way back: from OK to the list, and with the next step from the list to the
            // Details button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            order << QApplication::focusWidget()->objectName();
            memoAfter = memo->toPlainText();
            // The run's click further down returns only after this, so the order can be compared
            // there.
            window.accept();
        });
        program.Find<QToolButton>("SpeedButton1")->click();
        QCOMPARE(order, (QStringList{"OKErgebnis", "Memo1", "DetailButton"}));
        QCOMPARE(memoAfter, QStringLiteral("keine Datei(en) gefunden"));  // the selected list is left whole
    }

    void enterPressesTheFocusedButton() {
        Program program(Services());
        program.form->show();
        program.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(program.form.get()));
        auto* browse = program.Find<QPushButton>("Button1");
        browse->setFocus();
        QTest::keyClick(browse, Qt::Key_Return);
        // Each opening of the dialog, cancelled as it is, adds one folder to the record, so its
        // size counts the presses that worked.
        QCOMPARE(dialogFolders_.size(), 1);
        // The Enter key of the number pad is a key of its own for Qt and has to press the button
        // as Return does.
        QTest::keyClick(browse, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(dialogFolders_.size(), 2);
        QTest::keyClick(browse, Qt::Key_Space);
        QCOMPARE(dialogFolders_.size(), 3);

        QList<int> heights;
        bool stillOpen = false;
        WhenShown(program.results, [&] {
            ErgebnisForm& window = *program.results;
            window.activateWindow();
            // A height of -1 can never be right, so a window that did not become active shows in
            // the comparison below.
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; })) heights << -1;
            auto* details = window.findChild<QPushButton*>(QStringLiteral("DetailButton"));
            details->setFocus();
            QTest::keyClick(details, Qt::Key_Return);  // the focused button, not the default one
            heights << window.OuterHeight();
            QTest::keyClick(details, Qt::Key_Space);
            heights << window.OuterHeight();
            // Noted before OK is pressed: neither Return nor Space on the Details button may have
            // closed the window through its default button.
            stillOpen = window.isVisible();
            auto* ok = window.findChild<QPushButton*>(QStringLiteral("OKErgebnis"));
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Return);
            if (window.isVisible()) window.reject();
        });
        program.form->DateiConvert();
        // Return has opened the list and Space has closed it again, so each key pressed the button
        // exactly once.
        QCOMPARE(heights, (QList<int>{ErgebnisForm::kExpandedHeight, ErgebnisForm::kCollapsedHeight}));
        QVERIFY(stillOpen);
        QVERIFY(!program.results->isVisible());
    }

    // These cases too stand a second time in gui_functions_test.cpp and have to be kept alike.
    void cleanPath_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::newRow("Explorer's copy as path") << "\"E:\\PARASET\\1.SET\"" << "E:\\PARASET\\1.SET";
        QTest::newRow("blanks and a line break") << "  /media/card/x.par \r\n" << "/media/card/x.par";
        QTest::newRow("quoted, with blanks inside") << " \"C:\\My Cards\\a b.par\"\n" << "C:\\My Cards\\a b.par";
        QTest::newRow("shell quotes") << "'/media/user/SMART MEDIA'" << "/media/user/SMART MEDIA";
        QTest::newRow("empty first line") << "\n\n  E:\n" << "E:";
        QTest::newRow("plain path unchanged") << "E:\\a b.set" << "E:\\a b.set";
        QTest::newRow("one quote is kept") << "\"E:\\x.par" << "\"E:\\x.par";
        QTest::newRow("nothing") << " \n " << "";
    }
    void cleanPath() {
        QFETCH(QString, text);
        QFETCH(QString, path);
        QCOMPARE(CleanPath(text), path);
    }

    void pastedPathsAreTakenWithoutQuotesAndBlanks() {
        testing::TempDir folder;
        const auto file = folder / "one file.set";
        testing::WriteImage(file, testing::MakeImage('4', '2', kKindParameterSet));
        const QString path = QString::fromStdString(PathText(file));
        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));

        auto* edit = program.Find<QLineEdit>("DateiNameEdit");
        // Blank, quotes and line break surround the path. The field must hold the bare path right
        // after the paste, before any run.
        QGuiApplication::clipboard()->setText(QStringLiteral(" \"%1\"\r\n").arg(path));
        edit->setFocus();
        QTest::keySequence(edit, QKeySequence::Paste);
        QCOMPARE(edit->text(), path);

        // The edit field inside the drive list has to clean a paste just as the file field does.
        QLineEdit* driveText = program.Drives()->lineEdit();
        driveText->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("\"%1\"\n").arg(QString::fromStdString(PathText(folder.path()))));
        driveText->setFocus();
        QTest::keySequence(driveText, QKeySequence::Paste);
        QCOMPARE(driveText->text(), QString::fromStdString(PathText(folder.path())));

        // Quotes typed by hand are taken off when the run starts.
        edit->setText(QStringLiteral("  \"%1\" ").arg(path));
        const ResultsSeen seen = RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        QCOMPARE(seen.counts, (QStringList{"1", "0", "1", "0", "1", "0"}));
        // The cleaned path is also written back into the field, so that the user sees what the run
        // has used.
        QCOMPARE(edit->text(), path);
        QCOMPARE(testing::ReadBytes(file).at(block::kMajorDigit), '6');
    }

    void droppedFileAndFolderFillTheirFields() {
        testing::TempDir folder;
        const auto file = folder / "BACKUP01.PAR";
        testing::WriteImage(file, testing::MakeImage('5', '1', kKindBackup));
        Program program(Services());
        int shown = 0;
        // Counts in the place of the results window; a drop only fills a field, so it has to stay
        // at 0.
        program.form->SetShowResults([&] { ++shown; });
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        QVERIFY(program.form->acceptDrops());
        const QString filePath = QString::fromStdString(PathText(file));
        const QString folderPath = QString::fromStdString(PathText(folder.path()));

        // Over the file-name field: the field leaves drops to the window, which knows files from folders.
        auto* edit = program.Find<QLineEdit>("DateiNameEdit");
        // The events are sent to the window, so the middle of the field is turned into the
        // window's coordinates.
        const QPoint onEdit = edit->mapTo(program.form.get(), edit->rect().center());
        QVERIFY(DragAndDrop(*program.form, onEdit, UrlsOf({QUrl::fromLocalFile(filePath)})));
        QCOMPARE(edit->text(), QDir::toNativeSeparators(filePath));
        // A child that accepted drops would get them in the window's place, and a dropped folder
        // could end up in the file field.
        QVERIFY(!edit->acceptDrops());
        QVERIFY(!program.Drives()->lineEdit()->acceptDrops());

        // A point outside the file field. The folder goes to the drive list, and the file name
        // dropped before stays as it is.
        QVERIFY(DragAndDrop(*program.form, QPoint(20, 60), UrlsOf({QUrl::fromLocalFile(folderPath)})));
        QCOMPARE(program.Drives()->currentText(), QDir::toNativeSeparators(folderPath));
        QCOMPARE(edit->text(), QDir::toNativeSeparators(filePath));

        // What is not a local file or folder is refused.
        QVERIFY(!DragAndDrop(*program.form, QPoint(20, 60), UrlsOf({QUrl(QStringLiteral("https://example.org/1.set"))})));
        QVERIFY(!DragAndDrop(*program.form, QPoint(20, 60), UrlsOf({QUrl::fromLocalFile(folderPath + "/missing.par")})));
        // A bare `new` because DragAndDrop takes the object over and deletes it.
        auto* text = new QMimeData;
        text->setText(QStringLiteral("not a path"));
        QVERIFY(!DragAndDrop(*program.form, QPoint(20, 60), text));

        QCOMPARE(shown, 0);  // nothing started
        QCOMPARE(program.form->Result().counters, RunCounters{});
        // Still the old version: dropping a file must not convert it.
        QCOMPARE(testing::ReadBytes(file).at(block::kMajorDigit), '5');
    }

    // The GoogleTest table of the same name in gui_functions_test.cpp holds these rows too.
    void startPath_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("path");
        QTest::newRow("none") << QStringList{"morvane"} << "";
        QTest::newRow("a file") << QStringList{"morvane", "/media/card/BACKUP/BACKUP01.PAR"}
                                << "/media/card/BACKUP/BACKUP01.PAR";
        QTest::newRow("a Windows path with blanks")
            << QStringList{"morvane.exe", "C:\\Karten\\Kunde 1\\1.SET"} << "C:\\Karten\\Kunde 1\\1.SET";
        QTest::newRow("a file URL") << QStringList{"morvane", "file:///media/card/PARASET/2%20a.SET"}
                                    << "/media/card/PARASET/2 a.SET";
        QTest::newRow("a relative name") << QStringList{"morvane", "1.SET"} << "1.SET";
    }
    void startPath() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, path);
        QCOMPARE(StartPath(arguments), path);
    }

    // A file given at the start goes into the file field, a folder into the
    // drive field, a relative name is taken from the current folder; nothing starts.
    void openedPathsFillTheirFields() {
        testing::TempDir folder;
        const auto file = folder / "1.SET";
        const auto old = testing::ImageBytes(testing::MakeImage('5', '1', kKindParameterSet));
        testing::WriteBytes(file, old);
        Program program(Services());
        int shown = 0;
        program.form->SetShowResults([&] { ++shown; });
        const QString fileText = QString::fromStdString(PathText(file));
        const QString folderText = QString::fromStdString(PathText(folder.path()));
        program.form->OpenPath(fileText);
        QCOMPARE(program.Find<QLineEdit>("DateiNameEdit")->text(), QDir::toNativeSeparators(fileText));
        program.form->OpenPath(folderText);
        QCOMPARE(program.Drives()->currentText(), QDir::toNativeSeparators(folderText));
        // A folder opened after a file fills its own field and leaves the file name alone, so both
        // can be given one after the other.
        QCOMPARE(program.Find<QLineEdit>("DateiNameEdit")->text(), QDir::toNativeSeparators(fileText));
        const QString before = QDir::currentPath();
        // The current folder belongs to the whole process, so it is put back before the next
        // check: a failed QCOMPARE leaves the function at once, and later tests would start in a
        // temporary folder that is gone.
        QDir::setCurrent(folderText);
        program.form->OpenPath(QStringLiteral("1.SET"));
        QDir::setCurrent(before);
        // The relative name has to come out as the same full path as before, since the field must
        // stay right after the current folder changes.
        QCOMPARE(program.Find<QLineEdit>("DateiNameEdit")->text(), QDir::toNativeSeparators(fileText));
        QCOMPARE(shown, 0);
        QCOMPARE(testing::ReadBytes(file), old);
    }

    // The same places are checked in gui_functions_test.cpp; a change to the rule concerns both
    // tables.
    void placeOnScreens_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("on the primary screen") << QRect(349, 120, 442, 249) << QPoint(349, 120);
        QTest::newRow("on the second screen") << QRect(1500, 300, 442, 249) << QPoint(1500, 300);
        QTest::newRow("partly off, title bar reachable: moved in whole")
            << QRect(1180, 900, 442, 249) << QPoint(838, 775);
        QTest::newRow("mostly on the second screen") << QRect(1900, 600, 442, 249) << QPoint(1862, 519);
        QTest::newRow("across both screens, mostly the first") << QRect(1000, 100, 442, 249) << QPoint(838, 100);
        QTest::newRow("screen removed") << QRect(3000, 200, 442, 249) << QPoint(349, 120);
        QTest::newRow("above every screen") << QRect(349, -400, 442, 249) << QPoint(349, 120);
        QTest::newRow("only the bottom edge shows") << QRect(349, -240, 442, 249) << QPoint(349, 120);
        QTest::newRow("left of every screen") << QRect(-430, 120, 442, 249) << QPoint(349, 120);
    }
    void placeOnScreens() {
        QFETCH(QRect, frame);
        QFETCH(QPoint, place);
        // The primary screen 1280 x 1024 and a second one to its right.
        const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)};
        QCOMPARE(PlaceOnScreens(frame, screens, screens.first(), QPoint(349, 120)), place);
        // A primary screen too small for the designed place keeps the window whole on it.
        QCOMPARE(PlaceOnScreens(QRect(5000, 5000, 442, 249), {QRect(0, 0, 640, 300)}, QRect(0, 0, 640, 300),
                                QPoint(349, 120)),
                 QPoint(198, 51));
    }

    // A 1280 x 1024 screen at scale factors 1, 1.5 and 2 (the screen Qt's
    // windows see shrinks by the factor): the main window at its stored place
    // and the results window at its designed one lie whole on the screen, the
    // results window near the main one, at their designed places where they fit.
    void wholeWindowsOnScreenAtAnyScale_data() {
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<QPoint>("mainAt");
        QTest::addColumn<QPoint>("resultsAt");
        QTest::newRow("1") << 1.0 << QPoint(349, 120) << QPoint(682, 166);
        QTest::newRow("1.5") << 1.5 << QPoint(349, 120) << QPoint(608, 166);
        QTest::newRow("2") << 2.0 << QPoint(190, 120) << QPoint(395, 83);
    }
    void wholeWindowsOnScreenAtAnyScale() {
        QFETCH(qreal, factor);
        QFETCH(QPoint, mainAt);
        QFETCH(QPoint, resultsAt);
        // Factor 1 gives 1280 x 984. With 1.5 the screen is 853 x 683 less 27 for the task bar, so
        // 853 x 656, and with 2 it is 640 x 512 less 20, so 640 x 492.
        const QRect screen(0, 0, qRound(1280 / factor),
                           qRound(1024 / factor) - qRound(40 / factor));  // less a task bar
        const QSize mainFrame(450, 283), resultsFrame(245, 409);          // framed, the results window expanded
        // At factor 2 the window, 450 wide, does not fit at x 349, so it moves to 640 - 450 = 190.
        // Its y stays at 120, since 120 + 283 = 403 is within 492.
        const QPoint main = PlaceOnScreens(QRect(QPoint(349, 120), mainFrame), {screen}, screen, QPoint(349, 120));
        QCOMPARE(main, mainAt);
        QVERIFY(screen.contains(QRect(main, mainFrame)));
        // The offset is the distance between the two designed places: 349 + 333 = 682 and 120 + 46
        // = 166. At factor 2 there is no room for that, and the window is held at the edges: 640 -
        // 245 = 395 and 492 - 409 = 83.
        const QPoint results =
            PlaceNear(QRect(QPoint(682, 166), resultsFrame), QRect(main, mainFrame), QPoint(333, 46), {screen}, screen);
        QCOMPARE(results, resultsAt);
        QVERIFY(screen.contains(QRect(results, resultsFrame)));
        // On a second screen, the results window comes to the main window's screen.
        const QRect right(screen.width(), 0, screen.width(), screen.height());
        // The main window now stands on the second screen while the results window's own place is
        // still on the first.
        const QRect mainThere(right.topLeft() + QPoint(20, 30), mainFrame);
        const QPoint follows =
            PlaceNear(QRect(QPoint(682, 166), resultsFrame), mainThere, QPoint(333, 46), {screen, right}, screen);
        QVERIFY(right.contains(QRect(follows, resultsFrame)));
    }

    // Left partly off the screen (or designed for a larger one), the results
    // window opens whole on the main window's screen.
    void resultsWindowOpensWholeOnTheMainWindowsScreen() {
        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Only about 100 pixels are left on the screen. As the title bar can still be reached the
        // window is not lost, and yet it has to be brought in whole.
        program.results->move(screen.right() - 100, screen.top() + 40);  // its title bar still reachable
        QRect resultsAt;
        WhenShown(program.results, [&] {
            // The frame with title bar and borders is measured, so a border off the screen would
            // count too.
            resultsAt = program.results->frameGeometry();
            program.results->accept();
        });
        program.form->DateiConvert();
        QVERIFY2(screen.contains(resultsAt), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                            .arg(resultsAt.x())
                                                            .arg(resultsAt.y())
                                                            .arg(resultsAt.width())
                                                            .arg(resultsAt.height())));
        program.form->close();
    }

    void windowsOffEveryScreenComeBack() {
        // Far to the right of and far above any usual screen, as after a monitor has been taken
        // away.
        Store("PosX", 5000);
        Store("PosY", -3000);
        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(primary.contains(program.form->frameGeometry().topLeft()), qPrintable(primary.isEmpty() ? "no screen" : ""));
        // Uses the program's own rule for a window a user can get hold of, here with the primary
        // screen alone.
        QVERIFY(Reachable(program.form->frameGeometry(), {primary}));

        QPoint resultsAt;
        program.results->move(-4000, 4000);  // left there, on a screen since removed
        WhenShown(program.results, [&] {
            resultsAt = program.results->frameGeometry().topLeft();
            program.results->accept();
        });
        // Opens the results window the short way, with an empty file field; where it shows is all
        // that matters here.
        program.form->DateiConvert();
        QVERIFY2(primary.contains(resultsAt), qPrintable(QStringLiteral("%1,%2").arg(resultsAt.x()).arg(resultsAt.y())));
        // The close writes the place the window was brought to, so 5000, -3000 must not be found
        // in the store afterwards.
        program.form->close();
        // The stored position is the one on the screen.
        QCOMPARE(QPoint(Stored("PosX").toInt(), Stored("PosY").toInt()), program.form->pos());
    }

    void qtTextsFollowTheLanguage() {
        Program program(Services());
        // The folder beside the program has to be among those searched, so that catalogues
        // delivered with it are found.
        QVERIFY(QtTranslations::Places().contains(QDir(QCoreApplication::applicationDirPath()).filePath("translations")));
        const struct {
            const char* item;
            const char* cancel;
            const char* catalogue;
        } expected[] = {{"Englisch1", "Cancel", ""}, {"Deutsch1", "Abbrechen", "qtbase_de.qm"},
                        {"Franzsisch1", "Annuler", "qtbase_fr.qm"}, {"Englisch1", "Cancel", ""}};
        for (const auto& language : expected) {
            program.Action(language.item)->trigger();
            const QString catalogue = program.form->QtCatalogue();
            // An empty name in the table means that no catalogue may be in use. Otherwise only the
            // end of the path counts, since the folder differs from system to system.
            const bool right = *language.catalogue ? catalogue.endsWith(QLatin1String(language.catalogue)) : catalogue.isEmpty();
            QVERIFY2(right, qPrintable(language.item + (": " + catalogue)));
            // Asks for a text of Qt's own through the application. A catalogue that was found but
            // not installed would pass the check above and fail here.
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QLatin1String(language.cancel));
        }
        // A message box, as the program shows it, has its buttons in the language.
        program.Action("Franzsisch1")->trigger();
        QString buttonText;
        WhenModalShows([&](QWidget& box) {
            if (auto* message = qobject_cast<QMessageBox*>(&box)) buttonText = message->button(QMessageBox::Ok)->text();
            box.close();
        });
        writeBlocks_[QStringLiteral("/cards/locked.par")] = WriteBlock::ReadOnlyFile;
        // The chosen file is blocked, so the program shows its refusal. After that the dialog
        // opens once more, finds no answer left and counts as cancelled, which ends the click.
        dialogAnswers_ = {QStringLiteral("/cards/locked.par")};
        program.Find<QPushButton>("Button1")->click();
        // The text may hold the "&" that marks a keyboard shortcut, so it is taken out before the
        // comparison.
        QCOMPARE(buttonText.remove(u'&'), QStringLiteral("OK"));
        // The program's own texts stay those of the table, whatever Qt's catalogue holds.
        CheckTexts(program, Language::French);
    }

    void readOnlyFileIsRefusedWithItsReason_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("block");
        QTest::newRow("German, read-only file") << 0 << int(WriteBlock::ReadOnlyFile);
        QTest::newRow("English, locked card") << 1 << int(WriteBlock::ReadOnlyFolder);
        QTest::newRow("French, read-only file") << 2 << int(WriteBlock::ReadOnlyFile);
    }
    void readOnlyFileIsRefusedWithItsReason() {
        QFETCH(int, language);
        QFETCH(int, block);
        const QString locked = QDir::toNativeSeparators(QStringLiteral("/cards/locked/BACKUP01.PAR"));
        const QString free = QDir::toNativeSeparators(QStringLiteral("/cards/free/1.SET"));
        // The question whether a file is blocked comes with the path as the dialog gave it, with
        // forward slashes, while message and field show the platform's separators. On Windows the
        // two forms differ.
        writeBlocks_[QStringLiteral("/cards/locked/BACKUP01.PAR")] = WriteBlock(block);
        // Both answers are used up by a single click: the first file is refused, the dialog comes
        // again, and the second file is taken.
        dialogAnswers_ = {QStringLiteral("/cards/locked/BACKUP01.PAR"), QStringLiteral("/cards/free/1.SET")};
        Store("OpenDir", QStringLiteral("/cards"));
        Program program(Services());
        program.Action(kLanguageItems[language])->trigger();
        QString message, title;
        // Armed before the click, since the click does not return until the refusal has been
        // closed here.
        WhenModalShows([&](QWidget& box) {
            if (auto* shown = qobject_cast<QMessageBox*>(&box)) message = shown->text();
            title = box.windowTitle();
            box.close();
        });
        program.Find<QPushButton>("Button1")->click();
        // A read-only file and a locked card have texts of their own; the row's block decides
        // which one is expected.
        const DesktopText why = WriteBlock(block) == WriteBlock::ReadOnlyFile ? DesktopText::ReadOnlyFile
                                                                              : DesktopText::ReadOnlyFolder;
        QCOMPARE(message, UiText(why, Language(language)).arg(locked));
        QCOMPARE(title, QStringLiteral("Morvane"));
        // The dialog opened again in the refused file's folder; the next file was taken.
        QCOMPARE(dialogFolders_, (QStringList{"/cards", QDir::toNativeSeparators("/cards/locked")}));
        QCOMPARE(program.Find<QLineEdit>("DateiNameEdit")->text(), free);
        program.form->close();
        // The folder of the file that was taken is remembered, not that of the refused one.
        QCOMPARE(Stored("OpenDir").toString(), QDir::toNativeSeparators(QStringLiteral("/cards/free")));
    }

    void writeBlockOfFiles() {
        testing::TempDir folder;
        const auto file = folder / "1.SET";
        testing::WriteImage(file, testing::MakeImage('5', '1', kKindParameterSet));
        const QString path = QString::fromStdString(PathText(file));
        QCOMPARE(WriteBlockOf(path), WriteBlock::None);
        // A file that does not exist is not reported as blocked: the answer is about write
        // protection only.
        QCOMPARE(WriteBlockOf(path + QStringLiteral(".missing")), WriteBlock::None);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
        if (QFileInfo(path).isWritable()) QSKIP("this user may write read-only files (administrator)");
        QCOMPARE(WriteBlockOf(path), WriteBlock::ReadOnlyFile);
        const QString folderPath = QString::fromStdString(PathText(folder.path()));
        // Reading and entering the folder stay allowed, so that the file in it can still be looked
        // at; only writing is taken away.
        QFile::setPermissions(folderPath, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
        if (QFileInfo(folderPath).isWritable()) QSKIP("folders here have no read-only flag of their own");
        // File and folder are both read-only by now, and the folder is the one that gets reported.
        QCOMPARE(WriteBlockOf(path), WriteBlock::ReadOnlyFolder);
    }

    // A folder longer than the field: the whole text is the tooltip, and the
    // field shows the folder's end, where the card's own name is.
    void driveFieldShowsTheEndOfAFolder() {
        Program program(Services());
        program.form->show();
        program.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(program.form.get()));
        QLineEdit* field = program.Drives()->lineEdit();
        const QString folder = QStringLiteral("/media/technician/SMARTMEDIA/Kunde Nordwerk/Karte 3");
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, folder);
        QCOMPARE(field->toolTip(), folder);
        QVERIFY(program.Drives()->toolTip().isEmpty());  // the hint stays in the status bar
        // Home brings the start of the text into sight. Moving on to another field then has to
        // show the end again.
        QTest::keyClick(field, Qt::Key_Home);
        program.Find<QLineEdit>("DateiNameEdit")->setFocus();  // the user moves on
        QVERIFY(!field->hasFocus());
        // The cursor behind the last character is what keeps the end of the text in sight.
        QCOMPARE(field->cursorPosition(), folder.size());
        field->grab();  // the field scrolls its text as it paints
        // The cursor stands at the end of the text, so its rectangle inside the field shows that
        // the end is what can be seen.
        QVERIFY(field->rect().contains(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));
        // Looks after the test itself: a folder that fitted whole would show its end in any case.
        QVERIFY(field->fontMetrics().horizontalAdvance(folder) > field->width());  // it does not fit whole
        // The list widened for it as far as it may: up to its label, never over it or the start button.
        const QRect list = program.Drives()->geometry();
        QVERIFY(list.width() > 49);
        QVERIFY(list.left() > program.Find<QLabel>("Label1")->geometry().right());
        QVERIFY(list.right() < program.Find<QLabel>("Label3")->x());
        // Put there by the program (a drop, the start), the same.
        program.form->OpenPath(QDir::tempPath());
        // A path set by the program must pass through the same steps as a typed one: tooltip with
        // the whole text, cursor at the end.
        QCOMPARE(field->toolTip(), QDir::toNativeSeparators(QDir::tempPath()));
        QCOMPARE(field->cursorPosition(), field->text().size());
    }

    void typedCardFolderIsRemembered() {
        const QString typed = QStringLiteral("/media/user/SMARTMEDIA");
        {
            Program program(Services());
            // The blanks at the end must not reach the store; the folder is compared without them
            // below.
            program.Drives()->setEditText(typed + QStringLiteral("  "));
            program.form->close();
        }
        // -1 says that no drive of the list was selected; the typed folder is stored under a key
        // of its own.
        QCOMPARE(Stored("CardDrive").toInt(), -1);
        QCOMPARE(Stored("CardFolder").toString(), typed);
        {
            Program program(Services());
            QCOMPARE(program.Drives()->currentIndex(), -1);
            QCOMPARE(program.Drives()->currentText(), typed);
            program.Drives()->setCurrentIndex(1);  // the user picks a drive of the list
            program.form->close();
        }
        // Drive and folder stand side by side in the store: the index says what to select, and the
        // folder is the fallback for a start at which that index names no drive.
        QCOMPARE(Stored("CardDrive").toInt(), 1);
        QCOMPARE(Stored("CardFolder").toString(), typed);  // kept for a later start without that drive
        {
            Program program(Services());
            QCOMPARE(program.Drives()->currentText(), QStringLiteral("F:"));
        }
        // The stored index is still 1, but the list now has the single entry 0.
        drives_ = {"E:"};  // the drive is gone: the folder typed before is back
        {
            Program program(Services());
            QCOMPARE(program.Drives()->currentIndex(), -1);
            QCOMPARE(program.Drives()->currentText(), typed);
        }
    }

    void everyHintFitsTheStatusBar() {
        for (const Language language : {Language::German, Language::English, Language::French}) {
            Program program(Services());
            program.Action(kLanguageItems[int(language)])->trigger();
            program.form->show();
            QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
            auto* bar = qobject_cast<HintBar*>(program.form->statusBar());
            QVERIFY(bar);
            // The hints are tested against the designed width; a wider bar would make the test
            // easier than the program is.
            QCOMPARE(bar->width(), 442);
            QStringList tips;
            for (const TextRow& row : kMenuRows) tips << program.Action(row.name)->statusTip();
            for (const TextRow& row : kControlRows) tips << program.Find<QWidget>(row.name)->statusTip();
            // These items are not in kMenuRows and are named here one by one; a further item is
            // not covered until it is added.
            for (const char* item : {"OrdnerKonvertieren1", "NurPruefen1", "LetzteKonvertierungRueckgaengig1"})
                tips << program.Action(item)->statusTip();
            for (const QString& tip : tips) {
                bar->showMessage(tip);
                // What the bar has really drawn, after fitting text and font, as opposed to the
                // message it was asked to show.
                const FittedHint shown = bar->Shown();
                // Whole, or cut after a whole glyph with a sign; measured as drawn, in whole pixels.
                const bool whole = shown.text == tip;
                // chopped(1) takes the ellipsis off; what remains has to be the beginning of the
                // hint, letter for letter.
                const bool cut = shown.text.endsWith(QChar(0x2026)) && tip.startsWith(shown.text.chopped(1));
                QVERIFY2(whole || cut, qPrintable(tip + QStringLiteral(" shown as ") + shown.text));
                QVERIFY2(QFontMetrics(shown.font).horizontalAdvance(shown.text) <= bar->TextWidth(), qPrintable(tip));
                // Never shrunk or narrowed past reading.
                QVERIFY2(shown.font.pixelSize() >= qCeil(bar->font().pixelSize() * 0.9), qPrintable(tip));
                // The size may go down to nine tenths of the bar's, rounded up (from 11 pixels to
                // 10), but the letters may not be squeezed together.
                QCOMPARE(shown.font.stretch(), bar->font().stretch());
            }
            // A hint that fits keeps the bar's font.
            bar->showMessage(LongHint(UiText(text::kMenuExitHint, language)));
            QCOMPARE(bar->Shown().font, bar->font());
        }
        // Past what reads well the hint is cut, and says so.
        const FittedHint cut = FitHint(QString(300, u'x'), QFont(), 400);
        // 300 letters cannot fit into 400 pixels at a readable size, so this hint has to come back
        // shortened.
        QVERIFY(cut.text.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetricsF(cut.font).horizontalAdvance(cut.text) <= 400);
    }

    void checkedLanguageShowsACheckMark() {
        Program program(Services());
        // Drawn at 16 pixels, the size the expected pictures are made in.
        const auto pictureOf = [&](const char* item) { return program.Action(item)->icon().pixmap(16).toImage(); };
        for (int language = 0; language < 3; ++language) {
            program.Action(kLanguageItems[language])->trigger();
            // All three items are looked at after each switch, so a mark left behind on the
            // language before is found as well.
            for (int item = 0; item < 3; ++item) {
                const QImage expected = item == language ? CheckedFlagPicture(Language(item), 16).toImage()
                                                         : FlagPicture(Language(item), 16).toImage();
                // QImage treats pictures of different pixel formats as unequal, so the expected
                // one is first brought to the icon's format.
                QCOMPARE(pictureOf(kLanguageItems[item]), expected.convertToFormat(pictureOf(kLanguageItems[item]).format()));
            }
        }
        // Were the two pictures alike, the loop above would pass without any mark being drawn.
        QVERIFY(CheckedFlagPicture(Language::German, 16).toImage() != FlagPicture(Language::German, 16).toImage());
    }

    // Pictures of every window in every language, to look at (set MORVANE_GRAB_DIR).
    void grabWindows();
};

// Goes through both text tables and compares each action and control with the text table's entry
// for the language. Missing controls end the program in Find. A failing QCOMPARE returns from this
// helper only, so the calling test goes on but is marked as failed; a control added to the window
// is checked only once it has a row in kMenuRows or kControlRows.
void GuiTest::CheckTexts(const Program& program, Language language) {
    const auto text = [language](int entry) { return UiText(entry, language); };
    QCOMPARE(program.session.language, language);
    QCOMPARE(program.form->windowTitle(), ProgramCaption(text::kTitleSuffix, language));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(program.Action(kLanguageItems[i])->isChecked(), i == static_cast<int>(language));
    for (const TextRow& row : kMenuRows) {
        QAction* action = program.Action(row.name);
        QCOMPARE(action->text(), text(row.caption));
        // The property holds the hint as the table has it, while the status tip gets just the part
        // that LongHint picks out of it.
        QCOMPARE(action->property("hint").toString(), text(row.hint));
        QCOMPARE(action->statusTip(), LongHint(text(row.hint)));
    }
    for (const TextRow& row : kControlRows) {
        QWidget* control = program.Find<QWidget>(row.name);
        if (row.caption >= 0) QCOMPARE(CaptionOf(control), text(row.caption));
        // Controls without a hint are checked too: both property and status tip have to be empty.
        const QString hint = row.hint >= 0 ? text(row.hint) : QString();
        QCOMPARE(control->property("hint").toString(), hint);
        QCOMPARE(control->statusTip(), LongHint(hint));
        QVERIFY2(control->toolTip().isEmpty(), row.name);  // no hint pop-ups
    }
    // Each language item's hint stays in the language it names.
    QCOMPARE(program.Action("Englisch1")->property("hint").toString(), QStringLiteral("Switch to English language"));
}

// Leads one program per language through its windows and saves a picture of each. The steps build
// on each other: the card run comes before the History window, and the runs made in the first
// round stay for the later ones. Each call that opens a modal window needs its callback armed
// beforehand, or the walk would stop there.
void GuiTest::grabWindows() {
    const QString folder = qEnvironmentVariable("MORVANE_GRAB_DIR");
    if (folder.isEmpty()) QSKIP("set MORVANE_GRAB_DIR to write the pictures");
    // Makes missing parent folders as well, and does not mind a folder that is already there.
    QDir().mkpath(folder);
    testing::TempDir card;
    DataImage backup = testing::MakeImage('5', '1', kKindBackup);
    testing::FitModule(backup, 0, 8, 2200101);     // PH -852, two tabs
    testing::FitModule(backup, 1, 200, 1234);      // COMPA -792, one tab
    testing::FitModule(backup, 2, 32, -42);        // OXY -892, a negative serial
    testing::FitCalc(backup, 0, 129);
    testing::WriteImage(card / "BACKUP/BACKUP01.PAR", testing::Seal(backup));
    testing::WriteImage(card / "PARASET/1.SET", testing::MakeImage('6', '0', kKindParameterSet));
    const char* const suffixes[] = {"de", "en", "fr"};
    // Card and history are made once and live through all three rounds, so the backup converted in
    // the first round is up to date in the others.
    for (int language = 0; language < 3; ++language) {
        // Drive letters as on Windows, and the mount folders of other systems.
        drives_ = language == 0 ? std::vector<std::string>{"E:", "F:"}
                                : std::vector<std::string>{"/media/user/SMARTMEDIA", "/media/user/SD"};
        const QString suffix = QLatin1String(suffixes[language]);
        // The suffix keeps the languages apart: main-de.png, main-en.png, main-fr.png.
        const auto save = [&](QWidget* window, const QString& name) {
            QVERIFY(window->grab().save(folder + u'/' + name + u'-' + suffix + QStringLiteral(".png")));
        };
        Program program(Services());
        program.Action(kLanguageItems[language])->trigger();
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        save(program.form.get(), QStringLiteral("main"));
        for (const char* menuName : {"File1", "Einstellungen1", "Help1"}) {
            auto* menu = program.form->findChild<QMenu*>(QLatin1String(menuName));
            // popup returns at once, unlike exec, so the menu can be pictured and then hidden
            // before the next one opens.
            menu->popup(program.form->mapToGlobal(QPoint(0, 20)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            save(menu, QStringLiteral("menu-") + QLatin1String(menuName));
            menu->hide();
        }
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        // One run gives two pictures: the window as it opens, then with its details shown.
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); },
                         [&](ErgebnisForm& window) {
                             save(&window, QStringLiteral("results-collapsed"));
                             window.DetailButtonClick();
                             save(&window, QStringLiteral("results-expanded"));
                         });
        if (language == 0) {
            // An undone run and a damaged one beside the card run, for the History window.
            const auto single = card / "single.set";
            testing::WriteImage(single, testing::MakeImage('4', '2', kKindParameterSet));
            program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(single)));
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
            const HistoryPlace place = Services().historyPlace();
            // The single-file run is the newest and so stands at index 0. The card run stays as it
            // is.
            QVERIFY(UndoRun(place, ListRuns(place).at(0).id).Complete());
            std::filesystem::create_directory(place.root / "20200101-000000");
            // JSON that ends after its opening brace cannot be read, which makes this run a
            // damaged one.
            testing::WriteBytes(place.root / "20200101-000000" / "run.json", std::vector<std::uint8_t>{'{', '\n'});
        }
        // Queued before the item is triggered; the box's own event loop runs it, and accept then
        // lets the trigger return.
        QTimer::singleShot(0, program.about, [&] {
            save(program.about, QStringLiteral("about"));
            program.about->accept();
        });
        program.Action("HelpAboutItem")->trigger();

        // The History window with the card run selected and its files looked at.
        WhenModalShows([&](QWidget& window) {
            if (auto* history = qobject_cast<HistoryForm*>(&window)) {
                (void)QTest::qWaitFor([history] { return !history->Examining(); }, 10'000);
                save(history, QStringLiteral("history"));
                // The damaged run, listed last, with why it is passed over.
                QTreeWidget* runs = RunList(*history);
                // The damaged run carries the oldest time and is therefore the last row.
                runs->setCurrentItem(runs->topLevelItem(runs->topLevelItemCount() - 1));
                save(history, QStringLiteral("history-damaged"));
            }
            // Closes the window that came up even if it was another one, so that the trigger
            // returns in any case.
            window.close();
        });
        program.Action("Verlauf1")->trigger();

        // The save dialog of "Save report" with its two forms, and its failure.
        const Language shown = Language(language);
        // Armed before the call below, which returns only after its dialog has been closed.
        WhenModalShows([&](QWidget& dialog) {
            save(&dialog, QStringLiteral("save-report"));
            dialog.close();
        });
        // Called directly with the two filters, because through the menu the program would use the
        // replaced dialog of Services.
        ChooseSaveFileWithDialog(program.form.get(), QDir::tempPath(),
                                 {QString::fromUtf8(ReportTexte(ReportText::TextFilter, shown).data()),
                                  QString::fromUtf8(ReportTexte(ReportText::JsonFilter, shown).data())});
        WhenModalShows([&](QWidget& box) {
            save(&box, QStringLiteral("save-report-failed"));
            box.close();
        });
        // The false at the end makes it the message of a failure. Path and reason are filled in by
        // hand, since nothing was saved.
        TellWithMessageBox(program.form.get(), ProgramName(),
                           QString::fromStdString(Fill(ReportTexte(ReportText::SaveFailed, shown),
                                                       {"/media/user/SD/report.txt", "Permission denied"})),
                           false);

        // The refusal of a read-only file, and Qt's own file dialog, in the language.
        writeBlocks_[QStringLiteral("/cards/locked.par")] = WriteBlock::ReadOnlyFolder;
        // One answer only: after the refusal the dialog comes again, finds the queue empty and
        // counts as cancelled.
        dialogAnswers_ = {QStringLiteral("/cards/locked.par")};
        WhenModalShows([&](QWidget& box) {
            save(&box, QStringLiteral("read-only"));
            box.close();
        });
        program.Find<QPushButton>("Button1")->click();
        QFileDialog dialog(program.form.get(), QString(), QDir::tempPath(),
                           QtFilter(UiText(text::kOpenFilter, Language(language))));
        // A dialog of the platform is drawn by the system and could not be grabbed as a widget.
        // Qt's own can, and it shows Qt's translated texts.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        save(&dialog, QStringLiteral("file-dialog"));
        dialog.close();
        // A check-only card run: the results say that nothing was written.
        program.Action("NurPruefen1")->trigger();
        RunAndSeeResults(
            program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); },
            [&](ErgebnisForm& window) {
                save(&window, QStringLiteral("results-check-only"));
                window.DetailButtonClick();
                save(&window, QStringLiteral("results-check-only-expanded"));
            });
        // Toggled back, so that the item is off again for the pictures that follow.
        program.Action("NurPruefen1")->trigger();
        // The progress window of a folder run, halfway through a deep folder.
        {
            RunProgress progress;
            for (int i = 0; i < 1234; ++i) progress.FileFound();
            for (int i = 0; i < 566; ++i) progress.FileDone("x");
            // Comes last because the window names the file last done; with the 566 before it, 567
            // of 1234 files are done.
            progress.FileDone(
                "/media/technician/SMARTMEDIA/Kunden/Nordwerk Kläranlage/Becken 3/Messstelle 12/PARASET/4.SET");
            // No function for Cancel is given, so the click below shows only what the window does
            // by itself.
            FolderProgress window(progress, Language(language), {}, program.form.get());
            const auto start = std::chrono::steady_clock::now();
            // The first reading is the start and later ones are 14 s on, so 567 files in 14 s give
            // a rate of about 40 per second.
            window.SetClock([start, calls = 0]() mutable { return start + std::chrono::seconds(calls++ ? 14 : 0); });
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.Refresh();
            save(&window, QStringLiteral("folder-progress"));
            // Pictured again after the click, with the button disabled and its text changed.
            window.findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
            save(&window, QStringLiteral("folder-progress-cancelled"));
        }
        // A larger font, and the list of a large run.
        {
            Session session;
            session.language = Language(language);
            const RunResult report = EveryModuleReport(Language(language));
            ErgebnisForm window(report, session);
            QFont large = DialogFont();
            large.setPixelSize(20);
            // Has to come before show, so that the window opens laid out for the large font.
            window.setFont(large);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            save(&window, QStringLiteral("results-large-font"));
            window.DetailButtonClick();
            save(&window, QStringLiteral("results-large-font-expanded"));
            window.close();
            RunResult many;
            // As in largeRunsShowTheirDetailsInAList: it stops just above the limit, so the window
            // uses its list and not the edit box.
            while (many.details.Lines().size() <= ErgebnisForm::kLargeDetailLines)
                for (const std::string& line : report.details.Lines()) many.details.Add(line);
            // Set by hand, since no run has counted anything here; it gives the picture a number
            // of four digits.
            many.counters.total = 3000;
            ErgebnisForm list(many, session);
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            list.DetailButtonClick();
            save(&list, QStringLiteral("results-large-run"));
            list.close();
        }
        // A long card folder typed in the drive field shows its end.
        program.Drives()->setEditText(QStringLiteral("/media/technician/SMARTMEDIA/Kunde Nordwerk/Karte 3"));
        save(program.form.get(), QStringLiteral("main-long-folder"));
        // The status bar with the longest hint of the language.
        program.form->statusBar()->showMessage(LongHint(UiText(text::kMenuAboutHint, Language(language))));
        save(program.form.get(), QStringLiteral("main-hint"));
        // Cleared, so that the messages shown next do not stand on top of an older one.
        program.form->statusBar()->clearMessage();
        // The new items' hints.
        for (const char* item : {"OrdnerKonvertieren1", "NurPruefen1"}) {
            // A status tip is already the long part of its hint, so it does not go through
            // LongHint as the text from the table above does.
            program.form->statusBar()->showMessage(program.Action(item)->statusTip());
            save(program.form.get(), QStringLiteral("main-hint-") + QLatin1String(item));
        }
        program.form->statusBar()->clearMessage();
    }
}

// Provides main: it creates the QApplication the widgets need and runs the slots of GuiTest. The
// class has Q_OBJECT and is defined in a .cpp file, so moc's output has to be included below it;
// without that its meta-object would be missing at link time.
QTEST_MAIN(GuiTest)
#include "gui_test.moc"
