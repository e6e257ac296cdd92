// Morvane: the desktop program. Creates its three windows and waits for the user.
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "gui/AboutBox.h"
#include "gui/ErgebnisForm.h"
#include "gui/MorvaneForm.h"
#include "gui/Pictures.h"
#include "gui/UiText.h"

namespace {

// With MORVANE_EXIT_AFTER_SHOW set, the program prints its main window's title
// once the window is on the screen and closes it as the user would, settings
// included: a start check for machines without anyone at the screen.
void ExitAfterShow(QWidget& window) {
    auto* poll = new QTimer(&window);
    int triesLeft = 200;
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, triesLeft]() mutable {
        const bool exposed = window.windowHandle() && window.windowHandle()->isExposed();
        if (!exposed && --triesLeft > 0) return;
        poll->stop();
        std::printf("%s\n", window.windowTitle().toUtf8().constData());
        std::fflush(stdout);
        window.close();
    });
    poll->start(50);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace morvane;
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProgramName());
    QApplication::setOrganizationName(QStringLiteral("Zendrix"));
    QApplication::setWindowIcon(ProgramIcon());

    Session session;
    MorvaneForm form(session);
    auto* about = new AboutBox(session, &form);
    auto* results = new ErgebnisForm(form.Result(), session, &form);
    form.SetAboutBox(about);
    form.SetResultsWindow(results);
    // A file or folder handed over by the desktop goes into its field; the user starts the run.
    if (const QString path = StartPath(QApplication::arguments()); !path.isEmpty()) form.OpenPath(path);
    form.show();

    if (qEnvironmentVariableIsSet("MORVANE_EXIT_AFTER_SHOW")) ExitAfterShow(form);
    return app.exec();
}
