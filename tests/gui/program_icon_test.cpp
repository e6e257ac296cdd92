// The program's icon: the title bar, the task bar and Alt-Tab show the
// picture Explorer, the Start menu and the desktop menus show.
#include <QImage>
#include <QImageReader>

#include "GuiFixture.h"

namespace morvane::gui_testing {

class ProgramIconTest : public GuiFixture {
    Q_OBJECT

private slots:
    // The main window's icon at each size the .ico holds is that size of the
    // .ico, pixel for pixel: both are made of packaging/icons/morvane.svg.
    void windowIconIsTheIconOfTheProgramFile() {
        Program program(Services());
        const QIcon icon = program.form->windowIcon();
        QImageReader ico(QStringLiteral(MORVANE_PROGRAM_ICO));
        int frames = 0;
        do {
            // As a pixmap holds it: premultiplied, which rounds the faint edges.
            const QImage expected = ico.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(!expected.isNull(), qPrintable(ico.errorString()));
            const QImage shown = icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(shown.size(), expected.size());
            QVERIFY2(shown == expected, qPrintable(QStringLiteral("%1 px differ").arg(expected.width())));
            ++frames;
        } while (ico.jumpToNextImage());
        QCOMPARE(frames, 5);
    }
};

MORVANE_GUI_TESTS(ProgramIconTest)

}  // namespace morvane::gui_testing

#include "program_icon_test.moc"
