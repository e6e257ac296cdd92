/*
 * Resolves the path into a buffer that grows until the result fits, then picks the prefix by how
 * that result begins.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "platform/win32/LongPath.h"

namespace morvane::platform {
namespace fs = std::filesystem;

fs::path LongPath(const fs::path& path) {
    const std::wstring& given = path.native();
    if (given.empty() || given.starts_with(LR"(\\?\)") || given.starts_with(LR"(\\.\)") ||
        given.starts_with(LR"(\??\)"))
        return path;
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return path;  // the call that takes it will say why
        // A length that fits leaves out the final zero: 300 characters do not fit in 260, so the
        // call returns 301 and the next pass returns 300.
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);  // the length needed, the final zero included
    }
    if (full.starts_with(LR"(\\)")) return fs::path(LR"(\\?\UNC\)" + full.substr(2));
    if (full.size() >= 2 && full[1] == L':') return fs::path(LR"(\\?\)" + full);
    return fs::path(std::move(full));
}

}  // namespace morvane::platform
