/*
 * Exercises loading and saving of image files against real files in a temporary folder. Loading is
 * checked for its status and for what it leaves in the session's buffer, saving for the exact
 * bytes on disk, the stamp in memory and the state of the folder afterwards. Failures come from
 * bad content, from a hook that makes a chosen save step fail and, outside Windows, from
 * permissions and file locks. Through all failed saves the file on disk must keep its old bytes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "image/Crc16.h"
#include "platform/Files.h"
#include "image/ImageFile.h"
#include "support/TestImages.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;

// Returns bare names in whatever order the system lists them, so callers compare only folders
// expected to hold a single entry.
std::vector<fs::path> FolderEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path().filename());
    return entries;
}

// The content is a function, so each case builds its own bytes and can damage a fresh copy of a
// valid image.
struct LoadCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> content;
    RunStatus status;
};

// When several things are wrong the first check decides: length, then checksum, then kind. Thus
// 100 bytes with a bad checksum count as short, and a bad checksum hides a wrong kind.
TEST(LoadImage, StatusesInTheirOrder) {
    const auto valid = [] { return ImageBytes(MakeImage('5', '1', kKindBackup)); };
    const LoadCase cases[] = {
        {"valid backup", valid, status::kOk},
        {"valid parameter set", [] { return ImageBytes(MakeImage('3', '0', kKindParameterSet)); }, status::kOk},
        {"empty", [] { return std::vector<std::uint8_t>{}; }, status::kShortFile},
        {"100 bytes, wrong checksum", [] { return std::vector<std::uint8_t>(100, 0x77); }, status::kShortFile},
        {"one byte short", [&] { auto b = valid(); b.pop_back(); return b; }, status::kShortFile},
        {"longer than an image", [&] { auto b = valid(); b.resize(20000, 0xEE); return b; }, status::kOk},
        {"checksum bytes swapped",
         [&] {
             // Swapping two equal bytes would leave the checksum correct, so they are made
             // different first; either way the stored value ends up wrong.
             auto b = valid();
             if (b[0] == b[1]) b[1] ^= 0xFF;
             std::swap(b[0], b[1]);
             return b;
         },
         status::kChecksumError},
        {"all zero (checksum of zeros is zero)", [] { return std::vector<std::uint8_t>(kImageSize, 0); },
         status::kUnknownKind},
        {"kind 'b'", [] { return ImageBytes(MakeImage('5', '1', 'b')); }, status::kUnknownKind},
        {"wrong checksum and wrong kind",
         [] {
             auto b = ImageBytes(MakeImage('5', '1', 'X'));
             // Flipping one bit of the stored checksum breaks it without touching the bytes it
             // covers.
             b[0] ^= 1;
             return b;
         },
         status::kChecksumError},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const fs::path file = dir / "file.par";
        const auto bytes = c.content();
        WriteBytes(file, bytes);
        Session session;
        // A value no case expects, so a load that forgot to set the status would show.
        session.status = 12345;
        LoadImage(session, file);
        EXPECT_EQ(session.status, c.status) << c.name;
        // Bytes beyond one image are ignored, and what was read stays in the buffer even when the
        // load fails.
        const std::size_t loaded = std::min(bytes.size(), kImageSize);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + static_cast<long>(loaded), session.image.data()))
            << c.name;
        EXPECT_EQ(ReadBytes(file), bytes) << c.name << ": loading never changes the file";
    }
}

TEST(LoadImage, ShortReadKeepsTheRestOfTheBufferAndMissingFileKeepsAll) {
    TempDir dir;
    Session session;
    // The pattern marks bytes that no read has touched; the session is reused below, so each load
    // starts from what the previous one left.
    session.image.bytes().fill(0xAB);
    const DataImage before = session.image;

    LoadImage(session, dir / "missing.par");
    EXPECT_EQ(session.status, status::kCannotOpen);
    EXPECT_EQ(session.image, before);

    WriteBytes(dir / "empty.par", std::vector<std::uint8_t>{});
    LoadImage(session, dir / "empty.par");
    EXPECT_EQ(session.status, status::kShortFile);
    EXPECT_EQ(session.image, before);

    WriteBytes(dir / "short.par", std::vector<std::uint8_t>(kImageSize - 1, 0x11));
    LoadImage(session, dir / "short.par");
    EXPECT_EQ(session.status, status::kShortFile);
    EXPECT_EQ(session.image.U8(0x3FFE), 0x11);
    // The file is one byte short, so only the last byte keeps its old value.
    EXPECT_EQ(session.image.U8(0x3FFF), 0xAB);

    fs::create_directories(dir / "folder.par");
    LoadImage(session, dir / "folder.par");
    EXPECT_EQ(session.status, status::kCannotOpen);
}

TEST(SaveImage, StampsChecksumsAndWritesExactlyOneImage) {
    TempDir dir;
    const fs::path file = dir / "BACKUP01.PAR";
    DataImage original = MakeImage('3', '2', kKindBackup);
    // Bytes 3 and 5 lie beside the version digits at 2 and 4. Odd values there show that the stamp
    // changes the digits alone.
    original.SetU8(3, 0x99);
    original.SetU8(5, 0x42);
    // The edits above made the checksum stale, so the image is sealed again; otherwise the load
    // would stop with a checksum error.
    auto longer = ImageBytes(Seal(original));
    longer.resize(20000, 0xCD);
    WriteBytes(file, longer);

    Session session;
    LoadImage(session, file);
    ASSERT_EQ(session.status, status::kOk);
    session.status = status::kOk;
    SaveImage(session, file);
    EXPECT_EQ(session.status, status::kOk);

    const auto written = ReadBytes(file);
    // The old file had 20000 bytes; its tail must not survive the save.
    ASSERT_EQ(written.size(), kImageSize);
    EXPECT_EQ(written[2], '6');
    EXPECT_EQ(written[4], '0');
    EXPECT_EQ(written[3], 0x99);
    EXPECT_EQ(written[5], 0x42);
    // The stamp is applied to the session's own image, so memory and file agree after a successful
    // save.
    EXPECT_EQ(written, ImageBytes(session.image));
    EXPECT_EQ(FolderEntries(dir.path()).size(), 1u) << "no temporary file is left";

    Session again;
    LoadImage(again, file);
    EXPECT_EQ(again.status, status::kOk);
    // The image went in as version 3.2 and comes back as 6.0, with a checksum that passes a fresh
    // load.
    EXPECT_EQ(VersionCodeOf(again.image), 0x60);
}

TEST(SaveImage, InjectedFailuresLeaveTheOriginalIntact) {
    // Covers a failure before the temporary file exists, while it is being filled, and when it is
    // about to take the original's place.
    for (SaveStep failing : {SaveStep::CreateTemporary, SaveStep::Write, SaveStep::Flush, SaveStep::Replace}) {
        TempDir dir;
        const fs::path file = dir / "1.SET";
        WriteImage(file, MakeImage('4', '0', kKindParameterSet));
        const auto before = ReadBytes(file);

        Session session;
        LoadImage(session, file);
        // The hook is asked at the save steps, and returning true makes that step fail.
        SaveImage(session, file, [failing](SaveStep step) { return step == failing; });
        EXPECT_EQ(session.status, status::kCannotSave) << static_cast<int>(failing);
        EXPECT_EQ(ReadBytes(file), before) << static_cast<int>(failing);
        // The only entry is the original, so a temporary file already created must be removed on
        // failure.
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<fs::path>{"1.SET"}) << static_cast<int>(failing);
        // The image is stamped whether or not the file could be written.
        EXPECT_EQ(session.image.U8(block::kMajorDigit), '6');
        EXPECT_EQ(ImageChecksum(session.image), StoredChecksum(session.image));
    }
}

#ifndef _WIN32
// On POSIX systems, replacing a file by renaming needs write permission on the folder, not on the
// file. A read-only file in a writable folder must therefore be refused on its own account.
TEST(SaveImage, ReadOnlyFileOrFolderFailsAndStaysUntouched) {
    TempDir dir;
    const fs::path file = dir / "ro.par";
    WriteImage(file, MakeImage('5', '0'));
    const auto before = ReadBytes(file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    Session session;
    LoadImage(session, file);
    EXPECT_EQ(session.status, status::kOk) << "a read-only file loads";
    SaveImage(session, file);
    EXPECT_EQ(session.status, status::kCannotSave);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(session.image.U8(block::kMajorDigit), '6');

    const fs::path folder = dir / "locked";
    const fs::path inFolder = folder / "2.SET";
    WriteImage(inFolder, MakeImage('5', '0', kKindParameterSet));
    // Read and execute still let the file be found and loaded, but nothing new can be created in
    // the folder. The file has to be written before this.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    LoadImage(session, inFolder);
    SaveImage(session, inFolder);
    EXPECT_EQ(session.status, status::kCannotSave);
    EXPECT_EQ(ReadBytes(inFolder), ImageBytes(MakeImage('5', '0', kKindParameterSet)));
    // Gives back write permission so that the folder's contents can be deleted again.
    fs::permissions(folder, fs::perms::owner_all);
}

TEST(SaveImage, KeepsPermissionsAndSymbolicLinks) {
    TempDir dir;
    const fs::path file = dir / "real.par";
    WriteImage(file, MakeImage('5', '0'));
    ::chmod(file.c_str(), 0640);
    // Renaming a new file onto the link's path would replace the link itself, so the save has to
    // reach the file behind it.
    fs::create_symlink(file, dir / "link.par");

    Session session;
    LoadImage(session, dir / "link.par");
    SaveImage(session, dir / "link.par");
    EXPECT_EQ(session.status, status::kOk);
    EXPECT_TRUE(fs::is_symlink(dir / "link.par"));
    EXPECT_EQ(ReadBytes(file)[2], '6');
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits. A newly created file would not have 0640 by itself, so
    // the mode must be carried over.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FileAccess, AFileHeldByAnotherMorvaneCannotBeLoadedOrSaved) {
    TempDir dir;
    const fs::path file = dir / "held.par";
    WriteImage(file, MakeImage('5', '0'));
    const auto before = ReadBytes(file);
    // Another process holding the lock; a second open file description in
    // this process conflicts the same way.
    const int other = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // LOCK_NB makes the call fail at once instead of waiting if the lock cannot be had.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    Session session;
    LoadImage(session, file);
    EXPECT_EQ(session.status, status::kCannotOpen);
    // The load failed, so a valid image and status are set by hand; the save can then fail only
    // because of the lock.
    session.image = MakeImage('5', '0');
    session.status = status::kOk;
    SaveImage(session, file);
    EXPECT_EQ(session.status, status::kCannotSave);
    EXPECT_EQ(ReadBytes(file), before);

    ::close(other);
    // Closing the descriptor released the lock, and the same file loads again.
    LoadImage(session, file);
    EXPECT_EQ(session.status, status::kOk);
}
#endif

}  // namespace
}  // namespace morvane
