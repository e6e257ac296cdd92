// The system's error codes (GetLastError) as the faults this program words itself.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "platform/FileSupport.h"
#include "platform/Files.h"

namespace morvane {

SystemFault SystemFaultOf(std::int64_t code) {
    switch (code) {
        case 0: return SystemFault::None;
        case ERROR_FILE_NOT_FOUND: return SystemFault::NotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH: return SystemFault::PathNotFound;
        case ERROR_DIRECTORY: return SystemFault::NotAFolder;
        case ERROR_ACCESS_DENIED: return SystemFault::AccessDenied;
        case ERROR_PRIVILEGE_NOT_HELD: return SystemFault::NotPermitted;
        case ERROR_WRITE_PROTECT: return SystemFault::ReadOnlyMedium;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return SystemFault::NoSpace;
        case 1295: return SystemFault::QuotaExceeded;  // ERROR_DISK_QUOTA_EXCEEDED, missing from MinGW's headers
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
        case ERROR_SECTOR_NOT_FOUND: return SystemFault::InputOutput;
        case ERROR_BUSY: return SystemFault::Busy;
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW: return SystemFault::NameTooLong;
        case ERROR_CANT_RESOLVE_FILENAME: return SystemFault::TooManyLinks;
        case ERROR_NOT_SAME_DEVICE: return SystemFault::CrossDevice;
        case ERROR_TOO_MANY_OPEN_FILES: return SystemFault::TooManyOpen;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return SystemFault::OutOfMemory;
        case ERROR_SHARING_VIOLATION: return SystemFault::SharingViolation;
        case ERROR_LOCK_VIOLATION: return SystemFault::LockViolation;
        case ERROR_NOT_READY:
        case ERROR_DEV_NOT_EXIST: return SystemFault::NotReady;
        case ERROR_CRC: return SystemFault::CrcError;
        default: return SystemFault::Other;
    }
}

std::string SystemMessage(std::int64_t code) {
    // In the language of the user's session (language 0: the system's own
    // choice of the user's language, then the system's).
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length && text) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        message.resize(static_cast<std::size_t>(size > 0 ? size : 0));
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), size, nullptr, nullptr);
    }
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.' ||
                                message.back() == ' '))
        message.pop_back();
    return message;
}

namespace platform {

bool SystemFail(FileError& error, std::int64_t code, FileStep step) {
    // "Access denied" is no write protection by itself: the callers that
    // write tell the two apart by the file's and the medium's attributes.
    return Fail(error, code == ERROR_WRITE_PROTECT ? FileError::Kind::WriteProtected : FileError::Kind::System, step,
                FileCondition::None, code);
}

}  // namespace platform
}  // namespace morvane
