// Reaching every control from the keyboard and through a screen reader.
#include "GuiFixture.h"

namespace morvane::gui_testing {
namespace {

// Items whose captions come with the window's design and have no access key there.
const QStringList kDesignedWithoutKey = {"Speicherkartekonvertieren1", "EinzelneDateikonvertieren1", "HelpAboutItem"};

// What is wrong with the access keys of one menu or window: a caption
// without one, or a key taken twice.
QStringList KeyFaults(const QString& where, const QList<QPair<QString, QString>>& captions) {
    QStringList faults;
    QMap<QKeySequence, QString> taken;
    for (const auto& [name, caption] : captions) {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (key.isEmpty()) {
            if (!kDesignedWithoutKey.contains(name)) faults << where + ": no access key in " + caption;
            continue;
        }
        if (taken.contains(key)) faults << where + ": " + caption + " takes the key of " + taken[key];
        taken[key] = caption;
    }
    return faults;
}

QList<QPair<QString, QString>> Captions(const QList<QAction*>& actions) {
    QList<QPair<QString, QString>> captions;
    for (const QAction* action : actions)
        if (!action->isSeparator()) captions.append({action->objectName(), action->text()});
    return captions;
}

QList<QPair<QString, QString>> ButtonCaptions(const QWidget& window) {
    QList<QPair<QString, QString>> captions;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (!button->text().isEmpty()) captions.append({button->objectName(), button->text()});
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->buddy()) captions.append({label->objectName(), label->text()});
    return captions;
}

}  // namespace

class AccessTest : public GuiFixture {
    Q_OBJECT

private slots:
    // Every menu item and button has an access key of its own in its menu or
    // window, in each language; the designed captions stay as designed.
    void accessKeysAreThereAndUnique() {
        Program program(Services());
        for (const char* language : kLanguageItems) {
            program.Action(language)->trigger();
            QStringList faults = KeyFaults(QStringLiteral("menu bar"), Captions(program.form->menuBar()->actions()));
            for (const QAction* menuItem : program.form->menuBar()->actions())
                if (QMenu* menu = menuItem->menu()) faults << KeyFaults(menu->objectName(), Captions(menu->actions()));
            QVERIFY2(faults.isEmpty(), qPrintable(language + (": " + faults.join(u'\n'))));
        }
        for (Language language : {Language::German, Language::English, Language::French}) {
            const MorvaneServices services = Services();
            HistoryForm history(language, services.historyPlace(), services.confirm, services.tell);
            RunProgress progress;
            FolderProgress folder(progress, language, [] {});
            const QStringList faults = KeyFaults(QStringLiteral("History"), ButtonCaptions(history)) +
                                       KeyFaults(QStringLiteral("progress"), ButtonCaptions(folder));
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }
        // The new items are not left out for want of a caption.
        QVERIFY(!QKeySequence::mnemonic(program.Action("Verlauf1")->text()).isEmpty());
        QCOMPARE(program.Action("HelpAboutItem")->text(), QStringLiteral("&Infos..."));
    }
};

MORVANE_GUI_TESTS(AccessTest)

}  // namespace morvane::gui_testing

#include "access_test.moc"
