#include "gui/MorvaneForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "gui/AboutBox.h"
#include "gui/BackgroundRun.h"
#include "gui/DialogFont.h"
#include "gui/ErgebnisForm.h"
#include "gui/FolderProgress.h"
#include "gui/FolderRun.h"
#include "gui/HintBar.h"
#include "gui/HistoryForm.h"
#include "gui/PathInput.h"
#include "gui/Pictures.h"
#include "gui/ScreenPlace.h"
#include "platform/Drives.h"
#include "gui/UiText.h"
#include "runs/HistoryGuard.h"
#include "runs/HistoryList.h"
#include "texts/HistoryTexts.h"
#include "texts/HistoryWindowTexts.h"
#include "texts/ReportTexts.h"

namespace morvane {
namespace {

constexpr int kClientWidth = 442, kClientHeight = 228;
constexpr int kStatusBarHeight = 19;
constexpr int kDesignLeft = 349, kDesignTop = 120;
constexpr int kPictureSize = 38;
// Right-hand limit of the controls left of the start buttons' column.
constexpr int kStartColumnLeft = 372;
constexpr int kGap = 4;
constexpr int kDriveListLeft = 204, kDriveListWidth = 49;

// The whole hint is kept for whoever looks for it; the status bar gets the long part.
template <typename Target>
void SetHint(Target* target, const QString& hint) {
    target->setProperty("hint", hint);
    target->setStatusTip(LongHint(hint));
}

template <typename Target>
void SetName(Target* target, const char* name) {
    target->setObjectName(QLatin1String(name));
}

// Both groups use Arial for themselves and the controls inside them.
QGroupBox* Group(QWidget* parent, const char* name, int top) {
    auto* group = new QGroupBox(parent);
    SetName(group, name);
    group->setFont(GroupFont());
    group->setGeometry(8, top, 425, 85);
    return group;
}

QToolButton* PictureButton(QWidget* parent, const char* name, const QPixmap& picture, int left, int top) {
    auto* button = new QToolButton(parent);
    SetName(button, name);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(kPictureSize, kPictureSize));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, top, kPictureSize, kPictureSize);
    return button;
}

QLabel* StartLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    SetName(label, name);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(kStartColumnLeft, 60, 46, 16);
    return label;
}

// A control keeps its designed width unless its text needs more.
void GrowToText(QWidget* control, int designWidth, int limit) {
    const int width = std::max(designWidth, std::min(control->sizeHint().width(), limit));
    control->resize(width, control->height());
}

// The one local file or folder that a drag brings, if it brings one.
QString DroppedPath(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QFileInfo dropped(url.toLocalFile());
        if (dropped.exists()) return QDir::toNativeSeparators(dropped.absoluteFilePath());
    }
    return {};
}

}  // namespace

QString StartPath(const QStringList& arguments) {
    if (arguments.size() < 2) return {};
    const QString given = arguments.at(1);
    const QUrl url(given);
    if (url.isLocalFile()) return url.toLocalFile();
    return given;
}

QString ChooseFolderWithDialog(QWidget* parent, const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

QString ChooseFileWithDialog(QWidget* parent, const QString& folder, const QString& filter) {
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// A locked memory card makes its whole medium read-only, the folder with the
// file: that is the more useful thing to say, so the folder is asked first.
WriteBlock WriteBlockOf(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists()) return WriteBlock::None;  // the run says what is missing
    if (!QFileInfo(file.absolutePath()).isWritable()) return WriteBlock::ReadOnlyFolder;
    if (!file.isWritable()) return WriteBlock::ReadOnlyFile;
    return WriteBlock::None;
}

bool AskWithMessageBox(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void TellWithMessageBox(QWidget* parent, const QString& title, const QString& text, bool ok) {
    if (ok)
        QMessageBox::information(parent, title, text);
    else
        QMessageBox::warning(parent, title, text);
}

MorvaneForm::MorvaneForm(Session& session, MorvaneServices services, QWidget* parent)
    : QMainWindow(parent), session_(session), services_(std::move(services)) {
    SetName(this, "MorvaneForm");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont windowFont = QApplication::font();
    windowFont.setPixelSize(13);
    setFont(windowFont);
    setAcceptDrops(true);
    BuildMenus();
    BuildControls();
    move(kDesignLeft, kDesignTop);
    FormCreate();
}

MorvaneForm::~MorvaneForm() = default;

void MorvaneForm::SetResultsWindow(ErgebnisForm* results) {
    results_ = results;
    showResults_ = [results] { results->exec(); };
}

void MorvaneForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    file1_ = bar->addMenu(QString());
    SetName(file1_, "File1");
    SetName(file1_->menuAction(), "File1");
    speicherkarte_ = file1_->addAction(IconOf(CardPicture), QString());
    SetName(speicherkarte_, "Speicherkartekonvertieren1");
    einzelneDatei_ = file1_->addAction(IconOf(FilePicture), QString());
    SetName(einzelneDatei_, "EinzelneDateikonvertieren1");
    undoLast_ = file1_->addAction(QString());
    SetName(undoLast_, "LetzteKonvertierungRueckgaengig1");
    history_ = file1_->addAction(QString());
    SetName(history_, "Verlauf1");
    saveReport_ = file1_->addAction(QString());
    SetName(saveReport_, "BerichtSpeichern1");
    saveReport_->setEnabled(false);  // until a run has a report
    SetName(file1_->addSeparator(), "N2");
    folder_ = file1_->addAction(QString());
    SetName(folder_, "OrdnerKonvertieren1");
    // Off at every start: a forgotten check would make the next real run write nothing.
    checkOnly_ = file1_->addAction(QString());
    SetName(checkOnly_, "NurPruefen1");
    checkOnly_->setCheckable(true);
    SetName(file1_->addSeparator(), "N1");
    fileExit_ = file1_->addAction(QString());
    SetName(fileExit_, "FileExitItem");

    einstellungen1_ = bar->addMenu(QString());
    SetName(einstellungen1_, "Einstellungen1");
    SetName(einstellungen1_->menuAction(), "Einstellungen1");
    languages_ = new QActionGroup(this);
    languages_->setExclusive(true);
    const struct {
        QAction** action;
        const char* name;
        Language language;
    } items[] = {{&deutsch_, "Deutsch1", Language::German},
                 {&englisch_, "Englisch1", Language::English},
                 {&franzoesisch_, "Franzsisch1", Language::French}};
    for (const auto& item : items) {
        QAction* action = einstellungen1_->addAction(FlagIcon(item.language), QString());
        SetName(action, item.name);
        action->setCheckable(true);
        action->setData(static_cast<int>(item.language));  // the item's tag
        languages_->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] { Deutsch1Click(action); });
        *item.action = action;
    }
    deutsch_->setChecked(true);

    help1_ = bar->addMenu(QString());
    SetName(help1_, "Help1");
    SetName(help1_->menuAction(), "Help1");
    helpAbout_ = help1_->addAction(QString());
    SetName(helpAbout_, "HelpAboutItem");

    // Users expect a menu item to do what it says: these start the runs, as the buttons do.
    connect(speicherkarte_, &QAction::triggered, this, &MorvaneForm::CardConvert);
    connect(einzelneDatei_, &QAction::triggered, this, &MorvaneForm::DateiConvert);
    connect(undoLast_, &QAction::triggered, this, &MorvaneForm::UndoLastRun);
    connect(folder_, &QAction::triggered, this, &MorvaneForm::FolderConvert);
    connect(history_, &QAction::triggered, this, &MorvaneForm::ShowHistory);
    connect(saveReport_, &QAction::triggered, this, &MorvaneForm::SaveReportExecute);
    // Another program (morvane-cli) may have added or undone runs meanwhile.
    connect(file1_, &QMenu::aboutToShow, this, &MorvaneForm::UpdateUndoItem);
    connect(fileExit_, &QAction::triggered, this, &MorvaneForm::FileExit1Execute);
    connect(helpAbout_, &QAction::triggered, this, &MorvaneForm::HelpAbout1Execute);
}

void MorvaneForm::BuildControls() {
    auto* panel = new QFrame(this);
    SetName(panel, "Panel1");
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setFixedSize(kClientWidth, kClientHeight - kStatusBarHeight);
    setCentralWidget(panel);

    groupBox1_ = Group(panel, "GroupBox1", 12);
    label1_ = new QLabel(groupBox1_);
    SetName(label1_, "Label1");
    label1_->setGeometry(12, 32, 142, 16);
    driveComboBox_ = new QComboBox(groupBox1_);
    SetName(driveComboBox_, "DriveComboBox");
    driveComboBox_->setEditable(true);
    driveText_ = new PathLineEdit(driveComboBox_);
    driveComboBox_->setLineEdit(driveText_);
    driveComboBox_->setInsertPolicy(QComboBox::NoInsert);
    driveComboBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    driveComboBox_->setGeometry(kDriveListLeft, 28, kDriveListWidth, 24);
    speedButton1_ = PictureButton(groupBox1_, "SpeedButton1", CardPicture(kPictureSize), 376, 20);
    label3_ = StartLabel(groupBox1_, "Label3");

    groupBox2_ = Group(panel, "GroupBox2", 108);
    dateiNameEdit_ = new PathLineEdit(groupBox2_);
    SetName(dateiNameEdit_, "DateiNameEdit");
    dateiNameEdit_->setGeometry(12, 28, 241, 24);
    button1_ = new QPushButton(groupBox2_);
    SetName(button1_, "Button1");
    button1_->setGeometry(260, 28, 105, 25);
    button1_->setAutoDefault(true);  // Enter presses the focused button, as Space does
    speedButton2_ = PictureButton(groupBox2_, "SpeedButton2", FilePicture(kPictureSize), 376, 20);
    label2_ = StartLabel(groupBox2_, "Label2");

    setTabOrder(driveComboBox_, dateiNameEdit_);
    setTabOrder(dateiNameEdit_, button1_);

    statusBar_ = new HintBar(this);
    SetName(statusBar_, "StatusBar");
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setFixedHeight(kStatusBarHeight);
    setStatusBar(statusBar_);

    connect(driveComboBox_, &QComboBox::editTextChanged, this, [this] { FitControls(); });
    connect(speedButton1_, &QToolButton::clicked, this, &MorvaneForm::CardConvert);
    connect(speedButton2_, &QToolButton::clicked, this, &MorvaneForm::DateiConvert);
    connect(button1_, &QPushButton::clicked, this, &MorvaneForm::Durchsuchen);

    setWindowIcon(ProgramIcon());
}

void MorvaneForm::FormCreate() {
    session_.language = Language::German;
    LoadSettings();
    FillDriveList();
    // The remembered index is applied once; one outside the list selects nothing.
    if (rememberedDrive_ >= 0 && rememberedDrive_ < driveComboBox_->count()) {
        driveComboBox_->setCurrentIndex(rememberedDrive_);
    } else {
        driveComboBox_->setCurrentIndex(-1);
        // Where no drive is selected, the card folder typed last time is back.
        driveComboBox_->setEditText(rememberedFolder_);
    }
    const std::int32_t stored = static_cast<std::int32_t>(session_.language);
    Deutsch1Click(stored == 1 ? englisch_ : stored == 2 ? franzoesisch_ : deutsch_);
    setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
    // A position stored while another screen was there may lie off every screen now.
    BringOntoScreen(*this, QPoint(kDesignLeft, kDesignTop));
    UpdateUndoItem();
}

void MorvaneForm::LoadSettings() {
    const std::unique_ptr<QSettings> store = services_.openSettings();
    if (!store) return;
    const StoredSettings values = ReadSettings(*store);
    if (values.posX) move(*values.posX, y());
    if (values.posY) move(x(), *values.posY);
    if (values.openDir) openDir_ = *values.openDir;
    if (values.cardDrive) rememberedDrive_ = *values.cardDrive;
    if (values.cardFolder) rememberedFolder_ = *values.cardFolder;
    // Any value is taken here; applying the language turns an unknown one into German.
    if (values.language) session_.language = static_cast<Language>(*values.language);
    if (values.keepHistory) keepHistory_ = *values.keepHistory;
}

void MorvaneForm::SaveSettings() {
    const std::unique_ptr<QSettings> store = services_.openSettings();
    if (!store) return;
    StoredSettings values;
    values.posX = x();
    values.posY = y();
    values.openDir = FolderPart(chosenFile_);
    values.cardDrive = SelectedDriveIndex();
    // The card folder is kept where the text names no drive of the list;
    // with a drive selected, the folder of an earlier session stays as it was.
    if (*values.cardDrive < 0) values.cardFolder = CleanPath(driveComboBox_->currentText());
    values.language = static_cast<int>(session_.language);
    values.keepHistory = keepHistory_;
    WriteSettings(*store, values);
}

void MorvaneForm::FillDriveList() {
    driveComboBox_->clear();
    for (const std::string& drive : services_.listDrives()) driveComboBox_->addItem(QString::fromStdString(drive));
    // Its drop-down shows every name in full, however narrow the list itself is.
    QAbstractItemView* view = driveComboBox_->view();
    view->setMinimumWidth(std::max(driveComboBox_->width(), view->sizeHintForColumn(0) + 2 * view->frameWidth() + 8));
}

// The selected item; a typed text that names no item selects nothing.
int MorvaneForm::SelectedDriveIndex() const {
    const int index = driveComboBox_->currentIndex();
    const QString text = driveComboBox_->currentText();
    if (index >= 0 && driveComboBox_->itemText(index) == text) return index;
    return driveComboBox_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void MorvaneForm::Deutsch1Click(QAction* item) {
    item->setChecked(true);
    const Language language = LanguageFromIndex(item->data().toInt());
    session_.language = language;
    qtCatalogue_ = qtTexts_.Apply(language);
    ShowLanguageCheck();
    const auto text = [language](int entry) { return UiText(entry, language); };

    setWindowTitle(ProgramCaption(text::kTitleSuffix, language));

    const struct {
        QAction* action;
        int caption;
        int hint;
    } menuTexts[] = {{file1_->menuAction(), text::kMenuFile, text::kMenuFileHint},
                     {speicherkarte_, text::kMenuCard, text::kMenuCardHint},
                     {einzelneDatei_, text::kMenuSingle, text::kMenuSingleHint},
                     {fileExit_, text::kMenuExit, text::kMenuExitHint},
                     {einstellungen1_->menuAction(), text::kMenuLanguage, text::kMenuLanguageHint},
                     {deutsch_, text::kMenuGerman, text::kMenuGermanHint},
                     {englisch_, text::kMenuEnglish, text::kMenuEnglishHint},
                     {franzoesisch_, text::kMenuFrench, text::kMenuFrenchHint},
                     {help1_->menuAction(), text::kMenuHelp, text::kMenuHelpHint},
                     {helpAbout_, text::kMenuAbout, text::kMenuAboutHint}};
    for (const auto& entry : menuTexts) {
        entry.action->setText(text(entry.caption));
        SetHint(entry.action, text(entry.hint));
    }
    undoLast_->setText(Qt8(HistoryTexte(HistoryText::MenuUndo, language)));
    SetHint(undoLast_, Qt8(HistoryTexte(HistoryText::MenuUndoHint, language)));
    folder_->setText(UiText(DesktopText::MenuFolder, language));
    SetHint(folder_, UiText(DesktopText::MenuFolderHint, language));
    checkOnly_->setText(UiText(DesktopText::MenuCheckOnly, language));
    SetHint(checkOnly_, UiText(DesktopText::MenuCheckOnlyHint, language));
    history_->setText(Qt8(HistoryWindowTexte(HistoryWindowText::MenuHistory, language)));
    SetHint(history_, Qt8(HistoryWindowTexte(HistoryWindowText::MenuHistoryHint, language)));
    saveReport_->setText(Qt8(ReportTexte(ReportText::MenuSaveReport, language)));
    SetHint(saveReport_, Qt8(ReportTexte(ReportText::MenuSaveReportHint, language)));

    groupBox1_->setTitle(text(text::kCardGroup));
    label1_->setText(text(text::kCardDriveLabel));
    SetHint(driveComboBox_, text(text::kCardDriveHint));
    SetHint(speedButton1_, text(text::kCardStartHint));
    label2_->setText(text(text::kFileStartLabel));
    label3_->setText(text(text::kCardStartLabel));
    groupBox2_->setTitle(text(text::kFileGroup));
    SetHint(dateiNameEdit_, text(text::kFileEditHint));
    button1_->setText(text(text::kBrowse));
    SetHint(button1_, text(text::kBrowseHint));
    SetHint(speedButton2_, text(text::kFileStartHint));
    FitControls();
}

// Texts that need more room than designed widen their control, never into the next one.
// A mount folder is longer than a drive letter: the drive list widens to the
// right up to the start button, then to the left up to its label.
void MorvaneForm::FitControls() {
    GrowToText(label1_, 142, kDriveListLeft - kGap - label1_->x());
    GrowToText(button1_, 105, kStartColumnLeft - kGap - button1_->x());
    const int right = kStartColumnLeft - kGap;
    const int leftmost = std::min(kDriveListLeft, label1_->x() + label1_->width() + 2 * kGap);
    // A typed folder longer than every item widens the list as well, so that more of it shows.
    const int typed = driveText_->fontMetrics().horizontalAdvance(driveText_->text()) +
                      (driveComboBox_->width() - driveText_->width()) + 2 * kGap;
    const int wanted = std::max(driveComboBox_->sizeHint().width(), typed);
    const int width = std::clamp(wanted, kDriveListWidth, right - leftmost);
    driveComboBox_->setGeometry(std::min(kDriveListLeft, right - width), driveComboBox_->y(), width,
                                driveComboBox_->height());
}

// The checked language shows a check mark on its flag; the others their plain flag.
void MorvaneForm::ShowLanguageCheck() {
    const struct {
        QAction* action;
        Language language;
    } items[] = {{deutsch_, Language::German}, {englisch_, Language::English}, {franzoesisch_, Language::French}};
    for (const auto& item : items)
        item.action->setIcon(item.action->isChecked() ? CheckedFlagIcon(item.language) : FlagIcon(item.language));
}

// The run goes on a thread of its own while the window goes on: it repaints,
// shows the busy cursor and keeps the controls that would start another run
// disabled. The results window opens, modal, when the run is over.
bool MorvaneForm::Run(RunKind kind, const std::string& named, const RunWork& work,
                      const std::function<std::unique_ptr<QWidget>()>& showProgress) {
    if (running_) return false;
    const bool check = checkOnly_->isChecked();
    // A check writes nothing, so it has nothing to keep.
    HistoryGuard history =
        keepHistory_ && !check ? HistoryGuard(services_.historyPlace(), kind, {named}) : HistoryGuard();
    FileOptions options;
    options.history = history.get();
    options.treatment = check ? Treatment::Check : Treatment::Convert;
    // The run works on copies: the window may switch its language meanwhile.
    Session runSession = session_;
    RunResult result;
    stopRequested_ = false;
    const std::function<bool()> stop = [this] { return stopRequested_.load(); };
    SetRunning(true);
    std::unique_ptr<QWidget> progress = showProgress ? showProgress() : nullptr;
    QString failure;
    try {
        RunInBackground([&] {
            // The run is over once its results show: it can be undone from then
            // on. Closing the record prunes older runs, which takes its time too.
            try {
                work(runSession, options, result, stop);
            } catch (...) {
                history.Finish();
                throw;
            }
            history.Finish();
        });
    } catch (const std::exception& error) {
        // The run ends where the error arose; the user is told, the program goes on.
        failure = QString::fromLocal8Bit(error.what());
    }
    progress.reset();
    const Language language = session_.language;
    session_ = std::move(runSession);
    session_.language = language;
    if (check) {
        // Said first, before any line that could be read as a conversion.
        DetailList lines;
        lines.Add(UiText(DesktopText::NothingWritten, language).toStdString());
        for (const std::string& line : result.details.Lines()) lines.Add(line);
        result.details = std::move(lines);
    }
    // Older runs removed for the size limit are told with the results.
    if (const std::string notice = history.Notice(language); !notice.empty()) result.details.Add(notice);
    result_ = std::move(result);
    SetRunning(false);
    if (closeRequested_) {
        close();
        return false;
    }
    if (!failure.isEmpty()) {
        QMessageBox::critical(this, ProgramName(), failure);
        return false;
    }
    if (results_) results_->SetNothingWritten(check);
    if (showResults_) showResults_();
    return true;
}

void MorvaneForm::SetRunning(bool running) {
    running_ = running;
    for (QAction* action : {speicherkarte_, einzelneDatei_, folder_, history_}) action->setEnabled(!running);
    speedButton1_->setEnabled(!running);
    speedButton2_->setEnabled(!running);
    if (running)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
    UpdateUndoItem();
}

void MorvaneForm::CardConvert() {
    if (running_) return;
    const std::string drive = driveText_->TakePath().toStdString();
    // The report is kept as the run goes, for File > Save report.
    auto kept = std::make_shared<RunReport>();
    const bool done = Run(RunKind::Card, drive,
        [drive, kept](Session& session, const FileOptions& options, RunResult& result, const std::function<bool()>& stop) {
            kept->language = session.language;
            for (const CardRunFile& file : morvane::CardConvert(session, drive, options, result, stop))
                // As the detail list, which names no card file that is not there.
                if (file.result.outcome != FileOutcome::NotThere)
                    kept->files.push_back(ListedFileReport(file.result, file.path, file.shown, kept->language));
        });
    kept->result = result_;  // as the results window showed it
    KeepReport(done ? std::optional<RunReport>(std::move(*kept)) : std::nullopt);
}

void MorvaneForm::DateiConvert() {
    if (running_) return;
    const std::string file = dateiNameEdit_->TakePath().toStdString();
    auto kept = std::make_shared<RunReport>();
    const bool done = Run(RunKind::SingleFile, file,
        [file, kept](Session& session, const FileOptions& options, RunResult& result, const std::function<bool()>&) {
            kept->language = session.language;
            FileResult treated = morvane::DateiConvert(session, file, options, result);
            // The report as `convert FILE` gives it, with the system's reason as a line of its own.
            RunResult lines = result;
            kept->files.push_back(SingleFileReportOf(std::move(treated), session.language, file, lines));
        });
    kept->result = result_;
    KeepReport(done ? std::optional<RunReport>(std::move(*kept)) : std::nullopt);
}

// A run that ended in an error leaves no report: saving an earlier run's
// instead would pass it off as this one's.
void MorvaneForm::KeepReport(std::optional<RunReport> report) {
    saveReport_->setEnabled(report.has_value());
    report_ = report ? std::move(*report) : RunReport{};
}

void MorvaneForm::SaveReportExecute() {
    const Language language = session_.language;
    const QStringList filters{Qt8(ReportTexte(ReportText::TextFilter, language)),
                              Qt8(ReportTexte(ReportText::JsonFilter, language))};
    const SaveChoice choice = services_.chooseSaveFile(this, openDir_, filters);
    if (choice.path.isEmpty()) return;
    const QString path = QDir::toNativeSeparators(WithSuffix(choice.path, choice.form));
    QString why;
    if (!SaveReport(report_, choice.form, path, why))
        services_.tell(
            this, ProgramName(),
            Qt8(Fill(ReportTexte(ReportText::SaveFailed, language), {path.toStdString(), why.toStdString()})), false);
}

void MorvaneForm::FolderConvert() {
    if (running_) return;
    const Language language = session_.language;
    const QString chosen = services_.chooseFolder(this, UiText(DesktopText::FolderTitle, language), openDir_);
    if (chosen.isEmpty()) return;
    const std::string folder = QDir::toNativeSeparators(chosen).toStdString();
    RunProgress progress;
    auto kept = std::make_shared<RunReport>();
    const bool done = Run(
        RunKind::Batch, folder,
        [folder, &progress, kept](Session& session, const FileOptions& options, RunResult& result,
                                  const std::function<bool()>& stop) {
            ConvertFolder(PathFromText(folder), options, session.language, result, progress, stop, kept.get());
        },
        [this, &progress, language]() -> std::unique_ptr<QWidget> {
            auto window = std::make_unique<FolderProgress>(
                progress, language, [this] { stopRequested_ = true; }, this);
            window->show();
            return window;
        });
    kept->result = result_;
    KeepReport(done ? std::optional<RunReport>(std::move(*kept)) : std::nullopt);
}

void MorvaneForm::UpdateUndoItem() {
    undoLast_->setEnabled(!running_ && NewestUndoable(services_.historyPlace()).has_value());
}

void MorvaneForm::UndoLastRun() {
    if (running_) return;
    const HistoryPlace place = services_.historyPlace();
    if (const auto run = NewestUndoable(place))
        AskAndUndo(this, place, *run, session_.language, services_.confirm, services_.tell, BackgroundWork());
    UpdateUndoItem();
    if (closeRequested_) close();
}

// Putting back the files of a large run takes a while: the window goes on meanwhile.
DoWork MorvaneForm::BackgroundWork() {
    return [this](const std::function<void()>& work) {
        SetRunning(true);
        try {
            RunInBackground(work);
        } catch (...) {
            SetRunning(false);
            throw;
        }
        SetRunning(false);
    };
}

void MorvaneForm::ShowHistory() {
    if (running_) return;
    HistoryForm window(session_.language, services_.historyPlace(), services_.confirm, services_.tell, this,
                       BackgroundWork());
    window.exec();
    UpdateUndoItem();
}

void MorvaneForm::Durchsuchen() {
    const QString filter = QtFilter(UiText(text::kOpenFilter, session_.language));
    QString folder = openDir_;
    // A file that cannot be written back is refused, with the reason, and the
    // dialog opens again in its folder: converting it would fail after the
    // user had chosen it.
    for (;;) {
        const QString chosen = services_.chooseFile(this, folder, filter);
        if (chosen.isEmpty()) return;
        const QString path = QDir::toNativeSeparators(chosen);
        const WriteBlock block = services_.writeBlock(chosen);
        if (block == WriteBlock::None) {
            dateiNameEdit_->setText(path);
            chosenFile_ = path;
            openDir_ = FolderPart(path);
            return;
        }
        const DesktopText why = block == WriteBlock::ReadOnlyFile ? DesktopText::ReadOnlyFile : DesktopText::ReadOnlyFolder;
        QMessageBox::warning(this, ProgramName(), UiText(why, session_.language).arg(path));
        folder = FolderPart(path);
    }
}

void MorvaneForm::HelpAbout1Execute() {
    if (aboutBox_) aboutBox_->exec();
}

void MorvaneForm::FileExit1Execute() { close(); }

// A run going is ended after the file in hand, and the window closes then:
// a file is never left half-treated, and the run's history is kept.
void MorvaneForm::closeEvent(QCloseEvent* event) {
    if (running_) {
        closeRequested_ = true;
        stopRequested_ = true;
        event->ignore();
        return;
    }
    SaveSettings();
    event->accept();
}

void MorvaneForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedPath(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MorvaneForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedPath(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// A dropped file is the single file to convert, a dropped folder the card's;
// the user starts the run.
void MorvaneForm::dropEvent(QDropEvent* event) {
    const QString path = DroppedPath(event->mimeData());
    if (path.isEmpty()) return;
    OpenPath(path);
    event->acceptProposedAction();
}

void MorvaneForm::OpenPath(const QString& path) {
    const QFileInfo given(path);
    const QString shown = QDir::toNativeSeparators(given.exists() ? given.absoluteFilePath() : path);
    if (given.isDir())
        driveComboBox_->setEditText(shown);
    else
        dateiNameEdit_->setText(shown);
}

}  // namespace morvane
