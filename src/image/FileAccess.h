#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <span>

#include "image/Session.h"

namespace morvane {

// Reads up to `into.size()` bytes of an existing regular file while holding it
// exclusively (no share on Windows, an advisory lock elsewhere, so that no
// other Morvane works on it meanwhile). Returns nullopt when the file cannot
// be opened or is held by another, otherwise the number of bytes read before
// the end of the file; a read error is reported like an early end (`readError`).
struct ReadOutcome {
    std::size_t bytes = 0;
    bool readError = false;
};
std::optional<ReadOutcome> ReadExclusive(const std::filesystem::path& path, std::span<std::uint8_t> into);

// Replaces `path` with `bytes` so that the file is either entirely the old
// content or entirely the new: a temporary file in the same folder is written,
// flushed and then renamed over the original, keeping its permissions. A
// read-only file, a write-protected folder or a file held by another Morvane
// is refused. On any failure the temporary file is removed and the original
// stays byte for byte as it was. `fault` may fail a step on purpose.
bool ReplaceExclusive(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                      const std::function<bool(SaveStep)>& fault = {});

// Marker in the names of the temporary files a save writes; a save that is cut
// short may leave one behind, which never counts as a data file.
inline constexpr const char* kTemporaryMarker = ".morvane-";

}  // namespace morvane
