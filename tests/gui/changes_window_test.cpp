// The Changes window: the files of the last run or of a run of the history,
// and for the selected one what the run changed, block by block.
#include "GuiFixture.h"

#include <QHeaderView>
#include <QListView>
#include <QProcess>
#include <QStyle>
#include <QTreeWidget>

#include "gui/ChangesForm.h"
#include "runs/Batch.h"
#include "runs/HistoryGuard.h"
#include "runs/HistoryList.h"
#include "runs/RunReport.h"
#include "runs/SampleCard.h"
#include "texts/ChangesTexts.h"
#include "texts/ChangesWindowTexts.h"

namespace morvane::gui_testing {
namespace {

QTreeWidget* Tree(ChangesForm& window) { return window.findChild<QTreeWidget*>(QStringLiteral("ChangesTree")); }
QListView* Files(ChangesForm& window) { return window.findChild<QListView*>(QStringLiteral("ChangedFileList")); }
QString Note(ChangesForm& window) { return window.findChild<QLabel*>(QStringLiteral("Note"))->text(); }

QStringList ShownBlocks(QTreeWidget* tree) {
    QStringList blocks;
    for (int b = 0; b < tree->topLevelItemCount(); ++b)
        if (!tree->topLevelItem(b)->isHidden()) blocks << tree->topLevelItem(b)->text(0);
    return blocks;
}

int ShownFields(QTreeWidget* tree) {
    int fields = 0;
    for (int b = 0; b < tree->topLevelItemCount(); ++b)
        for (int f = 0; f < tree->topLevelItem(b)->childCount(); ++f)
            fields += !tree->topLevelItem(b)->isHidden() && !tree->topLevelItem(b)->child(f)->isHidden();
    return fields;
}

// Opens the window from the File menu and runs `whileOpen` on it.
void WithChangesWindow(Program& program, const std::function<void(ChangesForm&)>& whileOpen) {
    bool opened = false;
    WhenModalShows([&](QWidget& modal) {
        auto* window = qobject_cast<ChangesForm*>(&modal);
        if (!window) {
            modal.close();
            return;
        }
        opened = true;
        whileOpen(*window);
        window->reject();
    });
    program.Action("AenderungenAnzeigen1")->trigger();
    QVERIFY2(opened, "the Changes window did not open");
}

void Grab(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("MORVANE_GRAB_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QVERIFY(window.grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

// The output of a poppler tool run on `arguments`; empty when it did not run.
QByteArray Poppler(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput();
}

}  // namespace

class ChangesWindowTest : public GuiFixture {
    Q_OBJECT

private slots:
    // The demo card converted: the window lists its six files; the backup's
    // changes show block by block with their counts, which add up to the
    // count the note gives; the filter keeps the blocks or fields that hold
    // its text; Ctrl+C copies the selected block whole.
    void changesWindowShowsTheCardRun_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");  // menu item, caption, header block, fields counted, a kind
        QTest::newRow("de") << 0
                            << QStringList{"Ä&nderungen anzeigen...", "Morvane-Änderungen", "Dateikopf",
                                           "Geänderte Felder: ", "Keine Änderungen: "};
        QTest::newRow("en") << 1
                            << QStringList{"Show &changes...", "Morvane Changes", "Header", "Fields changed: ",
                                           "No changes: "};
        QTest::newRow("fr") << 2
                            << QStringList{"Afficher les &modifications...", "Morvane Modifications", "En-tête",
                                           "Champs modifiés : ", "Aucune modification : "};
    }
    void changesWindowShowsTheCardRun() {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        testing::TempDir card;
        std::string message;
        QVERIFY(WriteSampleCard(card.path(), Language::English, message));
        Program program(Services());
        program.Action(kLanguageItems[language])->trigger();
        QCOMPARE(program.Action("AenderungenAnzeigen1")->text(), texts[0]);
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        const QString suffix = QLatin1String(std::array{"de", "en", "fr"}[std::size_t(language)]);
        WithChangesWindow(program, [&](ChangesForm& window) {
            QCOMPARE(window.windowTitle(), texts[1]);
            // Every label of a control and every button has an access key of its own.
            QSet<QKeySequence> keys;
            QStringList captions;
            for (const QLabel* label : window.findChildren<QLabel*>())
                if (label->buddy()) captions << label->text();
            for (const QPushButton* button : window.findChildren<QPushButton*>()) captions << button->text();
            for (const QString& caption : captions) {
                const QKeySequence key = QKeySequence::mnemonic(caption);
                QVERIFY2(!key.isEmpty() && !keys.contains(key), qPrintable(caption));
                keys.insert(key);
            }
            QCOMPARE(Files(window)->model()->rowCount(), 6);
            QVERIFY(Files(window)->model()->index(0, 0).data().toString().endsWith(QStringLiteral("BACKUP01.PAR")));
            QTreeWidget* tree = Tree(window);
            // Each block's count is the number of its fields, and they add up to the note's.
            int total = 0;
            QVERIFY(tree->topLevelItemCount() > 3);
            for (int b = 0; b < tree->topLevelItemCount(); ++b) {
                const QTreeWidgetItem* block = tree->topLevelItem(b);
                QVERIFY2(block->text(0).endsWith(QStringLiteral(" (%1)").arg(block->childCount())),
                         qPrintable(block->text(0)));
                total += block->childCount();
            }
            QVERIFY(tree->topLevelItem(0)->text(0).startsWith(texts[2]));
            QVERIFY2(Note(window).contains(texts[3] + QString::number(total)), qPrintable(Note(window)));
            // A field's line: offsets, kind, before, after, the step that wrote it.
            const QTreeWidgetItem* field = tree->topLevelItem(0)->child(0);
            QVERIFY2(field->text(0).startsWith(QStringLiteral("0x")), qPrintable(field->text(0)));
            QVERIFY(!field->text(2).isEmpty() && !field->text(3).isEmpty() && field->text(2) != field->text(3));
            Grab(window, QStringLiteral("changes-") + suffix);

            const auto filter = window.findChild<QLineEdit*>(QStringLiteral("ChangesFilter"));
            filter->setText(texts[2].toLower());  // any case
            QCOMPARE(ShownBlocks(tree), QStringList{tree->topLevelItem(0)->text(0)});
            QCOMPARE(ShownFields(tree), tree->topLevelItem(0)->childCount());
            filter->setText(field->text(3));  // a value: the fields that hold it, under their blocks
            QVERIFY(ShownFields(tree) >= 1 && ShownFields(tree) < total);
            filter->setText(QStringLiteral("no block holds this"));
            QVERIFY(ShownBlocks(tree).isEmpty());
            filter->clear();
            QCOMPARE(ShownFields(tree), total);

            QApplication::clipboard()->clear();
            tree->clearSelection();
            tree->topLevelItem(1)->setSelected(true);
            tree->setFocus();
            QTest::keySequence(tree, QKeySequence::Copy);
            const QStringList copied = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
            QCOMPARE(copied.size(), 2 + tree->topLevelItem(1)->childCount());  // the file, the block, its fields
            QVERIFY(copied[0].endsWith(QStringLiteral("BACKUP01.PAR")));
            QCOMPARE(copied[1].trimmed(), tree->topLevelItem(1)->text(0));
            QVERIFY(copied[2].contains(u'\u2192'));

            // The file that was up to date has nothing to show, and says why.
            window.SelectFile(3);
            QCOMPARE(tree->topLevelItemCount(), 0);
            QVERIFY2(Note(window).startsWith(texts[4]), qPrintable(Note(window)));
        });
    }

    // A check only writes nothing, and the window shows what a conversion would change.
    void checkOnlyShowsWhatAConversionWouldChange() {
        testing::TempDir card;
        std::string message;
        QVERIFY(WriteSampleCard(card.path(), Language::German, message));
        const auto backup = SampleCardPath(card.path(), "BACKUP/BACKUP01.PAR");
        const auto before = testing::ReadBytes(backup);
        Program program(Services());
        program.Action("NurPruefen1")->trigger();
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        WithChangesWindow(program, [&](ChangesForm& window) {
            QVERIFY(Note(window).startsWith(Qt8(ChangesWindowTexte(ChangesWindowText::CheckOnlyNote, Language::German))));
            QVERIFY(Tree(window)->topLevelItemCount() > 3);
        });
        QCOMPARE(testing::ReadBytes(backup), before);
    }

    // Before any run the window shows the history's newest run; with no
    // history, an empty list that says so. The History window's button shows
    // the selected run, the selected file first.
    void changesOfTheHistorysRuns() {
        {
            Program program(Services());
            WithChangesWindow(program, [&](ChangesForm& window) {
                QCOMPARE(Files(window)->model()->rowCount(), 0);
                QCOMPARE(Note(window), Qt8(ChangesWindowTexte(ChangesWindowText::NoRun, Language::German)));
            });
        }
        testing::TempDir card;
        std::string message;
        QVERIFY(WriteSampleCard(card.path(), Language::German, message));
        {
            Program program(Services());
            program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        }
        Program program(Services());  // a new start: the run is known from the history alone
        WithChangesWindow(program, [&](ChangesForm& window) {
            QCOMPARE(Files(window)->model()->rowCount(), 4);  // the files the run replaced
            QVERIFY(Tree(window)->topLevelItemCount() > 3);
        });
        // A run whose record lists its files in another order than the History window's list.
        testing::TempDir folder;
        testing::WriteImage(folder / "z.set", testing::MakeImage('4', '2', kKindParameterSet));
        testing::WriteImage(folder / "a.set", testing::MakeImage('5', '1', kKindParameterSet));
        {
            struct : BatchSink {
                void File(const FileReport&) override {}
                void Problem(const PathReport&) override {}
            } sink;
            HistoryGuard history(Services().historyPlace(), RunKind::Batch, {PathText(folder.path())});
            BatchOptions options;
            options.history = history.get();
            QCOMPARE(RunBatch({folder / "z.set", folder / "a.set"}, options, sink).counters.converted, 2);
            history.Finish();
        }
        bool shown = false;
        WithHistoryWindow(program, [&](HistoryForm& history) {
            QTreeView* files = FileList(history);
            const QModelIndex picked = files->model()->index(0, 0);
            QVERIFY(picked.data().toString().endsWith(QStringLiteral("a.set")));
            files->setCurrentIndex(picked);
            QString file, note;
            int blocks = 0;
            // Read while open, checked once closed: a failed check would leave the window up.
            WhenModalShows([&](QWidget& modal) {
                if (auto* window = qobject_cast<ChangesForm*>(&modal)) {
                    shown = true;
                    file = Files(*window)->currentIndex().data().toString();
                    note = Note(*window);
                    blocks = Tree(*window)->topLevelItemCount();
                }
                modal.close();
            });
            history.findChild<QPushButton*>(QStringLiteral("ChangesButton"))->click();
            // The same file, whatever order the history's list shows its files in.
            QCOMPARE(file, picked.data().toString());
            QVERIFY2(note.startsWith(Qt8(ChangesTexte(ChangesText::FieldsChanged, Language::German))), qPrintable(note));
            QVERIFY(blocks >= 1);
        });
        QVERIFY(shown);
    }

    // The service record of the demo card, in each language: its text holds
    // the front units' and modules' serial numbers, the data versions before
    // and after and the six counters; every page its number and the run's id.
    // Its pages go to MORVANE_GRAB_DIR as pictures, where that is set.
    void serviceRecordOfTheDemoCard_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");  // title, kind of run, converted, page 1 of
        QTest::newRow("de") << 0 << QStringList{"Servicebericht", "Speicherkarte", "konvertiert", "Seite 1 von "};
        QTest::newRow("en") << 1 << QStringList{"Service record", "Memory card", "converted", "Page 1 of "};
        QTest::newRow("fr") << 2 << QStringList{"Rapport d'intervention", "Carte mémoire", "converti", "Page 1 sur "};
    }
    void serviceRecordOfTheDemoCard() {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        testing::TempDir card;
        std::string message;
        QVERIFY(WriteSampleCard(card.path(), Language::German, message));
        testing::TempDir reports;
        Program program(Services());
        program.Action(kLanguageItems[language])->trigger();
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        // A file of that name gives way to the whole document; where none can be written, nothing is left.
        testing::WriteBytes(reports / "record.pdf", std::vector<std::uint8_t>{'o', 'l', 'd'});
        saveChoices_ = {{QString::fromStdString(PathText(reports / "record")), ReportForm::Pdf},
                        {QString::fromStdString(PathText(reports / "missing" / "record.pdf")), ReportForm::Text}};
        program.Action("BerichtSpeichern1")->trigger();
        QVERIFY(told_.isEmpty());
        const QString pdf = QString::fromStdString(PathText(reports / "record.pdf"));
        const QByteArray written = QByteArray::fromStdString(FileText(reports / "record.pdf"));
        QVERIFY(written.startsWith("%PDF-") && written.trimmed().endsWith("%%EOF"));
        program.Action("BerichtSpeichern1")->trigger();
        QCOMPARE(told_.size(), 1);
        QVERIFY(!std::filesystem::exists(reports / "missing"));
        const QString folder = qEnvironmentVariable("MORVANE_GRAB_DIR");
        const QString suffix = QLatin1String(std::array{"de", "en", "fr"}[std::size_t(language)]);
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QFile::remove(folder + QStringLiteral("/record-") + suffix + QStringLiteral(".pdf"));
            QVERIFY(QFile::copy(pdf, folder + QStringLiteral("/record-") + suffix + QStringLiteral(".pdf")));
        }
        // Under Wine there are no poppler tools: the document is read on Linux from MORVANE_GRAB_DIR.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftotext.isEmpty() || pdftoppm.isEmpty()) QSKIP("needs poppler-utils (pdftotext, pdftoppm)");
        const QString text = QString::fromUtf8(Poppler(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
        QVERIFY(!text.isEmpty());
        // The PDF's fonts set "fi" as one ligature, which pdftotext hands on as it is.
        const QString flat = text.normalized(QString::NormalizationForm_KC).simplified();
        for (const QString& expected : texts) QVERIFY2(flat.contains(expected), qPrintable(expected));
        for (const SampleCardFile& file : SampleCardFiles()) {
            QVERIFY2(flat.contains(Qt8(SerialText(file.image.I32(block::kFrontSerial)))), file.relative.data());
            for (const auto& module : SummarizeHeader(file.image).modules)
                if (module.type != 0) QVERIFY(flat.contains(Qt8(SerialText(module.serial))));
        }
        // Each file's version as read; the converted ones and the one up to date at 6.0 after.
        for (const SampleCardFile& file : SampleCardFiles()) {
            const QString before = QString(QChar(file.image.U8(block::kMajorDigit))) + u'.' +
                                   QChar(file.image.U8(block::kMinorDigit)) + QStringLiteral(" \u2192 ");
            QVERIFY2(flat.contains(before), qPrintable(before));
        }
        const RunCounters& counted = program.form->Result().counters;
        QCOMPARE(flat.count(QStringLiteral(" \u2192 6.0 ")), counted.converted + counted.upToDate);
        std::ostringstream counters;
        PrintCounters(program.form->Result().counters, Language(language), counters);
        std::istringstream lines(counters.str());
        for (std::string line; std::getline(lines, line);) {
            const QStringList parts = Qt8(line).split(u'\t');
            QVERIFY2(flat.contains(parts[1].simplified() + u' ' + parts[0]), qPrintable(Qt8(line)));
        }
        // Every page: its number of all of them, and the run.
        const std::string id = ListRuns(Services().historyPlace()).at(0).id;
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        QVERIFY(pages.size() >= 3);  // page one, the files, the appendix
        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY2(pages[page].contains(Qt8(id)), qPrintable(QString::number(page + 1)));
            QVERIFY(pages[page].contains(QString::number(page + 1) + u' ' +
                                         texts[3].section(u' ', 2, 2) + u' ' + QString::number(pages.size())));
        }
        if (!folder.isEmpty()) {
            Poppler(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                               folder + QStringLiteral("/record-") + suffix});
        }
    }

    // The offsets and the kinds show whole, and the steps unless the values
    // have given way all they can; the step column lies within the view.
    // CTest runs it on the same screens and scales as the next.
    void changesWindowShowsItsColumnsWhole() {
        for (int language = 0; language < 3; ++language) {
            testing::TempDir card;
            std::string message;
            QVERIFY(WriteSampleCard(card.path(), Language(language), message));
            Program program(Services());
            program.Action(kLanguageItems[language])->trigger();
            program.form->show();
            QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
            program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
            WithChangesWindow(program, [&](ChangesForm& window) {
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                QTreeWidget* tree = Tree(window);
                QVERIFY(tree->topLevelItemCount() > 0);
                QHeaderView* header = tree->header();
                const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
                const bool valuesGaveWay = header->sectionSize(2) == header->minimumSectionSize() &&
                                           header->sectionSize(3) == header->minimumSectionSize();
                for (int b = 0; b < tree->topLevelItemCount(); ++b)
                    for (int f = 0; f < tree->topLevelItem(b)->childCount(); ++f) {
                        QTreeWidgetItem* field = tree->topLevelItem(b)->child(f);
                        for (int column : valuesGaveWay ? std::vector{0, 1} : std::vector{0, 1, 4}) {
                            // The cell less the field's indentation.
                            const QRect cell = tree->visualRect(tree->indexFromItem(field, column));
                            const int needed = tree->fontMetrics().horizontalAdvance(field->text(column)) + margin;
                            QVERIFY2(cell.width() >= needed,
                                     qPrintable(QStringLiteral("%1: %2 < %3").arg(field->text(column)).arg(cell.width()).arg(needed)));
                        }
                    }
                QVERIFY2(header->sectionViewportPosition(4) + header->sectionSize(4) <= tree->viewport()->width(),
                         qPrintable(QStringLiteral("%1 + %2 > %3")
                                        .arg(header->sectionViewportPosition(4))
                                        .arg(header->sectionSize(4))
                                        .arg(tree->viewport()->width())));
            });
        }
    }

    // Whole on the screen's usable area at whatever screen and scale the test
    // runs (CTest runs it on 1024 x 768 and 1280 x 1024 at 1, 1.5 and 2), its buttons inside it.
    void changesWindowLiesWholeOnTheScreen() {
        testing::TempDir card;
        std::string message;
        QVERIFY(WriteSampleCard(card.path(), Language::French, message));
        Program program(Services());
        program.Action(kLanguageItems[2])->trigger();
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        WithChangesWindow(program, [&](ChangesForm& window) {
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const QRect area = window.screen()->availableGeometry();
            QVERIFY2(area.contains(window.frameGeometry()),
                     qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                    .arg(window.frameGeometry().width())
                                    .arg(window.frameGeometry().height())
                                    .arg(area.width())
                                    .arg(area.height())));
            for (QPushButton* button : window.findChildren<QPushButton*>())
                QVERIFY(window.rect().contains(QRect(button->mapTo(&window, QPoint(0, 0)), button->size())));
        });
    }
};

MORVANE_GUI_TESTS(ChangesWindowTest)

}  // namespace morvane::gui_testing

#include "changes_window_test.moc"
