#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>

#include "platform/UserData.h"

namespace morvane {
namespace fs = std::filesystem;

fs::path EnvironmentPath(const char* name) {
    // The wide environment, so that a folder name outside the code page survives.
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
    return value && *value ? fs::path(value) : fs::path();
}

fs::path UserHistoryFolder() {
    fs::path local;
    PWSTR known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &known)) && known)
        local = known;
    CoTaskMemFree(known);
    if (local.empty()) local = EnvironmentPath("LOCALAPPDATA");
    if (local.empty()) return {};
    return local / "Zendrix" / "Morvane" / "History";
}

std::tm LocalTime(std::time_t when) {
    std::tm local{};
    localtime_s(&local, &when);
    return local;
}

}  // namespace morvane
