// Reaching every control from the keyboard and through a screen reader.
#include <QAccessible>
#include <QHeaderView>

#include "GuiFixture.h"

namespace morvane::gui_testing {
namespace {

// Items whose captions come with the window's design and have no access key there.
const QStringList kDesignedWithoutKey = {"Speicherkartekonvertieren1", "EinzelneDateikonvertieren1", "HelpAboutItem"};

// What is wrong with the access keys of one menu or window: a caption
// without one, or a key taken twice.
QStringList KeyFaults(const QString& where, const QList<QPair<QString, QString>>& captions) {
    QStringList faults;
    // Lives for one call, so a key must be unique within one menu or window but may recur in
    // another.
    QMap<QKeySequence, QString> taken;
    for (const auto& [name, caption] : captions) {
        // The letter after the ampersand gives the key: "&Infos..." yields Alt+I. A caption
        // without such a mark yields an empty sequence.
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (key.isEmpty()) {
            if (!kDesignedWithoutKey.contains(name)) faults << where + ": no access key in " + caption;
            // Leaving here keeps the empty sequence out of `taken`, or the second caption without
            // a key would be reported as a clash.
            continue;
        }
        if (taken.contains(key)) faults << where + ": " + caption + " takes the key of " + taken[key];
        // The latest holder replaces the earlier one: of three captions on the same key, the
        // second is reported against the first and the third against the second.
        taken[key] = caption;
    }
    return faults;
}

// Separators would count as items without a key, so they are left out. The object name goes along
// for the look-up in kDesignedWithoutKey.
QList<QPair<QString, QString>> Captions(const QList<QAction*>& actions) {
    QList<QPair<QString, QString>> captions;
    for (const QAction* action : actions)
        if (!action->isSeparator()) captions.append({action->objectName(), action->text()});
    return captions;
}

// Buttons that show a picture without text are left out. A label with a buddy counts like a
// button, since its key moves the focus to that control and so competes with the buttons' keys.
QList<QPair<QString, QString>> ButtonCaptions(const QWidget& window) {
    QList<QPair<QString, QString>> captions;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (!button->text().isEmpty()) captions.append({button->objectName(), button->text()});
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->buddy()) captions.append({label->objectName(), label->text()});
    return captions;
}

// An editable drop-down list says its text as its name on some systems and
// is named by the label that points to it: that label's name is what it is called.
QString Spoken(QWidget* widget, QAccessible::Text what) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face) return QStringLiteral("<none>");
    if (what == QAccessible::Name && qobject_cast<QComboBox*>(widget)) {
        // Each entry pairs an interface with its relation, and the first label is the one asked. A
        // description does not come this way: it is read from the list itself at the end.
        const auto labels = face->relations(QAccessible::Label);
        return labels.isEmpty() ? QStringLiteral("<no label>") : labels.first().first->text(QAccessible::Name);
    }
    return face->text(what);
}

// Controls a screen reader finds without a usable name, or whose description
// is not their hint.
QStringList NameFaults(QWidget& window) {
    QStringList faults;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Parts of other controls: a drop-down list's list, a list's headings, an edit's clear button.
        const bool part = qobject_cast<QHeaderView*>(widget) || qobject_cast<QLineEdit*>(widget->parentWidget()) ||
                          qobject_cast<QComboBox*>(widget->parentWidget()) ||
                          qobject_cast<QMenuBar*>(widget->parentWidget()) || widget->window() != &window ||
                          (widget->parentWidget() && widget->parentWidget()->inherits("QComboBoxPrivateContainer"));
        // Kinds that a user operates or reads from; plain labels and frames are passed over. The
        // base classes take in their descendants: tool buttons count as buttons, trees as item
        // views.
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
                             qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
                             qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QStatusBar*>(widget);
        if (part || !control) continue;
        const QString name = Spoken(widget, QAccessible::Name);
        // A caption taken over as it stands, such as "&Filter:", fails for the ampersand and for
        // the colon; "Filter" passes.
        if (name.isEmpty() || name.contains(u'&') || name != name.trimmed() || name.endsWith(u':'))
            faults << window.objectName() + "." + widget->objectName() + ": name \"" + name + "\"";
        // A widget without this property gives an empty string, and its description is then not
        // checked.
        const QString hint = widget->property("hint").toString();
        if (!hint.isEmpty() && Spoken(widget, QAccessible::Description) != LongHint(hint))
            faults << window.objectName() + "." + widget->objectName() + ": description \"" +
                          Spoken(widget, QAccessible::Description) + "\"";
    }
    return faults;
}

}  // namespace

// Two tests on what the windows offer to those who do not use a mouse or a screen. The first hands
// captions to KeyFaults; the second compares the names and descriptions of chosen controls with a
// table and lets NameFaults look through the windows for the rest.
class AccessTest : public GuiFixture {
    Q_OBJECT

private slots:
    // Every menu item and button has an access key of its own in its menu or
    // window, in each language; the designed captions stay as designed.
    void accessKeysAreThereAndUnique() {
        // One program goes through the languages, so the captions must change with the switch and
        // not just be right at the start.
        Program program(Services());
        for (const char* language : kLanguageItems) {
            program.Action(language)->trigger();
            // The bar's titles are compared with one another, then the items of each menu among
            // themselves. Menus nested deeper are not entered.
            QStringList faults = KeyFaults(QStringLiteral("menu bar"), Captions(program.form->menuBar()->actions()));
            for (const QAction* menuItem : program.form->menuBar()->actions())
                if (QMenu* menu = menuItem->menu()) faults << KeyFaults(menu->objectName(), Captions(menu->actions()));
            QVERIFY2(faults.isEmpty(), qPrintable(language + (": " + faults.join(u'\n'))));
        }
        for (Language language : {Language::German, Language::English, Language::French}) {
            const MorvaneServices services = Services();
            // Built directly and not shown: the access keys are read from the captions, which
            // needs no open window.
            HistoryForm history(language, services.historyPlace(), services.confirm, services.tell);
            RunProgress progress;
            FolderProgress folder(progress, language, [] {});
            const QStringList faults = KeyFaults(QStringLiteral("History"), ButtonCaptions(history)) +
                                       KeyFaults(QStringLiteral("progress"), ButtonCaptions(folder));
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }
        // The new items are not left out for want of a caption.
        QVERIFY(!QKeySequence::mnemonic(program.Action("Verlauf1")->text()).isEmpty());
        // KeyFaults lets this item pass without a key, so its caption is pinned here. It is read
        // in the last language of kLanguageItems, where the loop left the program.
        QCOMPARE(program.Action("HelpAboutItem")->text(), QStringLiteral("&Infos..."));
    }

    // What a screen reader says of each control: a name (the picture buttons
    // after the run they start), and the hint as its description.
    void accessibleNamesAndDescriptions_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("said");  // name|description of the main window's controls, then the lists
        // Entries 0 to 5 follow the order of `controls` in the test, 6 to 8 are the History
        // window's two lists and its filter, and 9 is Memo1 of the results window. Nothing after
        // the bar means that an empty description is expected, as for the status bar.
        QTest::newRow("de") << 0
                            << QStringList{"Speicherkarte konvertieren|Speicherkarte konvertieren",
                                           "Einzelne Datei konvertieren|Dateikonvertierung starten",
                                           "Speicherkarten-Laufwerk|Kartenlaufwerk auswählen",
                                           "Backup- oder Parametersatzdatei|Backup- oder Parametersatzdatei eingeben",
                                           "Durchsuchen...|Backup- oder Parametersatzdatei auswählen",
                                           "Statuszeile|",
                                           "Konvertierungen im Verlauf, die neueste zuerst",
                                           "Dateien der gewählten Konvertierung",
                                           "Filter", "Details"};
        QTest::newRow("en") << 1
                            << QStringList{"Convert memory card|Convert memory card",
                                           "Convert single file|Start file conversion",
                                           "Memory card drive|Select memory card drive",
                                           "Backup or parameter set file|Enter backup or parameter set file",
                                           "Search...|Enter backup or parameter set file",
                                           "Status bar|",
                                           "Conversions in the history, newest first",
                                           "Files of the selected conversion",
                                           "Filter", "Details"};
        // The fourth entry is written as two literals without a comma between them, which the
        // compiler joins, so the row has ten entries like the others. A comma there would shift
        // the later ones by one.
        QTest::newRow("fr") << 2
                            << QStringList{"Convertir la carte mémoire|Convertir la carte mémoire",
                                           "Convertir un fichier individuel|Lancer la conversion du fichier",
                                           "Lecteur de carte mémoire|Sélectionner le lecteur de carte",
                                           "Fichier de sauvegarde ou jeu de paramètres|"
                                           "Entrer fichier de sauvegarde/jeu paramètres",
                                           "Rechercher...|Entrer fichier de sauvegarde/jeu paramètres",
                                           "Barre d'état|",
                                           "Conversions de l'historique, la plus récente en premier",
                                           "Fichiers de la conversion sélectionnée",
                                           "Filtre", "Details"};
    }

    void accessibleNamesAndDescriptions() {
        QFETCH(int, language);
        QFETCH(QStringList, said);
        Program program(Services());
        program.Action(kLanguageItems[language])->trigger();
        const char* const controls[] = {"SpeedButton1", "SpeedButton2", "DriveComboBox",
                                        "DateiNameEdit", "Button1", "StatusBar"};
        for (int i = 0; i < 6; ++i) {
            auto* control = program.Find<QWidget>(controls[i]);
            QCOMPARE(Spoken(control, QAccessible::Name) + u'|' + Spoken(control, QAccessible::Description), said[i]);
        }
        // Collected across the windows and checked at the end, so that one failure lists what is
        // wrong in them together.
        QStringList faults = NameFaults(*program.form);
        WithHistoryWindow(program, [&](HistoryForm& window) {
            QCOMPARE(Spoken(RunList(window), QAccessible::Name), said[6]);
            QCOMPARE(Spoken(FileList(window), QAccessible::Name), said[7]);
            QCOMPARE(Spoken(window.findChild<QLineEdit*>(QStringLiteral("Filter")), QAccessible::Name), said[8]);
            faults << NameFaults(window);
        });
        // An empty folder is enough as the card: the run is there to bring up the results window,
        // whose names are then read.
        testing::TempDir card;
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); },
                         [&](ErgebnisForm& window) {
                             QCOMPARE(Spoken(window.findChild<QWidget*>(QStringLiteral("Memo1")), QAccessible::Name),
                                      said[9]);
                             faults << NameFaults(window);
                         });
        RunProgress progress;
        FolderProgress folder(progress, Language(language), [] {});
        // The About box is not opened for this: NameFaults goes through its child widgets whether
        // or not they show.
        faults << NameFaults(folder) << NameFaults(*program.about);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

MORVANE_GUI_TESTS(AccessTest)

}  // namespace morvane::gui_testing

#include "access_test.moc"
