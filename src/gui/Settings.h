#pragma once

#include <QSettings>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace morvane {

// The values the program keeps from one start to the next. A value that
// is absent, or that cannot be read as its type, stays empty: the program then
// keeps its default.
struct StoredSettings {
    std::optional<int> posX;
    std::optional<int> posY;
    std::optional<QString> openDir;
    std::optional<int> cardDrive;
    // The card folder typed into the drive list's text where it names no
    // drive of the list; read where the stored drive selects nothing.
    std::optional<QString> cardFolder;
    std::optional<int> language;
    // The folder a report was last saved in.
    std::optional<QString> reportDir;
    // Whether runs keep their originals in the history (default true).
    std::optional<bool> keepHistory;
};

// Opens the settings store; tests hand in one of their own.
using SettingsOpener = std::function<std::unique_ptr<QSettings>()>;

// The per-user store: HKCU\SOFTWARE\Zendrix\Morvane on Windows, the user's
// configuration file elsewhere.
std::unique_ptr<QSettings> OpenUserSettings();

StoredSettings ReadSettings(QSettings& store);

// Writes every value that is set; an empty openDir leaves the stored one alone.
// Nothing is ever removed.
void WriteSettings(QSettings& store, const StoredSettings& values);

// Everything before the last path separator; a root keeps its separator
// ("E:\x.par" gives "E:\", "/x.par" gives "/"). Empty when there is no separator.
QString FolderPart(const QString& path);

}  // namespace morvane
