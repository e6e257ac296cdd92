// Morvane: the desktop program. Creates its three windows and waits for the user.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <optional>

#include "gui/AboutBox.h"
#include "gui/ErgebnisForm.h"
#include "gui/MorvaneForm.h"
#include "gui/Pictures.h"
#include "gui/Settings.h"
#include "gui/StartOptions.h"
#include "gui/UiText.h"
#include "platform/Console.h"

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

// Help, the version, an unknown option: answered in the language the window
// would have, and the program ends. Printed where anyone sees it; a Windows
// desktop program, without a console, shows it in a message box, for which
// the application is made only then.
int Answer(const morvane::StartRequest& request, int argc, char** argv, QApplication* made) {
    using namespace morvane;
    const std::unique_ptr<QSettings> store = OpenUserSettings();
    const Language language = LanguageFromIndex(store ? ReadSettings(*store).language.value_or(0) : 0);
    const QString answer = StartAnswer(request, language);
    const int status = StartAnswerStatus(request);
    if (StandardOutputIsSeen()) {
        std::fprintf(status == 0 ? stdout : stderr, "%s\n", answer.toUtf8().constData());
        return status;
    }
    std::optional<QApplication> own;
    if (!made) own.emplace(argc, argv);
    if (status == 0)
        QMessageBox::information(nullptr, ProgramName(), answer);
    else
        QMessageBox::warning(nullptr, ProgramName(), answer);
    return status;
}

QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (const std::string& argument : morvane::Utf8Arguments(argc, argv)) arguments << QString::fromStdString(argument);
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace morvane;
    // Asked before any window system is reached: help and the version answer
    // on a terminal without a display too. An option unknown here may be one
    // of Qt's own (-platform, -style), which the application takes first.
    if (const StartRequest early = ReadStart(ArgumentsOf(argc, argv));
        early.kind == StartRequest::Kind::Help || early.kind == StartRequest::Kind::Version)
        return Answer(early, argc, argv, nullptr);
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProgramName());
    QApplication::setOrganizationName(QStringLiteral("Zendrix"));
    QApplication::setWindowIcon(ProgramIcon());
    const StartRequest request = ReadStart(QApplication::arguments());
    if (request.kind != StartRequest::Kind::Window) return Answer(request, argc, argv, &app);

    Session session;
    MorvaneForm form(session);
    auto* about = new AboutBox(session, &form);
    auto* results = new ErgebnisForm(form.Result(), session, &form);
    form.SetAboutBox(about);
    form.SetResultsWindow(results);
    // A file or folder handed over by the desktop goes into its field; the user starts the run.
    if (!request.path.isEmpty()) form.OpenPath(request.path);
    form.show();

    if (qEnvironmentVariableIsSet("MORVANE_EXIT_AFTER_SHOW")) ExitAfterShow(form);
    return app.exec();
}
