#include "gui/Settings.h"

#include <QMetaType>
#include <algorithm>
#include <QVariant>

namespace morvane {
namespace {

constexpr auto kPosX = "PosX";
constexpr auto kPosY = "PosY";
constexpr auto kOpenDir = "OpenDir";
constexpr auto kCardDrive = "CardDrive";
constexpr auto kCardFolder = "CardFolder";
constexpr auto kReportDir = "ReportDir";
constexpr auto kLanguage = "Language";
constexpr auto kKeepHistory = "KeepHistory";

// An integer, whether the store kept it as a number (registry DWORD) or as
// the text of one (configuration file). Anything else, "abc" for instance, is
// ignored rather than read as 0.
std::optional<int> ReadInt(QSettings& store, const char* key) {
    if (!store.contains(QLatin1String(key))) return std::nullopt;
    const QVariant value = store.value(QLatin1String(key));
    bool ok = false;
    int number = 0;
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            number = value.toInt(&ok);
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray:
            // The whole text has to be an integer in range: " 42 " gives 42, while "12.5" and
            // "3000000000" give nothing.
            number = value.toString().trimmed().toInt(&ok);
            break;
        default:
            break;
    }
    return ok ? std::optional<int>(number) : std::nullopt;
}

std::optional<QString> ReadString(QSettings& store, const char* key) {
    if (!store.contains(QLatin1String(key))) return std::nullopt;
    const QVariant value = store.value(QLatin1String(key));
    // No conversion here: a number is not taken as a folder name. Neither is the list that
    // QSettings makes of an unquoted text with commas in a configuration file.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

// A number (0 is false) or the text of one, or true/false.
std::optional<bool> ReadBool(QSettings& store, const char* key) {
    if (!store.contains(QLatin1String(key))) return std::nullopt;
    const QVariant value = store.value(QLatin1String(key));
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    // Any number other than 0 is true, so "2" turns the switch on; "yes" is no number and leaves
    // it unset.
    if (const auto number = ReadInt(store, key)) return *number != 0;
    return std::nullopt;
}

}  // namespace

std::unique_ptr<QSettings> OpenUserSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zendrix"),
                                       QStringLiteral("Morvane"));
}

StoredSettings ReadSettings(QSettings& store) {
    StoredSettings values;
    values.posX = ReadInt(store, kPosX);
    values.posY = ReadInt(store, kPosY);
    values.openDir = ReadString(store, kOpenDir);
    values.cardDrive = ReadInt(store, kCardDrive);
    values.cardFolder = ReadString(store, kCardFolder);
    values.reportDir = ReadString(store, kReportDir);
    values.language = ReadInt(store, kLanguage);
    values.keepHistory = ReadBool(store, kKeepHistory);
    return values;
}

void WriteSettings(QSettings& store, const StoredSettings& values) {
    if (values.posX) store.setValue(QLatin1String(kPosX), *values.posX);
    if (values.posY) store.setValue(QLatin1String(kPosY), *values.posY);
    if (values.openDir && !values.openDir->isEmpty()) store.setValue(QLatin1String(kOpenDir), *values.openDir);
    if (values.cardDrive) store.setValue(QLatin1String(kCardDrive), *values.cardDrive);
    if (values.cardFolder) store.setValue(QLatin1String(kCardFolder), *values.cardFolder);
    if (values.reportDir && !values.reportDir->isEmpty()) store.setValue(QLatin1String(kReportDir), *values.reportDir);
    if (values.language) store.setValue(QLatin1String(kLanguage), *values.language);
    // A number, as the registry keeps a switch.
    if (values.keepHistory) store.setValue(QLatin1String(kKeepHistory), *values.keepHistory ? 1 : 0);
    store.sync();
}

QString FolderPart(const QString& path) {
    // Both separators count on every platform, and the later one cuts. lastIndexOf gives -1 for a
    // missing one, so the result is negative only when neither occurs.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (slash < 0) return {};
    const QString folder = path.left(slash);
    // "C:\data\x.par" is cut at 7 and gives "C:\data". For "E:\x.par" the part before the
    // separator is "E:", which on Windows means the drive's current folder, not its root; so the
    // separator is kept.
    const bool isRoot = folder.isEmpty() || (folder.size() == 2 && folder[1] == u':');
    return isRoot ? path.left(slash + 1) : folder;
}

}  // namespace morvane
