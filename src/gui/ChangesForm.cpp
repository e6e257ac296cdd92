/*
 * Shows, field by field, what a conversion changed or would change in the files of one run. A
 * RunChangeSource is made from a fresh report or from a run in the history, and works out the
 * changes of a file when asked for them. Selecting a file makes ShowSelectedFile ask for its
 * changes, fill the tree block by block, measure and fit the columns and apply the filter again.
 * The row in the file list is the index into the source, so both must keep the same order. Copying
 * reads the tree's items, so it gives the texts and the filtering seen on screen.
 */
#include "gui/ChangesForm.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/ScreenPlace.h"
#include "gui/UiText.h"
#include "platform/PathText.h"
#include "runs/HistoryList.h"
#include "runs/FileTreatment.h"
#include "runs/HistoryFormat.h"
#include "texts/ChangesTexts.h"
#include "texts/ChangesWindowTexts.h"

namespace morvane {
namespace {

constexpr int kDesignWidth = 760, kDesignHeight = 540;
// The order is that of the header labels and of the texts ChangeColumns returns; a new column goes
// into all three, before kColumns, which is their count.
enum Column { kFieldColumn, kKindColumn, kBeforeColumn, kAfterColumn, kStepColumn, kColumns };

QString Text(ChangesWindowText entry, Language language) { return Qt8(ChangesWindowTexte(entry, language)); }

// A text in `trouble` is how a result says that it has no changes to list; ShowSelectedFile then
// shows the text in the note instead of filling the tree.
FileChanges NoChanges(const std::string& why, Language language) {
    FileChanges none;
    none.trouble = std::string(ChangesTexte(ChangesText::NoConversion, language)) + why;
    return none;
}

// What a conversion would change in `path` now, or why it would change nothing.
FileChanges ChangesNow(const std::filesystem::path& path, const std::string& otherwise, Language language) {
    // The file is examined as it is on disk now, so the result can differ from what the run
    // reported. Any outcome but WouldConvert gives the reason in `otherwise`.
    ContentChanges found = ChangesOfFileOnDisk(path, language);
    if (found.treated.outcome != FileOutcome::WouldConvert) return NoChanges(otherwise, language);
    FileChanges changes;
    changes.changes = std::move(found.changes);
    return changes;
}

// One line of a change, as the copy gives it and the filter searches it.
QStringList ChangeColumns(const FieldChange& change, Language language) {
    // Five texts, in the order of Column: the offset in the image and in the block, the kind, the
    // value before, the value after, the step.
    return {Qt8(ImageOffsetText(change.offset)) + QStringLiteral("  ") + Qt8(BlockOffsetText(change)),
            Qt8(KindWord(change.kind, language)), Qt8(FieldValueText(change.kind, change.before)),
            Qt8(FieldValueText(change.kind, change.after)), Qt8(StepWords(change, language))};
}

// Built from the item's texts, so the copy says what the tree shows: four spaces, the offsets, the
// kind, "before → after", and the step in brackets.
QString ChangeLine(const QTreeWidgetItem& item) {
    QString line = QStringLiteral("    ") + item.text(kFieldColumn) + QStringLiteral("  ") + item.text(kKindColumn) +
                   QStringLiteral("  ") + item.text(kBeforeColumn) + QStringLiteral(" \u2192 ") +
                   item.text(kAfterColumn);
    // A change without a step gets no empty brackets.
    if (!item.text(kStepColumn).isEmpty()) line += QStringLiteral("  (") + item.text(kStepColumn) + u')';
    return line;
}

}  // namespace

RunChangeSource RunChangeSource::OfReport(const RunReport& report, bool checkOnly, HistoryPlace place) {
    RunChangeSource source;
    source.place_ = std::move(place);
    source.checkOnly_ = checkOnly;
    source.files_.reserve(report.files.size());
    for (const FileReport& file : report.files) {
        source.files_.push_back(
            {file.path, file.outcome, file.message, file.facts.historyCopy, file.facts.backupCopy});
        // The run's id comes from the first file whose history copy yields one. It stays empty
        // when no file has such a copy, and Undone then answers false.
        if (source.runId_.empty()) source.runId_ = RunIdOfCopy(file.facts.historyCopy);
    }
    return source;
}

RunChangeSource RunChangeSource::OfHistoryRun(HistoryPlace place, RunRecord run) {
    // A run as the history lists it holds its counts only: its files are read now.
    if (run.summary)
        if (std::optional<RunRecord> whole = ReadWholeRun(place, run.id)) run = std::move(*whole);
    // The run moves into the cache in the last step, after its id and its files have been read
    // from it. RunOf then finds it there without reading the disk.
    RunChangeSource source;
    source.place_ = std::move(place);
    source.fromHistory_ = true;
    source.runId_ = run.id;
    source.files_.reserve(run.files.size());
    // Just the path matters here: with fromHistory_ set, ChangesOf takes the rest from the run's
    // own record at the same index.
    for (const KeptFile& file : run.files) source.files_.push_back({file.path, FileOutcome::Converted, {}, {}, {}});
    (*source.runs_)[run.id] = std::move(run);
    return source;
}

// Reads a run once and keeps the answer, a failed reading included, so a damaged run is not read
// again for each of its files. The pointer returned leads into that cache; null means the run
// could not be read.
const RunRecord* RunChangeSource::RunOf(const std::string& id) const {
    auto found = runs_->find(id);
    if (found == runs_->end()) {
        RunRecord run;
        std::optional<RunRecord> read;
        // The id is tested for the form of a run id before it becomes part of a path, and a folder
        // that does not read as Sound counts as no run at all.
        if (!place_.root.empty() && history::LooksLikeRunId(id) &&
            history::ReadRun(place_.root / PathFromText(id), run) == history::FolderRead::Sound)
            read = std::move(run);
        found = runs_->emplace(id, std::move(read)).first;
    }
    return found->second ? &*found->second : nullptr;
}

bool RunChangeSource::Undone() const {
    if (runId_.empty()) return false;
    const RunRecord* run = RunOf(runId_);
    return run && run->Undone();
}

// Picks where a file's changes come from: the kept run for a history source, the file on disk for
// one that would be converted, and for a converted one the history copy or, without one, the
// backup copy. Any other outcome returns the message of the report as the reason. An index out of
// range throws, from at().
FileChanges RunChangeSource::ChangesOf(std::size_t index, Language language) const {
    const File& file = files_.at(index);
    if (fromHistory_) {
        const RunRecord* run = RunOf(runId_);
        // files_ was filled from this run in the same order, so one index serves both lists; the
        // check covers a record that holds fewer files.
        if (!run || index >= run->files.size()) return {std::string(ChangesTexte(ChangesText::CopyDamaged, language)), {}};
        return ChangesOfKeptFile(place_, *run, run->files[index], language);
    }
    if (file.outcome == FileOutcome::WouldConvert) return ChangesNow(file.path, file.message, language);
    if (file.outcome != FileOutcome::Converted) return NoChanges(file.message, language);
    // The kept file is found by its path, not by `index`, which counts the files of the report. A
    // run that cannot be read, or does not hold the path, ends in the CopyDamaged text.
    if (!file.historyCopy.empty()) {
        if (const RunRecord* run = RunOf(RunIdOfCopy(file.historyCopy)))
            for (const KeptFile& kept : run->files)
                if (kept.path == file.path) return ChangesOfKeptFile(place_, *run, kept, language);
        return {std::string(ChangesTexte(ChangesText::CopyDamaged, language)), {}};
    }
    // The history was off: the backup copy beside the file is its original.
    if (!file.backupCopy.empty()) {
        // The original is put through the conversion again to find its changes. If that yields
        // none, the CopyDamaged text below is returned instead of the trouble found here.
        FileChanges found = ChangesNow(file.backupCopy, file.message, language);
        if (found.trouble.empty()) return found;
    }
    return {std::string(ChangesTexte(ChangesText::CopyDamaged, language)), {}};
}

// The files of the run, their names made only when a row is painted: a list
// of a hundred thousand files opens at once.
class ChangedFilesModel : public QAbstractListModel {
public:
    // The source is held by reference and the model sends no signal of a change, so the source
    // must outlive it and keep its files while the view is open.
    ChangedFilesModel(const RunChangeSource& source, QObject* parent) : QAbstractListModel(parent), source_(source) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        // The list is flat: a row has no rows below it.
        return parent.isValid() ? 0 : static_cast<int>(source_.Count());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // The tooltip gives the same full path as the row, which the view may shorten in the
        // middle.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
        return Qt8(ShownPath(source_.Path(static_cast<std::size_t>(index.row()))));
    }

private:
    const RunChangeSource& source_;
};

ChangesForm::ChangesForm(Language language, RunChangeSource source, QWidget* parent, std::size_t selected)
    : QDialog(parent), language_(language), source_(std::move(source)) {
    setObjectName(QStringLiteral("ChangesForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    setWindowTitle(ProgramName() + Text(ChangesWindowText::CaptionSuffix, language));

    filesLabel_ = new QLabel(Text(ChangesWindowText::FilesLabel, language), this);
    filesLabel_->setObjectName(QStringLiteral("FilesLabel"));
    // The member is passed, not the parameter `source`, which has been moved from by now.
    model_ = new ChangedFilesModel(source_, this);
    files_ = new QListView(this);
    files_->setObjectName(QStringLiteral("ChangedFileList"));
    files_->setModel(model_);
    // Lets the view take one row's height for all of them; measuring each row would ask the model
    // for every name and undo its late naming.
    files_->setUniformItemSizes(true);
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    files_->setTextElideMode(Qt::ElideMiddle);  // a long path keeps its beginning and its file name
    filesLabel_->setBuddy(files_);

    filterLabel_ = new QLabel(Text(ChangesWindowText::FilterLabel, language), this);
    filterLabel_->setObjectName(QStringLiteral("FilterLabel"));
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("ChangesFilter"));
    filter_->setPlaceholderText(Text(ChangesWindowText::FilterPlaceholder, language));
    filter_->setClearButtonEnabled(true);
    filterLabel_->setBuddy(filter_);

    changesLabel_ = new QLabel(Text(ChangesWindowText::ChangesLabel, language), this);
    changesLabel_->setObjectName(QStringLiteral("ChangesLabel"));
    changes_ = new QTreeWidget(this);
    changes_->setObjectName(QStringLiteral("ChangesTree"));
    changes_->setColumnCount(kColumns);
    changes_->setHeaderLabels({Text(ChangesWindowText::ColumnField, language),
                               Text(ChangesWindowText::ColumnKind, language),
                               Text(ChangesWindowText::ColumnBefore, language),
                               Text(ChangesWindowText::ColumnAfter, language),
                               Text(ChangesWindowText::ColumnStep, language)});
    changes_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    changes_->setAllColumnsShowFocus(true);
    changes_->setUniformRowHeights(true);
    // The columns fit the view (FitColumns): the step takes what is left.
    QHeaderView* header = changes_->header();
    header->setStretchLastSection(false);
    for (int column = 0; column < kColumns; ++column)
        header->setSectionResizeMode(column, column == kStepColumn ? QHeaderView::Stretch : QHeaderView::Interactive);
    // The tree gets the keys and its viewport the resizing, so eventFilter has to watch both.
    changes_->installEventFilter(this);
    changes_->viewport()->installEventFilter(this);
    changesLabel_->setBuddy(changes_);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("Note"));
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    copyButton_ = new QPushButton(Text(ChangesWindowText::CopyButton, language), this);
    copyButton_->setObjectName(QStringLiteral("CopyButton"));
    copyButton_->setAutoDefault(true);
    closeButton_ = new QPushButton(UiText(text::kClose, language), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    closeButton_->setAutoDefault(true);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel_);
    filterRow->addWidget(filter_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(note_, 1);
    buttons->addWidget(copyButton_, 0, Qt::AlignBottom);
    buttons->addWidget(closeButton_, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filesLabel_);
    layout->addWidget(files_, 2);
    layout->addLayout(filterRow);
    layout->addWidget(changesLabel_);
    layout->addWidget(changes_, 3);
    layout->addLayout(buttons);
    setTabOrder(files_, filter_);
    setTabOrder(filter_, changes_);
    setTabOrder(changes_, copyButton_);
    setTabOrder(copyButton_, closeButton_);

    // The designed size where the screen has room for it; smaller on a small screen at a large scale.
    ResizeToScreen(*this, parent, kDesignWidth, kDesignHeight);

    connect(files_->selectionModel(), &QItemSelectionModel::currentChanged, this, &ChangesForm::ShowSelectedFile);
    connect(filter_, &QLineEdit::textChanged, this, &ChangesForm::ApplyFilter);
    connect(copyButton_, &QPushButton::clicked, this, &ChangesForm::CopySelection);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);

    // Handled apart because Count() - 1 would wrap round at zero. Otherwise a row too large falls
    // back to the last: 9 of 4 files selects row 3.
    if (source_.Count() == 0) {
        note_->setText(Text(ChangesWindowText::NoRun, language));
        copyButton_->setEnabled(false);
    } else {
        SelectFile(static_cast<int>(std::min(selected, source_.Count() - 1)));
    }
}

ChangesForm::~ChangesForm() = default;

void ChangesForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    BringOntoScreen(*this, pos());
}

// Enter presses a focused button and nothing else; Ctrl+C in the tree copies
// whole lines of the selection, not the one cell a list view would copy.
void ChangesForm::keyPressEvent(QKeyEvent* event) {
    // QDialog would let Enter press its default button from any field, so Enter typed in the
    // filter could close the window. It is swallowed unless a button has the focus.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ChangesForm::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on afterwards, as the viewport still has to handle its own resizing.
    if (watched == changes_->viewport() && event->type() == QEvent::Resize) FitColumns();
    if (watched == changes_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            // Qt first asks with ShortcutOverride whether the widget wants the key. Accepting
            // claims Ctrl+C for the tree, and the KeyPress that follows does the copying, so it
            // happens once.
            if (event->type() == QEvent::KeyPress) CopySelection();
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ChangesForm::SelectFile(int row) {
    const QModelIndex index = model_->index(row, 0);
    if (!index.isValid()) return;
    files_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    files_->scrollTo(index);
    ShowSelectedFile();
}

void ChangesForm::ShowSelectedFile() {
    // Cleared before anything else, so that no changes of the former file stay when nothing is
    // selected or the new file has trouble.
    changes_->clear();
    const QModelIndex index = files_->currentIndex();
    if (!index.isValid()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const FileChanges found = source_.ChangesOf(static_cast<std::size_t>(index.row()), language_);
    QApplication::restoreOverrideCursor();
    QString note;
    if (source_.CheckOnly()) note = Text(ChangesWindowText::CheckOnlyNote, language_) + u'\n';
    if (!found.trouble.empty()) {
        note += Qt8(found.trouble);
    } else {
        note += Qt8(ChangesTexte(ChangesText::FieldsChanged, language_)) + QString::number(found.changes.size());
        QList<QTreeWidgetItem*> blocks;
        for (const ChangeGroup& group : GroupByBlock(found.changes)) {
            // The first change gives the block its label, so a group must hold at least one.
            const FieldChange& first = *group.changes.front();
            // The blocks are built outside the tree and added in one go below, which spares the
            // view an update for each line.
            auto* block = new QTreeWidgetItem;
            block->setText(kFieldColumn, Qt8(BlockTitle(group.place, group.slot, first.label, language_)) +
                                             QStringLiteral(" (%1)").arg(group.changes.size()));
            block->setFirstColumnSpanned(true);
            for (const FieldChange* change : group.changes) {
                auto* item = new QTreeWidgetItem(block, ChangeColumns(*change, language_));
                item->setToolTip(kBeforeColumn, item->text(kBeforeColumn) + u'\n' + Qt8(HexText(change->before)));
                item->setToolTip(kAfterColumn, item->text(kAfterColumn) + u'\n' + Qt8(HexText(change->after)));
                item->setToolTip(kStepColumn, item->text(kStepColumn));
            }
            blocks << block;
        }
        changes_->addTopLevelItems(blocks);
        // The view keeps the spanning, not the item, so it takes hold once the blocks are in the
        // tree.
        for (QTreeWidgetItem* block : blocks) block->setFirstColumnSpanned(true);
        changes_->expandAll();
        // Measuring needs the items in the tree, and fitting needs the widths measured.
        MeasureColumns();
        FitColumns();
    }
    note_->setText(note);
    copyButton_->setEnabled(found.trouble.empty());
    // New items start out visible, so the filter's text has to be applied to them again.
    ApplyFilter();
}

// The offsets and the kind as wide as their texts, and the step too where
// there is room: the values share what is left and give way first, their
// tooltips and the copy holding them whole; the step gives way last. Nothing
// hides behind a scroll bar while the offsets and the kind fit.
void ChangesForm::FitColumns() {
    // The viewport can be resized before any file has been measured; there is nothing to fit then.
    if (wanted_.size() != kColumns) return;
    QHeaderView* header = changes_->header();
    const int least = header->minimumSectionSize();
    // With a view of 700 and wanted widths of 180, 70 and 150, 300 are left, so each value may
    // take 150. One wanting 90 gets 90, one wanting 400 gets 150, and the stretched step column
    // fills the remaining 210. When `left` falls below zero, the values keep the least width.
    const int left = changes_->viewport()->width() - wanted_[kFieldColumn] - wanted_[kKindColumn] - wanted_[kStepColumn];
    header->resizeSection(kFieldColumn, wanted_[kFieldColumn]);
    header->resizeSection(kKindColumn, wanted_[kKindColumn]);
    for (int column : {kBeforeColumn, kAfterColumn})
        header->resizeSection(column, std::max(least, std::min(wanted_[column], left / 2)));
}

// Each column's widest text with the cell's margins, and its heading; the
// fields lie two levels in, under their block, whose title spans the line.
void ChangesForm::MeasureColumns() {
    QHeaderView* header = changes_->header();
    const QFontMetrics metrics(changes_->font());
    // A character to spare: text drawn at a scale of 2 may run wider than it measures here.
    const int margin = 2 * (changes_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, changes_) + 1) +
                       metrics.averageCharWidth();
    // Starts afresh for each file, so a wide text of the former one does not linger; the heading's
    // width is the least a column asks for.
    wanted_.assign(kColumns, 0);
    for (int column = 0; column < kColumns; ++column) wanted_[column] = header->sectionSizeHint(column);
    for (int b = 0; b < changes_->topLevelItemCount(); ++b) {
        const QTreeWidgetItem* block = changes_->topLevelItem(b);
        // The blocks' titles are left out, as they span the whole line and would widen the first
        // column for nothing.
        for (int f = 0; f < block->childCount(); ++f)
            for (int column = 0; column < kColumns; ++column)
                wanted_[column] = std::max(wanted_[column], metrics.horizontalAdvance(block->child(f)->text(column)) + margin +
                                                                (column == kFieldColumn ? 2 * changes_->indentation() : 0));
    }
}

// A block whose title holds the filter's text shows all its fields; any
// other only those with a column that holds it, and none when none does.
void ChangesForm::ApplyFilter() {
    // Spaces alone count as no filter, and an empty filter shows every block whole.
    const QString wanted = filter_->text().trimmed();
    for (int b = 0; b < changes_->topLevelItemCount(); ++b) {
        QTreeWidgetItem* block = changes_->topLevelItem(b);
        const bool blockShown = wanted.isEmpty() || block->text(kFieldColumn).contains(wanted, Qt::CaseInsensitive);
        bool anyShown = false;
        for (int f = 0; f < block->childCount(); ++f) {
            QTreeWidgetItem* field = block->child(f);
            // The columns are searched just when the block's title did not match, and up to the
            // first that does.
            bool shown = blockShown;
            for (int column = 0; !shown && column < kColumns; ++column)
                shown = field->text(column).contains(wanted, Qt::CaseInsensitive);
            field->setHidden(!shown);
            anyShown = anyShown || shown;
        }
        block->setHidden(!anyShown);
    }
}

// A selected block with every field shown under it; a field selected alone
// under its block's title. Nothing selected: every line shown.
QString ChangesForm::SelectionText() const {
    const bool all = changes_->selectedItems().isEmpty();
    QStringList lines;
    for (int b = 0; b < changes_->topLevelItemCount(); ++b) {
        const QTreeWidgetItem* block = changes_->topLevelItem(b);
        if (block->isHidden()) continue;
        // A selected block stands for all its visible fields, whether or not they are selected
        // themselves; hidden ones are left out in either case.
        const bool whole = all || block->isSelected();
        QStringList fields;
        for (int f = 0; f < block->childCount(); ++f) {
            const QTreeWidgetItem* field = block->child(f);
            if (!field->isHidden() && (whole || field->isSelected())) fields << ChangeLine(*field);
        }
        // A block's title is written when at least one of its fields is, so no title stands alone.
        if (fields.isEmpty()) continue;
        lines << QStringLiteral("  ") + block->text(kFieldColumn);
        lines << fields;
    }
    // Tested before the path is put on top, so an empty copy stays empty and CopySelection leaves
    // the clipboard as it was.
    if (lines.isEmpty()) return {};
    const QModelIndex file = files_->currentIndex();
    lines.prepend(file.isValid() ? file.data().toString() : QString());
    return lines.join(u'\n') + u'\n';
}

void ChangesForm::CopySelection() {
    const QString text = SelectionText();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

}  // namespace morvane
