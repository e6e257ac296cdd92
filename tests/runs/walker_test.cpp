#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <system_error>
#include <string>
#include <vector>

#include "runs/DataFileWalker.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

using Problems = std::vector<std::pair<PathProblem, std::string>>;

struct Outcome {
    std::vector<std::string> found;
    Problems problems;          // with the entry's name
    std::vector<std::string> why;  // what each problem says beside the path
};

Outcome WalkTree(const fs::path& tree, const DataFileWalker& walker, const std::function<void(const FoundFile&)>& meanwhile = {}) {
    Outcome outcome;
    walker.Walk(
        {tree},
        [&](FoundFile&& file) {
            outcome.found.push_back(file.relative.generic_string());
            if (meanwhile) meanwhile(file);
        },
        [&](PathProblem problem, const fs::path& path, const EntryState& state) {
            outcome.problems.emplace_back(problem, path.filename().string());
            outcome.why.push_back(state.why);
        });
    return outcome;
}

// Another Morvane converting the same folder renames its temporary files over
// data files while this one walks it, and a user may remove or rename an
// entry: entries listed a moment ago are gone when examined. Each is named as
// not found (a folder that went may have held data files), but for the names
// of another Morvane's saves in progress.
TEST(Walker, EntriesGoneAfterTheFolderWasReadAreNamedButForSavesInProgress) {
    TempDir dir;
    const fs::path tree = dir / "tree";
    fs::create_directories(tree / "f-folder");
    Touch(tree / "f-folder" / "inner.par");
    Touch(tree / "a.par");
    Touch(tree / "b-notes.txt");
    Touch(tree / ".c.set.morvane-save-1.tmp");
    Touch(tree / ".c.set.morvane-1-2.keep");
    Touch(tree / "d.set");
    Touch(tree / "e.par");

    const Outcome outcome = WalkTree(tree, DataFileWalker{}, [&](const FoundFile& file) {
        if (file.relative != "a.par") return;
        for (const char* name : {"b-notes.txt", ".c.set.morvane-save-1.tmp", ".c.set.morvane-1-2.keep", "d.set"})
            fs::remove(tree / name);
        fs::rename(tree / "f-folder", dir / "moved");
    });

    EXPECT_EQ(outcome.found, (std::vector<std::string>{"a.par", "e.par"}));
    EXPECT_EQ(outcome.problems, (Problems{{PathProblem::NotFound, "b-notes.txt"},
                                          {PathProblem::NotFound, "d.set"},
                                          {PathProblem::NotFound, "f-folder"}}));
}

// On Windows a path past 260 characters was answered "not found" by the
// C library while the folder still listed it, and the entry was taken for
// one removed in between: a folder of data files was passed over without a
// word. An entry still listed is one that cannot be examined, whatever its
// name, and the reason is given.
TEST(Walker, EntriesListedButNotExaminableAreNamedWithTheReason) {
    TempDir dir;
    const fs::path tree = dir / "tree";
    fs::create_directories(tree / "deep-folder");
    Touch(tree / "deep-folder" / "inner.par");
    Touch(tree / "a.par");
    Touch(tree / "notes.txt");
    Touch(tree / "x.set");
    Touch(tree / "y.par");

    struct Case {
        std::string name;
        EntryState answer;
    };
    const std::vector<Case> cases = {
        {"deep-folder", {EntryState::Kind::NotThere, "No such file or directory"}},
        {"notes.txt", {EntryState::Kind::NotThere, "No such file or directory"}},
        {"x.set", {EntryState::Kind::NotThere, "No such file or directory"}},
        {"deep-folder", {EntryState::Kind::Failed, "Input/output error"}},
        {"notes.txt", {EntryState::Kind::Failed, "Input/output error"}},
        {"y.par", {EntryState::Kind::Failed, "Input/output error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + ": " + c.answer.why);
        const DataFileWalker walker({}, {}, [&](const fs::path& path) {
            return path.filename() == c.name ? c.answer : ExamineEntry(path);
        });
        const Outcome outcome = WalkTree(tree, walker);
        EXPECT_EQ(outcome.problems, (Problems{{PathProblem::CannotExamine, c.name}}));
        EXPECT_EQ(outcome.why, (std::vector<std::string>{c.answer.why}));
        std::vector<std::string> expected = {"a.par", "deep-folder/inner.par", "x.set", "y.par"};
        std::erase(expected, c.name == "deep-folder" ? "deep-folder/inner.par" : c.name);
        EXPECT_EQ(outcome.found, expected);
    }
}

#ifndef _WIN32
// A chain of folders with long names made one below the other from inside
// (the whole path is longer than the system takes), and removed the same way.
class DeepChain {
public:
    DeepChain(const fs::path& top, int depth, const std::string& name) : top_(top), depth_(depth), name_(name) {
        const fs::path start = fs::current_path();
        fs::current_path(top_);
        for (int i = 0; i < depth_; ++i) {
            fs::create_directory(name_);
            fs::current_path(name_);
        }
        Touch("bottom.par");
        fs::current_path(start);
    }
    ~DeepChain() {
        std::error_code ec;
        const fs::path start = fs::current_path(ec);
        fs::current_path(top_, ec);
        for (int i = 0; i < depth_; ++i) fs::current_path(name_, ec);
        fs::remove("bottom.par", ec);
        for (int i = 0; i < depth_; ++i) {
            fs::current_path("..", ec);
            fs::remove(name_, ec);
        }
        fs::current_path(start, ec);
    }

private:
    fs::path top_;
    int depth_;
    std::string name_;
};

// Real conditions, as root too: an entry whose path is longer than the
// system takes cannot be examined, and says so, folder or not.
TEST(Walker, AnEntryTooDeepToExamineIsNamedWithTheReason) {
    TempDir dir;
    const fs::path tree = dir / "tree";
    fs::create_directories(tree);
    Touch(tree / "a.par");
    const std::string name(200, 'd');
    const int depth = static_cast<int>(4096 / (name.size() + 1)) + 1;
    const DeepChain chain(tree, depth, name);

    const Outcome outcome = WalkTree(tree, DataFileWalker{});
    EXPECT_EQ(outcome.found.front(), "a.par");
    ASSERT_EQ(outcome.problems.size(), 1u) << ::testing::PrintToString(outcome.problems);
    EXPECT_EQ(outcome.problems[0], (std::pair{PathProblem::CannotExamine, name}));
    EXPECT_EQ(outcome.why[0], std::generic_category().message(ENAMETOOLONG));
}
#endif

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
        [](PathProblem, const fs::path& path, const EntryState&) { ADD_FAILURE() << path; });
    EXPECT_EQ(found, (std::vector<std::string>{".draft.morvane-x.set", ".x.PAR.morvane-1-2.par", "a.par"}));
}

}  // namespace
}  // namespace morvane
