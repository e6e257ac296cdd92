#pragma once

#include <ctime>
#include <filesystem>

namespace morvane {

// The per-user folder the history of runs goes below: on Windows
// %LOCALAPPDATA%\Zendrix\Morvane\History, elsewhere
// $XDG_DATA_HOME/Zendrix/Morvane/history (~/.local/share when unset). Empty
// when the system names no such folder for the user.
std::filesystem::path UserHistoryFolder();

// The value of an environment variable as a path; empty when unset or empty.
std::filesystem::path EnvironmentPath(const char* name);

// `when` in the local time zone.
std::tm LocalTime(std::time_t when);

}  // namespace morvane
