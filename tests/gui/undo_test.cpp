// Undoing the last conversion from the menu: the question and the outcome.
#include "GuiFixture.h"
#include "runs/HistoryUndo.h"

namespace morvane::gui_testing {

// The tests first convert files through the form, so that there is a run to undo, then trigger the
// menu action and compare the files byte by byte with what they held before. An answer goes into
// confirmAnswers_ ahead of the trigger, and questions_, told_ and toldOk_ record what the user
// would have been asked and told. One test puts real message boxes in place of these records, and
// another cancels an undo halfway and finishes it with a second one.
class UndoTest : public GuiFixture {
    Q_OBJECT

private slots:
    // Triggers the undo three times on one run: refused, then possible for one of two files, then
    // complete. The action must stay enabled until the last of these leaves nothing to restore.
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
        QCOMPARE(undo->text(), QStringLiteral("Letzte Konvertierung &rückgängig machen"));
        // Nothing has been converted yet, so there is nothing to undo.
        QVERIFY(!undo->isEnabled());

        program.Drives()->setEditText(cardText);
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QVERIFY(undo->isEnabled());
        // The converted bytes serve twice: to show that "no" changed nothing, and later to bring
        // the file back to a state that the undo accepts.
        const auto written = testing::ReadBytes(card / "PARASET/1.SET");

        // Asked first; "no" changes nothing.
        confirmAnswers_ = {false};
        undo->trigger();
        QCOMPARE(questions_.size(), 1);
        QVERIFY2(questions_[0].contains(QStringLiteral("Speicherkarte ") + cardText + QStringLiteral(", 2 Datei(en)")),
                 qPrintable(questions_[0]));
        // A refused undo has no outcome to tell.
        QVERIFY(told_.isEmpty());
        QCOMPARE(testing::ReadBytes(card / "PARASET/1.SET"), written);

        // A file changed since is left alone and named; the run can be undone again for it.
        testing::WriteImage(card / "PARASET/1.SET", testing::MakeImage('6', '1', kKindParameterSet));
        confirmAnswers_ = {true};
        undo->trigger();
        // The changed file does not hold up the others: the backup is restored in the same pass.
        QCOMPARE(testing::ReadBytes(card / "BACKUP/BACKUP01.PAR"), backup);
        QCOMPARE(told_.size(), 1);
        QVERIFY2(told_[0].startsWith(QStringLiteral("1 von 2 Datei(en) wiederhergestellt\n")), qPrintable(told_[0]));
        QVERIFY(told_[0].contains(QStringLiteral("Seit der Konvertierung geändert, nicht angetastet: ")));
        // The outcome counts as good just when the whole run is back; 1 of 2 is not.
        QVERIFY(!toldOk_[0]);
        QVERIFY(undo->isEnabled());

        // The file has been written twice since the conversion and is still accepted below, so its
        // content decides and not the time of writing.
        testing::WriteBytes(card / "PARASET/1.SET", written);
        confirmAnswers_ = {true};
        // Switched between the run and the undo: the outcome comes in the language set now, not in
        // that of the conversion.
        program.Action("Englisch1")->trigger();
        undo->trigger();
        QCOMPARE(testing::ReadBytes(card / "PARASET/1.SET"), set);
        // The count covers the run as a whole. This pass had one file left to restore, yet it
        // reports 2 of 2, because the backup restored before is included.
        QVERIFY2(told_[1].startsWith(QStringLiteral("2 of 2 file(s) restored\n")), qPrintable(told_[1]));
        QVERIFY(toldOk_[1]);
        QVERIFY(!undo->isEnabled());

        const struct {
            const char* item;
            const char* caption;
            const char* hint;
        } languages[] = {
            {"Deutsch1", "Letzte Konvertierung &rückgängig machen",
             "Die Originaldateien der letzten Konvertierung zurückschreiben"},
            {"Englisch1", "&Undo last conversion", "Put back the original files of the last conversion"},
            {"Franzsisch1", "&Annuler la dernière conversion",
             "Remettre les fichiers d'origine de la dernière conversion"},
        };
        // The texts must follow the language although the action is disabled by now.
        for (const auto& language : languages) {
            program.Action(language.item)->trigger();
            QCOMPARE(undo->text(), QString::fromUtf8(language.caption));
            QCOMPARE(undo->statusTip(), QString::fromUtf8(language.hint));
        }
    }

    // The outcome of a large undo: the summary on top, the files in a list that
    // scrolls, the button on the screen; a short one stays a message box.
    void largeUndoOutcomeFitsTheScreen() {
        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        // The text has the summary first, then an empty line, then one line for each file, so the
        // files begin at lines[2].
        QStringList lines{QStringLiteral("99999 von 100000 Datei(en) wiederhergestellt"), QString()};
        // A hundred files share a folder: file 250 is in Kunde 2, and the last one, 99999, in
        // Kunde 999.
        for (int i = 0; i < 100000; ++i)
            lines << QStringLiteral("Wiederhergestellt: /media/card/Kunde %1/PARASET/%2.SET").arg(i / 100).arg(i);
        // A failed check inside the callback leaves just the callback, and a window that did not
        // show would check nothing. The flag, tested after the call, catches the second case.
        bool seen = false;
        WhenModalShows([&](QWidget& window) {
            seen = true;
            const QRect area = window.screen()->availableGeometry();
            // The frame with its title bar has to fit the part of the screen that is free of
            // taskbars.
            QVERIFY2(area.contains(window.frameGeometry()), qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                                                           .arg(window.frameGeometry().width())
                                                                           .arg(window.frameGeometry().height())
                                                                           .arg(area.width())
                                                                           .arg(area.height())));
            auto* summary = window.findChild<QLabel*>(QStringLiteral("Summary"));
            QVERIFY(summary);
            QCOMPARE(summary->text(), lines[0]);
            auto* list = window.findChild<QAbstractItemView*>(QStringLiteral("OutcomeList"));
            QVERIFY(list);
            QCOMPARE(list->model()->rowCount(), 100000);
            // The first row is the first file, so the summary and the empty line are not repeated
            // in the list.
            QCOMPARE(list->model()->index(0, 0).data().toString(), lines[2]);
            auto* button = window.findChild<QPushButton*>(QStringLiteral("OutcomeClose"));
            QVERIFY(button && button->isVisible());
            QVERIFY(window.rect().contains(button->geometry()));
            if (window.isVisible()) button->click();
        });
        // Returns once the window has been closed, which is why the callback that closes it is set
        // up first.
        TellWithMessageBox(program.form.get(), QStringLiteral("Morvane"), lines.join(u'\n'), false);
        QVERIFY(seen);
        QString shortShown;
        WhenModalShows([&](QWidget& window) {
            shortShown = window.metaObject()->className();
            window.close();
        });
        // The first five lines are the summary, the empty line and three files, short enough for a
        // message box.
        TellWithMessageBox(program.form.get(), QStringLiteral("Morvane"), lines.mid(0, 5).join(u'\n'), true);
        QCOMPARE(shortShown, QStringLiteral("QMessageBox"));
    }

    // The question and the outcome as message boxes, answered as a user would
    // (pictures of them with MORVANE_GRAB_DIR).
    void undoAsksAndTellsInMessageBoxes() {
        testing::TempDir folder;
        const auto file = folder / "one.set";
        const auto original = testing::ImageBytes(testing::MakeImage('4', '2', kKindParameterSet));
        testing::WriteBytes(file, original);
        MorvaneServices services = Services();
        // With real boxes there are no prepared answers, so the test has to click the buttons
        // itself.
        services.confirm = AskWithMessageBox;
        services.tell = TellWithMessageBox;
        Program program(std::move(services));
        program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });

        // Empty when the variable is not set, and then no pictures are saved.
        const QString grabs = qEnvironmentVariable("MORVANE_GRAB_DIR");
        QStringList seen;
        // Each box in turn: read, pictured, then its default-less answer clicked.
        std::function<void()> answer = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                // No box is up yet, so look again in 10 ms. The form is the timer's context, so
                // that nothing fires once the form is gone.
                QTimer::singleShot(10, program.form.get(), answer);
                return;
            }
            seen << box->text();
            if (!grabs.isEmpty()) box->grab().save(grabs + QStringLiteral("/undo-%1.png").arg(seen.size()));
            // The question has a Yes button. The outcome has none, button() gives null for it, and
            // Ok is taken instead, so one function answers both boxes.
            QAbstractButton* button = box->button(QMessageBox::Yes);
            if (!button) button = box->button(QMessageBox::Ok);
            button->click();
            // The box was counted before the click, so this looks for a second box after the
            // question and stops after the outcome.
            if (seen.size() < 2) QTimer::singleShot(10, program.form.get(), answer);
        };
        // Queued before the trigger, because trigger() does not return while a box is open. The
        // timer fires in the event loop of that box.
        QTimer::singleShot(0, program.form.get(), answer);
        program.Action("LetzteKonvertierungRueckgaengig1")->trigger();
        QCOMPARE(seen.size(), 2);
        QVERIFY2(seen[0].contains(QStringLiteral("Einzelne Datei ")), qPrintable(seen[0]));
        QVERIFY2(seen[1].startsWith(QStringLiteral("1 von 1 Datei(en) wiederhergestellt")), qPrintable(seen[1]));
        QCOMPARE(testing::ReadBytes(file), original);
    }

    // Undo of a large run from the desktop: a progress window follows it,
    // Cancel ends it after the files in hand, and the next undo finishes it.
    void undoShowsProgressAndCanBeCancelledThenFinished() {
        testing::TempDir folder;
        const auto old = testing::ImageBytes(testing::MakeImage('5', '1', kKindBackup));
        // The file held comes after the first share of files; past it, more
        // files than the desktop's undo holds in hand on this machine, so
        // that some are still to come at the cancel.
        constexpr int kHeld = 40;
        // If UndoInFlight gave 64, this would make 40 + 64 + 200 = 304 files.
        const int kFiles = kHeld + static_cast<int>(UndoInFlight(UndoOptions{})) + 200;
        // The numbers are padded to four digits, as in 0040.par, so that the order of the names is
        // the order of the numbers up to 9999.
        const auto path = [&](int i) { return folder / QStringLiteral("%1.par").arg(i, 4, 10, QChar(u'0')).toStdString(); };
        for (int i = 0; i < kFiles; ++i) testing::WriteBytes(path(i), old);
        Program program(Services());
        program.Action("Englisch1")->trigger();
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        folderAnswers_ = {QString::fromStdString(PathText(folder.path()))};
        RunAndSeeResults(program, [&] { program.Action("OrdnerKonvertieren1")->trigger(); });

        // A file near the start is held by another program: the undo waits on
        // it with the files before it done while the window shows them.
        FileError error;
        HeldFile held = HeldFile::Open(path(kHeld), error, std::chrono::milliseconds{0});
        QVERIFY(held.IsOpen());
        QString counts, title;
        QTimer poll;
        // Runs while trigger() below is still busy with the undo, so what it finds is kept in
        // variables and checked after that call.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* progress = program.form->findChild<FolderProgress*>();
            // The window may not be there yet; the timer simply tries again.
            if (!progress || !progress->isVisible()) return;
            progress->Refresh();
            const QString now = progress->findChild<QLabel*>(QStringLiteral("Counts"))->text();
            // Waits for at least one restored file, so that the cancel falls in the middle of the
            // work. A count such as "10 of" does not match, as it begins with 1.
            if (now.isEmpty() || now.startsWith(QStringLiteral("0 of "))) return;
            // Stopped before the cancel, so that the part below runs once.
            poll.stop();
            counts = now;
            title = progress->windowTitle();
            // Cancel comes before the release. The other way round, the undo could run on to its
            // end before it noticed the cancel.
            progress->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
            held.Release();
        });
        poll.start(10);
        confirmAnswers_ = {true};
        program.Action("LetzteKonvertierungRueckgaengig1")->trigger();
        // The window writes the number with English digit grouping, 1240 as 1,240, while the
        // outcome text checked further down has it plain.
        const QString all = QLocale(QLocale::English).toString(qulonglong(kFiles));
        QVERIFY2(counts.endsWith(QStringLiteral(" of %1 files restored").arg(all)), qPrintable(counts));
        const int shown = counts.section(u' ', 0, 0).toInt();
        // Files 0 to 39 come before the held one, so at most 40 can be done while it is held.
        QVERIFY2(shown >= 1 && shown <= kHeld, qPrintable(counts));
        QCOMPARE(title, QStringLiteral("Undo conversion"));
        // findChild also finds hidden windows, so the progress window must be gone and not just
        // out of sight.
        QVERIFY(!program.form->findChild<FolderProgress*>());
        QCOMPARE(told_.size(), 1);
        QVERIFY2(told_[0].contains(QStringLiteral("Cancelled: ")), qPrintable(told_[0].left(300)));
        QVERIFY(!toldOk_[0]);
        int back = 0;
        for (int i = 0; i < kFiles; ++i) back += testing::ReadBytes(path(i)) == old;
        // Files in hand at the cancel are still finished, so more may be back than the window
        // showed. Fewer than kFiles proves that the cancel took effect.
        QVERIFY2(back >= shown && back < kFiles, qPrintable(QString::number(back)));
        // The number told must agree with the files counted on the disk, not with the lower one
        // seen in the window.
        QVERIFY2(told_[0].startsWith(QStringLiteral("%1 of %2 file(s) restored\n").arg(back).arg(kFiles)),
                 qPrintable(told_[0].left(300)));

        // Still the run to undo: the next undo finishes it.
        QVERIFY(program.Action("LetzteKonvertierungRueckgaengig1")->isEnabled());
        confirmAnswers_ = {true};
        program.Action("LetzteKonvertierungRueckgaengig1")->trigger();
        QCOMPARE(told_.size(), 2);
        // A single arg() fills both places, as in "304 of 304". Files restored before the cancel
        // count again here.
        QVERIFY2(told_[1].startsWith(QStringLiteral("%1 of %1 file(s) restored\n").arg(kFiles)),
                 qPrintable(told_[1].left(300)));
        QVERIFY(toldOk_[1]);
        for (int i = 0; i < kFiles; ++i) QCOMPARE(testing::ReadBytes(path(i)), old);
    }
};

MORVANE_GUI_TESTS(UndoTest)

}  // namespace morvane::gui_testing

#include "undo_test.moc"
