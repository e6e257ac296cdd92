// The main window: its menus, fields, buttons, texts and runs started from it.
#include "GuiFixture.h"

namespace morvane::gui_testing {

// Drives the main window as a user does, by clicks, keys, menu actions, drops and pasted text,
// then checks its fields and texts, the results and the files on disk. Most runs are started
// inside RunAndSeeResults, which takes the starting action as a callback and hands back the counts
// and memo of the results window. Fixture members such as drives_, folderAnswers_, dialogAnswers_
// and writeBlocks_ carry a test's choices in, so they must be filled before the step that uses
// them; told_ and dialogFolders_ are read afterwards. Settings and history outlive a Program, so
// some tests look at them after a close or from a second Program. A slot with a _data partner runs
// once for each row.
class MainWindowTest : public GuiFixture {
    Q_OBJECT

private slots:
    // A file held by another program is waited for up to 5 s: meanwhile the
    // window turns its event loop, shows that it works, and lets no other run start.
    void aRunKeepsTheWindowTurning() {
        testing::TempDir folder;
        const auto file = folder / "held.set";
        // The first digit is the one read back at block::kMajorDigit, so the file starts at 4 and
        // must hold 6 once the run has converted it.
        testing::WriteImage(file, testing::MakeImage('4', '2', kKindParameterSet));
        FileError error;
        // The test itself plays the other program. The zero wait makes this open answer at once,
        // so a failure shows in IsOpen() on the next line rather than after a delay.
        HeldFile held = HeldFile::Open(file, error, std::chrono::milliseconds{0});
        QVERIFY(held.IsOpen());

        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
        // All four must be off during the run and on again after it. The last one is on at the end
        // because this run converted a file and so left something to undo; after a run that keeps
        // nothing it stays off, as other tests here check.
        const char* const runItems[] = {"Speicherkartekonvertieren1", "EinzelneDateikonvertieren1",
                                        "OrdnerKonvertieren1", "LetzteKonvertierungRueckgaengig1"};
        int ticks = 0;
        QStringList enabledWhileRunning;
        // Starts true and is only ever and-ed with what a tick finds, so one tick without the busy
        // cursor leaves it false to the end.
        bool busyCursor = true, running = true;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            // The timer starts before the click, so a tick can come while no run is on. The items
            // are rightly enabled then, and such a tick must neither count nor add names to the
            // list.
            if (!program.form->Running()) return;
            ++ticks;
            running = running && program.form->Running();
            busyCursor = busyCursor && QApplication::overrideCursor() != nullptr;
            for (const char* item : runItems)
                if (program.Action(item)->isEnabled()) enabledWhileRunning << item;
            for (const char* button : {"SpeedButton1", "SpeedButton2"})
                if (program.Find<QWidget>(button)->isEnabled()) enabledWhileRunning << button;
            // A click on a disabled start changes nothing; once the window has
            // turned a few times, the other program lets go of the file.
            program.form->CardConvert();
            // Ten ticks at 20 ms come to about 200 ms, far below the 5 s wait, so the run still
            // gets the file. Testing for equality lets go of it just once, however many ticks
            // follow.
            if (ticks == 10) held.Release();
        });
        tick.start(20);
        // The ticks reach the lambda above only if the run started by this click turns the event
        // loop while it waits. A run that blocked would never let held be released from there.
        const ResultsSeen seen = RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        tick.stop();
        // Guards the checks below: with no ticks, busyCursor would keep its starting value and the
        // list would stay empty, and both would pass without anything having been looked at.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(running);
        QVERIFY(busyCursor);
        QCOMPARE(enabledWhileRunning, QStringList());
        QVERIFY(!seen.waitCursor);
        // Read beside the other tests' counts, the places are files in all, backups, parameter
        // sets, files already current and files converted; the sixth is 0 in every comparison of
        // this class. Here one parameter set was found and converted.
        QCOMPARE(seen.counts, (QStringList{"1", "0", "1", "0", "1", "0"}));
        QCOMPARE(testing::ReadBytes(file).at(block::kMajorDigit), '6');
        QVERIFY(!program.form->Running());
        for (const char* item : runItems) QVERIFY2(program.Action(item)->isEnabled(), item);
        QVERIFY(program.Find<QWidget>("SpeedButton1")->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // A file another program holds: the results say why, in the lines the
    // command line gives (the system's reason as a line of its own).
    void singleFileRunSaysWhyAFileCouldNotBeOpened() {
        testing::TempDir folder;
        const auto file = folder / "held.set";
        const auto old = testing::ImageBytes(testing::MakeImage('4', '2', kKindParameterSet));
        testing::WriteBytes(file, old);
        FileError error;
        HeldFile held = HeldFile::Open(file, error, std::chrono::milliseconds{0});
        QVERIFY(held.IsOpen());
        MorvaneServices services = Services();
        // With no wait the run gives up on the held file at once. It has to be set before the
        // services are moved into the Program, since the local object is not to be used after
        // that.
        services.holdWait = std::chrono::milliseconds{0};
        Program program(std::move(services));
        const QString shown = QString::fromStdString(PathText(file));
        program.Find<QLineEdit>("DateiNameEdit")->setText(shown);
        const ResultsSeen seen = RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        // The reason must be the last thing in the memo. It is built with the same text and line
        // function that the batch uses, so the window's wording cannot drift from the batch's
        // without failing here.
        QVERIFY2(seen.memo.endsWith(Qt8(ReasonLine(BatchTexte(BatchText::HeldByAnother, Language::German), Language::German))),
                 qPrintable(seen.memo));
        held.Release();  // Windows lets no one read a file held so
        QCOMPARE(testing::ReadBytes(file), old);
    }

    // The run ends after the file in hand, its history kept; the window closes
    // without showing results, and its settings are written.
    void closingDuringARunEndsItAfterTheFileInHand() {
        testing::TempDir card;
        const auto old = testing::ImageBytes(testing::MakeImage('5', '1', kKindParameterSet));
        testing::WriteImage(card / "BACKUP/BACKUP01.PAR", testing::MakeImage('5', '1', kKindBackup));
        testing::WriteBytes(card / "PARASET/1.SET", old);
        FileError error;
        // Holding the backup stops the run at that file, which gives the timer below a sure moment
        // to close the window. That 1.SET is unchanged at the end shows that the run takes the
        // backup first and ends before the set.
        HeldFile held = HeldFile::Open(card / "BACKUP/BACKUP01.PAR", error, std::chrono::milliseconds{0});
        QVERIFY(held.IsOpen());

        Program program(Services());
        int shown = 0;
        // A counter takes the place of the results window. Should the run wrongly show its
        // results, the test fails on the count instead of waiting on a window nobody closes.
        program.form->SetShowResults([&] { ++shown; });
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        bool visibleAfterClose = false;
        // Fires inside the click below, while the run waits for the held file. The order matters:
        // the window is closed while the file is still held, so a run is surely on. The visibility
        // is noted here because by the time click() returns the window is gone.
        QTimer::singleShot(50, program.form.get(), [&] {
            program.form->close();
            visibleAfterClose = program.form->isVisible();
            held.Release();
        });
        program.Find<QToolButton>("SpeedButton1")->click();
        QVERIFY(visibleAfterClose);  // still there while the file in hand is finished
        QVERIFY(!program.form->isVisible());
        QCOMPARE(shown, 0);
        QCOMPARE(testing::ReadBytes(card / "BACKUP/BACKUP01.PAR").at(block::kMajorDigit), '6');
        QCOMPARE(testing::ReadBytes(card / "PARASET/1.SET"), old);
        // The close was asked for in the middle of a run, so the settings could easily be skipped;
        // a stored PosX shows that they were written all the same.
        QVERIFY(Stored("PosX").isValid());
        const auto run = NewestUndoable(Services().historyPlace());
        QVERIFY(run.has_value());
        // One and not two: the history holds the backup that was finished, while 1.SET, which the
        // run never reached, has no entry.
        QCOMPARE(run->FileCount(), std::size_t{1});
    }

    // Every run only checks while the item is checked: nothing is written,
    // nothing is kept for undo, and the results say so first.
    void checkOnlyWritesNothing_data() {
        // The three rows pair each way of starting a run with another language, so both sets are
        // covered without all nine combinations. The number serves as index into kLanguageItems
        // and is cast to Language, so 0, 1 and 2 must mean German, English and French in both.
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
        // The bytes are kept as written, so that the check after the run can compare whole files
        // and not only the version digit.
        const auto backup = testing::ImageBytes(testing::MakeImage('5', '1', kKindBackup));
        const auto set = testing::ImageBytes(testing::MakeImage('4', '2', kKindParameterSet));
        testing::WriteBytes(card / "BACKUP/BACKUP01.PAR", backup);
        testing::WriteBytes(card / "PARASET/1.SET", set);
        const QString cardText = QString::fromStdString(PathText(card.path()));
        {
            // Lives in a block of its own so that it is closed and destroyed, its settings
            // written, before the second Program below starts and reads them.
            Program program(Services());
            program.Action(kLanguageItems[language])->trigger();
            QAction* check = program.Action("NurPruefen1");
            QVERIFY(check->isCheckable());
            QVERIFY(!check->isChecked());
            auto* bar = program.Find<HintBar>("StatusBar");
            program.form->show();
            QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
            QCOMPARE(bar->Shown().text, QString());
            check->trigger();
            // Ticked, the window says so in its status bar, whenever no hint shows there.
            const QString checking = UiText(DesktopText::CheckOnlyShown, Language(language));
            QCOMPARE(bar->Shown().text, checking);
            // The text must follow a language switch while the item stays ticked. The next
            // language is taken modulo 3, so from French, 2, the switch goes to (2 + 1) % 3 = 0,
            // German.
            program.Action(kLanguageItems[(language + 1) % 3])->trigger();
            QCOMPARE(bar->Shown().text, UiText(DesktopText::CheckOnlyShown, Language((language + 1) % 3)));
            // A hint covers the standing text only for as long as it shows. Clearing it must bring
            // the text back, and the switch that follows must put it in the row's own language
            // again.
            bar->showMessage(QStringLiteral("a hint"));
            QCOMPARE(bar->Shown().text, QStringLiteral("a hint"));
            bar->clearMessage();
            program.Action(kLanguageItems[language])->trigger();
            QCOMPARE(bar->Shown().text, checking);
            program.Drives()->setEditText(cardText);
            program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(card / "PARASET/1.SET")));
            // The answer for the folder question, which only the "folder" row leads to; the other
            // two rows take their path from the fields filled above.
            folderAnswers_ = {cardText};
            QString heading;
            // The last callback gets the results window while it is still open, which is when its
            // heading has to be read; the counts and the memo come back in the returned value.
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
            // The card and folder runs meet both files: 2 in all, 1 backup, 1 parameter set, 0
            // already current, 2 converted. The single run meets only 1.SET. A file that would be
            // converted counts as converted, though nothing is written.
            QCOMPARE(seen.counts, single ? QStringList({"1", "0", "1", "0", "1", "0"})
                                         : QStringList({"2", "1", "1", "0", "2", "0"}));
            QVERIFY(seen.memo.contains(QString::fromUtf8(BatchTexte(BatchText::WouldConvert, Language(language)))));
            QCOMPARE(testing::ReadBytes(card / "BACKUP/BACKUP01.PAR"), backup);
            QCOMPARE(testing::ReadBytes(card / "PARASET/1.SET"), set);
            // The undo item is the visible sign that the checking run left no history behind; the
            // writing run further down comes only after this.
            QVERIFY(!program.Action("LetzteKonvertierungRueckgaengig1")->isEnabled());

            // Unchecked, the same window writes again; its heading is the designed one.
            check->trigger();
            QCOMPARE(bar->Shown().text, QString());
            // In every row this second run goes through the single-file button, so it converts
            // 1.SET alone. It shows that neither the heading nor the memo keeps anything of the
            // checking run before it.
            const ResultsSeen written = RunAndSeeResults(
                program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); },
                [&](ErgebnisForm& window) { heading = window.findChild<QLabel*>(QStringLiteral("Label1"))->text(); });
            QCOMPARE(heading, UiText(text::kResultsHeading, Language(language)));
            QVERIFY(!written.memo.contains(nothingWritten));
            QCOMPARE(testing::ReadBytes(card / "PARASET/1.SET").at(block::kMajorDigit), '6');
            // Ticked again just before the close. Otherwise the item would be off at the end
            // anyway, and finding it off at the next start would prove nothing.
            check->trigger();
            program.form->close();
        }
        // Off at every start, whatever it was at the last close.
        Program again(Services());
        QVERIFY(!again.Action("NurPruefen1")->isChecked());
    }

    void newMenuItemsInEachLanguage() {
        // The wordings are spelled out here, not fetched through UiText, so that a wrong entry in
        // the program's table is caught. They hold accented letters as UTF-8, hence fromUtf8 in
        // the comparison; the & marks the letter that works as the keyboard shortcut.
        const struct {
            const char* language;
            const char* folder;
            const char* check;
        } expected[] = {
            {"Deutsch1", "&Ordner konvertieren...", "Nur &prüfen (nichts schreiben)"},
            {"Englisch1", "Convert &folder...", "Check &only (write nothing)"},
            {"Franzsisch1", "Convertir un &dossier...", "&Vérifier seulement (ne rien écrire)"},
        };
        Program program(Services());
        auto* fileMenu = program.form->findChild<QMenu*>(QStringLiteral("File1"));
        for (const auto& row : expected) {
            program.Action(row.language)->trigger();
            QCOMPARE(program.Action("OrdnerKonvertieren1")->text(), QString::fromUtf8(row.folder));
            QCOMPARE(program.Action("NurPruefen1")->text(), QString::fromUtf8(row.check));
            for (const char* item : {"OrdnerKonvertieren1", "NurPruefen1"}) {
                // An empty status tip would leave the status bar blank while the pointer is on the
                // item, so each new item needs one in each language.
                QVERIFY(!program.Action(item)->statusTip().isEmpty());
                QVERIFY(fileMenu->actions().contains(program.Action(item)));
            }
        }
        // The designed items keep their places; the new ones come before Exit.
        QCOMPARE(fileMenu->actions().indexOf(program.Action("LetzteKonvertierungRueckgaengig1")), 2);
        QCOMPARE(fileMenu->actions().last(), program.Action("FileExitItem"));
    }

    void keyboardOrder() {
        Program program(Services());
        program.form->show();
        program.form->activateWindow();
        // Waits for an active window and not only an exposed one: Qt gives keyboard focus inside
        // the active window alone, and without it focusWidget() would be null and the key clicks
        // below would have no target.
        QVERIFY(QTest::qWaitForWindowActive(program.form.get()));
        program.Drives()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), program.Find<QWidget>("DateiNameEdit"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), program.Find<QWidget>("Button1"));
        // The third Tab comes back to where the round began, which shows that the window has just
        // three stops: the drive list, the file-name field and Button1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), program.Find<QWidget>("DriveComboBox"));
        // The picture buttons take no keyboard focus.
        QCOMPARE(program.Find<QWidget>("SpeedButton1")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(program.Find<QWidget>("SpeedButton2")->focusPolicy(), Qt::NoFocus);

        QStringList order;
        // Must be set up before DateiConvert is called, because that call returns only once the
        // results window is closed. All the steps in this lambda run from inside it.
        WhenShown(program.results, [&] {
            program.results->activateWindow();
            // A failure is noted in the list instead of checked on the spot, since a Qt Test macro
            // in a lambda would leave only the lambda. The comparison at the end then shows
            // "inactive" in front of the names.
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == program.results; })) order << "inactive";
            program.results->DetailButtonClick();  // the detail list takes part only when shown
            // The name is noted before Tab is pressed, so the first entry is the widget that had
            // the focus when the window came up, and three passes give three stops.
            for (int i = 0; i < 3; ++i) {
                order << QApplication::focusWidget()->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            // A plain QDialog would be closed by Escape. This window must stay open, so the
            // visibility is noted next and accept() is then needed to close it and let the run
            // return.
            QTest::keyClick(program.results, Qt::Key_Escape);  // answered by no button
            order << (program.results->isVisible() ? "open" : "closed");
            program.results->accept();
        });
        program.form->DateiConvert();
        QCOMPARE(order, (QStringList{"OKErgebnis", "DetailButton", "Memo1", "open"}));
        program.form->close();
    }

    // Without a drive the list stays empty; a card run then asks for one, in
    // the window's language, rather than search the file system's root.
    void noDriveLeavesTheListEmptyAndTheCardRunAsks() {
        // Emptied before Services() is called, so that the Program is built without a single
        // drive. Later changes to the list are not what this test is about.
        drives_.clear();
        Program program(Services());
        QCOMPARE(program.Drives()->count(), 0);
        QCOMPARE(program.Drives()->currentIndex(), -1);
        QCOMPARE(program.Drives()->currentText(), QString());
        int shown = 0;
        program.form->SetShowResults([&] { ++shown; });
        program.Action("Englisch1")->trigger();
        // Blanks alone must count as no drive. The English run starts from the button and the
        // French one from the menu item, so both ways in are shown to ask.
        program.Drives()->setEditText(QStringLiteral("  "));
        program.Find<QToolButton>("SpeedButton1")->click();
        program.Action("Franzsisch1")->trigger();
        program.Action("Speicherkartekonvertieren1")->trigger();
        QCOMPARE(told_, (QStringList{UiText(DesktopText::NoCardDrive, Language::English),
                                     UiText(DesktopText::NoCardDrive, Language::French)}));
        QCOMPARE(toldOk_, (QList<bool>{false, false}));
        QCOMPARE(shown, 0);
        QVERIFY(!program.Action("BerichtSpeichern1")->isEnabled());
        // Not even an empty history folder may appear: the run has to be turned down before
        // anything is set up for it.
        QVERIFY(!QDir(historyDir_->filePath(QStringLiteral("history"))).exists());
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
        // Going by way of French makes the next switch a real one. If the window already stood in
        // German, choosing German at once could pass with texts that were never set again. In the
        // French row the second trigger is already the repeated click.
        program.Action("Franzsisch1")->trigger();
        program.Action(kLanguageItems[language])->trigger();
        CheckTexts(program, static_cast<Language>(language));
        // Clicking the checked item again changes nothing.
        program.Action(kLanguageItems[language])->trigger();
        CheckTexts(program, static_cast<Language>(language));
    }

    void statusBarShowsTheLongPartOfTheHint() {
        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        auto* button = program.Find<QToolButton>("SpeedButton1");
        // The event is sent by hand rather than by moving the pointer, so the outcome does not
        // depend on where the pointer happens to be on the test machine.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
        QCOMPARE(program.form->statusBar()->currentMessage(), QStringLiteral("Speicherkarte konvertieren"));
        QEvent leave(QEvent::Leave);
        // Leaving the button must clear the message; otherwise the old hint would stand there
        // until another widget is entered.
        QApplication::sendEvent(button, &leave);
        QCOMPARE(program.form->statusBar()->currentMessage(), QString());
        auto* fileMenu = program.form->findChild<QMenu*>(QStringLiteral("File1"));
        // Activating the bar's entry opens the menu as a popup. The wait is needed before an item
        // in it is made active, since its hint belongs to an open menu.
        program.form->menuBar()->setActiveAction(fileMenu->menuAction());
        QVERIFY(QTest::qWaitForWindowExposed(fileMenu));
        fileMenu->setActiveAction(program.Action("FileExitItem"));
        QCOMPARE(program.form->statusBar()->currentMessage(), QStringLiteral("Programm beenden"));
        fileMenu->hide();
        program.form->close();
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

        // The same file again, now at the current version because of the first run: still one
        // parameter set, but counted as already current (fourth place 1) and not as converted
        // (fifth place 0).
        const ResultsSeen current =
            RunAndSeeResults(program, [&] { program.Action("EinzelneDateikonvertieren1")->trigger(); });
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
        // The marker is written with no content, so its being there is what marks the folder. It
        // lies at the top, beside BACKUP and PARASET, just where a card's own folders would be.
        testing::WriteBytes(copies / kBackupFolderMarker, std::vector<std::uint8_t>{});
        const QString card = QString::fromStdString(PathText(copies.path()));
        const QString file = QString::fromStdString(PathText(copies / "PARASET/1.SET"));
        Program program(Services());

        program.Drives()->setEditText(card);
        const ResultsSeen cardRun =
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QVERIFY(cardRun.shown);
        QCOMPARE(cardRun.counts, (QStringList{"0", "0", "0", "0", "0", "0"}));
        // The line names the card folder itself, and the usual closing line for an empty run
        // follows it. The memo begins with a line break, so the whole text is compared and not
        // only its end.
        QCOMPARE(cardRun.memo, QStringLiteral("\nOrdner mit Sicherungskopien, nicht durchsucht: ") + card +
                                   QStringLiteral("\nkeine Datei(en) gefunden"));

        QTest::keyClicks(program.Find<QLineEdit>("DateiNameEdit"), file);
        const ResultsSeen single =
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        QVERIFY(single.shown);
        QCOMPARE(single.counts, (QStringList{"0", "0", "0", "0", "0", "0"}));
        // Here the line names the file and not the folder. The marker lies one level above the
        // file's own folder PARASET, so the run has to look further up than the folder the file is
        // in.
        QCOMPARE(single.memo, QStringLiteral("\nOrdner mit Sicherungskopien, nicht durchsucht: ") + file +
                                  QStringLiteral("\nkeine Datei(en) gefunden"));

        QCOMPARE(testing::ReadBytes(copies / "BACKUP/BACKUP01.PAR"), old);
        QCOMPARE(testing::ReadBytes(copies / "PARASET/1.SET"), old);
        QVERIFY(!program.Action("LetzteKonvertierungRueckgaengig1")->isEnabled());  // no run was kept
    }

    void pastedPathsAreTakenWithoutQuotesAndBlanks() {
        testing::TempDir folder;
        // The blank in the name matters: cleaning a pasted path may take blanks off its ends but
        // must leave those inside it.
        const auto file = folder / "one file.set";
        testing::WriteImage(file, testing::MakeImage('4', '2', kKindParameterSet));
        const QString path = QString::fromStdString(PathText(file));
        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));

        auto* edit = program.Find<QLineEdit>("DateiNameEdit");
        // The paste brings a leading blank, quotes and a closing CR LF around the path; the drive
        // field below gets quotes and a single LF. In both cases only the bare path may arrive.
        QGuiApplication::clipboard()->setText(QStringLiteral(" \"%1\"\r\n").arg(path));
        edit->setFocus();
        // Sent as a key sequence, so the text takes the same way as a user's paste. Setting it
        // with setText does not clean it, which is what the last part of this test relies on.
        QTest::keySequence(edit, QKeySequence::Paste);
        QCOMPARE(edit->text(), path);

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
        // The cleaned path is put back into the field as well, not only used for the run, so the
        // user sees the path that was really taken.
        QCOMPARE(edit->text(), path);
        QCOMPARE(testing::ReadBytes(file).at(block::kMajorDigit), '6');
    }

    void droppedFileAndFolderFillTheirFields() {
        testing::TempDir folder;
        const auto file = folder / "BACKUP01.PAR";
        testing::WriteImage(file, testing::MakeImage('5', '1', kKindBackup));
        Program program(Services());
        int shown = 0;
        program.form->SetShowResults([&] { ++shown; });
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        QVERIFY(program.form->acceptDrops());
        const QString filePath = QString::fromStdString(PathText(file));
        const QString folderPath = QString::fromStdString(PathText(folder.path()));

        // Over the file-name field: the field leaves drops to the window, which knows files from folders.
        auto* edit = program.Find<QLineEdit>("DateiNameEdit");
        // The drop is handed to the window, so the middle of the field has to be turned into the
        // window's own coordinates.
        const QPoint onEdit = edit->mapTo(program.form.get(), edit->rect().center());
        QVERIFY(DragAndDrop(*program.form, onEdit, UrlsOf({QUrl::fromLocalFile(filePath)})));
        QCOMPARE(edit->text(), QDir::toNativeSeparators(filePath));
        // A QLineEdit accepts drops by default and would insert the dropped text itself. With that
        // switched off, here and in the drive list's inner field, Qt passes the drop on to the
        // window.
        QVERIFY(!edit->acceptDrops());
        QVERIFY(!program.Drives()->lineEdit()->acceptDrops());

        QVERIFY(DragAndDrop(*program.form, QPoint(20, 60), UrlsOf({QUrl::fromLocalFile(folderPath)})));
        QCOMPARE(program.Drives()->currentText(), QDir::toNativeSeparators(folderPath));
        // A folder may touch only the drive field; the file name set by the first drop has to
        // stay.
        QCOMPARE(edit->text(), QDir::toNativeSeparators(filePath));

        // What is not a local file or folder is refused.
        QVERIFY(!DragAndDrop(*program.form, QPoint(20, 60), UrlsOf({QUrl(QStringLiteral("https://example.org/1.set"))})));
        // A local path that does not exist is refused like a web address, so the window looks at
        // the disk before it accepts a drop.
        QVERIFY(!DragAndDrop(*program.form, QPoint(20, 60), UrlsOf({QUrl::fromLocalFile(folderPath + "/missing.par")})));
        auto* text = new QMimeData;
        text->setText(QStringLiteral("not a path"));
        QVERIFY(!DragAndDrop(*program.form, QPoint(20, 60), text));

        QCOMPARE(shown, 0);  // nothing started
        // The counters are still those of a window that has run nothing. Together with the count
        // of shown results this also rules out a run that ended quietly.
        QCOMPARE(program.form->Result().counters, RunCounters{});
        QCOMPARE(testing::ReadBytes(file).at(block::kMajorDigit), '5');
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
        QCOMPARE(program.Find<QLineEdit>("DateiNameEdit")->text(), QDir::toNativeSeparators(fileText));
        // The current folder belongs to the whole process. It is put back right after the call and
        // before the next comparison, because a failing QCOMPARE leaves the test at once and would
        // hand the changed folder on to later tests.
        const QString before = QDir::currentPath();
        QDir::setCurrent(folderText);
        program.form->OpenPath(QStringLiteral("1.SET"));
        QDir::setCurrent(before);
        QCOMPARE(program.Find<QLineEdit>("DateiNameEdit")->text(), QDir::toNativeSeparators(fileText));
        QCOMPARE(shown, 0);
        QCOMPARE(testing::ReadBytes(file), old);
    }

    // Every window lies whole on the screen's usable area, at whatever screen
    // and scale factor the test runs (CTest runs it on 1024 x 768 and
    // 1280 x 1024 at scale 1, 1.5 and 2): main, results collapsed and
    // expanded, History, progress, a long outcome, About.
    void everyWindowLiesWholeOnTheScreen() {
        // Measures the frame, title bar and borders included, against the area left free by task
        // bars. The macros leave only this lambda when they fail, so the test goes on to the next
        // window, but the failure is recorded. The text names the window and both sizes, as they
        // differ with screen and scale.
        const auto whole = [](QWidget& window, const char* what) {
            const QRect area = window.screen()->availableGeometry();
            const QRect frame = window.frameGeometry();
            QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7")
                                                          .arg(QLatin1String(what))
                                                          .arg(frame.x())
                                                          .arg(frame.y())
                                                          .arg(frame.width())
                                                          .arg(frame.height())
                                                          .arg(area.width())
                                                          .arg(area.height())));
            // Each visible button must also lie whole inside its window. mapTo turns its place
            // into the window's coordinates, since a button may sit in a nested widget; hidden
            // ones are passed over because their place means nothing.
            for (QPushButton* button : window.findChildren<QPushButton*>())
                if (button->isVisible())
                    QVERIFY2(window.rect().contains(QRect(button->mapTo(&window, QPoint(0, 0)), button->size())),
                             qPrintable(QLatin1String(what) + u' ' + button->objectName()));
        };
        testing::TempDir card;
        for (int i = 0; i < 3; ++i)
            testing::WriteImage(card / QStringLiteral("PARASET/%1.SET").arg(i + 1).toStdString(),
                                testing::MakeImage('4', '2', kKindParameterSet));
        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        whole(*program.form, "main");
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); },
                         [&](ErgebnisForm& window) {
                             whole(window, "results");
                             window.DetailButtonClick();
                             // Lets the window carry out the resize asked for by the detail
                             // button; measured at once, it could still have its collapsed size.
                             QCoreApplication::processEvents();
                             whole(window, "results expanded");
                         });
        WithHistoryWindow(program, [&](HistoryForm& window) { whole(window, "History"); });
        {
            RunProgress progress;
            FolderProgress window(progress, Language::German, {}, program.form.get());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            whole(window, "progress");
        }
        {
            // With the heading line, an empty line and 500 file lines the text has 502 lines, more
            // than any of the tested screens can hold, so a window that simply grew with its text
            // would fail.
            QStringList lines{QStringLiteral("1 von 500 Datei(en) wiederhergestellt"), QString()};
            for (int i = 0; i < 500; ++i) lines << QStringLiteral("Wiederhergestellt: /media/card/PARASET/%1.SET").arg(i);
            OutcomeWindow window(QStringLiteral("Morvane"), lines.join(u'\n'), true, program.form.get());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            whole(window, "outcome");
        }
        // Queued before the menu item is triggered, because the About window holds that call until
        // it is closed. The timer fires once its event loop turns, measures the window and closes
        // it.
        QTimer::singleShot(0, program.about, [&] {
            whole(*program.about, "About");
            program.about->accept();
        });
        program.Action("HelpAboutItem")->trigger();
    }

    // A 1280 x 1024 screen at scale factors 1, 1.5 and 2 (the screen Qt's
    // windows see shrinks by the factor): the main window at its stored place
    // and the results window at its designed one lie whole on the screen, the
    // results window near the main one, at their designed places where they fit.
    void wholeWindowsOnScreenAtAnyScale_data() {
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<QPoint>("mainAt");
        QTest::addColumn<QPoint>("resultsAt");
        // Screen 1280 x 984. Both windows fit at their designed places: the main one ends at 349 +
        // 450 = 799 and the results window at 682 + 245 = 927, with its bottom at 166 + 409 = 575.
        QTest::newRow("1") << 1.0 << QPoint(349, 120) << QPoint(682, 166);
        // Screen 853 x 656, from 1280 / 1.5 and 683 - 27. The main window still fits with its
        // right edge at 799. The results window would end at 927, so it moves left to 853 - 245 =
        // 608; its height fits and y stays 166.
        QTest::newRow("1.5") << 1.5 << QPoint(349, 120) << QPoint(608, 166);
        // Screen 640 x 492. The main window moves left to 640 - 450 = 190. The results window
        // moves both ways, to 640 - 245 = 395 and, since 166 + 409 = 575 is too low, up to 492 -
        // 409 = 83.
        QTest::newRow("2") << 2.0 << QPoint(190, 120) << QPoint(395, 83);
    }

    void wholeWindowsOnScreenAtAnyScale() {
        QFETCH(qreal, factor);
        QFETCH(QPoint, mainAt);
        QFETCH(QPoint, resultsAt);
        // The height and the task bar are rounded separately, which the expected places depend on:
        // at 1.5 they give 683 - 27 = 656.
        const QRect screen(0, 0, qRound(1280 / factor),
                           qRound(1024 / factor) - qRound(40 / factor));  // less a task bar
        const QSize mainFrame(450, 283), resultsFrame(245, 409);          // framed, the results window expanded
        const QPoint main = PlaceOnScreens(QRect(QPoint(349, 120), mainFrame), {screen}, screen, QPoint(349, 120));
        QCOMPARE(main, mainAt);
        QVERIFY(screen.contains(QRect(main, mainFrame)));
        // The offset (333, 46) is the designed distance between the two windows: (682, 166) less
        // the main window's (349, 120). It lets the results window follow a main window that
        // stands elsewhere.
        const QPoint results =
            PlaceNear(QRect(QPoint(682, 166), resultsFrame), QRect(main, mainFrame), QPoint(333, 46), {screen}, screen);
        QCOMPARE(results, resultsAt);
        QVERIFY(screen.contains(QRect(results, resultsFrame)));
        // On a second screen, the results window comes to the main window's screen.
        const QRect right(screen.width(), 0, screen.width(), screen.height());
        // On the second screen the offset leads to 20 + 333 = 353 and 30 + 46 = 76 from that
        // screen's corner. Even at factor 2 this fits, as 353 + 245 = 598 is below 640 and 76 +
        // 409 = 485 below 492.
        const QRect mainThere(right.topLeft() + QPoint(20, 30), mainFrame);
        const QPoint follows =
            PlaceNear(QRect(QPoint(682, 166), resultsFrame), mainThere, QPoint(333, 46), {screen, right}, screen);
        QVERIFY(right.contains(QRect(follows, resultsFrame)));
    }

    void qtTextsFollowTheLanguage() {
        Program program(Services());
        QVERIFY(QtTranslations::Places().contains(QDir(QCoreApplication::applicationDirPath()).filePath("translations")));
        // English needs no catalogue, as Qt's own source texts are English. It stands at both ends
        // of the table so that the last row shows the French catalogue being taken out again and
        // not just left in place.
        const struct {
            const char* item;
            const char* cancel;
            const char* catalogue;
        } expected[] = {{"Englisch1", "Cancel", ""}, {"Deutsch1", "Abbrechen", "qtbase_de.qm"},
                        {"Franzsisch1", "Annuler", "qtbase_fr.qm"}, {"Englisch1", "Cancel", ""}};
        for (const auto& language : expected) {
            program.Action(language.item)->trigger();
            const QString catalogue = program.form->QtCatalogue();
            const bool right = *language.catalogue ? catalogue.endsWith(QLatin1String(language.catalogue)) : catalogue.isEmpty();
            QVERIFY2(right, qPrintable(language.item + (": " + catalogue)));
            // Asks Qt directly for one of its own texts, which shows that the catalogue is really
            // in use and not only named by the window.
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QLatin1String(language.cancel));
        }
        // A message box, as the program shows it, has its buttons in the language.
        program.Action("Franzsisch1")->trigger();
        QString buttonText;
        // Must be arranged before the click below: the message box is modal and keeps that click
        // from returning until it is closed. The text is copied out first, as the box and its
        // button do not outlast it.
        WhenModalShows([&](QWidget& box) {
            if (auto* message = qobject_cast<QMessageBox*>(&box)) buttonText = message->button(QMessageBox::Ok)->text();
            box.close();
        });
        writeBlocks_[QStringLiteral("/cards/locked.par")] = WriteBlock::ReadOnlyFile;
        dialogAnswers_ = {QStringLiteral("/cards/locked.par")};
        program.Find<QPushButton>("Button1")->click();
        // The & that marks a shortcut letter is taken out, since whether a button carries one
        // depends on the catalogue and the platform.
        QCOMPARE(buttonText.remove(u'&'), QStringLiteral("OK"));
        // The program's own texts stay those of the table, whatever Qt's catalogue holds.
        CheckTexts(program, Language::French);
    }

    void readOnlyFileIsRefusedWithItsReason_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("block");
        // The enum values travel as int, so the type need not be made known to Qt's meta types for
        // the test table; the test turns them back.
        QTest::newRow("German, read-only file") << 0 << int(WriteBlock::ReadOnlyFile);
        QTest::newRow("English, locked card") << 1 << int(WriteBlock::ReadOnlyFolder);
        QTest::newRow("French, read-only file") << 2 << int(WriteBlock::ReadOnlyFile);
    }

    void readOnlyFileIsRefusedWithItsReason() {
        QFETCH(int, language);
        QFETCH(int, block);
        const QString locked = QDir::toNativeSeparators(QStringLiteral("/cards/locked/BACKUP01.PAR"));
        const QString free = QDir::toNativeSeparators(QStringLiteral("/cards/free/1.SET"));
        writeBlocks_[QStringLiteral("/cards/locked/BACKUP01.PAR")] = WriteBlock(block);
        // The first answer is refused and the second accepted, so a single click on the button has
        // to ask twice. The block above is keyed with forward slashes, while the texts compared
        // below use the platform's separators.
        dialogAnswers_ = {QStringLiteral("/cards/locked/BACKUP01.PAR"), QStringLiteral("/cards/free/1.SET")};
        // Stored before the Program is built, so that the first dialog opens there; it is the
        // first entry expected in dialogFolders_.
        Store("OpenDir", QStringLiteral("/cards"));
        Program program(Services());
        program.Action(kLanguageItems[language])->trigger();
        QString message, title;
        WhenModalShows([&](QWidget& box) {
            if (auto* shown = qobject_cast<QMessageBox*>(&box)) message = shown->text();
            title = box.windowTitle();
            box.close();
        });
        program.Find<QPushButton>("Button1")->click();
        // The reason shown has to match the kind of block: a file that is read-only by itself and
        // a locked card call for different texts.
        const DesktopText why = WriteBlock(block) == WriteBlock::ReadOnlyFile ? DesktopText::ReadOnlyFile
                                                                              : DesktopText::ReadOnlyFolder;
        QCOMPARE(message, UiText(why, Language(language)).arg(locked));
        QCOMPARE(title, QStringLiteral("Morvane"));
        // The dialog opened again in the refused file's folder; the next file was taken.
        QCOMPARE(dialogFolders_, (QStringList{"/cards", QDir::toNativeSeparators("/cards/locked")}));
        QCOMPARE(program.Find<QLineEdit>("DateiNameEdit")->text(), free);
        program.form->close();
        // What is remembered is the folder of the file that was taken, not that of the refused
        // one, although the dialog had last been opened there.
        QCOMPARE(Stored("OpenDir").toString(), QDir::toNativeSeparators(QStringLiteral("/cards/free")));
    }

    void writeBlockOfFiles() {
        testing::TempDir folder;
        const auto file = folder / "1.SET";
        testing::WriteImage(file, testing::MakeImage('5', '1', kKindParameterSet));
        const QString path = QString::fromStdString(PathText(file));
        QCOMPARE(WriteBlockOf(path), WriteBlock::None);
        // A missing file counts as not blocked; the answer is only about files that exist and
        // cannot be written.
        QCOMPARE(WriteBlockOf(path + QStringLiteral(".missing")), WriteBlock::None);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
        // An administrator may write despite the flags, and the flag alone would then say nothing.
        // The earlier checks have already been made by this point.
        if (QFileInfo(path).isWritable()) QSKIP("this user may write read-only files (administrator)");
        QCOMPARE(WriteBlockOf(path), WriteBlock::ReadOnlyFile);
        const QString folderPath = QString::fromStdString(PathText(folder.path()));
        // The right to enter the folder is kept, because without it the file inside could not be
        // looked at at all; only writing is taken away.
        QFile::setPermissions(folderPath, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
        if (QFileInfo(folderPath).isWritable()) QSKIP("folders here have no read-only flag of their own");
        // The file is still read-only from the step above, so both reasons hold now, and the
        // folder's is the one that must be given.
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
        // Puts the cursor at the start of the text. Without this it would still stand at the end
        // from typing, and the check after the focus has moved on would pass by itself.
        QTest::keyClick(field, Qt::Key_Home);
        program.Find<QLineEdit>("DateiNameEdit")->setFocus();  // the user moves on
        QVERIFY(!field->hasFocus());
        QCOMPARE(field->cursorPosition(), folder.size());
        field->grab();  // the field scrolls its text as it paints
        // The cursor stands after the last character, so if its rectangle lies inside the field,
        // the end of the folder is what the field shows.
        QVERIFY(field->rect().contains(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));
        QVERIFY(field->fontMetrics().horizontalAdvance(folder) > field->width());  // it does not fit whole
        // The list widened for it as far as it may: up to its label, never over it or the start button.
        const QRect list = program.Drives()->geometry();
        QVERIFY(list.width() > 49);
        QVERIFY(list.left() > program.Find<QLabel>("Label1")->geometry().right());
        QVERIFY(list.right() < program.Find<QLabel>("Label3")->x());
        // Put there by the program (a drop, the start), the same.
        program.form->OpenPath(QDir::tempPath());
        QCOMPARE(field->toolTip(), QDir::toNativeSeparators(QDir::tempPath()));
        QCOMPARE(field->cursorPosition(), field->text().size());
    }

    // A folder remembered from the last start, or handed over at this one,
    // shows as widely as the same folder typed: the list widens for it as far
    // as it may.
    void driveFieldShowsAGivenFolderAsATypedOne() {
        const auto widthShown = [](Program& program) {
            program.form->show();
            // qFatal and not QVERIFY: the Qt Test macros leave with a bare return, which a lambda
            // that gives back a width cannot do.
            if (!QTest::qWaitForWindowExposed(program.form.get())) qFatal("main window not shown");
            // Past the moment (20 ms) at which a list that adjusts to its items would resize itself.
            QTest::qWait(60);
            return program.Drives()->width();
        };
        // Gives the width to compare with, from a Program of its own in which the folder is typed.
        // The width is read through the same function and after the same wait, so the two differ
        // only in how the folder got there.
        const auto typedWidth = [&](const QString& folder) {
            Program typed(Services());
            widthShown(typed);
            // A folder stored earlier in the test is already in the field when this Program
            // starts; typing without clearing would add to it.
            typed.Drives()->lineEdit()->clear();
            QTest::keyClicks(typed.Drives()->lineEdit(), folder);
            return widthShown(typed);
        };
        drives_ = {"E:"};
        const QString remembered = QStringLiteral("/home/tech/data/card1");
        // No entry of the drive list is the remembered one, so the start has to fall back on
        // CardFolder. The list does hold a drive, "E:", which must not win over the folder.
        Store("CardDrive", -1);
        Store("CardFolder", remembered);
        Program again(Services());
        QCOMPARE(again.Drives()->currentText(), remembered);
        QCOMPARE(widthShown(again), typedWidth(remembered));
        QVERIFY(again.Drives()->width() > 49);
        testing::TempDir card;
        const QString given = QDir::toNativeSeparators(QString::fromStdString(PathText(card.path())));
        // This Program too starts with the remembered folder. The one handed over has to replace
        // it, and the list has to take the width that fits the new text.
        Program opened(Services());
        opened.form->OpenPath(given);
        QCOMPARE(opened.Drives()->currentText(), given);
        QCOMPARE(widthShown(opened), typedWidth(given));
    }

    void everyHintFitsTheStatusBar() {
        for (const Language language : {Language::German, Language::English, Language::French}) {
            Program program(Services());
            program.Action(kLanguageItems[int(language)])->trigger();
            program.form->show();
            QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
            auto* bar = qobject_cast<HintBar*>(program.form->statusBar());
            QVERIFY(bar);
            // Whether a hint fits depends on the width of the bar, so the width is fixed first; at
            // another width the checks below would be about a different window.
            QCOMPARE(bar->width(), 442);
            QStringList tips;
            for (const TextRow& row : kMenuRows) tips << program.Action(row.name)->statusTip();
            for (const TextRow& row : kControlRows) tips << program.Find<QWidget>(row.name)->statusTip();
            for (const char* item : {"OrdnerKonvertieren1", "NurPruefen1", "LetzteKonvertierungRueckgaengig1"})
                tips << program.Action(item)->statusTip();
            for (const QString& tip : tips) {
                bar->showMessage(tip);
                const FittedHint shown = bar->Shown();
                // Whole, or cut after a whole glyph with a sign; measured as drawn, in whole pixels.
                const bool whole = shown.text == tip;
                // The sign is the single character U+2026. With it taken off, what is left must be
                // the beginning of the hint, so a hint may lose its end but never have its words
                // changed.
                const bool cut = shown.text.endsWith(QChar(0x2026)) && tip.startsWith(shown.text.chopped(1));
                QVERIFY2(whole || cut, qPrintable(tip + QStringLiteral(" shown as ") + shown.text));
                QVERIFY2(QFontMetrics(shown.font).horizontalAdvance(shown.text) <= bar->TextWidth(), qPrintable(tip));
                // Never shrunk or narrowed past reading.
                QVERIFY2(shown.font.pixelSize() >= qCeil(bar->font().pixelSize() * 0.9), qPrintable(tip));
                QCOMPARE(shown.font.stretch(), bar->font().stretch());
            }
            // A hint that fits keeps the bar's font.
            bar->showMessage(LongHint(UiText(text::kMenuExitHint, language)));
            QCOMPARE(bar->Shown().font, bar->font());
        }
        // Past what reads well the hint is cut, and says so.
        const FittedHint cut = FitHint(QString(300, u'x'), QFont(), 400);
        QVERIFY(cut.text.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetricsF(cut.font).horizontalAdvance(cut.text) <= 400);
    }

    void checkedLanguageShowsACheckMark() {
        Program program(Services());
        const auto pictureOf = [&](const char* item) { return program.Action(item)->icon().pixmap(16).toImage(); };
        for (int language = 0; language < 3; ++language) {
            program.Action(kLanguageItems[language])->trigger();
            for (int item = 0; item < 3; ++item) {
                // Only the chosen language may carry the mark; the other two must go back to the
                // plain flag, which is why all three are looked at after each switch.
                const QImage expected = item == language ? CheckedFlagPicture(Language(item), 16).toImage()
                                                         : FlagPicture(Language(item), 16).toImage();
                // QImage compares unequal when the pixel formats differ, even with the same
                // picture, so the expected one is first brought to the format of the icon's image.
                QCOMPARE(pictureOf(kLanguageItems[item]), expected.convertToFormat(pictureOf(kLanguageItems[item]).format()));
            }
        }
        // Were the marked and the plain flag the same picture, the loop above would pass whichever
        // one an item showed.
        QVERIFY(CheckedFlagPicture(Language::German, 16).toImage() != FlagPicture(Language::German, 16).toImage());
    }

    // Pictures of every window in every language, to look at (set MORVANE_GRAB_DIR).
};

// The class with Q_OBJECT is defined in this .cpp and not in a header, so moc's output has to be
// included at the end of it, after the class; without that its meta object, through which Qt Test
// finds the slots, would be undefined.
MORVANE_GUI_TESTS(MainWindowTest)

}  // namespace morvane::gui_testing

#include "main_window_test.moc"
