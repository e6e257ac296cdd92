// The main window's menus: their items, the language switch, and the items
// that open other windows or save the report.
#include "gui/MorvaneForm.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QPushButton>
#include <QToolButton>

#include "gui/AboutBox.h"
#include "gui/ControlHints.h"
#include "gui/HintBar.h"
#include "gui/PathInput.h"
#include "gui/Pictures.h"
#include "gui/UiText.h"
#include "runs/HistoryList.h"
#include "texts/ChangesWindowTexts.h"
#include "texts/HistoryTexts.h"
#include "texts/HistoryWindowTexts.h"
#include "texts/ReportTexts.h"

namespace morvane {

// Creates the menus and their actions with empty captions, and Deutsch1Click fills in captions and
// hints for the language in use. The constructor calls this before BuildControls, so the status
// bar and the other controls are still null here. Handlers may be connected, but nothing in this
// method may set one off that touches them.
void MorvaneForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    file1_ = bar->addMenu(QString());
    SetName(file1_, "File1");
    // A menu and the action that stands for it in the bar are separate objects, so both get the
    // name. The caption and hint are later set on the action.
    SetName(file1_->menuAction(), "File1");
    speicherkarte_ = file1_->addAction(IconOf(CardPicture), QString());
    SetName(speicherkarte_, "Speicherkartekonvertieren1");
    einzelneDatei_ = file1_->addAction(IconOf(FilePicture), QString());
    SetName(einzelneDatei_, "EinzelneDateikonvertieren1");
    undoLast_ = file1_->addAction(QString());
    SetName(undoLast_, "LetzteKonvertierungRueckgaengig1");
    history_ = file1_->addAction(QString());
    SetName(history_, "Verlauf1");
    showChanges_ = file1_->addAction(QString());
    SetName(showChanges_, "AenderungenAnzeigen1");
    saveReport_ = file1_->addAction(QString());
    SetName(saveReport_, "BerichtSpeichern1");
    // SetRunning turns it off again while a run goes, and KeepReport settles it by whether the run
    // left a report.
    saveReport_->setEnabled(false);  // until a run has a report
    SetName(file1_->addSeparator(), "N2");
    folder_ = file1_->addAction(QString());
    SetName(folder_, "OrdnerKonvertieren1");
    // Off at every start: a forgotten check would make the next real run write nothing.
    checkOnly_ = file1_->addAction(QString());
    SetName(checkOnly_, "NurPruefen1");
    // Run reads the tick once at its start. The item stays enabled during a run, so a change made
    // then counts only for the next one.
    checkOnly_->setCheckable(true);
    // Ticked, it stays in sight: the status bar says so whenever no hint shows.
    connect(checkOnly_, &QAction::toggled, this, [this] { ShowCheckOnly(); });
    SetName(file1_->addSeparator(), "N1");
    fileExit_ = file1_->addAction(QString());
    SetName(fileExit_, "FileExitItem");

    einstellungen1_ = bar->addMenu(QString());
    SetName(einstellungen1_, "Einstellungen1");
    SetName(einstellungen1_->menuAction(), "Einstellungen1");
    // The group unchecks the former language when another is checked. ShowLanguageCheck relies on
    // this to find one checked item.
    languages_ = new QActionGroup(this);
    languages_->setExclusive(true);
    // Holds the addresses of the member pointers, so that the loop can store each new action in
    // its own member.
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
        // Deutsch1Click reads this number back to learn which language was chosen, so one handler
        // serves the three items.
        action->setData(static_cast<int>(item.language));  // the item's tag
        languages_->addAction(action);
        // The triggered signal comes from a user's choice, not from setChecked, so Deutsch1Click
        // can check its item without calling itself again. The pointer is captured by value
        // because the local variable ends with each pass.
        connect(action, &QAction::triggered, this, [this, action] { Deutsch1Click(action); });
        *item.action = action;
    }
    // Only a starting state: FormCreate calls Deutsch1Click with the item of the stored language
    // once the controls exist.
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
    connect(showChanges_, &QAction::triggered, this, &MorvaneForm::ShowChanges);
    connect(saveReport_, &QAction::triggered, this, &MorvaneForm::SaveReportExecute);
    // Another program (morvane-cli) may have added or undone runs meanwhile.
    connect(file1_, &QMenu::aboutToShow, this, &MorvaneForm::UpdateUndoItem);
    connect(fileExit_, &QAction::triggered, this, &MorvaneForm::FileExit1Execute);
    connect(helpAbout_, &QAction::triggered, this, &MorvaneForm::HelpAbout1Execute);
}

// Switches the whole window to the language of the given item, whichever of the three it is. The
// menu calls it, and so does FormCreate at the start. It needs both BuildMenus and BuildControls
// to have run, since it writes to their actions and controls without null checks.
void MorvaneForm::Deutsch1Click(QAction* item) {
    // A click has already checked the item, but the call from FormCreate has not. It must come
    // before ShowLanguageCheck, which reads the check state.
    item->setChecked(true);
    const Language language = LanguageFromIndex(item->data().toInt());
    // Set before ShowCheckOnly below, which takes its language from the session. A switch during a
    // run survives, because Run puts this language back after taking over the run's copy of the
    // session.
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
    // Menus are entered through their menuAction, so they can share this loop with plain items.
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
    // The tick has not changed, but the status bar's text for it must be fetched again in the new
    // language.
    ShowCheckOnly();
    history_->setText(Qt8(HistoryWindowTexte(HistoryWindowText::MenuHistory, language)));
    SetHint(history_, Qt8(HistoryWindowTexte(HistoryWindowText::MenuHistoryHint, language)));
    showChanges_->setText(Qt8(ChangesWindowTexte(ChangesWindowText::MenuShowChanges, language)));
    SetHint(showChanges_, Qt8(ChangesWindowTexte(ChangesWindowText::MenuShowChangesHint, language)));
    saveReport_->setText(Qt8(ReportTexte(ReportText::MenuSaveReport, language)));
    SetHint(saveReport_, Qt8(ReportTexte(ReportText::MenuSaveReportHint, language)));

    groupBox1_->setTitle(text(text::kCardGroup));
    label1_->setText(text(text::kCardDriveLabel));
    SetHint(driveComboBox_, text(text::kCardDriveHint));
    SetHint(speedButton1_, text(text::kCardStartHint));
    // The numbers do not follow the groups: label2_ belongs to the file group and label3_ to the
    // card group.
    label2_->setText(text(text::kFileStartLabel));
    label3_->setText(text(text::kCardStartLabel));
    groupBox2_->setTitle(text(text::kFileGroup));
    SetHint(dateiNameEdit_, text(text::kFileEditHint));
    button1_->setText(text(text::kBrowse));
    SetHint(button1_, text(text::kBrowseHint));
    SetHint(speedButton2_, text(text::kFileStartHint));
    // Named for a screen reader: the picture buttons after the run they start.
    speedButton1_->setAccessibleName(SpokenName(text(text::kMenuCard)));
    speedButton2_->setAccessibleName(SpokenName(text(text::kMenuSingle)));
    driveComboBox_->setAccessibleName(SpokenName(text(text::kCardDriveLabel)));
    dateiNameEdit_->setAccessibleName(UiText(DesktopText::FileFieldName, language));
    statusBar_->setAccessibleName(UiText(DesktopText::StatusBarName, language));
    // Comes after the texts because it measures them. Button1, for example, starts at 260 and must
    // end by 372 - 4 = 368, so a long caption can widen it from 105 to 108 at most.
    FitControls();
}

// The checked language shows a check mark on its flag; the others their plain flag.
void MorvaneForm::ShowLanguageCheck() {
    const struct {
        QAction* action;
        Language language;
    } items[] = {{deutsch_, Language::German}, {englisch_, Language::English}, {franzoesisch_, Language::French}};
    // Goes through all three, since the language left behind must also lose its mark.
    for (const auto& item : items)
        item.action->setIcon(item.action->isChecked() ? CheckedFlagIcon(item.language) : FlagIcon(item.language));
}

// Called when the tick changes and when the language does. Unticked, the idle text is empty.
void MorvaneForm::ShowCheckOnly() {
    statusBar_->SetIdleText(checkOnly_->isChecked() ? UiText(DesktopText::CheckOnlyShown, session_.language)
                                                    : QString());
}

// While a run goes, the first test already decides and the history is not read. SetRunning
// therefore sets running_ before it calls this.
void MorvaneForm::UpdateUndoItem() {
    undoLast_->setEnabled(!running_ && NewestUndoable(services_.historyPlace()).has_value());
}


// Proposed: a name of the run's kind and start in the folder of the last
// report, the user's Documents at first (a program started from the Start
// menu would otherwise propose its own folder, where a user cannot write).
void MorvaneForm::SaveReportExecute() {
    const Language language = session_.language;
    QString folder = reportDir_;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt gives an empty text when it cannot determine the Documents folder.
    if (folder.isEmpty()) folder = QDir::homePath();
    const QString proposed =
        QDir(folder).filePath(ProposedReportName(reportKind_, reportStarted_, language, ReportForm::Text));
    const SaveChoice choice = services_.chooseSaveFile(this, QDir::toNativeSeparators(proposed), ReportFilters(language));
    // Cancelling leaves the remembered folder as it was.
    if (choice.path.isEmpty()) return;
    // The form is settled first, from the path and the filter chosen, because the suffix depends
    // on it.
    const ReportForm form = FormOf(choice.path, choice.form);
    const QString path = QDir::toNativeSeparators(WithSuffix(choice.path, form));
    // Remembered before saving, so the next proposal starts in this folder even if the save fails.
    reportDir_ = FolderPart(path);
    QString why;
    // Success is silent. On failure, the message gets the path and the reason SaveReport put into
    // why.
    if (!SaveReport(report_, form, path, language, why,
                    {reportKind_, reportNamed_, reportStarted_, reportCheckOnly_, services_.historyPlace()}))
        services_.tell(
            this, ProgramName(),
            Qt8(Fill(ReportTexte(ReportText::SaveFailed, language), {path.toStdString(), why.toStdString()})), false);
}


// Does nothing until SetAboutBox has supplied the window.
void MorvaneForm::HelpAbout1Execute() {
    if (aboutBox_) aboutBox_->exec();
}

// Takes the same way as the window's close button: closeEvent saves the settings, or, while a run
// goes, asks it to stop and puts off closing until it has ended.
void MorvaneForm::FileExit1Execute() { close(); }

}  // namespace morvane
