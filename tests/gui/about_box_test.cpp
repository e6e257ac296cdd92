// The About box.
#include "GuiFixture.h"

namespace morvane::gui_testing {

// Opens the About box through its menu action in the language of each row and checks its texts,
// default button, modality and size. The action returns when the box has closed, so a timer queued
// beforehand reads the labels and clicks OK while the box is up, and the comparisons follow on the
// copies.
class AboutBoxTest : public GuiFixture {
    Q_OBJECT

private slots:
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
        // The row's number serves twice: it picks the language's menu item here and is cast to
        // Language for the comment text below, so both orders must agree.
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
            // The click comes after the last reading: it closes the box, which lets trigger()
            // below return. A check that failed before it would leave the box open, hence none
            // stands in this callback.
            ok->click();
        });
        program.Action("HelpAboutItem")->trigger();
        QVERIFY(modal);
        QVERIFY(okDefault);
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenProduct, product);
        QCOMPARE(seenVersion, QStringLiteral("Version 3.0"));
        QCOMPARE(seenVersion, QStringLiteral("Version ") + QLatin1String(kMorvaneVersion));  // the project's version
        QCOMPARE(seenComments, UiText(text::kAboutComment, static_cast<Language>(language)));
        QCOMPARE(program.about->size(), QSize(298, 228));
    }
};

MORVANE_GUI_TESTS(AboutBoxTest)

}  // namespace morvane::gui_testing

#include "about_box_test.moc"
