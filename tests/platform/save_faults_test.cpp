// A save that fails at any point leaves the original byte for byte as it was
// and no temporary file beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "image/ImageFile.h"
#include "support/Leftovers.h"
#include "support/ScratchMount.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::MakeImage;
using testing::ReadBytes;
using testing::TempDir;
using testing::TemporaryFilesIn;
using testing::WriteBytes;
using testing::WriteImage;
#ifndef _WIN32
using testing::FillUp;
using testing::ScratchMount;
#endif

std::vector<std::uint8_t> BytesOf(const DataImage& image) { return {image.bytes().begin(), image.bytes().end()}; }

struct FaultCase {
    SaveStep step;
    const char* name;
};
constexpr FaultCase kFaults[] = {
    {SaveStep::CreateTemporary, "creating the temporary file"},
    {SaveStep::Write, "a short write"},
    {SaveStep::Flush, "flushing"},
    {SaveStep::Replace, "replacing the original"},
};

TEST(SaveFaults, EveryFailingStepLeavesTheOriginalAndNoTemporaryFile) {
    for (const auto& c : kFaults) {
        TempDir dir;
        const fs::path path = dir / "BACKUP01.PAR";
        // Longer than an image, so that a half-done replace would show in the length too.
        std::vector<std::uint8_t> original = BytesOf(MakeImage('4', '1'));
        original.resize(kImageSize + 100, 0xA5);
        WriteBytes(path, original);

        Session session;
        LoadImage(session, path);
        ASSERT_EQ(session.status, status::kOk) << c.name;
        bool reached = false;
        SaveImage(session, path, [&](SaveStep step) { return reached = reached || step == c.step; });

        EXPECT_TRUE(reached) << c.name << ": the save never got there";
        EXPECT_EQ(session.status, status::kCannotSave) << c.name;
        EXPECT_EQ(ReadBytes(path), original) << c.name;
        EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty()) << c.name;
        // The image is stamped all the same; the file is not.
        EXPECT_EQ(VersionCodeOf(session.image), 0x60) << c.name;

        // Nothing of the failed save stands in the way of the next one.
        session.status = status::kOk;
        SaveImage(session, path);
        EXPECT_EQ(session.status, status::kOk) << c.name;
        EXPECT_EQ(ReadBytes(path), BytesOf(session.image)) << c.name;
        EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty()) << c.name;
    }
}

TEST(SaveFaults, AFailedSaveOfANewFileCreatesNothing) {
    for (const auto& c : kFaults) {
        TempDir dir;
        Session session;
        session.image = MakeImage('5', '0');
        SaveImage(session, dir / "1.SET", [&](SaveStep step) { return step == c.step; });
        EXPECT_EQ(session.status, status::kCannotSave) << c.name;
        EXPECT_TRUE(fs::is_empty(dir.path())) << c.name;
    }
}

#ifndef _WIN32

// The file loads; its save fails and leaves it, and its folder, as they were.
void ExpectLoadsButIsNotSaved(const fs::path& path, const std::vector<std::uint8_t>& original) {
    Session session;
    LoadImage(session, path);
    ASSERT_EQ(session.status, status::kOk);
    SaveImage(session, path);
    EXPECT_EQ(session.status, status::kCannotSave);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(TemporaryFilesIn(path.parent_path()).empty());
}

TEST(SaveFaults, AFullFileSystemLeavesTheOriginal) {
    ScratchMount mount("256k");
    if (!mount.mounted()) GTEST_SKIP() << mount.reason();
    const fs::path path = mount / "2.SET";
    WriteImage(path, MakeImage('3', '2', kKindParameterSet));
    const auto original = ReadBytes(path);
    FillUp(mount / "filler");
    ASSERT_LT(fs::space(mount.path()).available, kImageSize);

    ExpectLoadsButIsNotSaved(path, original);
}

TEST(SaveFaults, AReadOnlyMountLoadsButIsNotWritten) {
    ScratchMount mount("256k");
    if (!mount.mounted()) GTEST_SKIP() << mount.reason();
    const fs::path path = mount / "BACKUP01.PAR";
    WriteImage(path, MakeImage('5', '1'));
    const auto original = ReadBytes(path);
    if (!mount.RemountReadOnly()) GTEST_SKIP() << "cannot remount read-only: " << std::strerror(errno);

    ExpectLoadsButIsNotSaved(path, original);
}

#endif

}  // namespace
}  // namespace morvane
