// The file code over the plain-POSIX stand-ins for Linux's calls, as it runs
// on a system without them: a new file gets its name by a hard link and never
// takes the place of a file that has that name, and a replace keeps its
// all-or-nothing promise with no extended attributes to carry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/IoObserver.h"
#include "support/Leftovers.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFilesIn;

class Scratch {
public:
    Scratch() : path_(fs::temp_directory_path() / ("morvane-plain-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Scratch() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Which ways the file code gave names: a rename or a hard link.
class NamingSeen : public IoObserver {
public:
    NamingSeen() { SetIoObserver(this); }
    ~NamingSeen() override { SetIoObserver(nullptr); }
    void Happened(const IoEvent& event) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (event.kind == IoEvent::Kind::Rename) ++renames;
        if (event.kind == IoEvent::Kind::Link) ++links;
    }
    int renames = 0;
    int links = 0;

private:
    std::mutex mutex_;
};

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(PlainPosix, ANewFileGetsItsNameByALinkAndNeverTakesAnothersPlace) {
    const Scratch dir;
    const fs::path target = dir.path() / "BACKUP01.PAR";
    const std::vector<std::uint8_t> first(16384, 0x11);
    const std::vector<std::uint8_t> second(16384, 0x22);
    NamingSeen seen;
    FileError error;
    ASSERT_EQ(CreateNewFile(target, first, &error), NewFileResult::Created) << error.detail;
    EXPECT_EQ(ReadAll(target), first);
    EXPECT_EQ(seen.links, 1);
    EXPECT_EQ(seen.renames, 0);

    EXPECT_EQ(CreateNewFile(target, second, &error), NewFileResult::Exists) << error.detail;
    EXPECT_EQ(ReadAll(target), first);
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(fs::hard_link_count(target), 1u);
}

TEST(PlainPosix, AReplaceAndACopyGoThroughWithoutExtendedAttributes) {
    const Scratch dir;
    const fs::path file = dir.path() / "1.SET";
    const std::vector<std::uint8_t> before(16384, 0x33);
    const std::vector<std::uint8_t> after(16384, 0x44);
    WriteAll(file, before);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    FileError error;
    HeldFile held = HeldFile::Open(file, error);
    ASSERT_TRUE(held.IsOpen()) << error.detail;
    ASSERT_EQ(held.CopyTo(dir.path() / "1.SET.orig", error), NewFileResult::Created) << error.detail;
    ASSERT_TRUE(held.Replace(after, error)) << error.detail;
    held.Release();
    EXPECT_EQ(ReadAll(file), after);
    EXPECT_EQ(ReadAll(dir.path() / "1.SET.orig"), before);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace morvane
