#include "gui/StartOptions.h"

#include <QCommandLineParser>
#include <QUrl>

#include "MorvaneVersion.h"
#include "gui/UiText.h"

namespace morvane {

StartRequest ReadStart(const QStringList& arguments) {
    StartRequest request;
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(arguments)) {
        request.kind = StartRequest::Kind::WrongOption;
        request.option = parser.unknownOptionNames().value(0);
        if (!request.option.isEmpty())
            request.option.prepend(request.option.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"));
        return request;
    }
    if (parser.isSet(help)) {
        request.kind = StartRequest::Kind::Help;
        return request;
    }
    if (parser.isSet(version)) {
        request.kind = StartRequest::Kind::Version;
        return request;
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty()) return request;
    const QUrl url(paths.constFirst());
    request.path = url.isLocalFile() ? url.toLocalFile() : paths.constFirst();
    return request;
}

QString StartAnswer(const StartRequest& request, Language language) {
    switch (request.kind) {
        case StartRequest::Kind::Help:
            return UiText(DesktopText::StartHelp, language);
        case StartRequest::Kind::Version:
            return UiText(DesktopText::StartVersion, language).arg(QLatin1String(kMorvaneVersion));
        case StartRequest::Kind::WrongOption:
            return UiText(DesktopText::StartWrongOption, language).arg(request.option);
        case StartRequest::Kind::Window:
            break;
    }
    return {};
}

int StartAnswerStatus(const StartRequest& request) {
    return request.kind == StartRequest::Kind::WrongOption ? 2 : 0;
}

}  // namespace morvane
