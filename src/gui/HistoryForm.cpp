#include "gui/HistoryForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "gui/ScreenPlace.h"
#include "gui/UiText.h"
#include "platform/UserData.h"
#include "runs/HistoryLines.h"
#include "runs/HistoryList.h"
#include "runs/HistoryUndo.h"
#include "runs/Runs.h"
#include "texts/HistoryTexts.h"
#include "texts/HistoryWindowTexts.h"

namespace morvane {
namespace {

constexpr int kDesignWidth = 720, kDesignHeight = 480;
enum RunColumn { kTimeColumn, kKindColumn, kWhatColumn, kFilesColumn, kStateColumn, kRunColumns };
enum FileColumn { kFileColumn, kFileStateColumn, kFileColumns };
constexpr int kIdRole = Qt::UserRole;

// As the command line's history shows it; a damaged run whose start is
// unknown goes by its id, which is its start in UTC.
QString TimeText(const RunRecord& run) {
    const std::time_t started = run.StartedAt();
    if (started == 0) return Qt8(run.id);
    const std::tm local = LocalTime(started);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return QString::fromLatin1(text);
}

HistoryWindowText KindText(RunKind kind) {
    switch (kind) {
        case RunKind::Card: return HistoryWindowText::KindCard;
        case RunKind::SingleFile: return HistoryWindowText::KindSingleFile;
        case RunKind::Batch: break;
    }
    return HistoryWindowText::KindBatch;
}

// The drive text and the paths came from what a user typed: shown escaped, as everywhere.
QString WhatText(const RunRecord& run) {
    if (run.kind == RunKind::Card) return Qt8(ShownText(run.drive));
    QStringList paths;
    for (const std::string& path : run.paths) paths << Qt8(ShownText(path));
    return paths.join(QStringLiteral(", "));
}

HistoryWindowText FileStateText(FileState state) {
    switch (state) {
        case FileState::CanBeRestored: return HistoryWindowText::FileCanBeRestored;
        case FileState::Restored: return HistoryWindowText::FileRestored;
        case FileState::ChangedSince: return HistoryWindowText::FileChangedSince;
        case FileState::Missing: return HistoryWindowText::FileMissing;
        case FileState::CannotCheck: break;
    }
    return HistoryWindowText::FileCannotCheck;
}

QTreeWidget* List(QWidget* parent, const char* name, const QStringList& headings) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setColumnCount(static_cast<int>(headings.size()));
    list->setHeaderLabels(headings);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);  // a batch of many thousand files stays quick to show
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    // Long paths keep their beginning and their file name.
    list->setTextElideMode(Qt::ElideMiddle);
    return list;
}

}  // namespace

HistoryForm::HistoryForm(Language language, HistoryPlace place, AskUser ask, TellUser tell, QWidget* parent,
                         DoWork doWork)
    : QDialog(parent),
      language_(language),
      place_(std::move(place)),
      ask_(std::move(ask)),
      tell_(std::move(tell)),
      doWork_(std::move(doWork)) {
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    const auto text = [language](HistoryWindowText entry) { return Qt8(HistoryWindowTexte(entry, language)); };
    setWindowTitle(ProgramName() + text(HistoryWindowText::CaptionSuffix));

    runsLabel_ = new QLabel(text(HistoryWindowText::RunsLabel), this);
    runsLabel_->setObjectName(QStringLiteral("RunsLabel"));
    runsLabel_->setWordWrap(true);
    runs_ = List(
        this, "RunList",
        {text(HistoryWindowText::ColumnTime), text(HistoryWindowText::ColumnKind), text(HistoryWindowText::ColumnWhat),
         text(HistoryWindowText::ColumnFiles), text(HistoryWindowText::ColumnState)});
    runsLabel_->setBuddy(runs_);
    QHeaderView* runHeader = runs_->header();
    runHeader->setStretchLastSection(false);
    for (int column = 0; column < kRunColumns; ++column)
        runHeader->setSectionResizeMode(column,
                                        column == kWhatColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    filesLabel_ = new QLabel(text(HistoryWindowText::FilesLabel), this);
    filesLabel_->setObjectName(QStringLiteral("FilesLabel"));
    files_ = List(this, "FileList", {text(HistoryWindowText::ColumnFile), text(HistoryWindowText::ColumnState)});
    filesLabel_->setBuddy(files_);
    QHeaderView* fileHeader = files_->header();
    fileHeader->setStretchLastSection(false);
    fileHeader->setSectionResizeMode(kFileColumn, QHeaderView::Stretch);
    fileHeader->setSectionResizeMode(kFileStateColumn, QHeaderView::ResizeToContents);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("Note"));
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    undoButton_ = new QPushButton(text(HistoryWindowText::UndoButton), this);
    undoButton_->setObjectName(QStringLiteral("UndoButton"));
    undoButton_->setAutoDefault(true);
    closeButton_ = new QPushButton(UiText(text::kClose, language), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    // Enter on a run or a file is no click on Close: only a focused button answers it.
    closeButton_->setAutoDefault(true);

    // The note sits beside the buttons: the lists keep their height whether it says something or not.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(note_, 1);
    buttons->addWidget(undoButton_, 0, Qt::AlignBottom);
    buttons->addWidget(closeButton_, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(runsLabel_);
    layout->addWidget(runs_, 3);
    layout->addWidget(filesLabel_);
    layout->addWidget(files_, 2);
    layout->addLayout(buttons);
    setTabOrder(runs_, files_);
    setTabOrder(files_, undoButton_);
    setTabOrder(undoButton_, closeButton_);
    // The designed size where the screen has room for it (it does not at scale
    // 2 on 1024 x 768); the window lies whole on the usable area otherwise.
    const QScreen* shown = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = shown ? shown->availableGeometry() : QRect(0, 0, kDesignWidth, kDesignHeight);
    const int frame = 40;  // a title bar and borders
    resize(std::min(kDesignWidth, area.width() - frame), std::min(kDesignHeight, area.height() - frame));

    connect(runs_, &QTreeWidget::currentItemChanged, this, &HistoryForm::ShowSelectedRun);
    connect(undoButton_, &QPushButton::clicked, this, &HistoryForm::UndoSelected);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
    ReadRuns();
}

HistoryForm::~HistoryForm() = default;

// Centred on the main window as dialogs are, then moved in where that
// leaves part of it off the screen.
void HistoryForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    BringOntoScreen(*this, pos());
}

// Enter presses a focused button and nothing else: on a run or a file it
// neither closes the window nor starts an undo.
void HistoryForm::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Lists the runs afresh, the selected one staying selected while it is listed.
void HistoryForm::ReadRuns() {
    const QString selected = runs_->currentItem() ? runs_->currentItem()->data(0, kIdRole).toString() : QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    listing_ = ReadHistory(place_);
    QApplication::restoreOverrideCursor();
    const QSignalBlocker quiet(runs_);
    runs_->clear();
    QTreeWidgetItem* current = nullptr;
    for (const RunRecord& run : listing_.runs) {
        auto* item = new QTreeWidgetItem(runs_);
        item->setData(0, kIdRole, Qt8(run.id));
        item->setText(kTimeColumn, TimeText(run));
        // A damaged run has nothing else worth showing that can be trusted.
        if (!run.Damaged()) {
            item->setText(kKindColumn, Qt8(HistoryWindowTexte(KindText(run.kind), language_)));
            item->setText(kWhatColumn, WhatText(run));
            item->setToolTip(kWhatColumn, item->text(kWhatColumn));
            item->setText(kFilesColumn, QString::number(run.FileCount()));
            item->setTextAlignment(kFilesColumn, Qt::AlignRight | Qt::AlignVCenter);
        }
        // Why a run is damaged can be long: the list says that it is, the
        // tooltip and the note beside the buttons say why.
        const std::string state = RunStateText(run, language_);
        item->setText(kStateColumn, run.Damaged()   ? Qt8(HistoryTexte(HistoryText::Damaged, language_))
                                    : state.empty() ? Qt8(HistoryWindowTexte(HistoryWindowText::NotUndone, language_))
                                                    : Qt8(state));
        item->setToolTip(kStateColumn, state.empty() ? item->text(kStateColumn) : Qt8(state));
        // The newest run unless the one selected before is still there.
        if (!current || item->data(0, kIdRole).toString() == selected) current = item;
    }
    if (current) runs_->setCurrentItem(current);
    ShowSelectedRun();
}

const RunRecord* HistoryForm::SelectedRun() const {
    const QTreeWidgetItem* item = runs_->currentItem();
    if (!item) return nullptr;
    const std::string id = item->data(0, kIdRole).toString().toStdString();
    for (const RunRecord& run : listing_.runs)
        if (run.id == id) return &run;
    return nullptr;
}

void HistoryForm::ShowSelectedRun() {
    files_->clear();
    const std::uint64_t examination = ++examination_;
    const RunRecord* run = SelectedRun();
    undoButton_->setEnabled(!undoing_ && run && !run->Damaged() && !run->Undone() &&
                            (run->FileCount() != 0 || run->PartlyDamaged()));
    examining_ = false;
    if (!run) {
        // Nothing listed: why, and where the history was looked for.
        note_->setText(listing_.refused
                           ? Qt8(HistoryRefusal(place_, listing_.refused, language_))
                           : Qt8(HistoryTexte(HistoryText::NoRuns, language_)) + Qt8(ShownPath(place_.root)));
        emit FilesShown();
        return;
    }
    if (run->Damaged()) {
        note_->setText(Qt8(RunStateText(*run, language_)));
        emit FilesShown();
        return;
    }
    note_->setText(Qt8(HistoryWindowTexte(HistoryWindowText::Checking, language_)));
    examining_ = true;
    // The thread owns copies of what it reads; its outcome comes back through
    // the event loop, and not at all once the window is gone.
    auto outcome = std::make_shared<std::optional<RunExamination>>();
    QThread* worker = QThread::create([place = place_, id = run->id, outcome] { *outcome = ExamineRun(place, id); });
    connect(worker, &QThread::finished, this, [this, examination, outcome, id = run->id] {
        if (examination == examination_) ShowExamination(id, *outcome);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void HistoryForm::ShowExamination(const std::string& id, const std::optional<RunExamination>& examination) {
    examining_ = false;
    note_->clear();
    if (!examination) {
        // Removed by another Morvane since the window read the history.
        note_->setText(Qt8(HistoryTexte(HistoryText::RunNotFound, language_)) + Qt8(id));
        undoButton_->setEnabled(false);
    } else {
        QList<QTreeWidgetItem*> items;
        items.reserve(static_cast<qsizetype>(examination->files.size()));
        for (const FileStateReport& file : examination->files) {
            auto* item = new QTreeWidgetItem;
            item->setText(kFileColumn, Qt8(ShownPath(file.path)));
            item->setToolTip(kFileColumn, item->text(kFileColumn));
            item->setText(kFileStateColumn, Qt8(HistoryWindowTexte(FileStateText(file.state), language_)));
            items << item;
        }
        files_->addTopLevelItems(items);
        if (examination->run.Damaged() || examination->run.PartlyDamaged()) note_->setText(Qt8(RunStateText(examination->run, language_)));
    }
    emit FilesShown();
}

// While an undo goes, its button is off: a second click would only ask again
// and be refused, the run being busy.
void HistoryForm::UndoSelected() {
    const RunRecord* run = SelectedRun();
    if (undoing_ || !run || run->Damaged()) return;
    undoing_ = true;
    undoButton_->setEnabled(false);
    const RunRecord asked = *run;
    try {
        AskAndUndo(this, place_, asked, language_, ask_, tell_, doWork_);
    } catch (...) {
        undoing_ = false;
        ReadRuns();
        throw;
    }
    undoing_ = false;
    ReadRuns();
}

}  // namespace morvane
