#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

namespace morvane {

// Where a save can fail. Tests pass a SaveFault to make a save fail at each
// point; a real run passes none.
enum class SaveStep { CreateTemporary, Write, Flush, Replace };
using SaveFault = std::function<bool(SaveStep)>;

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
                      const SaveFault& fault = {});

// Marker in the names of the temporary files a save writes; a save that is cut
// short may leave one behind, which never counts as a data file.
inline constexpr const char* kTemporaryMarker = ".morvane-";

enum class NewFileResult { Created, Exists, Failed };

// Creates `target` holding `bytes`. An existing file of that name is never
// replaced (Exists). The content and the folder entry are flushed to disk
// before it returns, so that a copy made before a file is replaced survives a
// crash that the replacement survives. A half-written file is removed.
NewFileResult CreateNewFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// The file `source`, byte for byte, into a new file `target`, on the same terms.
NewFileResult CopyToNewFile(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace morvane
