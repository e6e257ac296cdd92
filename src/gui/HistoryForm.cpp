#include "gui/HistoryForm.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>

#include "gui/ChangesForm.h"
#include "gui/ControlHints.h"
#include "gui/ScreenPlace.h"
#include "gui/UiText.h"
#include "platform/UserData.h"
#include "runs/HistoryLines.h"
#include "runs/HistoryList.h"
#include "runs/HistoryUndo.h"
#include "runs/Runs.h"
#include "texts/ChangesWindowTexts.h"
#include "texts/HistoryTexts.h"
#include "texts/HistoryWindowTexts.h"

namespace morvane {

using FileLine = std::pair<QString, FileState>;

namespace {

constexpr int kDesignWidth = 720, kDesignHeight = 480;
enum RunColumn { kTimeColumn, kKindColumn, kWhatColumn, kFilesColumn, kStateColumn, kRunColumns };
enum FileColumn { kFileColumn, kFileStateColumn, kFileColumns };
constexpr int kIdRole = Qt::UserRole;
// What a click on a heading sorts by: the runs' order for the time, the number for
// the files, the place in path order for the paths, the text otherwise.
constexpr int kSortRole = Qt::UserRole + 1;
// The Kind, Files and State columns take what their texts and headings need,
// up to these shares of their list: a long reason must not squeeze the paths,
// but the usual states ("not undone", "damaged, passed over") show whole.
constexpr double kKindShare = 0.18, kFilesShare = 0.12, kStateShare = 0.28, kFileStateShare = 0.3;

// As the command line's history shows it; a damaged run whose start is
// unknown goes by its id, which is its start in UTC.
QString TimeText(const RunRecord& run) {
    const std::time_t started = run.StartedAt();
    if (started == 0) return Qt8(run.id);
    const std::tm local = LocalTime(started);
    // The usual result, such as "2024-03-05 07:08:09", takes 19 characters and the final zero.
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 give 2024 and 03.
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return QString::fromLatin1(text);
}

HistoryWindowText KindText(RunKind kind) {
    // With no default label, a compiler can warn when a new RunKind is not handled here; until
    // then such a value reads as a batch.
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

constexpr FileState kFileStates[] = {FileState::CanBeRestored, FileState::Restored, FileState::ChangedSince,
                                     FileState::Missing, FileState::CannotCheck};

QTreeView* List(QWidget* parent, const char* name, QAbstractItemModel* model) {
    auto* list = new QTreeView(parent);
    list->setObjectName(QLatin1String(name));
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);  // a run of many thousand files stays quick to show
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    // Long paths keep their beginning and their file name.
    list->setTextElideMode(Qt::ElideMiddle);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    return list;
}

// Words, unlike paths, read best cut at their end.
class WordsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideRight;
    }
};

}  // namespace

// The files of the selected run: one line each, made into text only when the
// list asks for it, so that 100,000 files cost no more than their paths.
class FileStateModel : public QAbstractTableModel {
public:
    FileStateModel(Language language, QStringList headings, QObject* parent)
        : QAbstractTableModel(parent), headings_(std::move(headings)) {
        for (std::size_t i = 0; i < std::size(kFileStates); ++i)
            states_[static_cast<std::size_t>(kFileStates[i])] =
                Qt8(HistoryWindowTexte(FileStateText(kFileStates[i]), language));
    }

    void SetFiles(std::vector<FileLine> files) {
        beginResetModel();
        files_ = std::move(files);
        endResetModel();
    }
    void Clear() { SetFiles({}); }
    const QString& StateText(FileState state) const { return states_[static_cast<std::size_t>(state)]; }
    const QString* StateTexts() const { return states_.data(); }
    static constexpr std::size_t kStateCount = std::size(kFileStates);

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(files_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kFileColumns; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const FileLine& file = files_[static_cast<std::size_t>(index.row())];
        const bool path = index.column() == kFileColumn;
        switch (role) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole: return path ? file.first : StateText(file.second);
            case kSortRole: return path ? QVariant(index.row()) : QVariant(StateText(file.second));
            default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headings_.size())
            return headings_[section];
        return {};
    }

private:
    const QStringList headings_;
    std::array<QString, kStateCount> states_;
    std::vector<FileLine> files_;
};

// Sorts by kSortRole and keeps the rows whose line holds the filter's text,
// in any case; `alsoAccepts` may keep others (a run by the paths of its files).
class LineFilter : public QSortFilterProxyModel {
public:
    explicit LineFilter(QObject* parent) : QSortFilterProxyModel(parent) {
        setSortRole(kSortRole);
        setFilterCaseSensitivity(Qt::CaseInsensitive);
    }

    void SetText(const QString& text) {
        if (text == text_) return;
        text_ = text;
        invalidateFilter();
    }
    const QString& Text() const { return text_; }
    std::function<bool(int sourceRow, const QString& text)> alsoAccepts;

    bool LineHolds(int sourceRow, const QString& text) const {
        for (int column = 0; column < sourceModel()->columnCount(); ++column)
            if (sourceModel()->index(sourceRow, column).data().toString().contains(text, Qt::CaseInsensitive))
                return true;
        return false;
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override {
        if (text_.isEmpty() || LineHolds(sourceRow, text_)) return true;
        return alsoAccepts && alsoAccepts(sourceRow, text_);
    }

private:
    QString text_;
};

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

    filterLabel_ = new QLabel(text(HistoryWindowText::FilterLabel), this);
    filterLabel_->setObjectName(QStringLiteral("FilterLabel"));
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("Filter"));
    filter_->setClearButtonEnabled(true);
    filter_->setAccessibleName(SpokenName(filterLabel_->text()));
    filter_->setAccessibleDescription(text(HistoryWindowText::FilterHint));
    filter_->setToolTip(text(HistoryWindowText::FilterHint));
    filterLabel_->setBuddy(filter_);

    runsLabel_ = new QLabel(text(HistoryWindowText::RunsLabel), this);
    runsLabel_->setObjectName(QStringLiteral("RunsLabel"));
    runsLabel_->setWordWrap(true);
    runModel_ = new QStandardItemModel(0, kRunColumns, this);
    runModel_->setHorizontalHeaderLabels({text(HistoryWindowText::ColumnTime), text(HistoryWindowText::ColumnKind),
                                          text(HistoryWindowText::ColumnWhat), text(HistoryWindowText::ColumnFiles),
                                          text(HistoryWindowText::ColumnState)});
    runFilter_ = new LineFilter(this);
    runFilter_->setSourceModel(runModel_);
    // A run is found by its own line or by the paths of its files.
    runFilter_->alsoAccepts = [this](int row, const QString& wanted) {
        // The listing holds each run's counts only: the paths are read once,
        // when a filter first needs them, and kept as one text per run.
        if (runFiles_.size() != listing_.runs.size()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            runFiles_.assign(listing_.runs.size(), QString());
            for (std::size_t i = 0; i < listing_.runs.size(); ++i) {
                const RunRecord& listed = listing_.runs[i];
                if (listed.Damaged() || listed.FileCount() == 0) continue;
                const std::optional<RunRecord> whole =
                    listed.summary ? ReadWholeRun(place_, listed.id) : std::optional<RunRecord>(listed);
                if (!whole) continue;
                QStringList paths;
                paths.reserve(static_cast<qsizetype>(whole->files.size()));
                for (const KeptFile& file : whole->files) paths << Qt8(ShownPath(file.path));
                runFiles_[i] = paths.join(u'\n');
            }
            QApplication::restoreOverrideCursor();
        }
        return row >= 0 && static_cast<std::size_t>(row) < runFiles_.size() &&
               runFiles_[static_cast<std::size_t>(row)].contains(wanted, Qt::CaseInsensitive);
    };
    runs_ = List(this, "RunList", runFilter_);
    auto* words = new WordsDelegate(this);
    runs_->setItemDelegateForColumn(kKindColumn, words);
    runs_->setItemDelegateForColumn(kStateColumn, words);
    runs_->setAccessibleName(SpokenName(runsLabel_->text()));
    runsLabel_->setBuddy(runs_);
    QHeaderView* runHeader = runs_->header();
    for (int column = 0; column < kRunColumns; ++column)
        runHeader->setSectionResizeMode(column, column == kWhatColumn ? QHeaderView::Stretch
                                                : column == kTimeColumn ? QHeaderView::ResizeToContents
                                                                        : QHeaderView::Interactive);
    // Newest first, as the history is read.
    runHeader->setSortIndicator(kTimeColumn, Qt::DescendingOrder);
    runs_->setSortingEnabled(true);

    filesLabel_ = new QLabel(text(HistoryWindowText::FilesLabel), this);
    filesLabel_->setObjectName(QStringLiteral("FilesLabel"));
    fileModel_ = new FileStateModel(language, {text(HistoryWindowText::ColumnFile), text(HistoryWindowText::ColumnState)},
                                    this);
    fileFilter_ = new LineFilter(this);
    fileFilter_->setSourceModel(fileModel_);
    files_ = List(this, "FileList", fileFilter_);
    files_->setItemDelegateForColumn(kFileStateColumn, words);
    files_->setAccessibleName(SpokenName(filesLabel_->text()));
    filesLabel_->setBuddy(files_);
    QHeaderView* fileHeader = files_->header();
    fileHeader->setSectionResizeMode(kFileColumn, QHeaderView::Stretch);
    fileHeader->setSectionResizeMode(kFileStateColumn, QHeaderView::Interactive);
    // In path order, as the model holds them.
    fileHeader->setSortIndicator(kFileColumn, Qt::AscendingOrder);
    files_->setSortingEnabled(true);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("Note"));
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    changesButton_ = new QPushButton(Qt8(ChangesWindowTexte(ChangesWindowText::HistoryButton, language)), this);
    changesButton_->setObjectName(QStringLiteral("ChangesButton"));
    changesButton_->setAutoDefault(true);
    undoButton_ = new QPushButton(text(HistoryWindowText::UndoButton), this);
    undoButton_->setObjectName(QStringLiteral("UndoButton"));
    undoButton_->setAutoDefault(true);
    closeButton_ = new QPushButton(UiText(text::kClose, language), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    // Enter on a run or a file is no click on Close: only a focused button answers it.
    closeButton_->setAutoDefault(true);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel_);
    filterRow->addWidget(filter_, 1);
    // The note has a line of its own, the whole width, above the buttons: a
    // line always, so that the lists keep their height whether it says
    // something or not, and more where a reason needs them.
    note_->setMinimumHeight(note_->fontMetrics().lineSpacing());
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("Buttons"));
    buttons->addStretch(1);
    buttons->addWidget(changesButton_, 0, Qt::AlignBottom);
    buttons->addWidget(undoButton_, 0, Qt::AlignBottom);
    buttons->addWidget(closeButton_, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(runsLabel_);
    layout->addWidget(runs_, 3);
    layout->addWidget(filesLabel_);
    layout->addWidget(files_, 2);
    layout->addWidget(note_);
    layout->addLayout(buttons);
    setTabOrder(filter_, runs_);
    setTabOrder(runs_, files_);
    setTabOrder(files_, changesButton_);
    setTabOrder(changesButton_, undoButton_);
    setTabOrder(undoButton_, closeButton_);
    // The designed size where the screen has room for it (it does not at scale
    // 2 on 1024 x 768); the window lies whole on the usable area otherwise.
    ResizeToScreen(*this, parent, kDesignWidth, kDesignHeight);

    connect(runs_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &HistoryForm::ShowSelectedRun);
    connect(filter_, &QLineEdit::textChanged, this, &HistoryForm::Filter);
    connect(changesButton_, &QPushButton::clicked, this, &HistoryForm::ShowChanges);
    connect(undoButton_, &QPushButton::clicked, this, &HistoryForm::UndoSelected);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
    ReadRuns();
}

HistoryForm::~HistoryForm() = default;

// Centred on the main window as dialogs are, then moved in where that
// leaves part of it off the screen. The runs have the keyboard at first.
void HistoryForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    BringOntoScreen(*this, pos());
    runs_->setFocus();
    FitColumns();
}

void HistoryForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitColumns();
}

// Enter presses a focused button and nothing else: on a run, a file or in
// the filter it neither closes the window nor starts an undo.
void HistoryForm::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The Kind, Files and State columns as wide as their longest texts, but no
// wider than their shares of the list: what is cut shows whole in its
// tooltip. In a narrow window the paths keep a quarter of the runs' list,
// the state giving way first, then the kind.
void HistoryForm::FitColumns() {
    const auto fit = [](QTreeView* list, int column, const QStringList& texts, double share) {
        const QFontMetrics metrics(list->font());
        int wanted = list->header()->sectionSizeHint(column);
        for (const QString& shown : texts) wanted = std::max(wanted, metrics.horizontalAdvance(shown) + 16);
        const int most = static_cast<int>(list->viewport()->width() * share);
        return std::max(list->header()->minimumSectionSize(), std::min(wanted, most));
    };
    QStringList kinds, counts{QStringLiteral("0000")}, runStates;
    for (int row = 0; row < runModel_->rowCount(); ++row) {
        kinds << runModel_->item(row, kKindColumn)->text();
        counts << runModel_->item(row, kFilesColumn)->text();
        runStates << runModel_->item(row, kStateColumn)->text();
    }
    int kind = fit(runs_, kKindColumn, kinds, kKindShare), state = fit(runs_, kStateColumn, runStates, kStateShare);
    const int files = fit(runs_, kFilesColumn, counts, kFilesShare);
    QHeaderView* header = runs_->header();
    const int room = runs_->viewport()->width(), least = header->minimumSectionSize();
    int over = header->sectionSize(kTimeColumn) + kind + files + state - (room - room / 4);
    for (int* words : {&state, &kind}) {
        const int given = std::clamp(over, 0, std::max(0, *words - least));
        *words -= given;
        over -= given;
    }
    header->resizeSection(kKindColumn, kind);
    header->resizeSection(kFilesColumn, files);
    header->resizeSection(kStateColumn, state);
    QStringList fileStates;
    for (std::size_t i = 0; i < FileStateModel::kStateCount; ++i) fileStates << fileModel_->StateTexts()[i];
    files_->header()->resizeSection(kFileStateColumn, fit(files_, kFileStateColumn, fileStates, kFileStateShare));
}

// Lists the runs afresh, the selected one staying selected while it is listed.
void HistoryForm::ReadRuns() {
    const QModelIndex before = runs_->currentIndex();
    const QString selected = before.isValid() ? before.siblingAtColumn(kTimeColumn).data(kIdRole).toString() : QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    listing_ = ReadHistory(place_);
    QApplication::restoreOverrideCursor();
    runFiles_.clear();
    {
        const QSignalBlocker quiet(runs_->selectionModel());
        runModel_->removeRows(0, runModel_->rowCount());
        // The listing comes newest first, in the order the runs were made.
        qulonglong fromOldest = listing_.runs.size();
        for (const RunRecord& run : listing_.runs) {
            QList<QStandardItem*> items;
            for (int column = 0; column < kRunColumns; ++column) items << new QStandardItem;
            items[kTimeColumn]->setText(TimeText(run));
            items[kTimeColumn]->setData(Qt8(run.id), kIdRole);
            // In the order the runs were made, whatever the clock said at their start.
            items[kTimeColumn]->setData(--fromOldest, kSortRole);
            items[kFilesColumn]->setData(qulonglong{0}, kSortRole);  // a damaged run's files are not known
            // A damaged run has nothing else worth showing that can be trusted.
            if (!run.Damaged()) {
                items[kKindColumn]->setText(Qt8(HistoryWindowTexte(KindText(run.kind), language_)));
                items[kWhatColumn]->setText(WhatText(run));
                items[kWhatColumn]->setToolTip(items[kWhatColumn]->text());
                items[kFilesColumn]->setText(QString::number(run.FileCount()));
                items[kFilesColumn]->setData(static_cast<qulonglong>(run.FileCount()), kSortRole);
                items[kFilesColumn]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // Why a run is damaged can be long: the list says that it is, the
            // tooltip and the note beside the buttons say why.
            const std::string state = RunStateText(run, language_);
            items[kStateColumn]->setText(run.Damaged()   ? Qt8(HistoryTexte(HistoryText::Damaged, language_))
                                         : state.empty() ? Qt8(HistoryWindowTexte(HistoryWindowText::NotUndone, language_))
                                                         : Qt8(state));
            items[kStateColumn]->setToolTip(state.empty() ? items[kStateColumn]->text() : Qt8(state));
            for (QStandardItem* item : items)
                if (!item->data(kSortRole).isValid()) item->setData(item->text(), kSortRole);
            runModel_->appendRow(items);
        }
    }
    // The one selected before while it is still there, the first shown otherwise.
    QModelIndex current = runFilter_->index(0, 0);
    for (int row = 0; row < runFilter_->rowCount(); ++row)
        if (runFilter_->index(row, kTimeColumn).data(kIdRole).toString() == selected) current = runFilter_->index(row, 0);
    {
        const QSignalBlocker quiet(runs_->selectionModel());
        runs_->setCurrentIndex(current);
    }
    FitColumns();
    ShowSelectedRun();
}

int HistoryForm::SelectedRunRow() const {
    const QModelIndex current = runs_->currentIndex();
    if (!current.isValid()) return -1;
    const int row = runFilter_->mapToSource(current).row();
    return row >= 0 && static_cast<std::size_t>(row) < listing_.runs.size() ? row : -1;
}

const RunRecord* HistoryForm::SelectedRun() const {
    const int row = SelectedRunRow();
    return row < 0 ? nullptr : &listing_.runs[static_cast<std::size_t>(row)];
}

// Both lists keep what holds the text; the files of a run found by its own
// line all show, those of a run found by its files only the files found.
void HistoryForm::Filter(const QString& text) {
    runFilter_->SetText(text);
    if (!runs_->currentIndex().isValid() && runFilter_->rowCount() > 0) runs_->setCurrentIndex(runFilter_->index(0, 0));
    FilterFiles();
}

void HistoryForm::FilterFiles() {
    const int row = SelectedRunRow();
    const QString& text = runFilter_->Text();
    fileFilter_->SetText(row >= 0 && !runFilter_->LineHolds(row, text) ? text : QString());
}

void HistoryForm::ShowSelectedRun() {
    fileModel_->Clear();
    FilterFiles();
    const std::uint64_t examination = ++examination_;
    const RunRecord* run = SelectedRun();
    undoButton_->setEnabled(!undoing_ && run && !run->Damaged() && !run->Undone() &&
                            (run->FileCount() != 0 || run->PartlyDamaged()));
    changesButton_->setEnabled(run && !run->Damaged() && run->FileCount() != 0);
    examining_ = false;
    if (!run) {
        // Nothing listed: why, and where the history was looked for; or
        // nothing that the filter lets through.
        if (!listing_.runs.empty())
            note_->clear();
        else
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
    // The thread owns copies of what it reads, and puts the files in path
    // order there; its outcome comes back through the event loop, and not at
    // all once the window is gone.
    struct Outcome {
        std::optional<RunExamination> examination;
        std::vector<FileLine> files;
    };
    auto outcome = std::make_shared<Outcome>();
    QThread* worker = QThread::create([place = place_, id = run->id, outcome] {
        outcome->examination = ExamineRun(place, id);
        if (!outcome->examination) return;
        std::vector<FileStateReport>& found = outcome->examination->files;
        std::stable_sort(found.begin(), found.end(),
                         [](const FileStateReport& a, const FileStateReport& b) { return a.path < b.path; });
        outcome->files.reserve(found.size());
        for (const FileStateReport& file : found) outcome->files.emplace_back(Qt8(ShownPath(file.path)), file.state);
        found.clear();
    });
    connect(worker, &QThread::finished, this, [this, examination, outcome, id = run->id] {
        if (examination == examination_)
            ShowExamination(id, std::move(outcome->examination), std::move(outcome->files));
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void HistoryForm::ShowExamination(const std::string& id, std::optional<RunExamination> examination,
                                  std::vector<FileLine> files) {
    examining_ = false;
    note_->clear();
    if (!examination) {
        // Removed by another Morvane since the window read the history.
        note_->setText(Qt8(HistoryTexte(HistoryText::RunNotFound, language_)) + Qt8(id));
        undoButton_->setEnabled(false);
    } else {
        fileModel_->SetFiles(std::move(files));
        if (examination->run.Damaged() || examination->run.PartlyDamaged())
            note_->setText(Qt8(RunStateText(examination->run, language_)));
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

void HistoryForm::ShowChanges() {
    const RunRecord* run = SelectedRun();
    if (!run || run->Damaged()) return;
    // The list is in path order, sorted or filtered as the user chose: the file is found by its path.
    const QModelIndex current = files_->currentIndex();
    const QString shown = current.isValid() ? current.siblingAtColumn(kFileColumn).data().toString() : QString();
    RunChangeSource source = RunChangeSource::OfHistoryRun(place_, *run);
    std::size_t selected = 0;
    for (std::size_t i = 0; i < source.Count(); ++i)
        if (Qt8(ShownPath(source.Path(i))) == shown) selected = i;
    ChangesForm window(language_, std::move(source), this, selected);
    window.exec();
}

}  // namespace morvane
