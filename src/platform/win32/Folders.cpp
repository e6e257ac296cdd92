/*
 * Lists folders and classifies paths through Win32 calls, giving failures in the system's own
 * words. ListFolder collects bare names, while the two Examine functions sort one path into a
 * kind: ExamineEntry judges the entry itself, so a link stays a link, and ExamineTarget opens the
 * path and judges what it leads to. All three pass their path through LongPath first, and both
 * examiners turn a failed call into a state through Failure.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <system_error>

#include "platform/Folders.h"
#include "platform/win32/LongPath.h"

namespace morvane {
namespace fs = std::filesystem;
using platform::LongPath;

namespace {

std::string SystemWords(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

EntryState Failure(DWORD code) {
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return {EntryState::Kind::NotThere, SystemWords(code), code};
    return {EntryState::Kind::Failed, SystemWords(code), code};
}

// The tag means something only when the reparse attribute is set, hence the test of both; mount
// points include junctions.
bool IsLink(DWORD attributes, DWORD tag) {
    // Other reparse points (a cloud file not yet fetched, a deduplicated
    // file) are files like any other.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

}  // namespace

bool ListFolder(const fs::path& folder, std::vector<fs::path>& names, std::string& why) {
    // An empty folder stays empty in LongPath, so the pattern is then a bare "*" and the current
    // directory is listed.
    const std::wstring pattern = (LongPath(folder) / L"*").native();
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return true;  // the root of an empty drive lists nothing at all
        why = SystemWords(code);
        return false;
    }
    DWORD code = ERROR_NO_MORE_FILES;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.emplace_back(name);
    } while (FindNextFileW(find, &entry) || (code = GetLastError()) != ERROR_NO_MORE_FILES);
    FindClose(find);
    if (code != ERROR_NO_MORE_FILES) {
        why = SystemWords(code);
        return false;
    }
    return true;
}

EntryState ExamineEntry(const fs::path& path) {
    // The entry as its folder lists it: attributes and, for a reparse point, its tag.
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileExW(LongPath(path).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                         nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return Failure(GetLastError());
    FindClose(find);
    // Tested before the directory attribute, which a junction or directory symlink carries too;
    // the other order would report it as Folder.
    if (IsLink(entry.dwFileAttributes, entry.dwReserved0)) return {EntryState::Kind::Link, {}};
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {EntryState::Kind::Folder, {}};
    return {EntryState::Kind::File, {}};
}

// The open follows links, so a link whose target is gone gives NotThere.
// FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened at all.
EntryState ExamineTarget(const fs::path& path) {
    // No access asked for: this opens what another program holds without sharing too.
    const HANDLE file = CreateFileW(LongPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Failure(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    // Read at once, since GetFileType and CloseHandle may overwrite the last error.
    const DWORD code = known ? 0 : GetLastError();
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    if (!known) return Failure(code);
    if (type != FILE_TYPE_DISK) return {EntryState::Kind::Other, {}};
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {EntryState::Kind::Folder, {}};
    return {EntryState::Kind::File, {}};
}

}  // namespace morvane
