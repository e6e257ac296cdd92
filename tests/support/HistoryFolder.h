#pragma once

// Points the history of runs of this test, and of the morvane-cli it starts,
// at a folder of its own; the folder the test program was given comes back
// at the end.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/TestImages.h"

namespace morvane::testing {

inline void SetHistoryVariable(const std::string& value) {
#ifdef _WIN32
    _putenv_s("MORVANE_HISTORY_DIR", value.c_str());
#else
    setenv("MORVANE_HISTORY_DIR", value.c_str(), 1);
#endif
}

class HistoryFolder {
public:
    // `name` may hold any byte but '/' and NUL: the tests of names choose odd ones.
    explicit HistoryFolder(std::string name = "history") : name_(std::move(name)) {
        if (const char* given = std::getenv("MORVANE_HISTORY_DIR")) given_ = given;
        SetHistoryVariable((dir_ / name_).string());
    }
    ~HistoryFolder() { SetHistoryVariable(given_.value_or("")); }
    HistoryFolder(const HistoryFolder&) = delete;
    HistoryFolder& operator=(const HistoryFolder&) = delete;
    std::filesystem::path path() const { return dir_ / name_; }

private:
    TempDir dir_;
    std::string name_;
    std::optional<std::string> given_;
};

}  // namespace morvane::testing
