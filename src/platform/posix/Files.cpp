/*
 * Replaces, creates and reads files on POSIX systems so that a power cut or a second run leaves
 * either the old content or the new, whole. A held file goes through Open, which locks it, then
 * Stage, which writes and flushes a replacement beside it, then Commit, which renames that over
 * the original if nobody changed it since Open. New files take the same path through a locked
 * temporary, but are named in a way that cannot replace anything. The history's files are written
 * in place instead, at given offsets, with explicit flushes. File creations, writes, flushes,
 * renames and removals are told to the observer after they succeed.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/DurableFile.h"
#include "platform/FileSupport.h"
#include "platform/Files.h"
#include "platform/IoObserver.h"
#include "platform/posix/LinuxCalls.h"

namespace morvane {
namespace fs = std::filesystem;
using platform::Fail;
using platform::Fails;
using Kind = FileError::Kind;

namespace {

// Sole owner of a descriptor, with -1 for none. The flock locks taken in this code belong to the
// open file, so closing the Fd is also what gives the lock up.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    // The source must be left at -1, or both objects would close the same number, which by then
    // may belong to another open file.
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
    // False when the close reported an error.
    bool Close() {
        if (fd_ < 0) return true;
        const bool ok = ::close(fd_) == 0;
        // Forgotten even when close reports an error: the number may already be in use again
        // elsewhere, so a second close could hit a stranger's file. A repeated Close then does
        // nothing and returns true.
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

using platform::SystemFail;
using Step = FileStep;

// Writes at `offset`; tells the observer of what reached the file.
bool WriteAll(int fd, const fs::path& path, std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    // A short write goes on from where it stopped: if 4 of 10 bytes are taken at offset 100, the
    // observer is told of 4 bytes at 100 and the next round writes 6 at 104. On failure, what was
    // written so far stays in the file.
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n > 0) TellIo({IoEvent::Kind::Write, path, {}, offset, std::span(data, static_cast<std::size_t>(n))});
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Writing nothing sets no errno, yet the callers build their error from it, so one is
            // supplied.
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SyncFile(int fd, const fs::path& path) {
    // A full fsync, not fdatasync as for the history: a staged file's owner, permissions and
    // attributes must last as well as its content.
    if (::fsync(fd) != 0) return false;
    TellIo({IoEvent::Kind::Sync, path});
    return true;
}

bool RenameOver(const fs::path& from, const fs::path& to) {
    // rename swaps the name in one step, so another process opening `to` finds the old file or the
    // new one, never a gap. On failure errno is left for the caller.
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    TellIo({IoEvent::Kind::Rename, from, to});
    return true;
}

void RemoveName(const fs::path& path) {
    // Used for clearing up, so a name that is already gone or cannot be removed is passed over;
    // the observer hears only of a real removal.
    if (::unlink(path.c_str()) == 0) TellIo({IoEvent::Kind::Remove, path});
}

// A file or folder without any write permission bit is write-protected, for
// root as well, as Windows' read-only attribute binds administrators too.
bool WriteProtected(const fs::path& path) {
    struct stat st {};
    // A path that cannot be examined counts as protected, so Stage refuses it rather than going
    // on.
    if (::stat(path.c_str(), &st) != 0) return true;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    // The bits alone do not settle it: access also takes in who is asking and a file system
    // mounted read-only. The test above is still needed, since for root a file of mode 0444 would
    // pass here.
    return ::access(path.c_str(), W_OK) != 0;
}

bool FlushFolder(const fs::path& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return false;
    if (::fsync(dir.get()) == 0) {
        TellIo({IoEvent::Kind::SyncFolder, folder});
        return true;
    }
    // Some file systems cannot flush a folder at all; that is no failure.
    return errno == EINVAL || errno == ENOTSUP;
}

// Device and inode together name a file whatever path led to it. An inode number can be reused
// once its file is gone, so a comparison holds only while one of the two is kept open.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool SameContentStamp(const struct stat& a, const struct stat& b) {
    // The change time is compared too because a program can set the modification time back after
    // writing, but not the change time. It also moves on a chmod, so a change of permissions
    // counts as a change here.
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Carries the extended attributes (POSIX ACLs among them) of `from` over to `to`.
bool CopyAttributes(int from, int to, FileError& error) {
    ssize_t size = platform::ListAttributes(from, nullptr, 0);
    // A file system without extended attributes has nothing to carry over, which is success; other
    // errors stop the copy.
    if (size < 0) return errno == ENOTSUP || SystemFail(error, errno, Step::ReadAttributes);
    // The extra byte keeps the buffer from being empty when there are no attributes, since a size
    // of 0 asks for the length only.
    std::vector<char> names(static_cast<std::size_t>(size) + 1);
    size = platform::ListAttributes(from, names.data(), names.size());
    if (size < 0) return SystemFail(error, errno, Step::ReadAttributes);
    std::vector<char> value;
    // The names lie one after another, each ended by a zero byte: for "user.a" and "user.b" the
    // size is 14, and the second name starts at 6 + 1 = 7.
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        ssize_t length = platform::GetAttribute(from, name, nullptr, 0);
        if (length < 0) return SystemFail(error, errno, Step::ReadAttributes);
        value.resize(static_cast<std::size_t>(length) + 1);
        length = platform::GetAttribute(from, name, value.data(), value.size());
        if (length < 0) return SystemFail(error, errno, Step::ReadAttributes);
        if (platform::SetAttribute(to, name, value.data(), static_cast<std::size_t>(length)) != 0) {
            // The attribute's name is the system's, not to be translated.
            SystemFail(error, errno, Step::KeepAttributes);
            error.detail = name;
            return false;
        }
    }
    return true;
}

// Creates a temporary file beside `target`, locked so that no later run takes it for stale.
constexpr int kAttempts = 16;

Fd CreateTemporary(const fs::path& target, mode_t mode, fs::path& temporary, FileError& error, int attempt = 0) {
    Fd file;
    // `attempt` is carried into the call further down, so name clashes and lost locks draw on the
    // same limit of 16 and the recursion must end.
    for (; attempt < kAttempts && !file.valid(); ++attempt) {
        temporary = platform::TemporaryNameFor(target);
        file = Fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        if (file.valid()) TellIo({IoEvent::Kind::Create, temporary});
        // Only a name already taken is worth another try; a full disk or a forbidden folder would
        // fail the same way under each name.
        if (!file.valid() && errno != EEXIST) break;
    }
    if (!file.valid()) {
        SystemFail(error, errno, Step::CreateTemporary);
        return Fd{};
    }
    // Locked, and still under its name: a run that cleared away stale
    // temporary files between the create and the lock took it; take another.
    struct stat created {};
    struct stat named {};
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(file.get(), &created) != 0 ||
        ::stat(temporary.c_str(), &named) != 0 || !SameFile(created, named)) {
        if (attempt < kAttempts) return CreateTemporary(target, mode, temporary, error, attempt + 1);
        SystemFail(error, errno, Step::LockTemporary);
        return Fd{};
    }
    return file;
}

}  // namespace

// What an open HeldFile owns. `fd` keeps the original open and locked, and `opened` is the state
// that Commit compares with; a non-empty `stagedPath` is the sign that a replacement is waiting.
struct HeldFile::State {
    Fd fd;
    fs::path target;      // the file itself, links resolved
    struct stat opened {};  // as it was when it was opened
    Fd staged;            // the replacement written beside it, not yet renamed
    fs::path stagedPath;

    void Abandon() noexcept {
        if (stagedPath.empty()) return;
        staged.Close();
        RemoveName(stagedPath);
        stagedPath.clear();
    }
    // Dropping the state without a Commit must not leave the temporary file behind, so it is
    // removed here, before the descriptors close.
    ~State() { Abandon(); }
};

HeldFile::HeldFile() = default;
HeldFile::HeldFile(HeldFile&&) noexcept = default;
// The file held until now is let go by the assignment: its lock ends and a replacement staged for
// it is removed.
HeldFile& HeldFile::operator=(HeldFile&&) noexcept = default;
HeldFile::~HeldFile() = default;

bool HeldFile::IsOpen() const { return state_ && state_->fd.valid(); }

// Closes the original, which ends the lock, and discards a replacement not yet committed. Path,
// Identity and the reads need an open file and must not be called afterwards.
void HeldFile::Release() { state_.reset(); }

const fs::path& HeldFile::Path() const { return state_->target; }

std::string HeldFile::Identity() const {
    // The same form as FileIdentity, so the two can be compared as text: device 2049 and inode 131
    // give "2049:131".
    return std::to_string(state_->opened.st_dev) + ":" + std::to_string(state_->opened.st_ino);
}

HeldFile HeldFile::Open(const fs::path& path, FileError& error, std::chrono::milliseconds wait) {
    HeldFile held;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Resolved anew in each round, because a link may be pointed elsewhere during the wait.
        const fs::path target = platform::ResolveTarget(path);
        // Without blocking on a FIFO or device.
        Fd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!fd.valid()) {
            const int code = errno;
            struct stat own {};
            // NotThere is kept for a path with no entry at all. A dangling link also gives ENOENT,
            // but lstat finds the link itself, and the system's error is reported instead.
            if (code == ENOENT && ::lstat(path.c_str(), &own) != 0) {
                Fail(error, Kind::NotThere, Step::Open, FileCondition::None, code);
            } else {
                SystemFail(error, code, Step::Open);
            }
            return held;
        }
        struct stat opened {};
        if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
            Fail(error, Kind::NotRegular, Step::Open, FileCondition::NotRegularFile);
            return held;
        }
        // The lock is asked for without blocking and retried every 10 ms, since flock itself has
        // no time limit. With a `wait` of zero, a file locked by another run is Busy after the
        // first try.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                Fail(error, Kind::Busy, Step::Lock);
                return held;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds{10});
            continue;
        }
        // Locked; but another Morvane may have replaced the file while we
        // waited, and the lock is then on the old one: open the new one.
        struct stat now {};
        if (::stat(target.c_str(), &now) != 0 || !SameFile(now, opened)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                Fail(error, Kind::Busy, Step::Lock);
                return held;
            }
            // Leaving the round closes `fd`, and with it the lock on the file that was replaced.
            continue;
        }
        ::fstat(fd.get(), &opened);
        held.state_ = std::make_unique<State>();
        held.state_->fd = std::move(fd);
        held.state_->target = target;
        // These values were taken again once the lock was held, so a write finished just before it
        // belongs to the starting point and does not make Commit refuse.
        held.state_->opened = opened;
        error = {};
        return held;
    }
}

ReadOutcome HeldFile::Read(std::span<std::uint8_t> into) { return ReadAt(0, into); }

ReadOutcome HeldFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    ReadOutcome outcome;
    // Asks again after a short read, so fewer bytes than the span holds mean the end of the file
    // or an error. From a 10-byte file, 4 bytes at offset 8 give 2 bytes and no `readError`.
    while (outcome.bytes < into.size()) {
        const ssize_t n = ::pread(state_->fd.get(), into.data() + outcome.bytes, into.size() - outcome.bytes,
                                  static_cast<off_t>(offset + outcome.bytes));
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

NewFileResult HeldFile::CopyTo(const fs::path& target, FileError& error) {
    // Reads through the held descriptor, not the path, so the copy has the original's content even
    // if the name has since gone to another file. pread leaves the file position alone, so this
    // does not disturb other reads.
    const int from = state_->fd.get();
    return platform::PublishNewFile(
        target,
        [&](const WriteFn& write) {
            std::vector<std::uint8_t> buffer(1 << 16);
            for (off_t offset = 0;;) {
                const ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return SystemFail(error, errno, Step::ReadOriginal);
                if (n == 0) return true;
                if (!write(buffer.data(), static_cast<std::size_t>(n))) return false;
                offset += n;
            }
        },
        error);
}

bool HeldFile::Stage(const ProduceFn& produce, FileError& error, const SaveFault& fault) {
    // At most one replacement is staged at a time; staging again discards the earlier one, even if
    // the new attempt then fails.
    Abandon();
    const fs::path& target = state_->target;
    const fs::path folder = target.parent_path();
    const struct stat& original = state_->opened;
    // The folder matters as much as the file, because both the temporary and the rename change the
    // folder's entries. Without this check a rename would replace a read-only file, as it asks
    // nothing of the file's own permissions.
    if (WriteProtected(target) || WriteProtected(folder))
        return Fail(error, Kind::WriteProtected, Step::Replace, FileCondition::ReadOnly);

    if (platform::Injected(fault, SaveStep::CreateTemporary, error, Step::CreateTemporary)) return false;
    fs::path temporary;
    const platform::RemoveOnThrow removeOnThrow(temporary);
    // Mode 0600 keeps the content from other users until the original's owner and permissions are
    // set below.
    Fd file = CreateTemporary(target, 0600, temporary, error);
    if (!file.valid()) return false;

    const auto abandon = [&] {
        file.Close();
        RemoveName(temporary);
        return false;
    };
    std::uint64_t written = 0;
    const WriteFn write = [&](const std::uint8_t* data, std::size_t size) {
        if (!WriteAll(file.get(), temporary, written, data, size))
            return SystemFail(error, errno, Step::WriteTemporary);
        written += size;
        return true;
    };
    if (!produce(write)) {
        // A producer may return false without giving a reason; the caller still gets an error,
        // while one already filled in is kept.
        if (!error) Fail(error, Kind::System, Step::WriteTemporary);
        return abandon();
    }
    // The original's owner and group first (a change of owner clears the
    // set-id bits), then its permissions, then its extended attributes.
    if (::fchown(file.get(), original.st_uid, original.st_gid) != 0) {
        struct stat created {};
        ::fstat(file.get(), &created);
        if (created.st_uid != original.st_uid || created.st_gid != original.st_gid) {
            Fail(error, Kind::OwnerNotKept, Step::KeepOwner, FileCondition::None, errno);
            return abandon();
        }
    }
    // The mask drops the file type and keeps the permissions with the set-id and sticky bits:
    // 0100640 becomes 0640.
    if (::fchmod(file.get(), original.st_mode & 07777) != 0) {
        SystemFail(error, errno, Step::KeepPermissions);
        return abandon();
    }
    if (!CopyAttributes(state_->fd.get(), file.get(), error)) return abandon();
    if (platform::Injected(fault, SaveStep::Flush, error, Step::FlushTemporary)) return abandon();
    // Must come after the content and all the metadata, and before the rename. Otherwise a power
    // cut could leave the target's name on a file whose content never reached the disk.
    if (!SyncFile(file.get(), temporary)) {
        SystemFail(error, errno, Step::FlushTemporary);
        return abandon();
    }
    // From here the state owns the temporary, and Commit, Abandon or the state's destructor
    // settles what becomes of it. The descriptor stays open so that its lock keeps RemoveIfStale
    // away.
    state_->staged = std::move(file);
    state_->stagedPath = temporary;
    return true;
}

bool HeldFile::Commit(FileError& error, const SaveFault& fault) {
    if (state_->stagedPath.empty()) return Fail(error, Kind::System, Step::Replace, FileCondition::NothingStaged);
    const fs::path& target = state_->target;
    const struct stat& original = state_->opened;
    // Only the file as it was read may be replaced: not one put in its place
    // since, nor one written to through another handle.
    struct stat atPath {};
    struct stat held {};
    // The first comparison finds another file under the name; the second finds the same file
    // altered since Open. Failing to examine either counts as a change too, and the staged file is
    // dropped.
    if (::stat(target.c_str(), &atPath) != 0 || !SameFile(atPath, original) || ::fstat(state_->fd.get(), &held) != 0 ||
        !SameContentStamp(held, original)) {
        Abandon();
        return Fail(error, Kind::Changed, Step::Replace);
    }
    if (platform::Injected(fault, SaveStep::Replace, error, Step::Replace)) {
        Abandon();
        return false;
    }
    if (!RenameOver(state_->stagedPath, target)) {
        SystemFail(error, errno, Step::Replace);
        Abandon();
        return false;
    }
    // Closed only after the rename, so the new file is locked until it bears the target's name.
    // The state still holds the old file: reads go on giving the old content, and another Stage
    // and Commit would end in Changed.
    state_->staged.Close();
    state_->stagedPath.clear();
    // The folder is not flushed here. Until SyncFolder is called for it, a power cut may bring
    // back the old name entry.
    return true;
}

void HeldFile::Abandon() noexcept {
    if (state_) state_->Abandon();
}

std::string FileIdentity(const fs::path& path) {
    struct stat st {};
    // Links are followed, and an empty text means that the path could not be examined.
    if (::stat(path.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

bool SyncFolder(const fs::path& folder, FileError& error) {
    if (FlushFolder(folder)) return true;
    return Fail(error, Kind::System, Step::FlushFolder, FileCondition::None, errno);
}

namespace platform {

NewFileResult PublishNewFile(const fs::path& target, const ProduceFn& produce, FileError& error) {
    struct stat existing {};
    // Spares the work of producing content for a name already taken; lstat makes a dangling link
    // count as taken. The rename below decides again, as the name may be taken in the meantime.
    if (::lstat(target.c_str(), &existing) == 0) return NewFileResult::Exists;
    fs::path temporary;
    const platform::RemoveOnThrow removeOnThrow(temporary);
    // Unlike a staged replacement there is no original to copy permissions from, so 0666 less the
    // user's umask applies, as for an ordinary new file.
    Fd file = CreateTemporary(target, 0666, temporary, error);
    if (!file.valid()) return NewFileResult::Failed;
    const auto abandon = [&] {
        file.Close();
        RemoveName(temporary);
        return NewFileResult::Failed;
    };
    std::uint64_t written = 0;
    const WriteFn write = [&](const std::uint8_t* data, std::size_t size) {
        if (!WriteAll(file.get(), temporary, written, data, size)) return SystemFail(error, errno, Step::WriteTemporary);
        written += size;
        return true;
    };
    if (!produce(write)) {
        if (!error) Fail(error, Kind::System, Step::WriteTemporary);
        return abandon();
    }
    if (!SyncFile(file.get(), temporary)) {
        SystemFail(error, errno, Step::FlushTemporary);
        return abandon();
    }
    // The name is given without ever replacing a file that took it meanwhile.
    if (platform::RenameWithoutReplacing(temporary.c_str(), target.c_str()) == 0) {
        TellIo({IoEvent::Kind::Rename, temporary, target});
    } else {
        if (errno == EEXIST) {
            abandon();
            return NewFileResult::Exists;
        }
        // Not every file system knows that rename; a hard link never replaces either.
        if (errno != EINVAL && errno != ENOSYS) {
            SystemFail(error, errno, Step::NameNewFile);
            return abandon();
        }
        if (::link(temporary.c_str(), target.c_str()) != 0) {
            // Saved first, because closing and removing the temporary may overwrite errno.
            const int code = errno;
            abandon();
            if (code == EEXIST) return NewFileResult::Exists;
            SystemFail(error, code, Step::NameNewFile);
            return NewFileResult::Failed;
        }
        TellIo({IoEvent::Kind::Link, temporary, target});
        // After the link both names lead to the same file, so removing the temporary one leaves
        // the target complete.
        RemoveName(temporary);
    }
    // The new name lasts through a power cut only once the folder is flushed. If that fails the
    // result is Failed, though the complete file already stands under its name and is left there.
    if (!FlushFolder(target.parent_path())) {
        SystemFail(error, errno, Step::FlushFolder);
        return NewFileResult::Failed;
    }
    return NewFileResult::Created;
}

bool RemoveIfStale(const fs::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A Morvane writing it holds its lock until the rename.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    struct stat now {};
    // Between the open and the lock, the writer may have finished and renamed the file, or another
    // may have taken the name. Only the very file that was locked may be unlinked.
    if (::lstat(path.c_str(), &now) != 0 || !SameFile(now, st)) return false;
    if (::unlink(path.c_str()) != 0) return false;
    TellIo({IoEvent::Kind::Remove, path});
    return true;
}

}  // namespace platform

// ---- the history's own files

struct DurableFile::State {
    Fd fd;
    fs::path path;
};

DurableFile::DurableFile() = default;
DurableFile::DurableFile(DurableFile&&) noexcept = default;
DurableFile& DurableFile::operator=(DurableFile&&) noexcept = default;
DurableFile::~DurableFile() = default;

DurableFile DurableFile::Create(const fs::path& path, FileError& error) {
    DurableFile file;
    // O_EXCL makes an existing entry an error, a link included, so the file is always new and
    // empty; mode 0600 keeps it to its owner.
    Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd.valid()) {
        SystemFail(error, errno, Step::Create);
        return file;
    }
    TellIo({IoEvent::Kind::Create, path});
    file.state_ = std::make_unique<State>();
    file.state_->fd = std::move(fd);
    file.state_->path = path;
    return file;
}

bool DurableFile::IsOpen() const { return state_ && state_->fd.valid(); }

const fs::path& DurableFile::Path() const { return state_->path; }

bool DurableFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes, FileError& error) {
    // After Close, or a Create that failed, there is no state; the call then reports NotOpen
    // instead of reaching through a null pointer.
    if (!IsOpen()) return Fail(error, Kind::System, Step::Write, FileCondition::NotOpen);
    return WriteAll(state_->fd.get(), state_->path, offset, bytes.data(), bytes.size()) ||
           SystemFail(error, errno, Step::Write);
}

bool DurableFile::Truncate(std::uint64_t size, FileError& error) {
    if (!IsOpen()) return Fail(error, Kind::System, Step::Write, FileCondition::NotOpen);
    if (::ftruncate(state_->fd.get(), static_cast<off_t>(size)) != 0) return SystemFail(error, errno, Step::CutBack);
    TellIo({IoEvent::Kind::Truncate, state_->path, {}, size});
    return true;
}

bool DurableFile::Sync(FileError& error) {
    if (!IsOpen()) return Fail(error, Kind::System, Step::Write, FileCondition::NotOpen);
    // The content and the size are what must last; the times need not.
    if (::fdatasync(state_->fd.get()) != 0) return SystemFail(error, errno, Step::Flush);
    TellIo({IoEvent::Kind::Sync, state_->path});
    return true;
}

bool DurableFile::Close(FileError& error) {
    // Closing twice is no error. Call this rather than rely on the destructor when a failed close
    // matters, since the destructor has no way to report one.
    if (!state_) return true;
    const bool ok = state_->fd.Close();
    state_.reset();
    return ok || SystemFail(error, errno, Step::Close);
}

bool MakePrivateFolder(const fs::path& path, bool& created, FileError& error) {
    created = false;
    std::error_code ec;
    // The error is not looked at: if a parent is still missing, the mkdir below fails and reports
    // it. Parents made here get the default permissions; only the last folder is made with 0700.
    if (path.has_parent_path() && path.parent_path() != path) fs::create_directories(path.parent_path(), ec);
    if (::mkdir(path.c_str(), 0700) == 0) {
        created = true;
        TellIo({IoEvent::Kind::MakeFolder, path});
        return true;
    }
    if (errno == EEXIST) {
        struct stat st {};
        // A folder that was there already is accepted with `created` false and its permissions
        // unchanged. stat follows links, so a link to a folder passes here, while FolderIsPrivate
        // turns it down.
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
        return Fail(error, Kind::NotRegular, Step::MakeFolder, FileCondition::NotAFolder);
    }
    return SystemFail(error, errno, Step::MakeFolder);
}

bool FolderIsPrivate(const fs::path& path, FileError& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return SystemFail(error, errno, Step::Examine);
    if (S_ISLNK(st.st_mode)) return Fail(error, Kind::System, Step::None, FileCondition::SymbolicLink);
    if (!S_ISDIR(st.st_mode)) return Fail(error, Kind::NotRegular, Step::None, FileCondition::NotAFolder);
    if (st.st_uid != ::geteuid()) {
        Fail(error, Kind::System, Step::None, FileCondition::OtherOwner);
        // The owner's number goes along with the condition for use in the message.
        error.number = st.st_uid;
        return false;
    }
    // Only write permission for others is refused: 0755 passes, while 0775 leaves 0020 under the
    // mask and fails.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Fail(error, Kind::System, Step::None, FileCondition::OthersMayWrite);
    return true;
}

namespace {

// `path` opened for reading when it names a regular file: never through a
// link, never blocking on a FIFO or device; its size then in `size`.
Fd OpenRegular(const fs::path& path, std::uintmax_t& size, FileError& error) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        if (errno == ENOENT)
            Fail(error, Kind::NotThere, Step::Open, FileCondition::None, ENOENT);
        else if (errno == ELOOP)
            Fail(error, Kind::NotRegular, Step::Open, FileCondition::LinkNotFollowed);
        else
            SystemFail(error, errno, Step::Open);
        return fd;
    }
    struct stat st {};
    // Examines the opened file rather than the path, so the kind and size belong to the very file
    // that is read afterwards.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Fail(error, Kind::NotRegular, Step::Open, FileCondition::NotRegularFile);
        return Fd(-1);
    }
    size = static_cast<std::uintmax_t>(st.st_size);
    return fd;
}

}  // namespace

std::optional<std::string> ReadRegularFile(const fs::path& path, std::size_t limit, FileError& error) {
    std::uintmax_t size = 0;
    Fd fd = OpenRegular(path, size, error);
    if (!fd.valid()) return std::nullopt;
    // A file of exactly `limit` bytes is still read; one byte more is TooLarge, with the limit in
    // `error.number`.
    if (size > limit) {
        Fail(error, Kind::System, Step::Read, FileCondition::TooLarge);
        error.number = limit;
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    // Read no more than the limit even when the file grows meanwhile.
    while (got < text.size()) {
        const ssize_t n = ::pread(fd.get(), text.data() + got, text.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SystemFail(error, errno, Step::Read);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // A file cut short during the read gives the bytes that were there. An empty file gives an
    // empty text, not nullopt.
    text.resize(got);
    return text;
}

bool ReadRegularFileParts(const fs::path& path, const std::function<bool(std::string_view)>& part, FileError& error) {
    std::uintmax_t size = 0;
    Fd fd = OpenRegular(path, size, error);
    if (!fd.valid()) return false;
    std::vector<char> buffer(kFirstReadPartBytes);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return SystemFail(error, errno, Step::Read);
        // A `part` that returns false ends the reading early, and the result is still true; false
        // is kept for a file that could not be opened or read. For an empty file `part` is not
        // called. The view it gets is valid only during the call, as the buffer is used again.
        if (n == 0 || !part(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return true;
        // The first read is kept to its own size, and the buffer grows only if `part` wants more,
        // so a look at the start of a file stays cheap.
        if (buffer.size() < kReadPartBytes) buffer.resize(kReadPartBytes);
    }
}

}  // namespace morvane
