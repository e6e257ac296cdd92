#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace morvane {

enum class NewFileResult { Created, Exists, Failed };

// Creates `target` holding `bytes`. An existing file of that name is never
// replaced (Exists). The content and the folder entry are flushed to disk
// before it returns, so that a copy made before a file is replaced survives a
// crash that the replacement survives. A half-written file is removed.
NewFileResult CreateNewFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// The file `source`, byte for byte, into a new file `target`, on the same terms.
NewFileResult CopyToNewFile(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace morvane
