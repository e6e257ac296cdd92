// The desktop windows, driven through their widgets as a user would, with the
// settings store, the drive list and the file dialog replaced by the test's own.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <deque>
#include <memory>

#include "gui/AboutBox.h"
#include "gui/ErgebnisForm.h"
#include "gui/MorvaneForm.h"
#include "gui/Settings.h"
#include "gui/UiText.h"
#include "support/TestImages.h"

using namespace morvane;

namespace {

// The three windows, created in the order of the program's start.
struct Program {
    Session session;
    std::unique_ptr<MorvaneForm> form;
    AboutBox* about = nullptr;
    ErgebnisForm* results = nullptr;

    explicit Program(MorvaneServices services) {
        form = std::make_unique<MorvaneForm>(session, std::move(services));
        about = new AboutBox(session, form.get());
        results = new ErgebnisForm(form->Result(), session, form.get());
        form->SetAboutBox(about);
        form->SetResultsWindow(results);
    }

    template <typename T>
    T* Find(const char* name) const {
        QObject* root = form.get();
        T* found = root->findChild<T*>(QLatin1String(name));
        if (!found) qFatal("no control named %s", name);
        return found;
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }
    QComboBox* Drives() const { return Find<QComboBox>("DriveComboBox"); }
};

// What the results window showed, read while it was open.
struct ResultsSeen {
    bool shown = false;
    bool waitCursor = true;
    QString title;
    QStringList counts;
    QStringList countRightEdges;
    QStringList captions;
    QString memo;
    bool expanded = true;
    int height = 0;
    QString detailText;
};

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
        seen.countRightEdges << QString::number(count->geometry().right() + 1);
    }
    seen.captions = Texts(window, 3);
    seen.memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
    seen.expanded = window.IsExpanded();
    seen.height = window.OuterHeight();
    seen.detailText = window.findChild<QPushButton*>(QStringLiteral("DetailButton"))->text();
    return seen;
}

// Starts `start`, which ends in the results window, and reads the window while
// it is shown; `whileShown` may act on it before it is closed with its button.
ResultsSeen RunAndSeeResults(Program& program, const std::function<void()>& start,
                             const std::function<void(ErgebnisForm&)>& whileShown = {}) {
    ResultsSeen seen;
    QTimer::singleShot(0, program.results, [&] {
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

struct TextRow {
    const char* name;
    int caption;  // -1: none
    int hint;     // -1: none
};

// Every text the language switch puts in place.
const TextRow kMenuRows[] = {
    {"File1", text::kMenuFile, text::kMenuFileHint},
    {"Speicherkartekonvertieren1", text::kMenuCard, text::kMenuCardHint},
    {"EinzelneDateikonvertieren1", text::kMenuSingle, text::kMenuSingleHint},
    {"FileExitItem", text::kMenuExit, text::kMenuExitHint},
    {"Einstellungen1", text::kMenuLanguage, text::kMenuLanguageHint},
    {"Deutsch1", text::kMenuGerman, text::kMenuGermanHint},
    {"Englisch1", text::kMenuEnglish, text::kMenuEnglishHint},
    {"Franzsisch1", text::kMenuFrench, text::kMenuFrenchHint},
    {"Help1", text::kMenuHelp, text::kMenuHelpHint},
    {"HelpAboutItem", text::kMenuAbout, text::kMenuAboutHint},
};
const TextRow kControlRows[] = {
    {"GroupBox1", text::kCardGroup, -1},         {"Label1", text::kCardDriveLabel, -1},
    {"DriveComboBox", -1, text::kCardDriveHint}, {"SpeedButton1", -1, text::kCardStartHint},
    {"Label2", text::kFileStartLabel, -1},       {"Label3", text::kCardStartLabel, -1},
    {"GroupBox2", text::kFileGroup, -1},         {"DateiNameEdit", -1, text::kFileEditHint},
    {"Button1", text::kBrowse, text::kBrowseHint}, {"SpeedButton2", -1, text::kFileStartHint},
};

QString CaptionOf(QWidget* control) {
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
    return {};
}

const char* const kLanguageItems[] = {"Deutsch1", "Englisch1", "Franzsisch1"};

}  // namespace

class GuiTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> settingsDir_;
    QString settingsFile_;
    std::vector<std::string> drives_;
    std::deque<QString> dialogAnswers_;  // what the file dialog gives, in turn
    QStringList dialogFolders_;          // the initial folder of each showing
    QStringList dialogFilters_;

    MorvaneServices Services() {
        MorvaneServices services;
        services.openSettings = [this] { return std::make_unique<QSettings>(settingsFile_, QSettings::IniFormat); };
        services.listDrives = [this] { return drives_; };
        services.chooseFile = [this](QWidget*, const QString& folder, const QString& filter) {
            dialogFolders_ << folder;
            dialogFilters_ << filter;
            if (dialogAnswers_.empty()) return QString();
            QString answer = dialogAnswers_.front();
            dialogAnswers_.pop_front();
            return answer;
        };
        return services;
    }
    void Store(const char* key, const QVariant& value) {
        QSettings store(settingsFile_, QSettings::IniFormat);
        store.setValue(QLatin1String(key), value);
    }
    QVariant Stored(const char* key) {
        QSettings store(settingsFile_, QSettings::IniFormat);
        return store.value(QLatin1String(key));
    }
    void CheckTexts(const Program& program, Language language);

private slots:
    void init() {
        settingsDir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(settingsDir_->isValid());
        settingsFile_ = settingsDir_->filePath(QStringLiteral("morvane.ini"));
        drives_ = {"E:", "F:"};
        dialogAnswers_.clear();
        dialogFolders_.clear();
        dialogFilters_.clear();
    }

    void firstStartUsesDefaultsAndWritesThemAtClose() {
        Program program(Services());
        QCOMPARE(program.form->pos(), QPoint(349, 120));
        QCOMPARE(program.form->windowTitle(), QStringLiteral("Morvane - Konvertierungstool"));
        QVERIFY(program.Action("Deutsch1")->isChecked());
        QCOMPARE(program.session.language, Language::German);
        QCOMPARE(program.Drives()->currentIndex(), 0);
        QCOMPARE(program.Drives()->currentText(), QStringLiteral("E:"));
        QCOMPARE(program.form->centralWidget()->size(), QSize(442, 209));
        QCOMPARE(program.form->statusBar()->height(), 19);
        QCOMPARE(program.form->height() - program.form->menuBar()->sizeHint().height(), 228);

        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        program.Action("FileExitItem")->trigger();
        QVERIFY(!program.form->isVisible());
        QCOMPARE(Stored("PosX").toInt(), 349);
        QCOMPARE(Stored("PosY").toInt(), 120);
        QCOMPARE(Stored("CardDrive").toInt(), 0);
        QCOMPARE(Stored("Language").toInt(), 0);
        QVERIFY(!Stored("OpenDir").isValid());
    }

    void keyboardOrder() {
        Program program(Services());
        program.form->show();
        program.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(program.form.get()));
        program.Drives()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), program.Find<QWidget>("DateiNameEdit"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), program.Find<QWidget>("Button1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), program.Find<QWidget>("DriveComboBox"));
        // The picture buttons take no keyboard focus.
        QCOMPARE(program.Find<QWidget>("SpeedButton1")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(program.Find<QWidget>("SpeedButton2")->focusPolicy(), Qt::NoFocus);

        QStringList order;
        QTimer::singleShot(0, program.results, [&] {
            program.results->activateWindow();
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == program.results; })) order << "inactive";
            program.results->DetailButtonClick();  // the detail list takes part only when shown
            for (int i = 0; i < 3; ++i) {
                order << QApplication::focusWidget()->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QTest::keyClick(program.results, Qt::Key_Escape);  // answered by no button
            order << (program.results->isVisible() ? "open" : "closed");
            program.results->accept();
        });
        program.form->DateiConvert();
        QCOMPARE(order, (QStringList{"OKErgebnis", "DetailButton", "Memo1", "open"}));
        program.form->close();
    }

    void noDriveLeavesTheListEmpty() {
        drives_.clear();
        Program program(Services());
        QCOMPARE(program.Drives()->count(), 0);
        QCOMPARE(program.Drives()->currentIndex(), -1);
        QCOMPARE(program.Drives()->currentText(), QString());
    }

    void storedValuesAreApplied() {
        Store("PosX", 10);
        Store("PosY", 20);
        Store("CardDrive", 1);
        Store("OpenDir", QStringLiteral("/cards/old"));
        Program program(Services());
        QCOMPARE(program.form->pos(), QPoint(10, 20));
        QCOMPARE(program.Drives()->currentText(), QStringLiteral("F:"));
        program.Find<QPushButton>("Button1")->click();
        QCOMPARE(dialogFolders_, QStringList{QStringLiteral("/cards/old")});
    }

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
        const Language language = LanguageFromIndex(stored);
        QCOMPARE(program.session.language, language);
        for (const char* item : kLanguageItems)
            QCOMPARE(program.Action(item)->isChecked(), checkedItem == QLatin1String(item));
        QCOMPARE(program.form->windowTitle(), ProgramCaption(text::kTitleSuffix, language));
        QCOMPARE(program.Find<QGroupBox>("GroupBox1")->title(), UiText(text::kCardGroup, language));
        program.form->close();
        QCOMPARE(Stored("Language").toInt(), writtenBack);
    }

    void storedDriveOutsideTheListSelectsNothing_data() {
        QTest::addColumn<int>("stored");
        QTest::newRow("one past the end") << 2;
        QTest::newRow("well past the end") << 3;
        QTest::newRow("negative") << -1;
    }
    void storedDriveOutsideTheListSelectsNothing() {
        QFETCH(int, stored);
        Store("CardDrive", stored);
        Program program(Services());
        QCOMPARE(program.Drives()->count(), 2);
        QCOMPARE(program.Drives()->currentIndex(), -1);
        QCOMPARE(program.Drives()->currentText(), QString());
        program.form->close();
        QCOMPARE(Stored("CardDrive").toInt(), -1);
    }

    void valuesOfTheWrongTypeKeepTheDefaults() {
        Store("PosX", QStringLiteral("abc"));
        Store("PosY", QStringLiteral("12x"));
        Store("CardDrive", QStringLiteral("second"));
        Store("Language", QStringLiteral("English"));
        Store("OpenDir", QStringList{QStringLiteral("a"), QStringLiteral("b")});
        Program program(Services());
        QCOMPARE(program.form->pos(), QPoint(349, 120));
        QCOMPARE(program.Drives()->currentIndex(), 0);
        QVERIFY(program.Action("Deutsch1")->isChecked());
        program.Find<QPushButton>("Button1")->click();
        QCOMPARE(dialogFolders_, QStringList{QString()});
    }

    void openDirChangesOnlyWhenAFileIsChosen() {
        Store("OpenDir", QStringLiteral("/cards/old"));
        {
            Program program(Services());
            auto* edit = program.Find<QLineEdit>("DateiNameEdit");
            QTest::keyClicks(edit, QStringLiteral("/typed/not/browsed.par"));
            program.Find<QPushButton>("Button1")->click();  // cancelled
            QCOMPARE(edit->text(), QStringLiteral("/typed/not/browsed.par"));
            program.Find<QPushButton>("Button1")->click();  // still the stored folder
            QCOMPARE(dialogFolders_, (QStringList{QStringLiteral("/cards/old"), QStringLiteral("/cards/old")}));
            program.form->close();
        }
        QCOMPARE(Stored("OpenDir").toString(), QStringLiteral("/cards/old"));

        dialogAnswers_ = {QStringLiteral("/cards/new/BACKUP01.PAR")};
        {
            Program program(Services());
            program.Find<QPushButton>("Button1")->click();
            QCOMPARE(program.Find<QLineEdit>("DateiNameEdit")->text(),
                     QDir::toNativeSeparators(QStringLiteral("/cards/new/BACKUP01.PAR")));
            program.Find<QPushButton>("Button1")->click();  // cancelled: the chosen folder stays
            QCOMPARE(dialogFolders_.last(), QDir::toNativeSeparators(QStringLiteral("/cards/new")));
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
        if (!qEnvironmentVariableIsSet("MORVANE_TEST_USER_SETTINGS"))
            QSKIP("writes the user's own settings; set MORVANE_TEST_USER_SETTINGS in a throw-away account");
        dialogAnswers_ = {QStringLiteral("E:\\BACKUP\\BACKUP01.PAR")};
        MorvaneServices services = Services();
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
        QCOMPARE(stored.posX.value_or(-1), 40);
        QCOMPARE(stored.posY.value_or(-1), 50);
        QCOMPARE(stored.cardDrive.value_or(-1), 1);
        QCOMPARE(stored.language.value_or(-1), 2);
        QCOMPARE(stored.openDir.value_or(QString()), QStringLiteral("E:\\BACKUP"));
    }

    void folderPart_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder") << "E:\\BACKUP\\BACKUP01.PAR" << "E:\\BACKUP";
        QTest::newRow("drive root keeps its separator") << "E:\\1.SET" << "E:\\";
        QTest::newRow("unix folder") << "/media/card/x.par" << "/media/card";
        QTest::newRow("unix root") << "/x.par" << "/";
        QTest::newRow("no separator") << "x.par" << "";
        QTest::newRow("nothing chosen") << "" << "";
    }
    void folderPart() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(FolderPart(path), folder);
    }

    void dialogFilterInEachLanguage() {
        // English and French end in one more "|": no empty filter may come of it.
        QCOMPARE(QtFilter(UiText(text::kOpenFilter, Language::English)),
                 QStringLiteral("Ardune data record (*.par *.set);;Backup (*.par);;Parameter set (*.set);;"
                                "All files (*.*)"));
        QCOMPARE(QtFilter(UiText(text::kOpenFilter, Language::French)),
                 QStringLiteral("Ardune bloc de donn\u00E9es (*.par *.set);;Backup (*.par);;Jeu de param\u00E8tres "
                                "(*.set);;Tous les fichiers (*.*)"));
        QCOMPARE(QtFilter(QStringLiteral("Plain|*.a;*.b")), QStringLiteral("Plain (*.a *.b)"));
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
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
        QCOMPARE(program.form->statusBar()->currentMessage(), QStringLiteral("Speicherkarte konvertieren"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QCOMPARE(program.form->statusBar()->currentMessage(), QString());
        auto* fileMenu = program.form->findChild<QMenu*>(QStringLiteral("File1"));
        program.form->menuBar()->setActiveAction(fileMenu->menuAction());
        QVERIFY(QTest::qWaitForWindowExposed(fileMenu));
        fileMenu->setActiveAction(program.Action("FileExitItem"));
        QCOMPARE(program.form->statusBar()->currentMessage(), QStringLiteral("Programm beenden"));
        fileMenu->hide();
        program.form->close();
    }

    void cardRunShowsItsCountersAndDetails() {
        testing::TempDir card;
        DataImage backup = testing::MakeImage('5', '1', kKindBackup);
        testing::WriteImage(card / "BACKUP/BACKUP01.PAR", backup);
        testing::WriteImage(card / "PARASET/2.SET", testing::MakeImage('6', '0', kKindParameterSet));
        DataImage broken = testing::MakeImage('5', '1', kKindParameterSet);
        broken.SetU8(block::kChecksum, static_cast<std::uint8_t>(broken.U8(block::kChecksum) ^ 0xFF));
        testing::WriteImage(card / "PARASET/5.SET", broken);

        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        QLineEdit* driveText = program.Drives()->lineEdit();
        driveText->clear();
        QTest::keyClicks(driveText, QString::fromStdString(PathText(card.path())));

        QList<int> heightsWhileShown;
        QStringList detailTexts;
        const ResultsSeen seen = RunAndSeeResults(
            program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); },
            [&](ErgebnisForm& window) {
                auto* details = window.findChild<QPushButton*>(QStringLiteral("DetailButton"));
                auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
                for (int i = 0; i < 3; ++i) {
                    details->click();
                    heightsWhileShown << window.OuterHeight() << (memo->isVisible() ? 1 : 0);
                    detailTexts << details->text();
                }
            });
        QVERIFY(seen.shown);
        QVERIFY(!seen.waitCursor);
        QCOMPARE(seen.title, QStringLiteral("Morvane-Ergebnisse"));
        QCOMPARE(seen.counts, (QStringList{"3", "1", "2", "1", "1", "1"}));
        QCOMPARE(seen.countRightEdges, (QStringList{"25", "25", "25", "25", "25", "25"}));
        QCOMPARE(seen.captions.first(), QStringLiteral("Dateien gesamt"));
        QCOMPARE(seen.captions.last(), QStringLiteral("Datei konnte nicht konvertiert werden"));
        QCOMPARE(seen.memo, Joined(program.form->Result().details));
        QVERIFY(seen.memo.contains(QStringLiteral("Konvertierung: OK")));
        QVERIFY(!seen.expanded);
        QCOMPARE(seen.height, ErgebnisForm::kCollapsedHeight);
        QCOMPARE(seen.detailText, QStringLiteral("Details  >>"));
        QCOMPARE(heightsWhileShown, (QList<int>{374, 1, 220, 0, 374, 1}));
        QCOMPARE(detailTexts, (QStringList{"<<  Details", "Details  >>", "<<  Details"}));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QCOMPARE(testing::ReadBytes(card / "BACKUP/BACKUP01.PAR").at(block::kMajorDigit), '6');

        // Left expanded; the next showing starts collapsed again, here from the menu item.
        const ResultsSeen again =
            RunAndSeeResults(program, [&] { program.Action("Speicherkartekonvertieren1")->trigger(); });
        QVERIFY(again.shown);
        QVERIFY(!again.expanded);
        QCOMPARE(again.height, ErgebnisForm::kCollapsedHeight);
        QCOMPARE(again.counts, (QStringList{"3", "1", "2", "2", "0", "1"}));
        program.form->close();
        QCOMPARE(Stored("CardDrive").toInt(), -1);  // a typed folder is no item of the list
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

        const ResultsSeen current =
            RunAndSeeResults(program, [&] { program.Action("EinzelneDateikonvertieren1")->trigger(); });
        QCOMPARE(current.counts, (QStringList{"1", "0", "1", "1", "0", "0"}));
        QVERIFY(current.memo.endsWith(QStringLiteral("keine Konvertierung notwendig,\nVersion ist aktuell")));
    }

    void linesKeepTheirLanguageAndTheWindowFollowsTheSwitch() {
        testing::TempDir emptyCard;
        Program program(Services());
        program.Drives()->setEditText(QString::fromStdString(PathText(emptyCard.path())));
        const ResultsSeen german =
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QCOMPARE(german.memo, QStringLiteral("keine Datei(en) gefunden"));
        QCOMPARE(german.counts, (QStringList{"0", "0", "0", "0", "0", "0"}));

        program.Action("Englisch1")->trigger();
        QCOMPARE(Joined(program.form->Result().details), QStringLiteral("keine Datei(en) gefunden"));
        QCOMPARE(program.results->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(),
                 QStringLiteral("keine Datei(en) gefunden"));

        const ResultsSeen english =
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QCOMPARE(english.title, QStringLiteral("Morvane Results"));
        QCOMPARE(english.memo, QStringLiteral("No file(s) found"));
        QCOMPARE(english.captions.first(), QStringLiteral("Total files"));
        QCOMPARE(english.detailText, QStringLiteral("Details  >>"));
    }

    void aboutBoxTextsInEachLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("product");
        QTest::newRow("German") << 0 << QStringLiteral("Info \u00FCber Morvane")
                                << QStringLiteral("Morvane - Konvertierungstool");
        QTest::newRow("English") << 1 << QStringLiteral("About Morvane") << QStringLiteral("Morvane - Converting Tool");
        QTest::newRow("French") << 2 << QStringLiteral("Infos sur de Morvane")
                                << QStringLiteral("Morvane - Outil de conversion");
    }
    void aboutBoxTextsInEachLanguage() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, product);
        Program program(Services());
        program.Action(kLanguageItems[language])->trigger();
        QString seenTitle, seenProduct, seenVersion, seenComments;
        bool modal = false, okDefault = false;
        QTimer::singleShot(0, program.about, [&] {
            AboutBox& box = *program.about;
            modal = box.isVisible() && box.isModal();
            seenTitle = box.windowTitle();
            seenProduct = box.findChild<QLabel*>(QStringLiteral("ProductName"))->text();
            seenVersion = box.findChild<QLabel*>(QStringLiteral("Version"))->text();
            seenComments = box.findChild<QLabel*>(QStringLiteral("Comments"))->text();
            auto* ok = box.findChild<QPushButton*>(QStringLiteral("OKButton"));
            okDefault = ok->isDefault();
            ok->click();
        });
        program.Action("HelpAboutItem")->trigger();
        QVERIFY(modal);
        QVERIFY(okDefault);
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenProduct, product);
        QCOMPARE(seenVersion, QStringLiteral("Version 3.0"));
        QCOMPARE(seenComments, UiText(text::kAboutComment, static_cast<Language>(language)));
        QCOMPARE(program.about->size(), QSize(298, 228));
    }

    // Pictures of every window in every language, to look at (set MORVANE_GRAB_DIR).
    void grabWindows();
};

void GuiTest::CheckTexts(const Program& program, Language language) {
    const auto text = [language](int entry) { return UiText(entry, language); };
    QCOMPARE(program.session.language, language);
    QCOMPARE(program.form->windowTitle(), ProgramCaption(text::kTitleSuffix, language));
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
        const QString hint = row.hint >= 0 ? text(row.hint) : QString();
        QCOMPARE(control->property("hint").toString(), hint);
        QCOMPARE(control->statusTip(), LongHint(hint));
        QVERIFY2(control->toolTip().isEmpty(), row.name);  // no hint pop-ups
    }
    // Each language item's hint stays in the language it names.
    QCOMPARE(program.Action("Englisch1")->property("hint").toString(), QStringLiteral("Switch to English language"));
}

void GuiTest::grabWindows() {
    const QString folder = qEnvironmentVariable("MORVANE_GRAB_DIR");
    if (folder.isEmpty()) QSKIP("set MORVANE_GRAB_DIR to write the pictures");
    QDir().mkpath(folder);
    testing::TempDir card;
    testing::WriteImage(card / "BACKUP/BACKUP01.PAR", testing::MakeImage('5', '1', kKindBackup));
    testing::WriteImage(card / "PARASET/1.SET", testing::MakeImage('6', '0', kKindParameterSet));
    const char* const suffixes[] = {"de", "en", "fr"};
    for (int language = 0; language < 3; ++language) {
        // Drive letters as on Windows, and the mount folders of other systems.
        drives_ = language == 0 ? std::vector<std::string>{"E:", "F:"}
                                : std::vector<std::string>{"/media/user/SMARTMEDIA", "/media/user/SD"};
        const QString suffix = QLatin1String(suffixes[language]);
        const auto save = [&](QWidget* window, const QString& name) {
            QVERIFY(window->grab().save(folder + u'/' + name + u'-' + suffix + QStringLiteral(".png")));
        };
        Program program(Services());
        program.Action(kLanguageItems[language])->trigger();
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        save(program.form.get(), QStringLiteral("main"));
        for (const char* menuName : {"File1", "Einstellungen1", "Help1"}) {
            auto* menu = program.form->findChild<QMenu*>(QLatin1String(menuName));
            menu->popup(program.form->mapToGlobal(QPoint(0, 20)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            save(menu, QStringLiteral("menu-") + QLatin1String(menuName));
            menu->hide();
        }
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); },
                         [&](ErgebnisForm& window) {
                             save(&window, QStringLiteral("results-collapsed"));
                             window.DetailButtonClick();
                             save(&window, QStringLiteral("results-expanded"));
                         });
        QTimer::singleShot(0, program.about, [&] {
            save(program.about, QStringLiteral("about"));
            program.about->accept();
        });
        program.Action("HelpAboutItem")->trigger();
    }
}

QTEST_MAIN(GuiTest)
#include "gui_test.moc"
