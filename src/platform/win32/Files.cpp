#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "platform/FileSupport.h"
#include "platform/Files.h"

namespace morvane {
namespace fs = std::filesystem;
using platform::Fails;

namespace {

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    void Close() {
        if (valid()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

// Puts the temporary file in the original's place. ReplaceFileW keeps the
// original's attributes and security descriptor, but some of its failures
// leave the original under another name, or none when no backup name is
// given; so it gets one, and each failure is walked back to the original.
// Returns false with the original in place, or under the backup name when
// even the way back fails (then nothing is deleted).
bool ReplaceKeepingTheOriginal(const fs::path& target, const fs::path& temporary) {
    const fs::path backup = platform::TemporaryNameFor(target);
    if (ReplaceFileW(target.c_str(), temporary.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr)) {
        DeleteFileW(backup.c_str());
        return true;
    }
    switch (GetLastError()) {
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
            // Both kept their names: the original is untouched.
            break;
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
            // The original went to the backup name: bring it back.
            if (!MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
            break;
        default:
            if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
                GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES)
                MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
            break;
    }
    DeleteFileW(temporary.c_str());
    return false;
}

HANDLE AsHandle(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

}  // namespace

std::optional<ReadOutcome> ReadExclusive(const fs::path& path, std::span<std::uint8_t> into) {
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    ReadOutcome outcome;
    while (outcome.bytes < into.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(into.size() - outcome.bytes);
        if (!ReadFile(file.get(), into.data() + outcome.bytes, want, &got, nullptr)) {
            outcome.readError = true;
            break;
        }
        if (got == 0) break;
        outcome.bytes += got;
    }
    return outcome;
}

bool ReplaceExclusive(const fs::path& path, std::span<const std::uint8_t> bytes, const SaveFault& fault) {
    const fs::path target = platform::ResolveTarget(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;
    if (exists) {
        // Refuse a file another program holds, or one we may not write.
        Handle probe(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.valid()) return false;
    }
    if (Fails(fault, SaveStep::CreateTemporary)) return false;
    const fs::path temporary = platform::TemporaryNameFor(target);
    Handle file(CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    bool ok = true;
    DWORD written = 0;
    if (Fails(fault, SaveStep::Write)) {
        WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size() / 2), &written, nullptr);
        ok = false;
    } else {
        ok = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size();
    }
    ok = ok && !Fails(fault, SaveStep::Flush) && FlushFileBuffers(file.get());
    file.Close();
    if (!ok || Fails(fault, SaveStep::Replace)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    if (!exists) {
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
        DeleteFileW(temporary.c_str());
        return false;
    }
    if (!ReplaceKeepingTheOriginal(target, temporary)) return false;
    // Not every file system carries the attributes over to the replacement
    // (Wine keeps them beside the old file); set them again, the content is
    // complete either way.
    SetFileAttributesW(target.c_str(), attributes);
    return true;
}

namespace platform {

NewFileResult FreshFile::Open(const fs::path& target, FreshFile& file) {
    const HANDLE handle =
        CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NewFileResult::Exists
                                                                           : NewFileResult::Failed;
    }
    file.native_ = reinterpret_cast<std::intptr_t>(handle);
    file.path_ = target;
    return NewFileResult::Created;
}

bool FreshFile::Write(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (!WriteFile(AsHandle(native_), data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

bool FreshFile::Keep() {
    const bool flushed = FlushFileBuffers(AsHandle(native_)) != 0;
    kept_ = Close() && flushed;
    return kept_;
}

bool FreshFile::Close() {
    if (native_ == -1) return false;
    const bool ok = CloseHandle(AsHandle(native_)) != 0;
    native_ = -1;
    return ok;
}

}  // namespace platform

}  // namespace morvane
