// Folder runs and their progress window.
#include <QWindow>

#include "GuiFixture.h"
#include "runs/Batch.h"

namespace morvane::gui_testing {

class ProgressWindowTest : public GuiFixture {
    Q_OBJECT

private slots:
    void folderProgressInEachLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("stopping");
        QTest::newRow("German") << 0 << "Ordner konvertieren"
                                << "1.200 von 12.345 bisher gefundenen Dateien behandelt"
                                << "80 Dateien pro Sekunde"
                                << "&Abbrechen"
                                << "Wird nach der aktuellen Datei beendet...";
        QTest::newRow("English") << 1 << "Convert folder"
                                 << "1,200 of 12,345 files found so far done"
                                 << "80 files per second"
                                 << "&Cancel"
                                 << "Stopping after the current file...";
        QTest::newRow("French") << 2 << "Convertir un dossier"
                                << QStringLiteral("1\u202F200 sur 12\u202F345 fichiers trouvés jusqu'ici traités")
                                << "80 fichiers par seconde"
                                << "&Annuler" << QStringLiteral("Arrêt après le fichier en cours...");
    }

    void folderProgressInEachLanguage() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, counts);
        QFETCH(QString, rate);
        QFETCH(QString, cancel);
        QFETCH(QString, stopping);
        RunProgress progress;
        for (int i = 0; i < 12345; ++i) progress.FileFound();
        for (int i = 0; i < 1200; ++i) progress.FileDone("/media/card/" + std::to_string(i) + ".par");
        int cancelled = 0;
        FolderProgress window(progress, Language(language), [&] { ++cancelled; });
        const auto start = std::chrono::steady_clock::now();
        window.SetClock([start, calls = 0]() mutable { return start + std::chrono::seconds(calls++ ? 15 : 0); });
        window.Refresh();
        QCOMPARE(window.windowTitle(), title);
        // French groups thousands with a narrow no-break space, as Qt's locale does.
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Counts"))->text().replace(QChar(0xA0), QChar(0x202F)),
                 counts);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Rate"))->text(), rate);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("CurrentFile"))->text(),
                 QStringLiteral("/media/card/1199.par"));
        auto* button = window.findChild<QPushButton*>(QStringLiteral("CancelButton"));
        QCOMPARE(button->text(), cancel);
        QTest::keyClick(&window, Qt::Key_Escape);  // as the button
        QCOMPARE(cancelled, 1);
        QCOMPARE(button->text(), stopping);
        QVERIFY(!button->isEnabled());
        QVERIFY(button->width() >= button->sizeHint().width());
        button->click();
        QCOMPARE(cancelled, 1);  // once is enough
    }

    // What `morvane-cli convert FOLDER` does: the search below the folder,
    // a folder of copies refused, the lines and counters, and a history that undo takes back.
    void folderRunConvertsTheFolder() {
        testing::TempDir folder;
        const auto old = testing::ImageBytes(testing::MakeImage('5', '1', kKindBackup));
        testing::WriteBytes(folder / "a/BACKUP01.PAR", old);
        testing::WriteImage(folder / "b/deep/2.set", testing::MakeImage('6', '0', kKindParameterSet));
        DataImage broken = testing::MakeImage('5', '1', kKindParameterSet);
        broken.SetU8(block::kChecksum, static_cast<std::uint8_t>(broken.U8(block::kChecksum) ^ 0xFF));
        testing::WriteImage(folder / "c.SET", broken);
        testing::WriteBytes(folder / "copies/x.par", old);
        testing::WriteBytes(folder / "copies" / kBackupFolderMarker, {});
        testing::WriteBytes(folder / "notes.txt", {'x'});

        Program program(Services());
        const QString folderText = QString::fromStdString(PathText(folder.path()));
        folderAnswers_ = {folderText};
        const ResultsSeen seen = RunAndSeeResults(program, [&] { program.Action("OrdnerKonvertieren1")->trigger(); });
        QVERIFY(seen.shown);
        // The folder of copies below is passed over.
        QCOMPARE(seen.counts, (QStringList{"3", "1", "2", "1", "1", "1"}));
        QVERIFY(seen.memo.contains(QStringLiteral("Konvertierung: OK")));
        QVERIFY(!seen.memo.contains(QStringLiteral("x.par")));
        QCOMPARE(testing::ReadBytes(folder / "a/BACKUP01.PAR").at(block::kMajorDigit), '6');
        QCOMPARE(testing::ReadBytes(folder / "copies/x.par"), old);
        // Its report is the one File > Save report saves, as `convert --json` writes it.
        testing::TempDir reports;
        saveChoices_ = {{QString::fromStdString(PathText(reports / "folder.json")), ReportForm::Json}};
        program.Action("BerichtSpeichern1")->trigger();
        const auto json = nlohmann::json::parse(FileText(reports / "folder.json"));
        QCOMPARE(json["files"].size(), std::size_t{3});
        QVERIFY(PathFromText(json["files"][0]["path"].get<std::string>()) == folder / "a" / "BACKUP01.PAR");
        QCOMPARE(json["counters"]["total"].get<int>(), 3);
        QCOMPARE(json["counters"]["converted"].get<int>(), 1);

        // Chosen itself, the folder of copies is refused with the reason.
        const QString copies = QDir::toNativeSeparators(folderText + QStringLiteral("/copies"));
        folderAnswers_ = {copies};
        const ResultsSeen refused =
            RunAndSeeResults(program, [&] { program.Action("OrdnerKonvertieren1")->trigger(); });
        QVERIFY2(refused.memo.contains(QStringLiteral("Ordner mit Sicherungskopien, nicht durchsucht: ") + copies),
                 qPrintable(refused.memo));
        QCOMPARE(refused.counts, (QStringList{"0", "0", "0", "0", "0", "0"}));
        QCOMPARE(testing::ReadBytes(folder / "copies/x.par"), old);

        confirmAnswers_ = {true};
        program.Action("LetzteKonvertierungRueckgaengig1")->trigger();
        QVERIFY2(questions_.value(0).contains(folderText), qPrintable(questions_.value(0)));
        QCOMPARE(testing::ReadBytes(folder / "a/BACKUP01.PAR"), old);

        // A cancelled folder dialog starts nothing.
        int shown = 0;
        program.form->SetShowResults([&] { ++shown; });
        program.Action("OrdnerKonvertieren1")->trigger();
        QCOMPARE(shown, 0);
    }

    // The main window's close box during a folder run, as the window manager
    // sends it (the progress window open beside it): the run ends after the
    // files in hand, no results show, and the program closes with its settings.
    void closeBoxDuringAFolderRunEndsItThenCloses() {
        testing::TempDir folder;
        const auto old = testing::ImageBytes(testing::MakeImage('5', '1', kKindBackup));
        for (const char* name : {"1.par", "2.par", "3.par"}) testing::WriteBytes(folder / name, old);
        FileError error;
        HeldFile held = HeldFile::Open(folder / "2.par", error, std::chrono::milliseconds{0});
        QVERIFY(held.IsOpen());

        Program program(Services());
        int shown = 0;
        program.form->SetShowResults([&] { ++shown; });
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        folderAnswers_ = {QString::fromStdString(PathText(folder.path()))};
        bool visibleAfterClose = false, closed = false, blocked = true;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* progress = program.form->findChild<FolderProgress*>();
            if (!progress || !progress->isVisible()) return;
            poll.stop();
            // The platform hands a close box's click to no window that a modal
            // one blocks: the progress window must not be one.
            blocked = QApplication::activeModalWidget() != nullptr;
            program.form->windowHandle()->close();
            closed = true;
            visibleAfterClose = program.form->isVisible();
            held.Release();
        });
        poll.start(10);
        program.Action("OrdnerKonvertieren1")->trigger();
        QVERIFY(closed);
        QVERIFY(!blocked);
        QVERIFY(visibleAfterClose);  // still there while the files in hand are finished
        QVERIFY(!program.form->isVisible());
        QVERIFY(!program.form->findChild<FolderProgress*>());
        QCOMPARE(shown, 0);
        QVERIFY(Stored("PosX").isValid());
    }

    // Cancel in the progress window ends the run after the files in hand; the
    // results show what was done, and that can be undone.
    void cancelEndsTheFolderRunAfterTheFileInHand() {
        testing::TempDir folder;
        const auto old = testing::ImageBytes(testing::MakeImage('5', '1', kKindBackup));
        // More files than the desktop's batch keeps in flight on this machine,
        // so that some are still to come at the cancel, however many workers it starts.
        BatchOptions inFlight;
        inFlight.workers = DefaultWorkers();
        const int kFiles = static_cast<int>(BatchInFlight(inFlight)) + 200;
        const QString allFound = QStringLiteral("1 of %1 files found so far done").arg(kFiles);
        for (int i = 0; i < kFiles; ++i)
            testing::WriteBytes(folder / QStringLiteral("%1.par").arg(i, 4, 10, QChar(u'0')).toStdString(), old);
        FileError error;
        HeldFile held = HeldFile::Open(folder / "0001.par", error, std::chrono::milliseconds{0});
        QVERIFY(held.IsOpen());

        Program program(Services());
        program.Action("Englisch1")->trigger();
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        folderAnswers_ = {QString::fromStdString(PathText(folder.path()))};
        QString counts, rate, title;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* progress = program.form->findChild<FolderProgress*>();
            if (!progress || !progress->isVisible()) return;
            progress->Refresh();
            const QString now = progress->findChild<QLabel*>(QStringLiteral("Counts"))->text();
            // Waits for the search to have found every file while the second is held.
            if (now != allFound) return;
            poll.stop();
            counts = now;
            rate = progress->findChild<QLabel*>(QStringLiteral("Rate"))->text();
            title = progress->windowTitle();
            progress->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
            held.Release();
        });
        poll.start(10);
        const ResultsSeen seen = RunAndSeeResults(program, [&] { program.Action("OrdnerKonvertieren1")->trigger(); });
        QCOMPARE(counts, allFound);
        QVERIFY2(rate.endsWith(QStringLiteral(" files per second")), qPrintable(rate));
        QCOMPARE(title, QStringLiteral("Convert folder"));
        QVERIFY(!program.form->findChild<FolderProgress*>());
        QVERIFY(seen.shown);
        QVERIFY2(seen.memo.endsWith(QStringLiteral("Interrupted, not every file was treated")), qPrintable(seen.memo));
        const int done = seen.counts[0].toInt();
        QVERIFY2(done >= 2 && done < kFiles, qPrintable(seen.counts.join(u',')));
        QCOMPARE(seen.counts[4].toInt(), done);
        // Exactly the files the results count were written; the rest are as they were.
        int converted = 0;
        for (int i = 0; i < kFiles; ++i)
            converted +=
                testing::ReadBytes(folder / QStringLiteral("%1.par").arg(i, 4, 10, QChar(u'0')).toStdString()) != old;
        QCOMPARE(converted, done);

        confirmAnswers_ = {true};
        program.Action("LetzteKonvertierungRueckgaengig1")->trigger();
        for (int i = 0; i < kFiles; ++i)
            QCOMPARE(testing::ReadBytes(folder / QStringLiteral("%1.par").arg(i, 4, 10, QChar(u'0')).toStdString()),
                     old);
    }
};

MORVANE_GUI_TESTS(ProgressWindowTest)

}  // namespace morvane::gui_testing

#include "progress_window_test.moc"
