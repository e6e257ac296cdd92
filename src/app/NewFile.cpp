/*
 * Writes bytes, or a copy of another file, under a name that must not exist yet, and removes the
 * new file again if a later step fails. Both functions drive a FreshFile in a fixed order: Open,
 * Write until all is out, then Keep. Until Keep succeeds the file counts as provisional and the
 * destructor deletes it, so an early return needs no cleanup. A name already taken is reported as
 * Exists, apart from other failures.
 */
#include "app/NewFile.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace morvane {
namespace fs = std::filesystem;

namespace {

// A file opened for writing that did not exist before the open.
class FreshFile {
public:
    // Exists is told apart from other failures, so that the caller may try another name.
    static NewFileResult Open(const fs::path& target, FreshFile& file) {
#ifdef _WIN32
        // CREATE_NEW tests for the name and creates the file in one step. The share mode of 0
        // keeps others from opening it meanwhile.
        file.handle_ = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file.handle_ == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NewFileResult::Exists
                                                                               : NewFileResult::Failed;
        }
#else
        // O_CREAT with O_EXCL makes test and creation one step, so two writers cannot both get the
        // name. The umask reduces the mode 0666.
        file.fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (file.fd_ < 0) return errno == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
#endif
        // The path is set only after a successful open. The destructor deletes by this path, so a
        // file that was already there is left alone.
        file.path_ = target;
        return NewFileResult::Created;
    }

    FreshFile() = default;
    FreshFile(const FreshFile&) = delete;
    FreshFile& operator=(const FreshFile&) = delete;
    ~FreshFile() {
        // The file is closed first because Windows does not delete a file held open without delete
        // sharing.
        Close();
        if (!path_.empty() && !kept_) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }

    bool Write(const std::uint8_t* data, std::size_t size) {
        // One call may take only part of the data. If 40,000 of 65,536 bytes go out, the next
        // round asks for the remaining 25,536. A size of 0 succeeds without a write.
        while (size > 0) {
#ifdef _WIN32
            DWORD written = 0;
            // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 1 GiB.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
            if (!WriteFile(handle_, data, chunk, &written, nullptr) || written == 0) return false;
#else
            const ssize_t written = ::write(fd_, data, size);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
#endif
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    // Flushes the content and the folder entry; the file stays only when all went well.
    bool Keep() {
#ifdef _WIN32
        const bool flushed = FlushFileBuffers(handle_) != 0;
        kept_ = Close() && flushed;
#else
        const bool flushed = ::fsync(fd_) == 0;
        // Close stands first so that it runs even after a failed flush; both must succeed.
        kept_ = Close() && flushed;
        if (kept_) {
            const int dir = ::open(path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        }
#endif
        return kept_;
    }

private:
    // False when the close reported an error or nothing was open.
    bool Close() {
#ifdef _WIN32
        if (handle_ == INVALID_HANDLE_VALUE) return false;
        const bool ok = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
#else
        if (fd_ < 0) return false;
        const bool ok = ::close(fd_) == 0;
        // The descriptor is forgotten even if close failed, so the destructor does not close it a
        // second time.
        fd_ = -1;
#endif
        return ok;
    }

#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    fs::path path_;
    bool kept_ = false;
};

}  // namespace

NewFileResult CreateNewFile(const fs::path& target, std::span<const std::uint8_t> bytes) {
    FreshFile file;
    const NewFileResult opened = FreshFile::Open(target, file);
    if (opened != NewFileResult::Created) return opened;
    return file.Write(bytes.data(), bytes.size()) && file.Keep() ? NewFileResult::Created : NewFileResult::Failed;
}

NewFileResult CopyToNewFile(const fs::path& source, const fs::path& target) {
    // The source is opened first, so an unreadable one creates no target.
    std::ifstream in(source, std::ios::binary);
    if (!in) return NewFileResult::Failed;
    FreshFile file;
    const NewFileResult opened = FreshFile::Open(target, file);
    if (opened != NewFileResult::Created) return opened;
    std::array<char, 1 << 16> buffer;
    while (in) {
        in.read(buffer.data(), buffer.size());
        // The last read usually comes up short and ends the loop, yet its bytes still count: a
        // source of 100,000 bytes arrives as 65,536 and then 34,464.
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0 && !file.Write(reinterpret_cast<const std::uint8_t*>(buffer.data()), got))
            return NewFileResult::Failed;
    }
    // Reaching the end also sets the fail state, so only bad() tells a read error from a finished
    // copy.
    if (in.bad()) return NewFileResult::Failed;
    return file.Keep() ? NewFileResult::Created : NewFileResult::Failed;
}

}  // namespace morvane
