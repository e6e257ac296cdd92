/*
 * Keeps at most one translator installed for Qt's own texts. Apply takes out the old one, then
 * tries each place in order and keeps the first catalogue that loads. The object owns that
 * translator and takes it out when destroyed, so it has to live as long as the texts are wanted.
 */
#include "gui/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace morvane {
namespace {

QString CatalogueName(Language language) {
    switch (language) {
        case Language::German:
            return QStringLiteral("qtbase_de");
        case Language::French:
            return QStringLiteral("qtbase_fr");
        case Language::English:
            break;
    }
    // The empty name tells Apply that there is no catalogue to look for.
    return {};
}

}  // namespace

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations() {
    if (installed_) QCoreApplication::removeTranslator(installed_.get());
}

QStringList QtTranslations::Places() {
    QStringList places{QStringLiteral(":/translations")};
    // applicationDirPath needs the application object; without one this folder is left out.
    if (QCoreApplication::instance())
        places << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    places << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return places;
}

QString QtTranslations::Apply(Language language) {
    if (installed_) {
        QCoreApplication::removeTranslator(installed_.get());
        installed_.reset();
    }
    const QString name = CatalogueName(language);
    if (name.isEmpty()) return {};
    for (const QString& place : Places()) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(name, place)) continue;
        // Read before the move below empties `translator`.
        const QString file = translator->filePath();
        QCoreApplication::installTranslator(translator.get());
        installed_ = std::move(translator);
        return file;
    }
    return {};
}

}  // namespace morvane
