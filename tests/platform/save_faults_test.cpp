// A save that fails at any point leaves the original byte for byte as it was
// and no temporary file beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "image/ImageFile.h"
#include "support/Leftovers.h"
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

// A small file system of its own below a fresh folder; needs the right to
// mount (root outside a locked-down container).
class ScratchMount {
public:
    explicit ScratchMount(const std::string& size) {
        const std::string options = "size=" + size + ",mode=0755";
        if (::mount("morvane-test", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            reason_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
    ~ScratchMount() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    fs::path operator/(const std::string& name) const { return dir_ / name; }
    const fs::path& path() const { return dir_.path(); }
    bool RemountReadOnly() {
        return ::mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string reason_;
};

// Writes filler until the file system refuses another byte.
void FillUp(const fs::path& filler) {
    std::ofstream out(filler, std::ios::binary);
    const std::vector<char> block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
    out.clear();
    for (int i = 0; i < 4096 && out.put('x') && out.flush(); ++i) {
    }
}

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
