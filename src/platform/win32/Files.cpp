#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "platform/DurableFile.h"
#include "platform/FileSupport.h"
#include "platform/Files.h"
#include "platform/win32/LongPath.h"

namespace morvane {
namespace fs = std::filesystem;
using platform::Fail;
using platform::Fails;
using platform::LongPath;
using Kind = FileError::Kind;

namespace {

// Sole owner of a Windows handle. Empty is INVALID_HANDLE_VALUE, which is also what CreateFileW
// returns on failure, so its result can be wrapped first and tested with valid() afterwards.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
    Handle& operator=(Handle&& other) noexcept {
        // Without this test, moving a handle onto itself would close it and leave the object
        // empty.
        if (this != &other) {
            Close();
            h_ = other.h_;
            other.h_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    // May be called repeatedly: the first call empties the object, so the destructor does not
    // close the same handle value again, which Windows may have given to another file by then.
    void Close() {
        if (valid()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

using platform::SystemFail;
using Step = FileStep;

// Virus scanners, indexers and sync clients open a file for a moment just
// after another program closed it; a replace, rename or open that meets
// them is tried again for about a second before it counts as failed.
bool Transient(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED;
}
constexpr int kTransientTries = 20;
constexpr std::chrono::milliseconds kTransientStep{50};

template <typename Call>
bool Retried(Call call) {
    for (int attempt = 1;; ++attempt) {
        if (call()) return true;
        const DWORD code = GetLastError();
        if (!Transient(code) || attempt >= kTransientTries) {
            SetLastError(code);
            return false;
        }
        std::this_thread::sleep_for(kTransientStep);
    }
}

// Write protection, where Windows says only "access denied": the file's
// read-only attribute, or a medium that is read-only.
bool ReadOnlyFileOrMedium(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(LongPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    wchar_t root[MAX_PATH + 1] = {};
    DWORD flags = 0;
    if (!GetVolumePathNameW(LongPath(path).c_str(), root, MAX_PATH)) return false;
    return GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_READ_ONLY_VOLUME);
}

// A failure of a write to `path`: write-protected only where the file or its medium is.
bool WriteFail(FileError& error, DWORD code, Step step, const fs::path& path) {
    SystemFail(error, code, step);
    if (code == ERROR_ACCESS_DENIED && ReadOnlyFileOrMedium(path)) error.kind = Kind::WriteProtected;
    return false;
}

// Writes at the handle's current position, so successive calls append. WriteFile counts in a
// DWORD, so large data goes out in pieces of at most 1 GiB: 2.5 GiB takes at least three calls. A
// size of 0 succeeds without a write.
bool WriteAll(HANDLE file, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

bool ReadAt(HANDLE file, std::uint64_t offset, std::uint8_t* into, DWORD size, DWORD& got) {
    // The position travels with the call, split into two halves: an offset of 5 GiB (0x140000000)
    // becomes OffsetHigh 1 and Offset 0x40000000.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    got = 0;
    if (ReadFile(file, into, size, &got, &at)) return true;
    // With an explicit offset, reading at or past the end fails with ERROR_HANDLE_EOF. That is
    // turned into success with `got` at 0, which the loops below take as the end of the file.
    return GetLastError() == ERROR_HANDLE_EOF;
}

// Puts the temporary file in the original's place. ReplaceFileW keeps the
// original's attributes and security descriptor, but some of its failures
// leave the original under another name, or none when no backup name is
// given; so it gets one, and each failure is walked back to the original.
// The backup name ends in ".keep", never ".tmp", so that no clean-up of stale
// temporary files ever takes it. Returns false with the original in place, or
// under the backup name when even the way back fails (then nothing is deleted).
bool ReplaceKeepingTheOriginal(const fs::path& target, const fs::path& temporary, FileError& error) {
    fs::path backup = platform::TemporaryNameFor(target);
    backup.replace_extension(".keep");
    if (Retried([&] {
            return ReplaceFileW(LongPath(target).c_str(), LongPath(temporary).c_str(), LongPath(backup).c_str(),
                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        })) {
        DeleteFileW(LongPath(backup).c_str());
        return true;
    }
    const DWORD code = GetLastError();
    WriteFail(error, code, Step::Replace, target);
    switch (code) {
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
            // Both kept their names: the original is untouched.
            break;
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
            // The original went to the backup name: bring it back.
            if (!Retried([&] {
                    return MoveFileExW(LongPath(backup).c_str(), LongPath(target).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
                }))
                return false;
            break;
        default:
            if (GetFileAttributesW(LongPath(target).c_str()) == INVALID_FILE_ATTRIBUTES &&
                GetFileAttributesW(LongPath(backup).c_str()) != INVALID_FILE_ATTRIBUTES)
                MoveFileExW(LongPath(backup).c_str(), LongPath(target).c_str(), MOVEFILE_WRITE_THROUGH);
            break;
    }
    DeleteFileW(LongPath(temporary).c_str());
    return false;
}

// Volume serial and file index tell whether it is the same file; size and last write time tell
// whether its content was touched. A difference in any of them makes Commit refuse.
bool SameStamp(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow && a.nFileSizeHigh == b.nFileSizeHigh &&
           a.nFileSizeLow == b.nFileSizeLow && a.ftLastWriteTime.dwLowDateTime == b.ftLastWriteTime.dwLowDateTime &&
           a.ftLastWriteTime.dwHighDateTime == b.ftLastWriteTime.dwHighDateTime;
}

}  // namespace

struct HeldFile::State {
    Handle handle;
    fs::path target;
    BY_HANDLE_FILE_INFORMATION opened{};
    DWORD attributes = 0;  // of the original, set again after the replace
    fs::path staged;       // the replacement written beside it, not yet in its place

    void Abandon() noexcept {
        if (staged.empty()) return;
        DeleteFileW(LongPath(staged).c_str());
        staged.clear();
    }
    ~State() { Abandon(); }
};

// These are defaulted here because State must be a complete type wherever state_ is destroyed.
HeldFile::HeldFile() = default;
HeldFile::HeldFile(HeldFile&&) noexcept = default;
HeldFile& HeldFile::operator=(HeldFile&&) noexcept = default;
HeldFile::~HeldFile() = default;

bool HeldFile::IsOpen() const { return state_ && state_->handle.valid(); }

// Dropping the state closes the handle, which lets others open the file again, and deletes a
// replacement that was staged but not committed.
void HeldFile::Release() { state_.reset(); }

// Needs a state, so only after a successful Open and before Release or a move. It still works
// after Commit, which closes the handle but keeps the state.
const fs::path& HeldFile::Path() const { return state_->target; }

HeldFile HeldFile::Open(const fs::path& path, FileError& error, std::chrono::milliseconds wait) {
    HeldFile held;
    const fs::path target = platform::ResolveTarget(path);
    const DWORD attributes = GetFileAttributesW(LongPath(target).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            Fail(error, Kind::NotThere, Step::Open, FileCondition::None, code);
        else
            SystemFail(error, code, Step::Open);
        return held;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        Fail(error, Kind::NotRegular, Step::Open, FileCondition::NotRegularFile);
        return held;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int transientTries = 0;
    for (;;) {
        // No sharing: nobody writes, renames or deletes it while it is held.
        Handle file(
            CreateFileW(LongPath(target).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            const DWORD code = GetLastError();
            // Held by another program: waited for up to `wait`, the caller's
            // choice (a probe of a lock asks for none). A refused access, as
            // a file being deleted or scanned gives it, is tried again for a
            // moment in any case.
            const bool inUse = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
            if (inUse && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds{10});
                continue;
            }
            if (code == ERROR_ACCESS_DENIED && ++transientTries < kTransientTries) {
                std::this_thread::sleep_for(kTransientStep);
                continue;
            }
            if (inUse)
                Fail(error, Kind::Busy, Step::Lock, FileCondition::None, code);
            else
                SystemFail(error, code, Step::Open);
            return held;
        }
        if (GetFileType(file.get()) != FILE_TYPE_DISK) {
            Fail(error, Kind::NotRegular, Step::Open, FileCondition::NotRegularFile);
            return held;
        }
        held.state_ = std::make_unique<State>();
        GetFileInformationByHandle(file.get(), &held.state_->opened);
        held.state_->handle = std::move(file);
        held.state_->target = target;
        error = {};
        return held;
    }
}

// Built from the stamp taken at opening, so it keeps naming the original even after Commit. The
// form matches FileIdentity, for example "305:0:42", so the two can be compared as text.
std::string HeldFile::Identity() const {
    const auto& info = state_->opened;
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
           std::to_string(info.nFileIndexLow);
}

ReadOutcome HeldFile::Read(std::span<std::uint8_t> into) { return ReadAt(0, into); }

// Fills `into` as far as the file reaches. Fewer bytes without readError mean the end of the file;
// with readError, the bytes counted so far are still valid.
ReadOutcome HeldFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    ReadOutcome outcome;
    while (outcome.bytes < into.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size() - outcome.bytes, 1u << 30));
        // Qualified because the member of the same name hides the free function.
        if (!::morvane::ReadAt(state_->handle.get(), offset + outcome.bytes, into.data() + outcome.bytes, want, got)) {
            outcome.readError = true;
            break;
        }
        if (got == 0) break;
        outcome.bytes += got;
    }
    return outcome;
}

NewFileResult HeldFile::CopyTo(const fs::path& target, FileError& error) {
    const HANDLE from = state_->handle.get();
    return platform::PublishNewFile(
        target,
        [&](const WriteFn& write) {
            std::vector<std::uint8_t> buffer(1 << 16);
            for (std::uint64_t offset = 0;;) {
                DWORD got = 0;
                if (!::morvane::ReadAt(from, offset, buffer.data(), static_cast<DWORD>(buffer.size()), got))
                    return SystemFail(error, GetLastError(), Step::ReadOriginal);
                if (got == 0) return true;
                if (!write(buffer.data(), got)) return false;
                offset += got;
            }
        },
        error);
}

bool HeldFile::Stage(const ProduceFn& produce, FileError& error, const SaveFault& fault) {
    Abandon();
    const fs::path target = state_->target;
    const DWORD attributes = GetFileAttributesW(LongPath(target).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return SystemFail(error, GetLastError(), Step::Examine);
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return Fail(error, Kind::WriteProtected, Step::Replace, FileCondition::ReadOnly);
    if (platform::Injected(fault, SaveStep::CreateTemporary, error, Step::CreateTemporary)) return false;
    const fs::path temporary = platform::TemporaryNameFor(target);
    const platform::RemoveOnThrow removeOnThrow(temporary);  // after the handle is closed
    Handle file(CreateFileW(LongPath(temporary).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return WriteFail(error, GetLastError(), Step::CreateTemporary, target);
    const auto abandon = [&] {
        file.Close();
        DeleteFileW(LongPath(temporary).c_str());
        return false;
    };
    const WriteFn write = [&](const std::uint8_t* data, std::size_t size) {
        return WriteAll(file.get(), data, size) || SystemFail(error, GetLastError(), Step::WriteTemporary);
    };
    if (!produce(write)) {
        if (!error) Fail(error, Kind::System, Step::WriteTemporary);
        return abandon();
    }
    if (platform::Injected(fault, SaveStep::Flush, error, Step::FlushTemporary)) return abandon();
    if (!FlushFileBuffers(file.get())) {
        SystemFail(error, GetLastError(), Step::FlushTemporary);
        return abandon();
    }
    file.Close();
    state_->staged = temporary;
    state_->attributes = attributes;
    return true;
}

bool HeldFile::Commit(FileError& error, const SaveFault& fault) {
    if (state_->staged.empty()) return Fail(error, Kind::System, Step::Replace, FileCondition::NothingStaged);
    const fs::path target = state_->target;
    // Held without sharing since it was read, so nobody could change it; but
    // make sure, as the POSIX side must.
    BY_HANDLE_FILE_INFORMATION now{};
    if (!GetFileInformationByHandle(state_->handle.get(), &now) || !SameStamp(now, state_->opened)) {
        Abandon();
        return Fail(error, Kind::Changed, Step::Replace);
    }
    if (platform::Injected(fault, SaveStep::Replace, error, Step::Replace)) {
        Abandon();
        return false;
    }
    // ReplaceFileW needs the original closed; between here and the replace no
    // other Morvane can come in, as it would have to wait for our lock first.
    state_->handle.Close();
    const fs::path temporary = std::exchange(state_->staged, fs::path{});
    if (!ReplaceKeepingTheOriginal(target, temporary, error)) return false;
    // Not every file system carries the attributes over to the replacement
    // (Wine keeps them beside the old file); set them again, the content is
    // complete either way.
    SetFileAttributesW(LongPath(target).c_str(), state_->attributes);
    return true;
}

// Gives up only the staged file; the lock stays and Stage can be called again. Does nothing on an
// object that was never opened.
void HeldFile::Abandon() noexcept {
    if (state_) state_->Abandon();
}

std::string FileIdentity(const fs::path& path) {
    // No access asked for: this opens a file that another program holds without sharing too.
    Handle file(CreateFileW(LongPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return {};
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
           std::to_string(info.nFileIndexLow);
}

// MoveFileExW and ReplaceFileW write the folder's entry through; Windows has
// no flush of a folder of its own.
bool SyncFolder(const fs::path&, FileError&) { return true; }

namespace platform {

NewFileResult PublishNewFile(const fs::path& target, const ProduceFn& produce, FileError& error) {
    if (GetFileAttributesW(LongPath(target).c_str()) != INVALID_FILE_ATTRIBUTES) return NewFileResult::Exists;
    const fs::path temporary = TemporaryNameFor(target);
    const RemoveOnThrow removeOnThrow(temporary);  // after the handle is closed
    Handle file(CreateFileW(LongPath(temporary).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        WriteFail(error, GetLastError(), Step::CreateTemporary, target.parent_path());
        return NewFileResult::Failed;
    }
    const auto abandon = [&] {
        file.Close();
        DeleteFileW(LongPath(temporary).c_str());
        return NewFileResult::Failed;
    };
    const WriteFn write = [&](const std::uint8_t* data, std::size_t size) {
        return WriteAll(file.get(), data, size) || SystemFail(error, GetLastError(), Step::WriteTemporary);
    };
    if (!produce(write)) {
        if (!error) Fail(error, Kind::System, Step::WriteTemporary);
        return abandon();
    }
    if (!FlushFileBuffers(file.get())) {
        SystemFail(error, GetLastError(), Step::FlushTemporary);
        return abandon();
    }
    file.Close();
    // Without MOVEFILE_REPLACE_EXISTING: a file that took the name meanwhile stays.
    if (!Retried([&] {
            return MoveFileExW(LongPath(temporary).c_str(), LongPath(target).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        })) {
        const DWORD code = GetLastError();
        DeleteFileW(LongPath(temporary).c_str());
        if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return NewFileResult::Exists;
        WriteFail(error, code, Step::NameNewFile, target.parent_path());
        return NewFileResult::Failed;
    }
    return NewFileResult::Created;
}

bool RemoveIfStale(const fs::path& path) {
    // A Morvane writing it holds it without sharing until the rename; a
    // handle that deletes on close takes only one nobody holds.
    Handle file(CreateFileW(LongPath(path).c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return file.valid();
}

}  // namespace platform

// ---- the history's own files

struct DurableFile::State {
    Handle handle;
    fs::path path;
};

DurableFile::DurableFile() = default;
DurableFile::DurableFile(DurableFile&&) noexcept = default;
DurableFile& DurableFile::operator=(DurableFile&&) noexcept = default;
DurableFile::~DurableFile() = default;

DurableFile DurableFile::Create(const fs::path& path, FileError& error) {
    DurableFile file;
    Handle handle(CreateFileW(LongPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) {
        WriteFail(error, GetLastError(), Step::Create, path.parent_path());
        return file;
    }
    file.state_ = std::make_unique<State>();
    file.state_->handle = std::move(handle);
    file.state_->path = path;
    return file;
}

bool DurableFile::IsOpen() const { return state_ && state_->handle.valid(); }

const fs::path& DurableFile::Path() const { return state_->path; }

bool DurableFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes, FileError& error) {
    if (!IsOpen()) return Fail(error, Kind::System, Step::Write, FileCondition::NotOpen);
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!WriteFile(state_->handle.get(), bytes.data() + done, chunk, &written, &at) || written == 0)
            return SystemFail(error, GetLastError(), Step::Write);
        done += written;
    }
    return true;
}

bool DurableFile::Truncate(std::uint64_t size, FileError& error) {
    if (!IsOpen()) return Fail(error, Kind::System, Step::Write, FileCondition::NotOpen);
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(state_->handle.get(), FileEndOfFileInfo, &end, sizeof end))
        return SystemFail(error, GetLastError(), Step::CutBack);
    return true;
}

bool DurableFile::Sync(FileError& error) {
    if (!IsOpen()) return Fail(error, Kind::System, Step::Write, FileCondition::NotOpen);
    return FlushFileBuffers(state_->handle.get()) || SystemFail(error, GetLastError(), Step::Flush);
}

// Does not flush, so Sync has to come first where the data must last. Afterwards the other
// operations answer "not open", and Path() must not be called.
bool DurableFile::Close(FileError&) {
    state_.reset();
    return true;
}

bool MakePrivateFolder(const fs::path& path, bool& created, FileError& error) {
    created = false;
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (CreateDirectoryW(LongPath(path).c_str(), nullptr)) {
        created = true;
        return true;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS) {
        const DWORD attributes = GetFileAttributesW(LongPath(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
        return Fail(error, Kind::NotRegular, Step::MakeFolder, FileCondition::NotAFolder);
    }
    return SystemFail(error, code, Step::MakeFolder);
}

bool FolderIsPrivate(const fs::path& path, FileError& error) {
    const DWORD attributes = GetFileAttributesW(LongPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return SystemFail(error, GetLastError(), Step::Examine);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(error, Kind::NotRegular, Step::None, FileCondition::NotAFolder);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return Fail(error, Kind::System, Step::None, FileCondition::SymbolicLink);
    return true;
}

namespace {

// `path` opened for reading when it names a regular file on a disk, never a
// link; its size then in `size`.
Handle OpenRegular(const fs::path& path, std::uint64_t& size, FileError& error) {
    // A file held (an undo rewriting a run's record) cannot be opened at all
    // here; it is held only for a moment, so it is waited for a little rather
    // than taken for unreadable.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{2};
    Handle file;
    DWORD code = 0;
    for (;;) {
        file = Handle(CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        code = file.valid() ? 0 : GetLastError();
        if (code != ERROR_SHARING_VIOLATION || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
    if (!file.valid()) {
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            Fail(error, Kind::NotThere, Step::Open, FileCondition::None, code);
        else
            SystemFail(error, code, Step::Open);
        return file;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        Fail(error, Kind::NotRegular, Step::Open, FileCondition::NotRegularFile);
        return Handle();
    }
    size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return file;
}

}  // namespace

std::optional<std::string> ReadRegularFile(const fs::path& path, std::size_t limit, FileError& error) {
    std::uint64_t size = 0;
    Handle file = OpenRegular(path, size, error);
    if (!file.valid()) return std::nullopt;
    if (size > limit) {
        Fail(error, Kind::System, Step::Read, FileCondition::TooLarge);
        error.number = limit;
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        DWORD n = 0;
        if (!::morvane::ReadAt(file.get(), got, reinterpret_cast<std::uint8_t*>(text.data()) + got,
                               static_cast<DWORD>(text.size() - got), n)) {
            SystemFail(error, GetLastError(), Step::Read);
            return std::nullopt;
        }
        if (n == 0) break;
        got += n;
    }
    text.resize(got);
    return text;
}

bool ReadRegularFileParts(const fs::path& path, const std::function<bool(std::string_view)>& part, FileError& error) {
    std::uint64_t size = 0;
    Handle file = OpenRegular(path, size, error);
    if (!file.valid()) return false;
    std::vector<char> buffer(kFirstReadPartBytes);
    for (std::uint64_t at = 0;;) {
        DWORD n = 0;
        if (!::morvane::ReadAt(file.get(), at, reinterpret_cast<std::uint8_t*>(buffer.data()),
                               static_cast<DWORD>(buffer.size()), n))
            return SystemFail(error, GetLastError(), Step::Read);
        if (n == 0 || !part(std::string_view(buffer.data(), n))) return true;
        at += n;
        if (buffer.size() < kReadPartBytes) buffer.resize(kReadPartBytes);
    }
}

}  // namespace morvane
