#pragma once

// What an interrupted or failed save may leave in a folder.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Files.h"

namespace morvane::testing {

// Names of the temporary files of saves found in `folder` (not below it).
inline std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.find(kTemporaryMarker) != std::string::npos) found.push_back(name);
    }
    return found;
}

}  // namespace morvane::testing
