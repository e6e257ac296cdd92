// Writing the history failing at each of its steps: a file is converted only
// when its original and record were kept and flushed, every other file stays
// byte for byte and says why, and undo brings back every file converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "runs/Batch.h"
#include "runs/HistoryList.h"
#include "runs/HistoryPrune.h"
#include "runs/HistoryUndo.h"
#include "runs/RunHistory.h"
#include "runs/UndoWording.h"
#include "runs/Runs.h"
#include "support/BatchSinks.h"
#include "support/Leftovers.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Bytes = std::vector<std::uint8_t>;

struct FaultCase {
    const char* name;
    HistoryStep step;
    int at;         // the step fails the at-th time it is taken (1: the first)
    int converted;  // files converted in the end
    std::size_t group = 0;  // the most files replaced together (0: the batch's own)
};

TEST(HistoryFaults, AFileIsConvertedOnlyWithItsOriginalKeptAndEveryOneIsUndone) {
    const FaultCase cases[] = {
        {"no history folder", HistoryStep::MakeFolder, 1, 0},
        {"copy of the second original", HistoryStep::WriteCopy, 2, 3},
        {"record of the first file", HistoryStep::WriteRecord, 1, 3},
        {"record of the third file", HistoryStep::WriteRecord, 3, 3},
        // After a failed flush nobody knows what reached the disk: nothing of that group, nothing after.
        {"flush", HistoryStep::Flush, 1, 0},
        // One file a group: the second file's flush fails while the third is
        // being staged; the first stays converted, no later one is.
        {"flush of the second group", HistoryStep::Flush, 2, 1, 1},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TempDir home;
        std::map<fs::path, Bytes> originals;
        for (int i = 0; i < 4; ++i) {
            const fs::path path = dir / (std::to_string(i) + ".set");
            originals[path] = ImageBytes(MakeImage('5', static_cast<char>('0' + i), kKindParameterSet));
            WriteBytes(path, originals[path]);
        }
        int taken = 0;
        HistoryPlace place{home / "history", {}, [&](HistoryStep step) { return step == c.step && ++taken == c.at; }};
        CollectSink sink;
        std::string id;
        {
            RunHistory history(place, RunKind::Batch, {}, {PathText(dir.path())});
            BatchOptions options;
            options.history = &history;
            options.workers = 1;
            options.group = c.group;
            RunBatch({dir.path()}, options, sink);
            id = history.Finish();
        }
        ASSERT_EQ(sink.files.size(), 4u);
        int converted = 0;
        for (const FileReport& report : sink.files) {
            if (report.outcome == FileOutcome::Converted) {
                ++converted;
                EXPECT_NE(ReadBytes(report.path), originals[report.path]) << report.path;
            } else {
                EXPECT_EQ(report.outcome, FileOutcome::HistoryFailed) << report.path;
                EXPECT_NE(report.reason.find("simulierte Störung"), std::string::npos) << report.reason;
                // The history folder, never the pack of a run folder that goes when the run kept nothing.
                EXPECT_EQ(report.message,
                          "Original konnte nicht im Verlauf aufbewahrt werden, Datei nicht konvertiert: " +
                              PathText(place.root));
                EXPECT_EQ(report.facts.historyCopy, place.root);
                EXPECT_EQ(ReadBytes(report.path), originals[report.path]) << report.path;
            }
        }
        EXPECT_EQ(converted, c.converted);
        EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
        if (converted == 0) {
            EXPECT_EQ(id, "");
            continue;
        }
        const UndoReport undo = UndoRun(place, id);
        EXPECT_TRUE(undo.Complete());
        for (const auto& [path, bytes] : originals) EXPECT_EQ(ReadBytes(path), bytes) << path;
    }
}

TEST(HistoryFaults, AFileNotReplacedKeepsNoRecordEvenWhenItsMarkIsLost) {
    // The save of b fails before its rename, and so does the line saying so:
    // its record then names a file that holds its original, which undo takes
    // as nothing to do.
    TempDir dir;
    TempDir home;
    std::map<fs::path, Bytes> originals;
    for (const char* name : {"a.set", "b.set"}) {
        originals[dir / name] = ImageBytes(MakeImage('5', '1', kKindParameterSet));
        WriteBytes(dir / name, originals[dir / name]);
    }
    HistoryPlace place{home / "history", {}, [](HistoryStep step) { return step == HistoryStep::MarkNotReplaced; }};
    std::string id;
    {
        RunHistory history(place, RunKind::Batch, {}, {PathText(dir.path())});
        for (const char* name : {"a.set", "b.set"}) {
            FileOptions options;
            options.history = &history;
            if (name[0] == 'b') options.saveFault = [](SaveStep step) { return step == SaveStep::Replace; };
            Session session;
            TreatFile(session, dir / name, name, options);
        }
        EXPECT_EQ(history.FilesKept(), 1u);
        id = history.Finish();
    }
    EXPECT_EQ(ReadBytes(dir / "b.set"), originals[dir / "b.set"]);
    const UndoReport undo = UndoRun(place, id);
    EXPECT_TRUE(undo.Complete());
    for (const auto& [path, bytes] : originals) EXPECT_EQ(ReadBytes(path), bytes) << path;
}


// The bytes of every file below `folder`.
std::uintmax_t BytesBelow(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) bytes += entry.file_size();
    return bytes;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "history.lock") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Pruning killed between the removal of a run's record and of its pack
// leaves no run and nothing the history forgets: the next run finishes the
// removal, and until then what is left counts in the size limit.
TEST(HistoryFaults, APruningKilledHalfWayLeavesNothingThatIsNotFinishedOrCounted) {
    TempDir dir;
    TempDir home;
    const fs::path root = home / "history";
    const auto run = [&](const HistoryPlace& place) {
        WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
        RunHistory history(place, RunKind::SingleFile, {}, {PathText(dir / "a.set")});
        FileOptions options;
        options.history = &history;
        Session session;
        TreatFile(session, dir / "a.set", "a.set", options);
        const std::string id = history.Finish();
        EXPECT_NE(id, "");
        return id;
    };
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(run({root, {3, 500'000'000}}));
    // The fourth run's pruning of the first is killed with the record gone.
    ids.push_back(run({root, {3, 500'000'000}, [](HistoryStep step) { return step == HistoryStep::RemoveRun; }}));
    const std::string leftover = ids[0] + ".removing";
    EXPECT_EQ(Entries(root), Sorted({ids[1], ids[2], ids[3], leftover}));
    EXPECT_FALSE(fs::exists(root / leftover / "run.json"));
    ASSERT_TRUE(fs::exists(root / leftover / "originals.pack"));
    EXPECT_EQ(ListRuns({root, {}, [](HistoryStep step) { return step == HistoryStep::FinishRemoval; }}).size(), 3u);

    // Left where it is by a fifth run, it takes its room: four runs fit, with it they do not.
    std::uintmax_t runs = 0;
    for (std::size_t i = 1; i < ids.size(); ++i) runs += BytesBelow(root / ids[i]);
    const std::uintmax_t limit = runs + runs / 4 + BytesBelow(root / leftover) / 2;
    const HistoryLimits limits{50, limit};
    {
        RunHistory history({root, limits, [](HistoryStep step) { return step == HistoryStep::FinishRemoval; }},
                           RunKind::SingleFile, {}, {});
        WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
        FileOptions options;
        options.history = &history;
        Session session;
        TreatFile(session, dir / "a.set", "a.set", options);
        ids.push_back(history.Finish());
        EXPECT_EQ(history.PrunedForSize(), 1u);
    }
    EXPECT_EQ(Entries(root), Sorted({ids[2], ids[3], ids[4], leftover}));
    // The next run finishes it, and has room for one more run; so too a
    // folder that holds only a pack, as pruning entry by entry left it.
    const fs::path halfRemoved = root / "20200101-000000";
    fs::create_directories(halfRemoved);
    fs::permissions(halfRemoved, fs::perms::owner_all);
    WriteBytes(halfRemoved / "originals.pack", Bytes(100, 1));
    ids.push_back(run({root, limits}));
    EXPECT_EQ(Entries(root), Sorted({ids[2], ids[3], ids[4], ids[5]}));
}

// One file converted through `given` and kept in a history of its own.
struct OneRun {
    TempDir home;
    HistoryPlace place{home / "history"};
    std::string id;
    OneRun(const fs::path& given) {
        RunHistory history(place, RunKind::SingleFile, {}, {PathText(given)});
        FileOptions options;
        options.history = &history;
        Session session;
        EXPECT_EQ(TreatFile(session, given, PathText(given), options).outcome, FileOutcome::Converted);
        id = history.Finish();
    }
};

TEST(HistoryFaults, AFileRenamedButNotFlushedIsToldSoByThisUndoAndTheNext) {
    TempDir dir;
    const fs::path file = dir / "a.set";
    const Bytes original = ImageBytes(MakeImage('5', '1', kKindParameterSet));
    WriteBytes(file, original);
    OneRun run(file);
    UndoOptions failing;
    failing.fault = [](SaveStep step) { return step == SaveStep::SyncFolder; };
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "the undo that renames" : "the next, its flush failing again");
        const UndoReport undo = UndoRun(run.place, run.id, failing);
        ASSERT_EQ(undo.files.size(), 1u);
        EXPECT_EQ(undo.files[0].outcome, RestoreOutcome::NotFlushed);
        EXPECT_TRUE(undo.run.files[0].restored.empty());
        EXPECT_FALSE(undo.Complete());
        EXPECT_EQ(ReadBytes(file), original);
        const UndoWords words = UndoText(undo, run.id, Language::English, UndoLayout::Console);
        EXPECT_FALSE(words.ok);
        EXPECT_NE(words.text.find("Restored, not yet flushed to the medium: " + PathText(file)), std::string::npos)
            << words.text;
        EXPECT_EQ(words.text.find("Already restored"), std::string::npos) << words.text;
        EXPECT_EQ(words.text.find("cannot be written"), std::string::npos) << words.text;
        EXPECT_NE(words.text.find("injected failure"), std::string::npos) << words.text;
    }
    const UndoReport flushed = UndoRun(run.place, run.id);
    EXPECT_TRUE(flushed.Complete());
    EXPECT_EQ(flushed.files[0].outcome, RestoreOutcome::AlreadyRestored);
}

TEST(HistoryFaults, UndoThroughALinkedFolderNamesThePlaceItWrote) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need rights a Windows user seldom has";
#endif
    // The folder converted in is moved away after the run, a link left in its place.
    TempDir dir;
    const fs::path base = fs::weakly_canonical(dir.path());
    const fs::path folder = base / "card";
    const fs::path moved = base / "moved";
    fs::create_directories(folder);
    const Bytes original = ImageBytes(MakeImage('5', '1', kKindParameterSet));
    WriteBytes(folder / "a.set", original);
    OneRun run(folder / "a.set");
    fs::rename(folder, moved);
    fs::create_directory_symlink(moved, folder);
    const UndoReport undo = UndoRun(run.place, run.id);
    ASSERT_EQ(undo.files.size(), 1u);
    EXPECT_EQ(undo.files[0].outcome, RestoreOutcome::Restored);
    EXPECT_EQ(undo.files[0].written, moved / "a.set");
    EXPECT_EQ(ReadBytes(moved / "a.set"), original);
    for (const Language language : {Language::German, Language::English, Language::French}) {
        const UndoWords words = UndoText(undo, run.id, language, UndoLayout::Console);
        EXPECT_TRUE(words.ok);
        EXPECT_NE(words.text.find(PathText(folder / "a.set")), std::string::npos) << words.text;
        EXPECT_NE(words.text.find(PathText(moved / "a.set")), std::string::npos) << words.text;
    }
}

}  // namespace
}  // namespace morvane
