#pragma once

#include <filesystem>

namespace morvane::platform {

// The form of `path` that the system's file calls take at any length: made
// absolute (the system resolves "." and ".." and turns '/' into '\' here,
// as it would for the path itself), then "\\?\" before a drive path and
// "\\?\UNC\" in place of the "\\" of a share. Without it a call fails past
// 260 characters unless the program and the system both allow long paths;
// with it, the length limit is the file system's own. A path already in
// that form, a device path ("\\.\") and an empty path stay as they are.
std::filesystem::path LongPath(const std::filesystem::path& path);

}  // namespace morvane::platform
