/*
 * Drives the desktop windows from tests and reads back what they show as plain values that can be
 * compared. A modal window blocks the call that opens it, so the helpers work in reverse order: a
 * polling timer is armed first, then the action starts, and the timer's callback reads, uses and
 * closes the window from inside its event loop. Controls are looked up by object name, so the
 * names here must match those the windows set. The fixture's init() resets the answer queues, logs
 * and folders that the program's services share with the test.
 */
#include "GuiFixture.h"

namespace morvane::gui_testing {

// Labels alternate between counts (even numbers) and captions (odd): first = 2 reads Label2 to
// Label12, first = 3 reads Label3 to Label13, six texts either way.
QStringList Texts(const ErgebnisForm& window, int first) {
    QStringList texts;
    for (int i = first; i <= 13; i += 2)
        texts << window.findChild<QLabel*>(QStringLiteral("Label%1").arg(i))->text();
    return texts;
}

ResultsSeen SeeResults(ErgebnisForm& window) {
    ResultsSeen seen;
    seen.shown = window.isVisible() && window.isModal();
    seen.waitCursor = QApplication::overrideCursor() != nullptr;
    seen.title = window.windowTitle();
    seen.counts = Texts(window, 2);
    for (int i = 2; i <= 12; i += 2) {
        const QLabel* count = window.findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
        // QRect::right() is left + width - 1, so the 1 gives the true edge: left 10 and width 30
        // yield 40, not 39.
        seen.countRightEdges << QString::number(count->geometry().right() + 1);
    }
    seen.captions = Texts(window, 3);
    seen.memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
    seen.expanded = window.IsExpanded();
    seen.height = window.OuterHeight();
    seen.detailText = window.findChild<QPushButton*>(QStringLiteral("DetailButton"))->text();
    return seen;
}

void WhenShown(QWidget* window, const std::function<void()>& whileShown) {
    auto* poll = new QTimer(window);
    // With the window as parent and context, the timer and its callback go away if the window is
    // destroyed first.
    QObject::connect(poll, &QTimer::timeout, window, [poll, window, whileShown] {
        if (!window->isVisible() || QApplication::activeModalWidget() != window) return;
        // The poll stops before the callback runs, because a callback that turns the event loop
        // would otherwise be entered again by the next tick. deleteLater is needed since the timer
        // is still emitting its signal.
        poll->stop();
        poll->deleteLater();
        whileShown();
    });
    poll->start(5);
}

ResultsSeen RunAndSeeResults(Program& program, const std::function<void()>& start,
                             const std::function<void(ErgebnisForm&)>& whileShown) {
    ResultsSeen seen;
    // The callback refers to locals of this function, so `start` must not return before the
    // results window has been shown and closed.
    WhenShown(program.results, [&] {
        seen = SeeResults(*program.results);
        if (whileShown) whileShown(*program.results);
        program.results->findChild<QPushButton*>(QStringLiteral("OKErgebnis"))->click();
    });
    start();
    return seen;
}

QString Joined(const DetailList& details) {
    QStringList lines;
    for (const auto& line : details.Lines()) lines << QString::fromStdString(line);
    return lines.join(u'\n');
}

QString CaptionOf(QWidget* control) {
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
    return {};
}

RunResult EveryModuleReport(Language language) {
    RunResult result;
    // Each image has three module slots, so the 19 codes take seven images. The last begins at
    // index 18: slot 0 gets code 200, slots 1 and 2 get 255. Only the first image is a backup, and
    // all reports collect in one detail list.
    for (std::size_t first = 0; first < std::size(kModuleCodes); first += 3) {
        DataImage image = testing::MakeImage('5', '1', first == 0 ? kKindBackup : kKindParameterSet);
        for (std::size_t slot = 0; slot < 3; ++slot) {
            // Code 255 names no module: the slot gets no line.
            const std::uint8_t code = first + slot < std::size(kModuleCodes) ? kModuleCodes[first + slot] : 255;
            testing::FitModule(image, int(slot), code, 2200101 + int(slot));
        }
        AppendHeaderLines(image, "E:\\PARASET\\1.SET", language, result.details);
    }
    return result;
}

void WhenModalShows(const std::function<void(QWidget&)>& whileOpen) {
    // The application owns this timer because the awaited window need not exist yet; whichever
    // modal window shows first is passed on.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, whileOpen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        whileOpen(*modal);
    });
    poll->start(10);
}

QMimeData* UrlsOf(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

bool DragAndDrop(QWidget& window, const QPoint& where, QMimeData* data) {
    // Takes ownership of `data`, so it is freed on both returns and callers can pass UrlsOf()
    // directly.
    const std::unique_ptr<QMimeData> owned(data);
    QDragEnterEvent enter(where, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // A refused drag ends here without a drop; true needs both events accepted.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(where), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

void WithHistoryWindow(Program& program, const std::function<void(HistoryForm&)>& whileOpen) {
    bool opened = false;
    WhenModalShows([&](QWidget& modal) {
        auto* window = qobject_cast<HistoryForm*>(&modal);
        if (!window) {
            // Closing an unexpected modal window lets trigger() return, and `opened` stays false
            // for the check below.
            modal.close();
            return;
        }
        opened = true;
        if (QTest::qWaitFor([window] { return !window->Examining(); }, kExaminationWait)) whileOpen(*window);
        window->reject();
    });
    program.Action("Verlauf1")->trigger();
    // QVERIFY2 records the failure but returns only from this helper; the calling test function
    // goes on.
    QVERIFY2(opened, "the History window did not open");
}

QTreeView* RunList(HistoryForm& window) { return window.findChild<QTreeView*>(QStringLiteral("RunList")); }

QTreeView* FileList(HistoryForm& window) { return window.findChild<QTreeView*>(QStringLiteral("FileList")); }

QStringList Row(const QTreeView* list, int row) {
    QStringList texts;
    const QAbstractItemModel* model = list->model();
    for (int column = 0; column < model->columnCount(); ++column) texts << model->index(row, column).data().toString();
    return texts;
}

QStringList Headings(const QTreeView* list) {
    QStringList texts;
    const QAbstractItemModel* model = list->model();
    for (int column = 0; column < model->columnCount(); ++column)
        texts << model->headerData(column, Qt::Horizontal).toString();
    return texts;
}

int RowCount(const QTreeView* list) { return list->model()->rowCount(); }

QStringList FileRows(HistoryForm& window) {
    QStringList rows;
    const QTreeView* list = FileList(window);
    for (int row = 0; row < RowCount(list); ++row) rows << Row(list, row).join(QStringLiteral(": "));
    return rows;
}

bool SelectRun(HistoryForm& window, int row) {
    RunList(window)->setCurrentIndex(RunList(window)->model()->index(row, 0));
    // Waits with the event loop turning, for at most 300,000 ms, and gives false on timeout.
    // Examining() is checked at once, so the selection must have started the examination before
    // setCurrentIndex returns.
    return QTest::qWaitFor([&window] { return !window.Examining(); }, kExaminationWait);
}

QString Shown(const std::filesystem::path& path) { return QString::fromStdString(ShownPath(path)); }

std::string FileText(const std::filesystem::path& path) {
    // Binary mode keeps line ends as stored. A file that cannot be opened gives an empty string,
    // just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Qt Test calls this slot before each test function and skips that function if a check here fails.
void GuiFixture::init() {
    // Replacing the pointer also deletes the previous test's folder with its settings file.
    settingsDir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(settingsDir_->isValid());
    settingsFile_ = settingsDir_->filePath(QStringLiteral("morvane.ini"));
    drives_ = {"E:", "F:"};
    // Answers left unused by one test must not reach the next. With an empty queue, the services
    // answer as if the user had cancelled: an empty path or false.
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
    saveProposed_.clear();
}

void GuiFixture::CheckTexts(const Program& program, Language language) {
    const auto text = [language](int entry) { return UiText(entry, language); };
    QCOMPARE(program.session.language, language);
    QCOMPARE(program.form->windowTitle(), ProgramCaption(text::kTitleSuffix, language));
    // Relies on the Language values following the order of kLanguageItems, so that value 1 expects
    // only Englisch1 checked.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(program.Action(kLanguageItems[i])->isChecked(), i == static_cast<int>(language));
    for (const TextRow& row : kMenuRows) {
        QAction* action = program.Action(row.name);
        QCOMPARE(action->text(), text(row.caption));
        QCOMPARE(action->property("hint").toString(), text(row.hint));
        QCOMPARE(action->statusTip(), LongHint(text(row.hint)));
    }
    for (const TextRow& row : kControlRows) {
        QWidget* control = program.Find<QWidget>(row.name);
        if (row.caption >= 0) QCOMPARE(CaptionOf(control), text(row.caption));
        // The two -1 entries differ: a missing caption is not checked at all, while a missing hint
        // must really be empty, as for Label1.
        const QString hint = row.hint >= 0 ? text(row.hint) : QString();
        QCOMPARE(control->property("hint").toString(), hint);
        QCOMPARE(control->statusTip(), LongHint(hint));
        QVERIFY2(control->toolTip().isEmpty(), row.name);  // no hint pop-ups
    }
    // Each language item's hint stays in the language it names.
    QCOMPARE(program.Action("Englisch1")->property("hint").toString(), QStringLiteral("Switch to English language"));
}

}  // namespace morvane::gui_testing
