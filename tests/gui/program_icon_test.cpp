// The program's icon: the title bar, the task bar and Alt-Tab show the
// picture Explorer, the Start menu and the desktop menus show.
#include <QImage>

#include "GuiFixture.h"

namespace morvane::gui_testing {

class ProgramIconTest : public GuiFixture {
    Q_OBJECT

private slots:
    // The main window's icon at each size is, pixel for pixel, the rendering
    // of packaging/icons/morvane.svg that the hicolor icons and the .ico are
    // made of (the package checks hold the .ico to these).
    void windowIconIsTheRenderingOfTheProgramsIcon() {
        Program program(Services());
        const QIcon icon = program.form->windowIcon();
        for (int size : {16, 32, 48, 64, 256}) {
            // As a pixmap holds it: premultiplied, which rounds the faint edges.
            const QImage expected =
                QImage(QStringLiteral(MORVANE_ICON_RENDERINGS "/%1x%1/apps/com.zendrix.Morvane.png").arg(size))
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY(!expected.isNull());
            const QImage shown = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(shown.size(), expected.size());
            QVERIFY2(shown == expected, qPrintable(QStringLiteral("%1 px differ").arg(size)));
        }
    }
};

MORVANE_GUI_TESTS(ProgramIconTest)

}  // namespace morvane::gui_testing

#include "program_icon_test.moc"
