// The three designed windows at card scale, in German with a card run's
// counters: every control at its designed place and size (labels that size
// themselves to their text: at their designed place).
#include "GuiFixture.h"

namespace morvane::gui_testing {

namespace {

// Compares the places and sizes of controls in the main, results and About windows with a table of
// designed values. A row is found by window and control name; one lambda walks the table for the
// window at hand and collects mismatches, which fail the test once the modal windows have closed.
// The results window has two states, compared before and after its details are opened.
enum class Window { Main, Results, ResultsExpanded, About };

struct Designed {
    Window window;
    const char* name;
    QRect place;  // relative to the parent; an empty size: only the place is designed
};

// A zero width and height make QRect::isEmpty() true, which is how the check knows a label that
// sizes itself: {12, 32, kAuto, kAuto} asks for the corner (12, 32) and accepts whatever size it
// has.
constexpr int kAuto = 0;

// Names such as Label1 and Panel1 occur in more than one window, so a row is identified by both.
// Opening the details puts Memo1 at y = 148, where Bevel2 was, and moves the buttons from 158 to
// 312.
const Designed kDesigned[] = {
    {Window::Main, "Panel1", {0, 0, 442, 209}},
    {Window::Main, "GroupBox1", {8, 12, 425, 85}},
    {Window::Main, "Label1", {12, 32, kAuto, kAuto}},
    {Window::Main, "DriveComboBox", {204, 28, 49, 24}},
    {Window::Main, "SpeedButton1", {376, 20, 38, 38}},
    {Window::Main, "Label3", {372, 60, 46, 16}},
    {Window::Main, "GroupBox2", {8, 108, 425, 85}},
    {Window::Main, "DateiNameEdit", {12, 28, 241, 24}},
    {Window::Main, "Button1", {260, 28, 105, 25}},
    {Window::Main, "SpeedButton2", {376, 20, 38, 38}},
    {Window::Main, "Label2", {372, 60, 46, 16}},
    {Window::Results, "Label1", {20, 8, 209, 26}},
    {Window::Results, "Bevel1", {4, 40, 229, 2}},
    {Window::Results, "Label3", {36, 48, kAuto, kAuto}},
    {Window::Results, "Label5", {36, 64, kAuto, kAuto}},
    {Window::Results, "Label7", {36, 80, kAuto, kAuto}},
    {Window::Results, "Label9", {36, 96, kAuto, kAuto}},
    {Window::Results, "Label11", {36, 112, kAuto, kAuto}},
    {Window::Results, "Label13", {36, 128, kAuto, kAuto}},
    {Window::Results, "Bevel2", {4, 148, 229, 2}},
    {Window::Results, "OKErgebnis", {39, 158, 75, 25}},
    {Window::Results, "DetailButton", {123, 158, 75, 25}},
    {Window::ResultsExpanded, "Memo1", {4, 148, 229, 157}},
    {Window::ResultsExpanded, "OKErgebnis", {39, 312, 75, 25}},
    {Window::ResultsExpanded, "DetailButton", {123, 312, 75, 25}},
    {Window::About, "Panel1", {8, 8, 281, 177}},
    {Window::About, "ProgramIcon", {24, 20, 32, 32}},
    {Window::About, "ProductName", {80, 20, kAuto, kAuto}},
    {Window::About, "Version", {80, 36, kAuto, kAuto}},
    {Window::About, "Copyright", {80, 68, kAuto, kAuto}},
    {Window::About, "Comments", {80, 88, 185, 81}},
    {Window::About, "OKButton", {117, 196, 65, 25}},
};

QString Shown(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

}  // namespace

class CardScaleTest : public GuiFixture {
    Q_OBJECT

private slots:
    void designedWindowsAtCardScale() {
        // The drive list is expected to start with E: further down; the run itself goes to the
        // temporary folder, whose path is then typed over it.
        drives_ = {"E:", "F:"};
        testing::TempDir card;
        testing::WriteImage(card / "BACKUP/BACKUP01.PAR", testing::MakeImage('4', '2', kKindBackup));
        for (int i = 1; i <= 5; ++i)
            testing::WriteImage(card / QStringLiteral("PARASET/%1.SET").arg(i).toStdString(),
                                testing::MakeImage('5', '1', kKindParameterSet));
        Program program(Services());
        // Geometry is read once the window is exposed, since a layout need not have placed its
        // controls before the window is shown.
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        QStringList wrong;
        // A control that is not found ends this call of the lambda, not its caller, so the About
        // callback below still reaches accept().
        const auto check = [&](Window window, QWidget& root) {
            for (const Designed& designed : kDesigned) {
                if (designed.window != window) continue;
                auto* control = root.findChild<QWidget*>(QLatin1String(designed.name));
                QVERIFY2(control, designed.name);
                QRect place = control->geometry();
                // The main window's places are given below its menu bar.
                if (control->parentWidget() == program.form.get()) place.translate(0, -program.form->menuBar()->height());
                const bool right = designed.place.isEmpty() ? place.topLeft() == designed.place.topLeft()
                                                            : place == designed.place;
                if (!right)
                    wrong << QStringLiteral("%1 %2: %3, designed %4")
                                 .arg(root.objectName(), QLatin1String(designed.name), Shown(place),
                                      Shown(designed.place));
            }
        };
        check(Window::Main, *program.form);
        // The client area below the menu bar, the status bar at its foot.
        QCOMPARE(program.form->size() - QSize(0, program.form->menuBar()->height()), QSize(442, 228));
        // 209 is the height of Panel1; with the status bar's 19 it makes up the 228 above.
        QCOMPARE(program.form->statusBar()->geometry(), QRect(0, program.form->menuBar()->height() + 209, 442, 19));
        // The drive letter is what the designed list was made for.
        QCOMPARE(program.Drives()->currentText(), QStringLiteral("E:"));
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); },
                         [&](ErgebnisForm& window) {
                             QCOMPARE(window.width(), 237);
                             check(Window::Results, window);
                             // The counters end at x = 25.
                             for (const char* count : {"Label2", "Label4", "Label6", "Label8", "Label10", "Label12"})
                                 QCOMPARE(window.findChild<QLabel*>(QLatin1String(count))->geometry().right() + 1, 25);
                             window.DetailButtonClick();
                             // Lets pending layout and resize events run, so that the places read
                             // next are those of the expanded window.
                             QCoreApplication::processEvents();
                             check(Window::ResultsExpanded, window);
                         });
        // Queued before the trigger, which returns when the box has closed; accept() is what ends
        // it.
        QTimer::singleShot(0, program.about, [&] {
            check(Window::About, *program.about);
            program.about->accept();
        });
        program.Action("HelpAboutItem")->trigger();
        QCOMPARE(program.about->size(), QSize(298, 228));
        for (const QString& line : wrong) QFAIL(qPrintable(line));
    }
};

MORVANE_GUI_TESTS(CardScaleTest)

}  // namespace morvane::gui_testing

#include "card_scale_test.moc"
