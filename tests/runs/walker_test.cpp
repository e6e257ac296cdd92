#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runs/DataFileWalker.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// Another Morvane converting the same folder renames its temporary files over
// data files while this one walks it: entries listed a moment ago are gone when
// examined. A name that was never a data file is no problem; a data file that
// went is named, never passed over in silence.
TEST(Walker, EntriesGoneAfterTheFolderWasReadAreProblemsOnlyForDataFiles) {
    TempDir dir;
    const fs::path tree = dir / "tree";
    fs::create_directories(tree);
    Touch(tree / "a.par");
    Touch(tree / "b-notes.txt");
    Touch(tree / ".c.set.morvane-save-1.tmp");
    Touch(tree / "d.set");
    Touch(tree / "e.par");

    std::vector<std::string> found;
    std::vector<std::pair<PathProblem, std::string>> problems;
    DataFileWalker{}.Walk(
        {tree},
        [&](FoundFile&& file) {
            found.push_back(file.relative.string());
            if (file.relative == "a.par") {
                fs::remove(tree / "b-notes.txt");
                fs::remove(tree / ".c.set.morvane-save-1.tmp");
                fs::remove(tree / "d.set");
            }
        },
        [&](PathProblem problem, const fs::path& path, const std::string&) {
            problems.emplace_back(problem, path.filename().string());
        });

    EXPECT_EQ(found, (std::vector<std::string>{"a.par", "e.par"}));
    EXPECT_EQ(problems, (std::vector<std::pair<PathProblem, std::string>>{{PathProblem::NotFound, "d.set"}}));
}

// A data-file name that merely holds the marker of a save's temporary files
// is a data file like any other: converted or named, never passed over.
TEST(Walker, DataFileNamesThatLookLikeTemporariesAreFound) {
    TempDir dir;
    const fs::path tree = dir / "tree";
    fs::create_directories(tree);
    for (const char* name : {".draft.morvane-x.set", ".x.PAR.morvane-1-2.par", "a.par", ".x.par.morvane-1-2.tmp"})
        Touch(tree / name);

    std::vector<std::string> found;
    DataFileWalker{}.Walk(
        {tree}, [&](FoundFile&& file) { found.push_back(file.relative.string()); },
        [](PathProblem, const fs::path& path, const std::string&) { ADD_FAILURE() << path; });
    EXPECT_EQ(found, (std::vector<std::string>{".draft.morvane-x.set", ".x.PAR.morvane-1-2.par", "a.par"}));
}

}  // namespace
}  // namespace morvane
