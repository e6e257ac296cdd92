// The History window: the runs kept, their files, undoing one.
#include <QHeaderView>
#include <QStyle>

#include "GuiFixture.h"
#include "platform/DurableFile.h"
#include "runs/HistoryFormat.h"
#include "runs/HistoryLines.h"

namespace morvane::gui_testing {

namespace {

// A finished run of `files` written into the history as a run would leave
// it, without converting a file.
void WriteRun(const HistoryPlace& place, int minute, RunKind kind, const std::string& what,
              const std::vector<std::filesystem::path>& files, const std::string& undone = {}) {
    RunRecord run;
    // The minute is the run's identity as well as its time: 20 gives 00:20:00 on 1 January 2026,
    // and both the folder's id and the start come from it. Two runs written with the same minute
    // would share a folder and the later record would replace the earlier. A test can find a run
    // again by building the id from the same time.
    const history::UtcTime at{2026, 1, 1, minute / 60, minute % 60, 0};
    run.id = history::IdText(at);
    run.format = history::kFormat;
    run.kind = kind;
    run.started = history::IsoText(at);
    // Empty stands for a run not undone; otherwise this is the time of the undo in the form of
    // IsoText.
    run.undone = undone;
    // A card run names its drive, the other kinds a list of paths. The window shows either of them
    // in the same column, the third.
    if (kind == RunKind::Card)
        run.drive = what;
    else
        run.paths = {what};
    // Made up, but as long as a SHA-256 in hex. A test that needs a file to match its record has
    // to put the real hash in afterwards.
    const std::string hash(64, 'a');
    for (const auto& path : files) {
        KeptFile kept;
        kept.path = path;
        kept.copy = history::kPackFile;
        // The size is read before the push below, so the copies follow one another without gaps:
        // the first file at 0, the second at 16384, the third at 32768. The pack file itself is
        // not written here, so these files have a record but no copy to restore.
        kept.offset = run.files.size() * 16384;
        kept.size = kept.sizeWritten = 16384;
        kept.sha256Before = kept.sha256Written = hash;
        kept.index = run.files.size();
        run.files.push_back(std::move(kept));
    }
    bool created = false;
    FileError error;
    // A failing check leaves only this helper, and the calling test goes on, though it is marked
    // as failed. From the second run on the root is there already, so the outcome is taken from
    // the call's result and not from `created`.
    QVERIFY(MakePrivateFolder(place.root, created, error));
    QVERIFY(MakePrivateFolder(place.root / run.id, created, error));
    const std::string text = history::RunText(run);
    testing::WriteBytes(place.root / run.id / history::kRunFile, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Clicks the heading of `column` and gives the column's texts as then listed.
QStringList SortBy(QTreeView* list, int column) {
    // The click goes to the header's viewport, at the middle of the section and so away from its
    // edges, where a press would resize the column. The texts are read after the click, from top
    // to bottom, so a second call for the same column gives the reverse order.
    QHeaderView* header = list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                             header->height() / 2));
    QStringList texts;
    for (int row = 0; row < RowCount(list); ++row) texts << Row(list, row)[column];
    return texts;
}

}  // namespace

// Drives the History window as a user would, by clicks, keys and typed text, on runs made by real
// conversions or written straight into the history. The window asks and tells through the
// fixture's services: confirmAnswers_ holds the answers to come, while questions_, told_ and
// toldOk_ keep what was said. File states are there only once Examining() has turned false, so a
// test that opens its own window waits for that before it reads them. Function names must not
// occur in another test class, or listing them with -functions fails.
class HistoryWindowTest : public GuiFixture {
    Q_OBJECT

private slots:
    // Each run kept, newest first, with what it converted and what became of
    // it, and for the selected run the state of each of its files.
    void historyWindowListsRunsAndTheirFiles_data() {
        // The number picks the menu item in kLanguageItems and is cast to Language as well, so
        // both have to keep the same order.
        QTest::addColumn<int>("language");
        // The test reads these by position: 0 to 3 are the menu item, hint, caption and headings,
        // 4 and 5 the kinds, 6 to 9 the run states, 10 to 13 the file states. A text added to one
        // language has to be added at the same place in the others.
        QTest::addColumn<QStringList>("texts");
        // Menu item, its hint, caption, headings; kinds; run states; file states.
        QTest::newRow("de") << 0
                            << QStringList{"&Verlauf...",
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
                            << QStringList{"&History...",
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
                            << QStringList{"&Historique...",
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

    // Makes three real runs and a damaged one, undoes one run wholly and one in part, and only
    // then opens the window, so that one list shows the four run states and the four file states
    // of the data row.
    void historyWindowListsRunsAndTheirFiles() {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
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
        // The language is chosen before a text is read, since the menu item, its hint and the
        // window opened later are all compared in it.
        program.Action(kLanguageItems[language])->trigger();
        QAction* item = program.Action("Verlauf1");
        const auto* fileMenu = program.form->findChild<QMenu*>(QStringLiteral("File1"));
        QCOMPARE(fileMenu->actions().indexOf(item), 3);  // next to "Undo last"
        QCOMPARE(item->text(), texts[0]);
        QCOMPARE(item->statusTip(), texts[1]);
        QVERIFY(item->isEnabled());

        // The card run is made first and the two single files after it, "undone" before "kept".
        // Newest first, that gives kept at 0, undone at 1 and the card at 2, which the indexes
        // below rely on.
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        for (const auto& file : {undone, kept}) {
            program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        }
        // A run damaged long ago: listed, and no reason to keep the window shut.
        const auto damaged = place.root / "20200101-000000";
        // The folder has a name of the same form as a run's id, but its record gives a format that
        // is not known, so the run is listed as damaged.
        std::filesystem::create_directory(damaged);
        const std::string unknownFormat = "{\"format\": 99, \"kind\": \"card\"}\n";
        testing::WriteBytes(damaged / "run.json",
                            std::vector<std::uint8_t>(unknownFormat.begin(), unknownFormat.end()));
        // Read before the undos below, so these records still show the runs as not undone. Later
        // only their ids and the time at the front of their descriptions are used.
        const std::vector<RunRecord> runs = ListRuns(place);
        QCOMPARE(runs.size(), std::size_t{4});
        QVERIFY(runs[3].Damaged());
        // The card run partly undone: one file changed since, one gone.
        testing::WriteImage(card / "PARASET/1.SET", testing::MakeImage('6', '1', kKindParameterSet));
        // Both changes have to come after the conversion and before the undo. Then only
        // BACKUP01.PAR can be put back, which makes "1 of 3" and an undo that is not complete.
        std::filesystem::remove(card / "PARASET/2.SET");
        QVERIFY(!UndoRun(place, runs[2].id).Complete());
        QVERIFY(UndoRun(place, runs[1].id).Complete());

        WithHistoryWindow(program, [&](HistoryForm& window) {
            QCOMPARE(window.windowTitle(), texts[2]);
            QTreeView* list = RunList(window);
            QCOMPARE(Headings(list).join(u'|'), texts[3]);
            QCOMPARE(RowCount(list), 4);
            // These four arrays follow the rows of the list: kept, undone, card. The damaged run
            // in row 3 has no such values and is checked by itself.
            const QString what[] = {Shown(kept), Shown(undone),
                                    QString::fromStdString(ShownText(PathText(card.path())))};
            const QString kinds[] = {texts[5], texts[5], texts[4]};
            const QString files[] = {"1", "1", "3"};
            const QString states[] = {texts[6], texts[7], texts[8]};
            for (int row = 0; row < 3; ++row) {
                const QStringList seen = Row(list, row);
                // The time as the command line's history gives it.
                const std::string described = DescribeRun(runs[row], Language(language));
                // The comma is part of the comparison so that the column must hold the whole time;
                // a time cut short would also be a beginning of the description.
                QVERIFY2(described.starts_with(seen[0].toStdString() + ", "), qPrintable(seen.join(u'|')));
                QCOMPARE(seen.mid(1), (QStringList{kinds[row], what[row], files[row], states[row]}));
            }
            // Without a readable record there is no start time to show, so the folder's name
            // stands in the time column.
            const QStringList broken = Row(list, 3);
            QCOMPARE(broken[0], QStringLiteral("20200101-000000"));
            QCOMPARE(broken[4], texts[9]);  // why shows below, where there is room for it

            // The newest run is selected at the opening.
            auto* undo = window.findChild<QPushButton*>(QStringLiteral("UndoButton"));
            QCOMPARE(list->currentIndex().row(), 0);
            QCOMPARE(FileRows(window), QStringList{Shown(kept) + ": " + texts[10]});
            QVERIFY(undo->isEnabled());
            // Its one file is restored already, so there is nothing left to undo and the button
            // goes off.
            QVERIFY(SelectRun(window, 1));
            QCOMPARE(FileRows(window), QStringList{Shown(undone) + ": " + texts[11]});
            QVERIFY(!undo->isEnabled());
            QVERIFY(SelectRun(window, 2));
            // The rows match what was done to the card above: the backup was put back, the first
            // set was overwritten and the second removed.
            QCOMPARE(FileRows(window), (QStringList{Shown(CardPath(PathText(card.path()), 0)) + ": " + texts[11],
                                                    Shown(CardPath(PathText(card.path()), 1)) + ": " + texts[12],
                                                    Shown(CardPath(PathText(card.path()), 2)) + ": " + texts[13]}));
            QVERIFY(undo->isEnabled());  // partly undone: the rest may be put back later
            QVERIFY(SelectRun(window, 3));
            // A damaged run has no files to list; the note below the list gives the state and, in
            // brackets, the reason. Only the beginning is compared, so the wording of the reason
            // is left open here.
            QVERIFY(FileRows(window).isEmpty());
            QVERIFY2(window.findChild<QLabel*>(QStringLiteral("Note"))->text().startsWith(texts[9] + " ("),
                     qPrintable(window.findChild<QLabel*>(QStringLiteral("Note"))->text()));
            QVERIFY(!undo->isEnabled());
        });
    }

    // Newest first in the order the runs were made, not by the clock at
    // their start: a run made while the clock was years ahead lists below.
    void historyWindowListsRunsInTheOrderTheyWereMade() {
        const HistoryPlace place = Services().historyPlace();
        // Writes a bare record by hand, so that the number and the start can contradict each
        // other. The start takes its year from the first four characters of the id, "2030" giving
        // 2030-01-01T00:00:00Z. The path goes into the JSON as it is and must not need escaping.
        const auto make = [&](const std::string& id, int number, const std::string& path) {
            std::filesystem::create_directories(place.root / id);
            const std::string record = "{\"format\":3,\"number\":" + std::to_string(number) +
                                       ",\"kind\":\"single file\",\"started\":\"" + id.substr(0, 4) +
                                       "-01-01T00:00:00Z\",\"paths\":[\"" + path + "\"]}\n";
            testing::WriteBytes(place.root / id / "run.json", std::vector<std::uint8_t>(record.begin(), record.end()));
        };
        // Run 1 claims the year 2030 and run 2 the year 2027. Sorted by start, run 1 would be on
        // top; sorted by number, run 2 is, and that is what the rows below expect.
        make("20300101-000000", 1, "/made-first.set");
        make("20270101-000000", 2, "/made-last.set");
        Program program(Services());
        WithHistoryWindow(program, [&](HistoryForm& window) {
            QTreeView* list = RunList(window);
            QCOMPARE(RowCount(list), 2);
            QCOMPARE(Row(list, 0)[2], Shown("/made-last.set"));
            QCOMPARE(Row(list, 1)[2], Shown("/made-first.set"));
        });
    }

    // Any run, not only the newest, undone with the question and the outcome of "Undo last".
    void historyWindowUndoesTheSelectedRun() {
        testing::TempDir folder;
        const auto older = folder / "older.set", newer = folder / "newer.set";
        // Both files get the same bytes, so their conversions give the same result too, and the
        // bytes read from one can later be compared with the other.
        const auto original = testing::ImageBytes(testing::MakeImage('4', '2', kKindParameterSet));
        testing::WriteBytes(older, original);
        testing::WriteBytes(newer, original);
        Program program(Services());

        // Without runs the window opens, says where it looked and offers no undo.
        WithHistoryWindow(program, [&](HistoryForm& window) {
            QCOMPARE(RowCount(RunList(window)), 0);
            const QString note = window.findChild<QLabel*>(QStringLiteral("Note"))->text();
            // Only the beginning is fixed; the rest names the place looked in, which depends on
            // the fixture.
            QVERIFY2(note.startsWith(QStringLiteral("Keine Konvertierungen im Verlauf: ")), qPrintable(note));
            QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("UndoButton"))->isEnabled());
        });

        for (const auto& file : {older, newer}) {
            program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        }
        const auto written = testing::ReadBytes(older);
        // Without a change by the conversion, the comparisons below could not tell an undone file
        // from one left alone.
        QVERIFY(written != original);
        // Newest first, so the file converted first is at index 1. The undo has to reach this run
        // and leave the newer one at 0 as it is.
        const RunRecord olderRun = ListRuns(Services().historyPlace()).at(1);

        // A check that fails in here leaves only the lambda; the part on "Undo last" after it
        // still runs.
        WithHistoryWindow(program, [&](HistoryForm& window) {
            auto* undo = window.findChild<QPushButton*>(QStringLiteral("UndoButton"));
            QVERIFY(SelectRun(window, 1));
            // "No" changes nothing.
            confirmAnswers_ = {false};
            undo->click();
            // The question has to describe the selected run. Comparing the whole list also shows
            // that it was asked exactly once.
            QCOMPARE(questions_,
                     QStringList{QString::fromStdString(Fill(HistoryTexte(HistoryText::UndoQuestion, Language::German),
                                                             {DescribeRun(olderRun, Language::German)}))});
            QVERIFY(told_.isEmpty());
            QCOMPARE(testing::ReadBytes(older), written);

            // The answer has to be in place before the click, because the question comes up during
            // it.
            confirmAnswers_ = {true};
            undo->click();
            QCOMPARE(testing::ReadBytes(older), original);
            // The newer run was not selected, so its file has to hold the converted bytes still.
            QCOMPARE(testing::ReadBytes(newer), written);
            QCOMPARE(told_, QStringList{QStringLiteral("1 von 1 Datei(en) wiederhergestellt\n\nWiederhergestellt: ") +
                                        Shown(older)});
            QCOMPARE(toldOk_, QList<bool>{true});
            // Read afresh: the same run still selected, now undone, its file back.
            QVERIFY(QTest::qWaitFor([&window] { return !window.Examining(); }, kExaminationWait));
            QCOMPARE(RunList(window)->currentIndex().row(), 1);
            QCOMPARE(Row(RunList(window), 1)[4], QStringLiteral("rückgängig gemacht"));
            QCOMPARE(FileRows(window), QStringList{Shown(older) + QStringLiteral(": wiederhergestellt")});
            QVERIFY(!undo->isEnabled());
        });

        // "Undo last" goes on as before: to the newest run not yet undone.
        QAction* undoLast = program.Action("LetzteKonvertierungRueckgaengig1");
        // One run was undone through the window, yet the menu item stays on because the newer run
        // can still be undone. After that one nothing is left, and the item goes off.
        QVERIFY(undoLast->isEnabled());
        confirmAnswers_ = {true};
        undoLast->trigger();
        QCOMPARE(testing::ReadBytes(newer), original);
        QVERIFY(!undoLast->isEnabled());
    }

    // While its undo goes, the window's Undo button is off, and a second click
    // asks nothing; Enter on a run leaves the window open.
    void undoButtonIsOffWhileItsUndoGoes() {
        testing::TempDir folder;
        const auto file = folder / "one.set";
        testing::WriteImage(file, testing::MakeImage('4', '2', kKindParameterSet));
        {
            // The program is needed only to make a run. The block ends it before the test opens a
            // window of its own, which takes the `work` function below.
            Program program(Services());
            program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        }
        // The window takes `work` in its constructor, but the button exists only once the window
        // does. So the lambda captures this pointer by reference, and it must be set before an
        // undo starts.
        QPushButton* undo = nullptr;
        QList<bool> enabledMeanwhile;
        // Stands in for whatever carries out the undo. It notes whether the button is on, clicks
        // it again while the undo is under way, and only then does the work. A disabled button
        // ignores click(), so the second click must not lead to another question.
        const DoWork work = [&](const std::function<void()>& undoIt) {
            enabledMeanwhile << undo->isEnabled();
            undo->click();
            undoIt();
        };
        const MorvaneServices services = Services();
        HistoryForm window(Language::German, services.historyPlace(), services.confirm, services.tell, nullptr, work);
        undo = window.findChild<QPushButton*>(QStringLiteral("UndoButton"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitFor([&window] { return !window.Examining(); }, kExaminationWait));
        // The key goes to the list of runs, where Enter must not be taken as a wish to close the
        // window or to undo.
        RunList(window)->setFocus();
        QTest::keyClick(RunList(window), Qt::Key_Return);
        QVERIFY(window.isVisible());
        QVERIFY(undo->isEnabled());
        // Two answers are ready although one question is expected. A wrongly accepted second click
        // would then get its answer too and show in the counts below.
        confirmAnswers_ = {true, true};
        undo->click();
        // One entry means that the work was started once, and false that the button was already
        // off by then.
        QCOMPARE(enabledMeanwhile, QList<bool>{false});
        QCOMPARE(questions_.size(), 1);
        QCOMPARE(told_.size(), 1);
        QVERIFY(toldOk_[0]);
        QVERIFY(!undo->isEnabled());  // the run is undone now
    }

    // Why a run is passed over is said in the window's language, in the
    // words the command line uses.
    void historyWindowGivesReasonsInItsLanguage() {
        const HistoryPlace place = Services().historyPlace();
        bool created = false;
        FileError error;
        QVERIFY(MakePrivateFolder(place.root, created, error));
        const auto folder = place.root / "20200101-000000";
        QVERIFY(MakePrivateFolder(folder, created, error));
        // A record of no bytes next to a pack file of 16 bytes makes the run damaged. The folder
        // is made the same way as a real run's, so that what is reported is the content and not
        // the folder.
        testing::WriteBytes(folder / history::kRunFile, {});
        testing::WriteBytes(folder / history::kPackFile, std::vector<std::uint8_t>(16, 'x'));
        const RunRecord damaged = ListRuns(place).at(0);
        QVERIFY(damaged.Damaged());
        QStringList notes;
        // Each language gets a window of its own over the same damaged run, built directly and
        // without the main program.
        for (Language language : {Language::German, Language::English, Language::French}) {
            const MorvaneServices services = Services();
            HistoryForm window(language, place, services.confirm, services.tell);
            window.show();
            QVERIFY(QTest::qWaitFor([&window] { return !window.Examining(); }, kExaminationWait));
            notes << window.findChild<QLabel*>(QStringLiteral("Note"))->text();
            QCOMPARE(notes.back(), QString::fromStdString(RunStateText(damaged, language)));
        }
        // The comparison above takes its expected text from the same function the command line
        // uses, so it would not notice a reason left untranslated. That the three notes differ
        // from one another shows it.
        QVERIFY2(notes[0] != notes[1] && notes[1] != notes[2] && notes[0] != notes[2], qPrintable(notes.join(u'\n')));
    }

    // Every label and heading whole, and the states whole beside the paths,
    // in each language, at the window's own size; narrower, the paths keep their room.
    void historyWindowShowsItsTextsWhole() {
        const HistoryPlace place = Services().historyPlace();
        // Three runs give three different states to measure: not undone, undone a minute after its
        // start, and damaged by a record that breaks off after its first brace.
        WriteRun(place, 1, RunKind::Card, "/media/user/SD", {"/media/user/SD/BACKUP/BACKUP01.PAR"});
        WriteRun(place, 2, RunKind::SingleFile, "/srv/a.set", {"/srv/a.set"}, history::IsoText({2026, 1, 1, 0, 3, 0}));
        const auto damaged = place.root / "20200101-000000";
        bool created = false;
        FileError error;
        QVERIFY(MakePrivateFolder(damaged, created, error));
        testing::WriteBytes(damaged / history::kRunFile, std::vector<std::uint8_t>{'{', '\n'});
        for (Language language : {Language::German, Language::English, Language::French}) {
            const MorvaneServices services = Services();
            HistoryForm window(language, place, services.confirm, services.tell);
            // The size is set before the window is shown, so the widths measured below belong to
            // this size on any screen.
            window.resize(720, 480);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(QTest::qWaitFor([&window] { return !window.Examining(); }, kExaminationWait));
            for (const QLabel* label : window.findChildren<QLabel*>()) {
                // The & marks the shortcut letter and is not drawn, so it must not count towards
                // the width of the text.
                const QString shown = QString(label->text()).remove(u'&');
                QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(shown), qPrintable(shown));
            }
            for (QTreeView* list : {RunList(window), FileList(window)}) {
                QHeaderView* header = list->header();
                // The paths are in column 2 of the runs and column 0 of the files. That column
                // alone may be narrower than its heading asks for, since it takes what the others
                // leave.
                const int paths = list == RunList(window) ? 2 : 0;
                for (int column = 0; column < header->count(); ++column)
                    QVERIFY2(column == paths || header->sectionSize(column) >= header->sectionSizeHint(column),
                             qPrintable(list->model()->headerData(column, Qt::Horizontal).toString()));
            }
            QTreeView* runs = RunList(window);
            QCOMPARE(RowCount(runs), 3);
            // An item's text is set in from both sides of its cell by the style's focus margin
            // plus one pixel. With a margin of 2 that makes 2 * (2 + 1) = 6 pixels, without which
            // a text that just fits would still be cut.
            const int state = 4, margin = 2 * (runs->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
            for (int row = 0; row < RowCount(runs); ++row) {
                const QModelIndex cell = runs->model()->index(row, state);
                const QString shown = cell.data().toString();
                QVERIFY2(runs->visualRect(cell).width() >= runs->fontMetrics().horizontalAdvance(shown) + margin,
                         qPrintable(shown));
            }
            // Narrow, the paths keep a quarter of the list; the words give way.
            window.resize(460, 480);
            // Lets the resize and the new column widths take effect; the sizes read next would
            // otherwise still be the old ones.
            QCoreApplication::processEvents();
            const int what = runs->header()->sectionSize(2), width = runs->viewport()->width();
            QVERIFY2(what >= width / 4, qPrintable(QStringLiteral("%1 of %2").arg(what).arg(width)));
        }
    }

    // Fifty runs, one of them of 100,000 files: the files come in path order,
    // the headings sort, the filter finds a run by its line or by one of its
    // files, and a long state leaves the paths their room.
    void historyWindowAtFolderScale() {
        const HistoryPlace place = Services().historyPlace();
        testing::TempDir big;
        // A file there still as the run wrote it, but its copy gone: the longest state there is.
        const auto needle = big.path() / PathFromText("Kläranlage") / "Becken 3.set";
        testing::WriteBytes(needle, std::vector<std::uint8_t>(1, 'x'));
        std::vector<std::filesystem::path> files;
        // Counts down, so the record holds the files in the reverse of path order and the window
        // has to sort them. The names spread over 1000 folders of 100 files each: 1234 becomes
        // d234/f001234.set. They exist only in the record, not on disk.
        for (int i = 99'999; i >= 0; --i) {
            char name[32];
            std::snprintf(name, sizeof name, "d%03d/f%06d.set", i % 1000, i);
            files.push_back(big / name);
        }
        // Put among the others and not at an end, which brings the run to 100,001 files.
        files.insert(files.begin() + 500, needle);
        for (int minute = 0; minute < 50; ++minute) {
            // With 50 runs listed newest first, minute 20 lands in row 49 - 20 = 29, the row
            // selected below.
            if (minute == 20) {
                WriteRun(place, minute, RunKind::Batch, PathText(big.path()), files);
                continue;
            }
            const std::string folder = "/srv/run" + std::to_string(minute);
            // b.set is recorded before a.par on purpose: the check on run 37 expects them the
            // other way round.
            WriteRun(place, minute, minute % 2 ? RunKind::Card : RunKind::Batch, folder,
                     {folder + "/b.set", folder + "/a.par"});
        }
        {
            // The needle as it stands: what it holds now is what the run wrote.
            RunRecord run = *ReadWholeRun(place, history::IdText({2026, 1, 1, 0, 20, 0}));
            for (KeptFile& kept : run.files)
                if (kept.path == needle) {
                    // The needle's one byte and its hash. With the size and hash from WriteRun the
                    // file would count as changed since; like this it matches the record, and only
                    // the missing copy keeps it from being restored.
                    kept.sizeWritten = 1;
                    kept.sha256Written = "2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881";
                }
            const std::string text = history::RunText(run);
            testing::WriteBytes(place.root / run.id / history::kRunFile,
                                std::vector<std::uint8_t>(text.begin(), text.end()));
        }

        const MorvaneServices services = Services();
        HistoryForm window(Language::German, place, services.confirm, services.tell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitFor([&window] { return !window.Examining(); }, kExaminationWait));
        QTreeView* runs = RunList(window);
        QTreeView* list = FileList(window);
        auto* filter = window.findChild<QLineEdit*>(QStringLiteral("Filter"));
        QCOMPARE(RowCount(runs), 50);
        QCOMPARE(Row(runs, 0)[2], QStringLiteral("/srv/run49"));  // newest first
        QCOMPARE(Row(runs, 49)[2], QStringLiteral("/srv/run0"));

        // The files of a run in path order, whatever order they were converted in.
        QVERIFY(SelectRun(window, 29));
        QCOMPARE(Row(runs, 29)[3], QStringLiteral("100001"));
        QCOMPARE(RowCount(list), 100'001);
        QStringList paths;
        // Read through the view's rows, so this is the order the user sees and not the order of
        // the record.
        for (int row = 0; row < RowCount(list); ++row) paths << Row(list, row)[0];
        QStringList sorted = paths;
        // Compared as paths, folder by folder, and not as plain text. "Kläranlage" comes before
        // "d000" because the capital K sorts before the small d, so the last row is the file with
        // the highest number in d999.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return PathFromText(a.toStdString()) < PathFromText(b.toStdString()); });
        QVERIFY(paths == sorted);
        QCOMPARE(paths.back(), Shown(big / "d999/f099999.set"));
        // The long state is shown cut, not the paths squeezed to a sliver.
        QHeaderView* header = list->header();
        QVERIFY2(header->sectionSize(0) >= list->viewport()->width() / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(header->sectionSize(0)).arg(list->viewport()->width())));
        const int what = runs->header()->sectionSize(2), width = runs->viewport()->width();
        QVERIFY2(what >= width / 4, qPrintable(QStringLiteral("%1 of %2").arg(what).arg(width)));

        // Each heading sorts, one way and then the other.
        const QStringList byState = SortBy(list, 1);
        // Either direction will do for the first click. The check after it makes sure that at
        // least two different states are in the list, as a column of equal texts would count as
        // sorted whatever the click did.
        QVERIFY(std::is_sorted(byState.begin(), byState.end()) ||
                std::is_sorted(byState.rbegin(), byState.rend()));
        QVERIFY(byState.front() != byState.back());
        // Two clicks on the same heading, in this order.
        const QStringList counts = SortBy(runs, 3), countsBack = SortBy(runs, 3);
        // The counts have to be compared as numbers: as text "100001" would come before "2".
        const auto number = [](const QString& text) { return text.toInt(); };
        QList<int> up, down;
        std::transform(counts.begin(), counts.end(), std::back_inserter(up), number);
        std::transform(countsBack.begin(), countsBack.end(), std::back_inserter(down), number);
        // Exactly one of the two lists may be ascending. With 49 runs of 2 files and one of
        // 100,001, the big run is last one time and first the other, so a second click that
        // changed nothing would fail here.
        QVERIFY(std::is_sorted(up.begin(), up.end()) != std::is_sorted(down.begin(), down.end()));
        QVERIFY(std::is_sorted(up.begin(), up.end()) || std::is_sorted(up.rbegin(), up.rend()));
        QVERIFY(std::is_sorted(down.begin(), down.end()) || std::is_sorted(down.rbegin(), down.rend()));

        // A file found among them all: its run, and in it the file alone.
        filter->setText(QStringLiteral("kläranlage"));
        // The text is in small letters and from the middle of a path, so the filter must ignore
        // case and find parts, also with an umlaut. Only the big run holds such a file.
        QCOMPARE(RowCount(runs), 1);
        // Filtering changes which files are listed, so their states have to be awaited again.
        QVERIFY(QTest::qWaitFor([&window] { return !window.Examining(); }, kExaminationWait));
        QCOMPARE(FileRows(window),
                 QStringList{QString(Shown(needle) + QStringLiteral(": kann nicht geprüft werden (kein Zugriff, in "
                                                                    "Gebrauch oder Kopie beschädigt)"))});
        // A run found by its own line shows all its files.
        filter->setText(QStringLiteral("/srv/run37"));
        // Two digits keep this to one run; "/srv/run3" would also fit runs 30 to 39.
        QCOMPARE(RowCount(runs), 1);
        QVERIFY(QTest::qWaitFor([&window] { return !window.Examining(); }, kExaminationWait));
        QCOMPARE(FileRows(window), (QStringList{QString(Shown("/srv/run37/a.par") + QStringLiteral(": fehlt")),
                                                QString(Shown("/srv/run37/b.set") + QStringLiteral(": fehlt"))}));
        // Nothing found: nothing to undo, and no claim that the history is empty.
        filter->setText(QStringLiteral("nirgends"));
        QCOMPARE(RowCount(runs), 0);
        QVERIFY(FileRows(window).isEmpty());
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("UndoButton"))->isEnabled());
        // The note must stay empty here, because the text for a history without runs would be
        // wrong while the filter merely hides them.
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("Note"))->text().isEmpty());
        filter->clear();
        QCOMPARE(RowCount(runs), 50);
        // Once the runs are back, one of them has to be selected again, though none was while the
        // list was empty.
        QVERIFY(runs->currentIndex().isValid());
        // Enter in the filter leaves the window open.
        QTest::keyClick(filter, Qt::Key_Return);
        QVERIFY(window.isVisible());
    }
};

// Q_OBJECT stands in a source file here and not in a header, so moc's output is included at the
// end, where the class is already complete.
MORVANE_GUI_TESTS(HistoryWindowTest)

}  // namespace morvane::gui_testing

#include "history_window_test.moc"
