#pragma once

// Paths as text: how they are taken from the command line, shown in reports
// and kept in the history, the same on every system.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// Paths are shown and taken as UTF-8 text. On POSIX a name is any string of
// bytes, and the text is those bytes unchanged, whether they are UTF-8 or not
// (a Latin-1 name from an old system or a FAT card): the two round-trip
// exactly.
std::string PathText(const std::filesystem::path& path);
std::filesystem::path PathFromText(std::string_view text);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The text with each byte that is not part of valid UTF-8 written as \xHH
// (upper-case hex); valid UTF-8 stays byte for byte.
std::string EscapedStrayBytes(std::string_view text);

// The bytes as lower-case hex, two digits each, and back; nullopt for text
// that is not such hex.
std::string HexBytes(std::string_view bytes);
std::optional<std::string> BytesFromHex(std::string_view hex);

// A path as the detail lines show it: UTF-8, with control characters (a line
// break or an escape sequence in a file name) written as \n, \t or \xHH, so
// that no name can forge report lines or drive a terminal, and each byte that
// is not part of valid UTF-8 as \xHH, so that names differing only there
// stay apart.
std::string ShownText(std::string_view pathText);
inline std::string ShownPath(const std::filesystem::path& path) { return ShownText(PathText(path)); }

}  // namespace morvane
