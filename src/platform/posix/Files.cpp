#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileSupport.h"
#include "platform/Files.h"

namespace morvane {
namespace fs = std::filesystem;
using platform::Fails;

namespace {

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

void SyncFolder(const fs::path& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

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

bool ReplaceExclusive(const fs::path& path, std::span<const std::uint8_t> bytes, const SaveFault& fault) {
    const fs::path target = platform::ResolveTarget(path);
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
        temporary = platform::TemporaryNameFor(target);
        // A new file gets the usual mode; a replaced one gets the original's below.
        file = Fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, exists ? 0600 : 0666));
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
    SyncFolder(folder);
    return true;
}

namespace platform {

NewFileResult FreshFile::Open(const fs::path& target, FreshFile& file) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return errno == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
    file.native_ = fd;
    file.path_ = target;
    return NewFileResult::Created;
}

bool FreshFile::Write(const std::uint8_t* data, std::size_t size) {
    return WriteAll(static_cast<int>(native_), data, size);
}

bool FreshFile::Keep() {
    const bool flushed = ::fsync(static_cast<int>(native_)) == 0;
    kept_ = Close() && flushed;
    if (kept_) SyncFolder(path_.parent_path());
    return kept_;
}

bool FreshFile::Close() {
    if (native_ < 0) return false;
    const bool ok = ::close(static_cast<int>(native_)) == 0;
    native_ = -1;
    return ok;
}

}  // namespace platform

}  // namespace morvane
