// Pictures of every window in every language, to look at: written to the
// folder MORVANE_GRAB_DIR names, skipped without it.
#include "GuiFixture.h"
#include "gui/ChangesForm.h"
#include "runs/SampleCard.h"
#include "runs/UndoWording.h"

namespace morvane::gui_testing {

// Builds one memory card on disk, then takes a fresh program through three languages by its own
// menu items and buttons, saving a PNG of each window it reaches. A window that blocks is handled
// by a callback set up before the click or call that opens it; the callback saves the picture and
// closes the window so that the test can go on. Later steps lean on earlier ones: the card runs
// fill the history that the History window lists, and the drive field keeps the folder for the
// next run. Progress, large-run and undo windows are fed with made-up data instead, so no real run
// of that size is needed.
class WindowPicturesTest : public GuiFixture {
    Q_OBJECT

private slots:
    void grabWindows() {
        const QString folder = qEnvironmentVariable("MORVANE_GRAB_DIR");
        if (folder.isEmpty()) QSKIP("set MORVANE_GRAB_DIR to write the pictures");
        QDir().mkpath(folder);
        testing::TempDir card;
        DataImage backup = testing::MakeImage('5', '1', kKindBackup);
        testing::FitModule(backup, 0, 8, 2200101);     // PH -852, two tabs
        testing::FitModule(backup, 1, 200, 1234);      // COMPA -792, one tab
        testing::FitModule(backup, 2, 32, -42);        // OXY -892, a negative serial
        testing::FitCalc(backup, 0, 129);
        // Sealed after the modules and the calc are fitted, so the file holds them all; anything
        // fitted later would not reach the card.
        testing::WriteImage(card / "BACKUP/BACKUP01.PAR", testing::Seal(backup));
        testing::WriteImage(card / "PARASET/1.SET", testing::MakeImage('6', '0', kKindParameterSet));
        // Outlives the language loop and gets one subfolder per language, so no pass writes its
        // demo card over that of another.
        testing::TempDir demoCards;
        // The order has to match kLanguageItems and the Language values, because one index picks
        // from all three: 0 gives "de", kLanguageItems[0] and Language(0).
        const char* const suffixes[] = {"de", "en", "fr"};
        for (int language = 0; language < 3; ++language) {
            // Drive letters as on Windows, and the mount folders of other systems.
            drives_ = language == 0 ? std::vector<std::string>{"E:", "F:"}
                                    : std::vector<std::string>{"/media/user/SMARTMEDIA", "/media/user/SD"};
            const QString suffix = QLatin1String(suffixes[language]);
            // Names the file after window and language, for example main-de.png. A failed QVERIFY
            // in here is recorded but leaves just the lambda, so the slot itself carries on with
            // the next picture.
            const auto save = [&](QWidget* window, const QString& name) {
                QVERIFY(window->grab().save(folder + u'/' + name + u'-' + suffix + QStringLiteral(".png")));
            };
            Program program(Services());
            // Switched before the window is first shown, so that even the first picture is in the
            // right language.
            program.Action(kLanguageItems[language])->trigger();
            program.form->show();
            QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
            save(program.form.get(), QStringLiteral("main"));
            // These are object names, which findChild looks up, not the translated titles. Each
            // must exist in the form, since the result is used without a null check.
            for (const char* menuName : {"File1", "Einstellungen1", "Help1"}) {
                auto* menu = program.form->findChild<QMenu*>(QLatin1String(menuName));
                // popup returns at once, where exec would block until the menu closed; it takes
                // screen coordinates, hence mapToGlobal.
                menu->popup(program.form->mapToGlobal(QPoint(0, 20)));
                QVERIFY(QTest::qWaitForWindowExposed(menu));
                save(menu, QStringLiteral("menu-") + QLatin1String(menuName));
                menu->hide();
            }
            program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
            // The click starts the run on the folder just put in the drive field. The second
            // callback gets the results window, collapsed at first, and DetailButtonClick expands
            // it for the second picture.
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); },
                             [&](ErgebnisForm& window) {
                                 save(&window, QStringLiteral("results-collapsed"));
                                 window.DetailButtonClick();
                                 save(&window, QStringLiteral("results-expanded"));
                             });
            // What the conversion of the demo card changed, from the File menu.
            {
                // Kept to the end, so that the History window finds the run's files.
                const auto demo = demoCards.path() / suffix.toStdString();
                std::string message;
                QVERIFY(WriteSampleCard(demo, Language(language), message));
                program.Drives()->setEditText(QString::fromStdString(PathText(demo)));
                RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
                // Tells the Changes window from any other modal window that may show instead. The
                // callback closes either kind, so the trigger below returns and the check after it
                // can report the failure.
                bool opened = false;
                WhenModalShows([&](QWidget& window) {
                    if (qobject_cast<ChangesForm*>(&window)) {
                        opened = true;
                        save(&window, QStringLiteral("changes"));
                    }
                    window.close();
                });
                program.Action("AenderungenAnzeigen1")->trigger();
                QVERIFY2(opened, "the Changes window did not open");
                // The check-only run further down reads this field again and is meant for the
                // first card, not the demo card.
                program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
            }
            // Done in the first pass only: the later passes find these runs in the same history,
            // and their filter for "single" depends on that.
            if (language == 0) {
                // An undone run and a damaged one beside the card run, for the History window.
                const auto single = card / "single.set";
                testing::WriteImage(single, testing::MakeImage('4', '2', kKindParameterSet));
                program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(single)));
                RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
                const HistoryPlace place = Services().historyPlace();
                // Entry 0 has to be the newest run, the one of single.set made just above; a run
                // added in between would be undone in its place.
                QVERIFY(UndoRun(place, ListRuns(place).at(0).id).Complete());
                // The early date in the name puts this run behind the real ones, which the History
                // step relies on when it picks the last row. Its run.json is a lone opening brace
                // and so cannot be parsed.
                std::filesystem::create_directory(place.root / "20200101-000000");
                testing::WriteBytes(place.root / "20200101-000000" / "run.json", std::vector<std::uint8_t>{'{', '\n'});
            }
            // The trigger below blocks while the About window is open, so the picture is queued
            // first and taken from within that window's event loop; accept then ends it.
            QTimer::singleShot(0, program.about, [&] {
                save(program.about, QStringLiteral("about"));
                program.about->accept();
            });
            program.Action("HelpAboutItem")->trigger();

            // The History window with the card run selected and its files looked at.
            WhenModalShows([&](QWidget& window) {
                if (auto* history = qobject_cast<HistoryForm*>(&window)) {
                    (void)QTest::qWaitFor([history] { return !history->Examining(); }, kExaminationWait);
                    save(history, QStringLiteral("history"));
                    // The damaged run, listed last, with why it is passed over.
                    QTreeView* runs = RunList(*history);
                    // Rows count from 0, so with four runs listed the last one is row 3.
                    runs->setCurrentIndex(runs->model()->index(RowCount(runs) - 1, 0));
                    save(history, QStringLiteral("history-damaged"));
                    // Narrowed by the filter to the run of one file.
                    history->findChild<QLineEdit*>(QStringLiteral("Filter"))->setText(QStringLiteral("single"));
                    (void)QTest::qWaitFor([history] { return !history->Examining(); }, kExaminationWait);
                    save(history, QStringLiteral("history-filtered"));
                }
                window.close();
            });
            program.Action("Verlauf1")->trigger();

            // The save dialog of "Save report" with its two forms, and its failure.
            const Language shown = Language(language);
            // Closing the dialog counts as cancelling, so no report is written and the returned
            // choice is not needed.
            WhenModalShows([&](QWidget& dialog) {
                save(&dialog, QStringLiteral("save-report"));
                dialog.close();
            });
            ChooseSaveFileWithDialog(
                program.form.get(),
                QDir(QDir::tempPath())
                    .filePath(ProposedReportName(RunKind::Card, QDateTime::currentDateTime(), shown, ReportForm::Text)),
                ReportFilters(shown));
            WhenModalShows([&](QWidget& box) {
                save(&box, QStringLiteral("save-report-failed"));
                box.close();
            });
            // The path and the reason are sample words filled into the message; no save is
            // attempted.
            TellWithMessageBox(program.form.get(), ProgramName(),
                               QString::fromStdString(Fill(ReportTexte(ReportText::SaveFailed, shown),
                                                           {"/media/user/SD/report.txt", "Permission denied"})),
                               false);

            // The refusal of a read-only file, and Qt's own file dialog, in the language.
            writeBlocks_[QStringLiteral("/cards/locked.par")] = WriteBlock::ReadOnlyFolder;
            dialogAnswers_ = {QStringLiteral("/cards/locked.par")};
            WhenModalShows([&](QWidget& box) {
                save(&box, QStringLiteral("read-only"));
                box.close();
            });
            program.Find<QPushButton>("Button1")->click();
            QFileDialog dialog(program.form.get(), QString(), QDir::tempPath(),
                               QtFilter(UiText(text::kOpenFilter, Language(language))));
            // Set before show, because a dialog of the system is not drawn by Qt and could not be
            // grabbed.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            save(&dialog, QStringLiteral("file-dialog"));
            dialog.close();
            // A check-only card run: the main window says so while it is ticked,
            // the results that nothing was written.
            program.Action("NurPruefen1")->trigger();
            save(program.form.get(), QStringLiteral("main-check-only"));
            RunAndSeeResults(
                program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); },
                [&](ErgebnisForm& window) {
                    save(&window, QStringLiteral("results-check-only"));
                    window.DetailButtonClick();
                    save(&window, QStringLiteral("results-check-only-expanded"));
                });
            program.Action("NurPruefen1")->trigger();
            // The progress window of a folder run, halfway through a deep folder.
            {
                RunProgress progress;
                // 566 files and the long path below make 567 done of 1234, about 46 percent. The
                // long name comes last so that it is the one on show.
                for (int i = 0; i < 1234; ++i) progress.FileFound();
                for (int i = 0; i < 566; ++i) progress.FileDone("x");
                progress.FileDone(
                    "/media/technician/SMARTMEDIA/Kunden/Nordwerk Kläranlage/Becken 3/Messstelle 12/PARASET/4.SET");
                FolderProgress window(progress, Language(language), {}, program.form.get());
                const auto start = std::chrono::steady_clock::now();
                // The first call gives the start time and each later one 14 seconds after it, so
                // the window sees time pass without the test waiting. It works as long as the
                // window's first reading is its starting point.
                window.SetClock([start, calls = 0]() mutable { return start + std::chrono::seconds(calls++ ? 14 : 0); });
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                // Called by hand so that the picture has the new counts and time without waiting
                // for the window to update itself.
                window.Refresh();
                save(&window, QStringLiteral("folder-progress"));
                window.findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
                save(&window, QStringLiteral("folder-progress-cancelled"));
            }
            // A larger font, and the list of a large run.
            {
                Session session;
                session.language = Language(language);
                const RunResult report = EveryModuleReport(Language(language));
                ErgebnisForm window(report, session);
                QFont large = DialogFont();
                // Set on the font before the window is shown, so that the first layout already
                // uses the large size.
                large.setPixelSize(20);
                window.setFont(large);
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                save(&window, QStringLiteral("results-large-font"));
                window.DetailButtonClick();
                save(&window, QStringLiteral("results-large-font-expanded"));
                window.close();
                RunResult many;
                // Whole reports are added until the count is above the limit, so it may overshoot
                // by up to one report: with a limit of 1000 and 300 lines each, it stops at 1200.
                // The report must have at least one line, or the loop would not end.
                while (many.details.Lines().size() <= ErgebnisForm::kLargeDetailLines)
                    for (const std::string& line : report.details.Lines()) many.details.Add(line);
                // A folder run of 100,000 files, interrupted, that removed older runs.
                for (const std::string& line : std::vector<std::string>
                     {std::string(BatchTexte(BatchText::Interrupted, Language(language))),
                      Fill(HistoryTexte(HistoryText::PrunedForSize, Language(language)), {"2", "500 MB"})}) {
                    many.details.Add("");
                    many.details.Add(line);
                }
                // The figures have to agree: 40,000 and 60,000 make the 100,000, and so do 1,200,
                // 98,790 and 10. The single-file counters further down follow the same sums.
                many.counters = {100'000, 40'000, 60'000, 1'200, 98'790, 10};
                ErgebnisForm list(many, session);
                list.show();
                QVERIFY(QTest::qWaitForWindowExposed(&list));
                save(&list, QStringLiteral("results-100000-files"));
                list.DetailButtonClick();
                save(&list, QStringLiteral("results-100000-files-expanded"));
                list.close();
            }
            // A run with the history switched off says that it cannot be undone.
            {
                Session session;
                session.language = Language(language);
                RunResult one = EveryModuleReport(Language(language));
                // Replaces the counters that came with the report, so the window speaks of one
                // file while its details stay full.
                one.counters = {1, 0, 1, 0, 1, 0};
                ErgebnisForm window(one, session);
                window.SetNotUndoable(true);
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                save(&window, QStringLiteral("results-not-undoable"));
                window.close();
            }
            // The outcome of undoing a folder run of 100,000 files, as the History window tells it.
            {
                // Filled in by hand, so no file is touched. The run's undone time is set before
                // the loop, which copies it to each file.
                UndoReport undone;
                undone.found = true;
                undone.run.id = "20270103-031500";
                undone.run.kind = RunKind::Batch;
                undone.run.started = "2027-01-03T03:15:00Z";
                undone.run.undone = "2027-01-03T03:20:00Z";
                // Sized once before the loop, so the reference to each element stays valid while
                // undone.files grows beside it.
                undone.run.files.resize(100'000);
                for (std::size_t i = 0; i < undone.run.files.size(); ++i) {
                    KeptFile& kept = undone.run.files[i];
                    // One kind of separator, the system's.
                    kept.path = std::filesystem::path("/media/technician/Kunden/Nordwerk/Messstelle " +
                                                      std::to_string(i / 6) + '/' + std::to_string(i % 6) + ".SET")
                                    .make_preferred();
                    kept.restored = undone.run.undone;
                    undone.files.push_back({kept.path, RestoreOutcome::Restored, {}, {}});
                }
                const UndoWords words = UndoText(undone, undone.run.id, Language(language), UndoLayout::Window);
                const QString text = Qt8(words.text);
                // Makes sure this text is one the outcome window is meant for, so the picture
                // shows a case that can come up.
                QVERIFY(OutcomeWindow::WantedFor(text));
                OutcomeWindow window(Qt8(HistoryTexte(HistoryText::UndoTitle, Language(language))), text, words.ok,
                                     program.form.get());
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                save(&window, QStringLiteral("undo-outcome-100000"));
            }
            // The progress window of that undo, as the History window shows it, halfway through.
            {
                RunProgress progress;
                for (int i = 0; i < 100'000; ++i) progress.FileFound();
                // With the named file below that makes 42,000 of 100,000, or 42 percent. That file
                // has index 41,999 in the list above, so both pictures tell of the same undo.
                for (int i = 0; i < 41'999; ++i) progress.FileDone("x");
                progress.FileDone(ShownPath(
                    std::filesystem::path("/media/technician/Kunden/Nordwerk/Messstelle 6999/5.SET").make_preferred()));
                // Same window as for the folder run, with the wording of the counts swapped for
                // that of an undo.
                FolderProgress window(progress, Language(language), {}, program.form.get(), DesktopText::UndoCounts);
                window.setWindowTitle(Qt8(HistoryTexte(HistoryText::UndoTitle, Language(language))));
                const auto start = std::chrono::steady_clock::now();
                window.SetClock([start, calls = 0]() mutable { return start + std::chrono::seconds(calls++ ? 12 : 0); });
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                window.Refresh();
                save(&window, QStringLiteral("undo-progress"));
            }
            // A long card folder typed in the drive field shows its end.
            program.Drives()->setEditText(QStringLiteral("/media/technician/SMARTMEDIA/Kunde Nordwerk/Karte 3"));
            save(program.form.get(), QStringLiteral("main-long-folder"));
            // The status bar with the longest hint of the language.
            program.form->statusBar()->showMessage(LongHint(UiText(text::kMenuAboutHint, Language(language))));
            save(program.form.get(), QStringLiteral("main-hint"));
            program.form->statusBar()->clearMessage();
            // The new items' hints.
            for (const char* item : {"OrdnerKonvertieren1", "NurPruefen1"}) {
                // Shown directly from the action's own status tip, which saves moving a mouse over
                // the menu.
                program.form->statusBar()->showMessage(program.Action(item)->statusTip());
                save(program.form.get(), QStringLiteral("main-hint-") + QLatin1String(item));
            }
            program.form->statusBar()->clearMessage();
        }
    }
};

// Q_OBJECT stands in a source file here, so the .moc include at the end has to stay, and after the
// class.
MORVANE_GUI_TESTS(WindowPicturesTest)

}  // namespace morvane::gui_testing

#include "grab_windows_test.moc"
