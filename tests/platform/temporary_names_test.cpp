// Clean-up of the temporary files interrupted saves leave deletes files, so
// it takes only names of the exact shape a save writes; a user's own file
// that merely looks alike stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileSupport.h"
#include "platform/Files.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;

struct NameCase {
    std::string name;
    bool removed;
};

const NameCase kNames[] = {
    {".x.par.morvane-1-2.tmp", true},
    {".x.par.morvane-1000000006-1000000006.tmp", true},
    {".a.morvane-b.set.morvane-12-34.tmp", true},  // the file's own name holds the marker
    {".meeting.morvane-notes.tmp", false},
    {".x.par.morvane-1-2.tmp.bak", false},
    {".x.par.morvane-1-2.TMP", false},
    {".x.par.morvane-12.tmp", false},
    {".x.par.morvane--2.tmp", false},
    {".x.par.morvane-1-.tmp", false},
    {".x.par.morvane-1-2-3.tmp", false},
    {".x.par.morvane-1a-2.tmp", false},
    {".x.par.morvane-12345678901-2.tmp", false},  // more digits than a save writes
    {".x.par.morvane-+1-2.tmp", false},
    {"x.par.morvane-1-2.tmp", false},  // a save's name starts with a dot
    {"..morvane-1-2.tmp", false},      // and holds some of the file's name
    {".morvane-1-2.tmp", false},
    {".draft.morvane-x.set", false},
    {".hidden.par", false},
};

TEST(TemporaryNames, CleanUpTakesOnlyTheExactShapeASaveWrites) {
    TempDir dir;
    // Where the file system folds case (Windows), a name differing from an
    // earlier one only in case is that name: it is left out.
    std::vector<NameCase> made;
    for (const auto& c : kNames) {
        if (fs::exists(dir / c.name)) continue;
        WriteBytes(dir / c.name, std::vector<std::uint8_t>(10, 1));
        made.push_back(c);
    }
    // A name as a save makes it, for a name so long that it is shortened.
    const fs::path written = platform::TemporaryNameFor(dir / (std::string(250, 'n') + ".par"));
    WriteBytes(written, std::vector<std::uint8_t>(10, 1));

    std::size_t expected = 1;
    for (const auto& c : made) expected += c.removed;
    EXPECT_EQ(RemoveStaleTemporaries(dir.path()), expected);
    for (const auto& c : made) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_FALSE(fs::exists(written)) << written.filename();
}

TEST(TemporaryNames, CleanUpForOneFileTakesOnlyItsOwn) {
    TempDir dir;
    const NameCase cases[] = {
        {".x.par.morvane-1-2.tmp", true},   {".x.par.morvane-notes.tmp", false}, {".x.par.morvane-1-2.tmp.bak", false},
        {".x.parx.morvane-1-2.tmp", false}, {".y.par.morvane-1-2.tmp", false},
    };
    for (const auto& c : cases) WriteBytes(dir / c.name, std::vector<std::uint8_t>(10, 1));
    EXPECT_EQ(RemoveStaleTemporaries(dir.path(), dir / "x.par"), 1u);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
}

}  // namespace
}  // namespace morvane
