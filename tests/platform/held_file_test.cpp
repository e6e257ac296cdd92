// The file held from load to replace: a file changed meanwhile is never
// overwritten, a copy never stands half-written under its name, stale
// temporary files go but never one still being written, and the replace keeps
// what the file carried besides its bytes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/Leftovers.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Bytes = std::vector<std::uint8_t>;

// Byte i is seed + 7 * i modulo 256: seed 1 gives 1, 8, 15, and at i = 37 the sum 260 wraps to 4.
// Two different seeds below 256 differ at every position, so a mix of old and new content cannot
// pass for either.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// Opens the file and reads what a load reads.
HeldFile OpenAndRead(const fs::path& path) {
    // The wait of zero makes a file held elsewhere fail at once. The check is EXPECT because a
    // fatal ASSERT cannot be used in a function that returns a value; a failed open is reported
    // and the caller goes on.
    FileError error;
    HeldFile file = HeldFile::Open(path, error, std::chrono::milliseconds{0});
    EXPECT_TRUE(file.IsOpen()) << error.detail;
    // The bytes and the result of the read are dropped: callers need only a file in the state it
    // has after a load. The buffer may be larger than the file, as with the 100-byte one below.
    Bytes image(16384);
    file.Read(image);
    return file;
}

// A change made by another program while the file is held. It runs between the load and the
// replace; other is content of the same size, which the cases that touch only a few bytes ignore.
struct ChangeCase {
    const char* name;
    std::function<void(const fs::path& path, const Bytes& other)> change;
};

TEST(HeldFile, AFileChangedBetweenLoadAndReplaceIsNotWritten) {
    const ChangeCase cases[] = {
        {"another file put in its place (cp to a new name, then mv)",
         [](const fs::path& path, const Bytes& other) {
             // Written beside the target so that the rename stays within one file system and swaps
             // the name over to a different file in one step.
             WriteBytes(path.parent_path() / "incoming", other);
             fs::rename(path.parent_path() / "incoming", path);
         }},
        {"removed and written anew", [](const fs::path& path, const Bytes& other) {
             fs::remove(path);
             WriteBytes(path, other);
         }},
        {"written in place through another handle (cp over it)",
         [](const fs::path& path, const Bytes& other) { WriteBytes(path, other); }},
        {"written in place, same size, one byte",
         [](const fs::path& path, const Bytes&) {
             // Opened without O_TRUNC, so the size stays 16384 and only byte 100 changes, from
             // 0xBD (1 + 700 modulo 256) to 0x5A. A failed ASSERT leaves only this lambda, not the
             // test.
             const int fd = ::open(path.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, "Z", 1, 100), 1);
             ::close(fd);
         }},
        {"grown by another program", [](const fs::path& path, const Bytes&) {
             // The size grows to 16388 while the first 16384 bytes stay as loaded, so comparing
             // only those would miss the change.
             const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, "tail", 4), 4);
             ::close(fd);
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path path = dir / "x.par";
        WriteBytes(path, Pattern(16384, 1));
        HeldFile file = OpenAndRead(path);

        const Bytes other = Pattern(16384, 99);
        c.change(path, other);
        // Read back from disk, because the one-byte and the append case leave neither the first
        // pattern nor the other one.
        const Bytes changed = ReadBytes(path);

        FileError error;
        // Seed 50 is used nowhere else in this test, so a replace that went through would show in
        // the comparison below.
        EXPECT_FALSE(file.Replace(Pattern(16384, 50), error)) << c.name;
        EXPECT_EQ(error.kind, FileError::Kind::Changed) << c.name;
        EXPECT_EQ(ReadBytes(path), changed) << c.name << ": what the other program wrote stays";
        EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty()) << c.name;
    }
}

TEST(HeldFile, TheSameFileUnderAnotherNameOrThroughALinkIsReplacedWhole) {
    TempDir dir;
    const fs::path target = dir / "real.par";
    WriteBytes(target, Pattern(16384, 1));
    // The link's target is relative and is resolved from the folder of the link, not from the
    // working directory.
    fs::create_symlink("real.par", dir / "link.par");
    HeldFile file = OpenAndRead(dir / "link.par");
    FileError error;
    // A rename onto link.par would put a plain file where the link was, so the new bytes must go
    // to the name the link leads to.
    ASSERT_TRUE(file.Replace(Pattern(16384, 2), error)) << error.detail;
    EXPECT_TRUE(fs::is_symlink(dir / "link.par")) << "the link stays a link";
    EXPECT_EQ(ReadBytes(target), Pattern(16384, 2));
}

TEST(HeldFile, AHeldFileIsWaitedForThenBusy) {
    TempDir dir;
    const fs::path path = dir / "x.par";
    WriteBytes(path, Pattern(100, 1));
    HeldFile first = OpenAndRead(path);
    FileError error;
    // The second open comes from the same process, so the hold must also work between two handles
    // of one program, not just between processes.
    EXPECT_FALSE(HeldFile::Open(path, error, std::chrono::milliseconds{20}).IsOpen());
    EXPECT_EQ(error.kind, FileError::Kind::Busy);
    // Released by hand, since the object lives to the end of the test and the open without a wait
    // below must succeed.
    first.Release();
    EXPECT_TRUE(HeldFile::Open(path, error, std::chrono::milliseconds{0}).IsOpen());
}

// A child process with a limit on the size of the files it writes: the copy
// fails in the middle of writing, as on a full card or at a kill.
int CopyInChildWithSizeLimit(const fs::path& source, const fs::path& target, rlim_t limit) {
    // The limit is set in a child because a lowered hard limit cannot be raised again by an
    // ordinary process and would stay for the remaining tests.
    const pid_t pid = ::fork();
    // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending the
    // process, so the copy code gets to clean up after itself.
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        FileError error;
        HeldFile file = HeldFile::Open(source, error, std::chrono::milliseconds{0});
        if (!file.IsOpen()) ::_exit(10);
        // The result travels as the exit code: 0 created, 1 name already taken, 2 any other
        // failure, and 10 above if the source did not open. _exit keeps the child from running the
        // exit handlers inherited from the test program.
        const NewFileResult result = file.CopyTo(target, error);
        ::_exit(result == NewFileResult::Created ? 0 : result == NewFileResult::Exists ? 1 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeldFile, ACopyNeverStandsHalfWrittenUnderItsName) {
    TempDir dir;
    const fs::path source = dir / "data/x.par";
    const Bytes original = Pattern(200000, 3);  // several writes' worth
    WriteBytes(source, original);
    const fs::path copies = dir / "copies";
    fs::create_directories(copies);

    // Cut off after 70,000 bytes: no copy under the name, and no temporary file.
    EXPECT_EQ(CopyInChildWithSizeLimit(source, copies / "x.par", 70000), 2);
    EXPECT_FALSE(fs::exists(copies / "x.par"));
    // The folder must be wholly empty, so a leftover is caught even if its name does not look like
    // a temporary file's.
    EXPECT_TRUE(fs::is_empty(copies)) << TemporaryFilesIn(copies).size() << " temporary files left";

    // Whole, byte for byte.
    EXPECT_EQ(CopyInChildWithSizeLimit(source, copies / "x.par", RLIM_INFINITY), 0);
    EXPECT_EQ(ReadBytes(copies / "x.par"), original);

    // An existing copy is never replaced, not even by a newer original.
    WriteBytes(source, Pattern(5000, 4));
    // The source is now 5000 bytes of another pattern, so a copy that was overwritten would differ
    // in both size and content.
    EXPECT_EQ(CopyInChildWithSizeLimit(source, copies / "x.par", RLIM_INFINITY), 1);
    EXPECT_EQ(ReadBytes(copies / "x.par"), original);
    EXPECT_EQ(TemporaryFilesIn(copies).size(), 0u);
}

TEST(HeldFile, AFailedFolderFlushAfterTheRenameIsAFailedReplaceWithAReason) {
    TempDir dir;
    const fs::path path = dir / "x.par";
    WriteBytes(path, Pattern(16384, 1));
    HeldFile file = OpenAndRead(path);
    FileError error;
    // The callback answers true for SyncFolder alone, which makes just that step fail. Only the
    // reported failure and the absence of temporary files are checked, not which content the name
    // then holds.
    EXPECT_FALSE(file.Replace(Pattern(16384, 2), error, [](SaveStep step) { return step == SaveStep::SyncFolder; }));
    EXPECT_EQ(error.kind, FileError::Kind::System);
    EXPECT_EQ(error.step, FileStep::FlushFolder);
    EXPECT_EQ(error.condition, FileCondition::Injected);
    EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
}

// A temporary file of the shape an interrupted save leaves.
fs::path Temporary(const fs::path& folder, const std::string& of, const std::string& tail) {
    // For x.par and the tail 1-1 the name is ".x.par", the marker, then "1-1.tmp"; the file it
    // belongs to can be read from the name.
    const fs::path path = folder / ("." + of + kTemporaryMarker + tail + ".tmp");
    WriteBytes(path, Pattern(300, 9));
    return path;
}

TEST(HeldFile, StaleTemporariesGoButNeverOneStillWritten) {
    TempDir dir;
    const fs::path stale = Temporary(dir.path(), "x.par", "1-1");
    const fs::path written = Temporary(dir.path(), "x.par", "2-2");
    const fs::path otherFiles = Temporary(dir.path(), "y.par", "3-3");
    WriteBytes(dir / "x.par", Pattern(16384, 1));
    WriteBytes(dir / ".hidden.par", Pattern(10, 1));
    // A Morvane writing a temporary file holds its lock until the rename.
    const int writer = ::open(written.c_str(), O_RDONLY);
    // A flock belongs to the open file, not the process, so this lock also stands against a
    // descriptor the cleanup opens in the same process.
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

    // Of the three only the first counts: the second is locked and the third belongs to y.par.
    EXPECT_EQ(RemoveStaleTemporaries(dir.path(), dir / "x.par"), 1u);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(written));
    EXPECT_TRUE(fs::exists(otherFiles)) << "only the file's own, when one is named";

    // Without a named file the temporaries of all files in the folder are candidates; the locked
    // one still stays.
    EXPECT_EQ(RemoveStaleTemporaries(dir.path()), 1u);
    EXPECT_FALSE(fs::exists(otherFiles));
    EXPECT_TRUE(fs::exists(written));
    ::close(writer);
    // Closing the descriptor dropped the lock, so the last one is now stale too.
    EXPECT_EQ(RemoveStaleTemporaries(dir.path()), 1u);
    EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
    EXPECT_TRUE(fs::exists(dir / "x.par"));
    EXPECT_TRUE(fs::exists(dir / ".hidden.par"));
}

TEST(HeldFile, LongNamesAreReplacedWithTemporaryNamesWithinTheLimit) {
    // 255 bytes is the longest name common Linux file systems take, so there the whole name plus a
    // dot, marker and tail cannot fit; 240 leaves just 15 bytes for them.
    for (const std::size_t length : {std::size_t{240}, std::size_t{255}}) {
        TempDir dir;
        const fs::path path = dir / (std::string(length - 4, 'n') + ".par");
        WriteBytes(path, Pattern(16384, 1));
        HeldFile file = OpenAndRead(path);
        FileError error;
        EXPECT_TRUE(file.Replace(Pattern(16384, 2), error)) << length << ": " << error.detail;
        EXPECT_EQ(ReadBytes(path), Pattern(16384, 2)) << length;
        EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty()) << length;
    }
}

// The access ACL in the form the kernel keeps it: the owner, one other user,
// the owning group, the mask and the others.
Bytes AclGranting(uid_t user) {
    Bytes acl = {2, 0, 0, 0};  // version
    const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        // Numbers go in low byte first, so tag 0x10 becomes 10 00. An entry takes 8 bytes, and
        // with the 4 of the version the five entries make 44.
        for (int i = 0; i < 2; ++i) acl.push_back(static_cast<std::uint8_t>(tag >> (8 * i)));
        for (int i = 0; i < 2; ++i) acl.push_back(static_cast<std::uint8_t>(perm >> (8 * i)));
        for (int i = 0; i < 4; ++i) acl.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    };
    // Stands in the id field of entries that name no particular user or group. The entries follow
    // in rising order of tag, as the kernel demands.
    constexpr std::uint32_t kUndefined = 0xFFFFFFFFu;
    entry(0x01, 6, kUndefined);  // owner rw
    entry(0x02, 6, user);        // that user rw
    entry(0x04, 4, kUndefined);  // group r
    entry(0x10, 6, kUndefined);  // mask rw
    entry(0x20, 0, kUndefined);  // others nothing
    return acl;
}

// An attribute that is missing, unreadable or longer than 4096 bytes gives an empty result, which
// then fails the caller's comparison.
Bytes Attribute(const fs::path& path, const char* name) {
    Bytes value(4096);
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return value;
}

TEST(HeldFile, ExtendedAttributesAclsAndModeSurviveTheReplace) {
    TempDir dir;
    const fs::path path = dir / "shared.par";
    WriteBytes(path, Pattern(16384, 1));
    ::chmod(path.c_str(), 0640);
    const std::string note = "site B, cabinet 3";
    // Not every file system takes user attributes; without them the whole test is skipped, while
    // missing ACLs below only drop the ACL check.
    if (::setxattr(path.c_str(), "user.morvane-test", note.data(), note.size(), 0) != 0)
        GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
    const Bytes acl = AclGranting(65534);
    const bool acls = ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    if (!acls) std::printf("no POSIX ACLs here (%s); checking the other attributes only\n", std::strerror(errno));
    // Taken after the ACL is set, because its mask appears as the group bits of the mode: 0640
    // becomes 0660.
    struct stat before {};
    ::stat(path.c_str(), &before);

    HeldFile file = OpenAndRead(path);
    FileError error;
    ASSERT_TRUE(file.Replace(Pattern(16384, 2), error)) << error.detail;
    file.Release();

    struct stat after {};
    ::stat(path.c_str(), &after);
    // A different inode shows that the file was not rewritten in place, so owner, mode and
    // attributes had to be carried over to the new one.
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the name";
    EXPECT_EQ(after.st_mode, before.st_mode) << "the group must not gain write";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    const Bytes kept = Attribute(path, "user.morvane-test");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), note);
    if (acls) {
        // If the ACL were lost while mode 0660 stayed, the owning group would go from read to read
        // and write, so the mode alone proves too little.
        EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
    }
}

}  // namespace
}  // namespace morvane
#endif
