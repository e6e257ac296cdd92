/*
 * Finds the user's history folder from the environment, with the account database as a last
 * resort, and converts times to local time; it creates nothing on disk.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/UserData.h"

namespace morvane {
namespace fs = std::filesystem;

fs::path EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset.
    return value && *value ? fs::path(value) : fs::path();
}

fs::path UserHistoryFolder() {
    // A relative XDG_DATA_HOME is invalid and to be ignored.
    fs::path data = EnvironmentPath("XDG_DATA_HOME");
    if (data.empty() || !data.is_absolute()) {
        fs::path home = EnvironmentPath("HOME");
        if (home.empty()) {
            if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
                home = user->pw_dir;
        }
        // With no home at all the result is an empty path, which the caller has to check for.
        if (home.empty()) return {};
        data = home / ".local" / "share";
    }
    return data / "Zendrix" / "Morvane" / "history";
}

std::tm LocalTime(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    return local;
}

}  // namespace morvane
