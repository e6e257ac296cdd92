/*
 * Finds removable drives by asking Windows for the type of each drive letter, and joins a drive
 * with an entry's path on it.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/Drives.h"

namespace morvane {
namespace fs = std::filesystem;

std::vector<std::string> ListRemovableDrives(const DriveProbeRoots&) {
    std::vector<std::string> drives;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const wchar_t root[] = {letter, L':', L'\\', 0};
        if (GetDriveTypeW(root) == DRIVE_REMOVABLE) drives.push_back(std::string{static_cast<char>(letter), ':'});
    }
    return drives;
}

std::vector<std::string> ListRemovableDrives() { return ListRemovableDrives(DriveProbeRoots{}); }

fs::path CardEntryPath(std::string_view driveText, std::string_view entry) {
    std::string text(driveText);
    // "E:\" is how Windows users type a drive: its backslash is the entry's first.
    if (!text.empty() && (text.back() == '\\' || text.back() == '/') && !entry.empty() && entry.front() == '\\')
        entry.remove_prefix(1);
    // No separator is added: "E:\" and "\DCIM" give "E:\DCIM", as "E:" and "\DCIM" do.
    text.append(entry);
    // char8_t makes the path read the text as UTF-8 instead of the ANSI code page.
    return fs::path(std::u8string(text.begin(), text.end()));
}

}  // namespace morvane
