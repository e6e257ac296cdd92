// What the program stores between starts, and what it makes of stored values.
#include "GuiFixture.h"

namespace morvane::gui_testing {

// The tests put values in the settings file before a Program is built, look at the form it shows,
// and where writing back matters close the form and read the values again. Braces around a Program
// end it before the next start, so that two starts share just the settings file and the fixture's
// members. Those members also stand in for the user: drives_ fills the drive list, dialogAnswers_
// answers the file dialog, and dialogFolders_ and dialogFilters_ record what the dialog was opened
// with.
class SettingsTest : public GuiFixture {
    Q_OBJECT

private slots:
    // Two runs on the same kind of file: the first with KeepHistory stored as 0, the second with
    // the key removed. The missing key must act like 1, not like 0, and must come back as 1.
    void keepHistorySetting() {
        testing::TempDir folder;
        const auto file = folder / "one.set";
        testing::WriteImage(file, testing::MakeImage('4', '2', kKindParameterSet));
        // Returns the text itself, not the label, so that it can still be compared once the
        // results window has closed.
        const auto heading = [](ErgebnisForm& window) { return window.findChild<QLabel*>(QStringLiteral("Label1"))->text(); };
        Store("KeepHistory", 0);
        // 1 is English. The second start below expects English too, so this value has to survive
        // the first close.
        Store("Language", 1);
        {
            Program program(Services());
            program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
            QString shownHeading;
            const ResultsSeen seen = RunAndSeeResults(
                program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); },
                [&](ErgebnisForm& window) { shownHeading = heading(window); });
            // The results say that this run cannot be undone, in the heading and first in the details.
            const QString notUndoable = UiText(DesktopText::NotUndoable, Language::English);
            QCOMPARE(shownHeading, UiText(text::kResultsHeading, Language::English) + QStringLiteral("\n\n") + notUndoable);
            QVERIFY2(seen.memo.startsWith(notUndoable + u'\n'), qPrintable(seen.memo));
            // Doing without the history does not stop the conversion: the file has its new major
            // digit although nothing was kept for an undo.
            QCOMPARE(testing::ReadBytes(file).at(block::kMajorDigit), '6');
            QVERIFY(!program.Action("LetzteKonvertierungRueckgaengig1")->isEnabled());
            // Not even an empty history folder may be left behind.
            QVERIFY(!QDir(historyDir_->filePath(QStringLiteral("history"))).exists());
            program.form->close();
        }
        // The stored 0 must be written back as 0 and not replaced by the default 1.
        QCOMPARE(Stored("KeepHistory").toInt(), 0);
        // Not stored: kept, and written at close so that it can be found.
        QSettings(settingsFile_, QSettings::IniFormat).remove(QStringLiteral("KeepHistory"));
        // The first run has rewritten the file, so the second gets a fresh image to convert.
        testing::WriteImage(file, testing::MakeImage('4', '2', kKindParameterSet));
        Program program(Services());
        program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(file)));
        QString shownHeading;
        const ResultsSeen seen = RunAndSeeResults(
            program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); },
            [&](ErgebnisForm& window) { shownHeading = heading(window); });
        // Compared whole, not by its beginning: the heading must end without the addition about
        // undoing.
        QCOMPARE(shownHeading, UiText(text::kResultsHeading, Language::English));
        QVERIFY(!seen.memo.contains(UiText(DesktopText::NotUndoable, Language::English)));
        QVERIFY(program.Action("LetzteKonvertierungRueckgaengig1")->isEnabled());
        program.form->close();
        QCOMPARE(Stored("KeepHistory").toInt(), 1);
    }

    // Starts with nothing stored, so the values checked first are the program's own defaults. They
    // must then turn up in the store after leaving by the menu item.
    void firstStartUsesDefaultsAndWritesThemAtClose() {
        Program program(Services());
        // Read before show(), while no window manager can have moved the window yet.
        QCOMPARE(program.form->pos(), QPoint(349, 120));
        QCOMPARE(program.form->windowTitle(), QStringLiteral("Morvane - Konvertierungstool"));
        QVERIFY(program.Action("Deutsch1")->isChecked());
        QCOMPARE(program.session.language, Language::German);
        QCOMPARE(program.Drives()->currentIndex(), 0);
        QCOMPARE(program.Drives()->currentText(), QStringLiteral("E:"));
        QCOMPARE(program.form->centralWidget()->size(), QSize(442, 209));
        QCOMPARE(program.form->statusBar()->height(), 19);
        // The height of the menu bar depends on the style, so it is taken off first. What remains
        // is 209 for the central widget plus 19 for the status bar, 228.
        QCOMPARE(program.form->height() - program.form->menuBar()->sizeHint().height(), 228);

        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        program.Action("FileExitItem")->trigger();
        QVERIFY(!program.form->isVisible());
        QCOMPARE(Stored("PosX").toInt(), 349);
        QCOMPARE(Stored("PosY").toInt(), 120);
        QCOMPARE(Stored("CardDrive").toInt(), 0);
        QCOMPARE(Stored("Language").toInt(), 0);
        // No file was chosen, so the key must be absent, which is different from an empty folder
        // being stored.
        QVERIFY(!Stored("OpenDir").isValid());
    }

    void storedValuesAreApplied() {
        Store("PosX", 10);
        Store("PosY", 20);
        // CardDrive is a position in the drive list counted from 0. With E: and F: in the list, 1
        // selects F:.
        Store("CardDrive", 1);
        Store("OpenDir", QStringLiteral("/cards/old"));
        Program program(Services());
        QCOMPARE(program.form->pos(), QPoint(10, 20));
        QCOMPARE(program.Drives()->currentText(), QStringLiteral("F:"));
        program.Find<QPushButton>("Button1")->click();
        QCOMPARE(dialogFolders_, QStringList{QStringLiteral("/cards/old")});
    }

    // The columns are the number stored, the one menu item that must be checked, and the number
    // found after the close. A number outside 0 to 2 gives German and is replaced by 0 at close,
    // so it does not last beyond one start.
    void storedLanguage_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("checkedItem");
        QTest::addColumn<int>("writtenBack");
        QTest::newRow("English") << 1 << "Englisch1" << 1;
        QTest::newRow("French") << 2 << "Franzsisch1" << 2;
        QTest::newRow("5 gives German") << 5 << "Deutsch1" << 0;
        QTest::newRow("-1 gives German") << -1 << "Deutsch1" << 0;
    }

    void storedLanguage() {
        QFETCH(int, stored);
        QFETCH(QString, checkedItem);
        QFETCH(int, writtenBack);
        Store("Language", stored);
        Program program(Services());
        // The expected texts follow this mapping. That the mapping itself is right is settled by
        // checkedItem and writtenBack, which are spelled out in the rows.
        const Language language = LanguageFromIndex(stored);
        QCOMPARE(program.session.language, language);
        // Goes through the whole set of language items, so a second checked item fails as well as
        // a missing one. For a stored 5, Deutsch1 must be checked and the others not.
        for (const char* item : kLanguageItems)
            QCOMPARE(program.Action(item)->isChecked(), checkedItem == QLatin1String(item));
        QCOMPARE(program.form->windowTitle(), ProgramCaption(text::kTitleSuffix, language));
        QCOMPARE(program.Find<QGroupBox>("GroupBox1")->title(), UiText(text::kCardGroup, language));
        program.form->close();
        QCOMPARE(Stored("Language").toInt(), writtenBack);
    }

    void storedDriveOutsideTheListSelectsNothing_data() {
        QTest::addColumn<int>("stored");
        // The list has two drives at 0 and 1, so 2 is the first position outside it.
        QTest::newRow("one past the end") << 2;
        QTest::newRow("well past the end") << 3;
        QTest::newRow("negative") << -1;
    }

    void storedDriveOutsideTheListSelectsNothing() {
        QFETCH(int, stored);
        Store("CardDrive", stored);
        Program program(Services());
        QCOMPARE(program.Drives()->count(), 2);
        // Unlike the language, a bad drive does not fall back to the default 0: a card in the
        // first drive must not be picked by accident. The list stays without a selection and its
        // text is empty.
        QCOMPARE(program.Drives()->currentIndex(), -1);
        QCOMPARE(program.Drives()->currentText(), QString());
        program.form->close();
        // Whichever bad number was stored, the close writes -1. A stored 3 therefore reads as -1
        // afterwards.
        QCOMPARE(Stored("CardDrive").toInt(), -1);
    }

    // A value that cannot be read as its type counts as not stored, and the others are judged on
    // their own.
    void valuesOfTheWrongTypeKeepTheDefaults() {
        Store("PosX", QStringLiteral("abc"));
        // The whole text has to be a number. Reading just the leading digits would give 12 and
        // move the window away from 120.
        Store("PosY", QStringLiteral("12x"));
        Store("CardDrive", QStringLiteral("second"));
        Store("Language", QStringLiteral("English"));
        Store("OpenDir", QStringList{QStringLiteral("a"), QStringLiteral("b")});
        Program program(Services());
        QCOMPARE(program.form->pos(), QPoint(349, 120));
        QCOMPARE(program.Drives()->currentIndex(), 0);
        QVERIFY(program.Action("Deutsch1")->isChecked());
        program.Find<QPushButton>("Button1")->click();
        // One dialog was opened, with an empty folder. A null and an empty QString compare equal,
        // so either passes.
        QCOMPARE(dialogFolders_, QStringList{QString()});
    }

    // The first start types a path and cancels the dialog, which must leave OpenDir alone; the
    // second chooses a file, which must move it.
    void openDirChangesOnlyWhenAFileIsChosen() {
        Store("OpenDir", QStringLiteral("/cards/old"));
        {
            Program program(Services());
            auto* edit = program.Find<QLineEdit>("DateiNameEdit");
            QTest::keyClicks(edit, QStringLiteral("/typed/not/browsed.par"));
            program.Find<QPushButton>("Button1")->click();  // cancelled
            QCOMPARE(edit->text(), QStringLiteral("/typed/not/browsed.par"));
            program.Find<QPushButton>("Button1")->click();  // still the stored folder
            // The outer parentheses keep the comma inside the braces from splitting the arguments
            // of the macro.
            QCOMPARE(dialogFolders_, (QStringList{QStringLiteral("/cards/old"), QStringLiteral("/cards/old")}));
            program.form->close();
        }
        QCOMPARE(Stored("OpenDir").toString(), QStringLiteral("/cards/old"));

        // There is one answer for two clicks: the first click gets the file, and the second finds
        // no answer left and counts as cancelled.
        dialogAnswers_ = {QStringLiteral("/cards/new/BACKUP01.PAR")};
        {
            Program program(Services());
            program.Find<QPushButton>("Button1")->click();
            QCOMPARE(program.Find<QLineEdit>("DateiNameEdit")->text(),
                     QDir::toNativeSeparators(QStringLiteral("/cards/new/BACKUP01.PAR")));
            program.Find<QPushButton>("Button1")->click();  // cancelled: the chosen folder stays
            // dialogFolders_ runs on across both starts and holds four entries by now, so the last
            // one is the click just made.
            QCOMPARE(dialogFolders_.last(), QDir::toNativeSeparators(QStringLiteral("/cards/new")));
            // No language is stored, so the filters are the German ones.
            QCOMPARE(dialogFilters_.first(), QStringLiteral("Ardune-Datensatz (*.par *.set);;Backup (*.par);;"
                                                            "Parametersatz (*.set);;Alle Dateien (*.*)"));
            program.form->close();
        }
        QCOMPARE(Stored("OpenDir").toString(), QDir::toNativeSeparators(QStringLiteral("/cards/new")));
    }

    // The program's own store, the registry on Windows. It belongs to the user,
    // so this runs only where MORVANE_TEST_USER_SETTINGS says the account is a
    // throw-away one (the Windows stage's Wine prefix, which then reads the
    // values back with their registry types).
    void settingsInTheUsersStore() {
        // Tested before anything else, because the program started below writes to the account's
        // real settings when it closes.
        if (!qEnvironmentVariableIsSet("MORVANE_TEST_USER_SETTINGS"))
            QSKIP("writes the user's own settings; set MORVANE_TEST_USER_SETTINGS in a throw-away account");
        dialogAnswers_ = {QStringLiteral("E:\\BACKUP\\BACKUP01.PAR")};
        MorvaneServices services = Services();
        // Just the store is exchanged; the file dialog is still answered by the fixture.
        services.openSettings = OpenUserSettings;
        {
            Program program(std::move(services));
            program.form->move(40, 50);
            program.Drives()->setCurrentIndex(1);
            program.Action("Franzsisch1")->trigger();
            program.Find<QPushButton>("Button1")->click();
            program.form->close();
        }
        const std::unique_ptr<QSettings> store = OpenUserSettings();
        const StoredSettings stored = ReadSettings(*store);
        // A value that is missing turns into -1, or an empty folder below, which differs from what
        // is expected. The test then fails with a readable comparison instead of reading an empty
        // optional.
        QCOMPARE(stored.posX.value_or(-1), 40);
        QCOMPARE(stored.posY.value_or(-1), 50);
        QCOMPARE(stored.cardDrive.value_or(-1), 1);
        QCOMPARE(stored.language.value_or(-1), 2);
        QCOMPARE(stored.openDir.value_or(QString()), QStringLiteral("E:\\BACKUP"));
    }

    void typedCardFolderIsRemembered() {
        const QString typed = QStringLiteral("/media/user/SMARTMEDIA");
        {
            Program program(Services());
            // The two blanks at the end must be gone from what is stored.
            program.Drives()->setEditText(typed + QStringLiteral("  "));
            program.form->close();
        }
        // Typed text is no entry of the list, so the position is -1 and the text goes to
        // CardFolder.
        QCOMPARE(Stored("CardDrive").toInt(), -1);
        QCOMPARE(Stored("CardFolder").toString(), typed);
        {
            Program program(Services());
            QCOMPARE(program.Drives()->currentIndex(), -1);
            QCOMPARE(program.Drives()->currentText(), typed);
            program.Drives()->setCurrentIndex(1);  // the user picks a drive of the list
            program.form->close();
        }
        QCOMPARE(Stored("CardDrive").toInt(), 1);
        QCOMPARE(Stored("CardFolder").toString(), typed);  // kept for a later start without that drive
        {
            Program program(Services());
            // A valid position wins over the remembered folder: both are stored here, and F: is
            // shown.
            QCOMPARE(program.Drives()->currentText(), QStringLiteral("F:"));
        }
        // With one drive left, the stored 1 is past the end. With a folder remembered, that shows
        // the folder instead of the empty text that a bad position gives otherwise.
        drives_ = {"E:"};  // the drive is gone: the folder typed before is back
        {
            Program program(Services());
            QCOMPARE(program.Drives()->currentIndex(), -1);
            QCOMPARE(program.Drives()->currentText(), typed);
        }
    }

    // A folder handed over at the start (or dropped) is this start's only: the
    // next start has the remembered drive, or folder, back. Typed over, it is
    // the user's own and remembered as any typed folder.
    void handedOverFolderIsNotRemembered() {
        testing::TempDir card;
        const QString given = QDir::toNativeSeparators(QString::fromStdString(PathText(card.path())));
        const QString typed = QStringLiteral("/media/user/SMARTMEDIA");
        // The two states to return to: a drive of the list with no folder stored, and a typed
        // folder with no drive selected. An invalid QVariant means that the key is not written at
        // all.
        const struct {
            QVariant drive, folder;
        } stored[] = {{1, {}}, {-1, typed}};
        for (const auto& before : stored) {
            // The previous round has written its values at close; without clearing, they would
            // carry over into this one.
            QSettings(settingsFile_, QSettings::IniFormat).clear();
            Store("CardDrive", before.drive);
            if (before.folder.isValid()) Store("CardFolder", before.folder);
            {
                Program program(Services());
                program.form->OpenPath(given);
                QCOMPARE(program.Drives()->currentText(), given);
                program.form->close();
            }
            // Compared as text, since an INI file gives numbers back as strings while before.drive
            // holds an int.
            QCOMPARE(Stored("CardDrive").toString(), before.drive.toString());
            // In the first state the key must still be absent, not present with an empty text.
            QCOMPARE(Stored("CardFolder").isValid(), before.folder.isValid());
            QCOMPARE(Stored("CardFolder").toString(), before.folder.toString());
            Program program(Services());
            QCOMPARE(program.Drives()->currentText(), before.drive.toInt() == 1 ? QStringLiteral("F:") : typed);
        }
        Program program(Services());
        program.form->OpenPath(given);
        // The subfolder is not created here: an edited text is remembered as typed, whether or not
        // it exists.
        program.Drives()->setEditText(given + QStringLiteral("/sub"));
        program.form->close();
        QCOMPARE(Stored("CardFolder").toString(), given + QStringLiteral("/sub"));
    }

    void windowsOffEveryScreenComeBack() {
        Store("PosX", 5000);
        Store("PosY", -3000);
        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
        // The corner of the frame is tested because the title bar is what the user needs to drag
        // the window. The message tells an empty screen area apart from a wrong position.
        QVERIFY2(primary.contains(program.form->frameGeometry().topLeft()), qPrintable(primary.isEmpty() ? "no screen" : ""));
        QVERIFY(Reachable(program.form->frameGeometry(), {primary}));

        QPoint resultsAt;
        program.results->move(-4000, 4000);  // left there, on a screen since removed
        // Set up before DateiConvert, because the results window shows during that call. Its
        // position is read while it is open and before accept() closes it.
        WhenShown(program.results, [&] {
            resultsAt = program.results->frameGeometry().topLeft();
            program.results->accept();
        });
        // No file name was entered; the call is here to bring up the results window.
        program.form->DateiConvert();
        QVERIFY2(primary.contains(resultsAt), qPrintable(QStringLiteral("%1,%2").arg(resultsAt.x()).arg(resultsAt.y())));
        program.form->close();
        // The stored position is the one on the screen.
        QCOMPARE(QPoint(Stored("PosX").toInt(), Stored("PosY").toInt()), program.form->pos());
    }
};

MORVANE_GUI_TESTS(SettingsTest)

}  // namespace morvane::gui_testing

#include "settings_test.moc"
