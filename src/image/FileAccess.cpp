#include "image/FileAccess.h"

#include <atomic>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace morvane {
namespace fs = std::filesystem;

namespace {

bool Fails(const std::function<bool(SaveStep)>& fault, SaveStep step) { return fault && fault(step); }

// A name no other save uses: the original's name, a marker and a random part.
fs::path TemporaryNameFor(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    // Built as a path, so that a name the narrow code page cannot hold survives on Windows.
    fs::path name = ".";
    name += target.filename();
    name += std::string(kTemporaryMarker) + std::to_string(random() % 1000000007u) + "-" +
            std::to_string(counter++) + ".tmp";
    return target.parent_path() / name;
}

// Symbolic links are followed, so that the file they name is replaced and the link stays.
fs::path ResolveTarget(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    if (!ec) return resolved;
    return fs::absolute(path, ec);
}

#ifdef _WIN32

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

#else

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Opens without blocking on a FIFO or device, accepts regular files only and
// takes the lock that keeps other Morvanes out.
Fd OpenRegularLocked(const fs::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) return Fd{};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Fd{};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return Fd{};
    return fd;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A file or folder without any write permission bit is write-protected, for
// root as well, as Windows' read-only attribute binds administrators too.
bool WriteProtected(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return true;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0;
}

#endif

}  // namespace

#ifdef _WIN32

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

bool ReplaceExclusive(const fs::path& path, std::span<const std::uint8_t> bytes,
                      const std::function<bool(SaveStep)>& fault) {
    const fs::path target = ResolveTarget(path);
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
    const fs::path temporary = TemporaryNameFor(target);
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
    if (ok && !Fails(fault, SaveStep::Replace)) {
        // ReplaceFileW keeps the original's attributes and security descriptor.
        ok = exists ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                   nullptr, nullptr) != 0
                    : MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    } else {
        ok = false;
    }
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

#else

std::optional<ReadOutcome> ReadExclusive(const fs::path& path, std::span<std::uint8_t> into) {
    Fd fd = OpenRegularLocked(path);
    if (!fd.valid()) return std::nullopt;
    ReadOutcome outcome;
    while (outcome.bytes < into.size()) {
        const ssize_t n = ::read(fd.get(), into.data() + outcome.bytes, into.size() - outcome.bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            outcome.readError = true;
            break;
        }
        if (n == 0) break;
        outcome.bytes += static_cast<std::size_t>(n);
    }
    return outcome;
}

bool ReplaceExclusive(const fs::path& path, std::span<const std::uint8_t> bytes,
                      const std::function<bool(SaveStep)>& fault) {
    const fs::path target = ResolveTarget(path);
    const fs::path folder = target.parent_path();
    struct stat original {};
    const bool exists = ::stat(target.c_str(), &original) == 0;
    if (exists && !S_ISREG(original.st_mode)) return false;
    if ((exists && WriteProtected(target)) || WriteProtected(folder)) return false;

    // Held for the whole save, so that another Morvane neither reads the old
    // content half-way nor saves over us.
    Fd lock;
    if (exists) {
        lock = OpenRegularLocked(target);
        if (!lock.valid()) return false;
    }

    if (Fails(fault, SaveStep::CreateTemporary)) return false;
    fs::path temporary;
    Fd file;
    for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
        temporary = TemporaryNameFor(target);
        // A new file gets the usual mode; a replaced one gets the original's below.
        file = Fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                         exists ? 0600 : 0666));
        if (!file.valid() && errno != EEXIST) break;
    }
    if (!file.valid()) return false;

    bool ok = ::flock(file.get(), LOCK_EX | LOCK_NB) == 0;
    if (ok && Fails(fault, SaveStep::Write)) {
        WriteAll(file.get(), bytes.data(), bytes.size() / 2);
        ok = false;
    }
    ok = ok && WriteAll(file.get(), bytes.data(), bytes.size());
    if (ok && exists) {
        if (::geteuid() == 0) (void)!::fchown(file.get(), original.st_uid, original.st_gid);
        ok = ::fchmod(file.get(), original.st_mode & 07777) == 0;
    }
    ok = ok && !Fails(fault, SaveStep::Flush) && ::fsync(file.get()) == 0;
    ok = ok && !Fails(fault, SaveStep::Replace) && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return true;
}

#endif

}  // namespace morvane
