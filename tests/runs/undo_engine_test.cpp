// Undo on the batch's engine: groups put back together by several workers,
// the report in the order undo takes the files, an end asked for between
// files, and every step of a file's replace failing.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "runs/Batch.h"
#include "runs/HistoryUndo.h"
#include "runs/RunHistory.h"
#include "support/BatchSinks.h"
#include "support/Leftovers.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Bytes = std::vector<std::uint8_t>;

// `count` files over two folders, converted by one batch run kept in the history.
struct ConvertedRun {
    TempDir dir;
    TempDir home;
    HistoryPlace place;
    std::map<fs::path, Bytes> originals;
    std::map<fs::path, Bytes> converted;
    std::string id;

    explicit ConvertedRun(int count) : place(home / "history") {
        for (int i = 0; i < count; ++i) {
            const fs::path folder = dir / (i % 2 ? "b" : "a");
            fs::create_directories(folder);
            const fs::path path = folder / (std::to_string(i) + ".set");
            originals[path] = ImageBytes(MakeImage('5', static_cast<char>('0' + i % 10), kKindParameterSet));
            WriteBytes(path, originals[path]);
        }
        RunHistory history(place, RunKind::Batch, {}, {PathText(dir.path())});
        BatchOptions options;
        options.history = &history;
        options.workers = 2;
        NullSink sink;
        RunBatch({dir.path()}, options, sink);
        id = history.Finish();
        for (const auto& [path, bytes] : originals) converted[path] = ReadBytes(path);
    }
    int Original() const {
        int back = 0;
        for (const auto& [path, bytes] : originals) back += ReadBytes(path) == bytes;
        return back;
    }
};

TEST(UndoEngine, ReportsInOrderWithSeveralWorkersAndCancelledUndoIsFinishedLater) {
    {
        SCOPED_TRACE("several workers, small groups");
        ConvertedRun run(40);
        ASSERT_FALSE(run.id.empty());
        UndoOptions options;
        options.workers = 4;
        options.group = 3;
        std::vector<fs::path> told;
        std::size_t lastDone = 0;
        options.progress = [&](const RestoredFile& file, std::size_t done, std::size_t total) {
            EXPECT_EQ(done, lastDone + 1);
            EXPECT_EQ(total, 40u);
            lastDone = done;
            told.push_back(file.path);
        };
        const UndoReport undo = UndoRun(run.place, run.id, options);
        EXPECT_TRUE(undo.Complete());
        EXPECT_FALSE(undo.stopped);
        ASSERT_EQ(undo.files.size(), 40u);
        ASSERT_EQ(told.size(), 40u);
        // Told folder by folder, each file once; the report lists them as the record does.
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end(), [](const fs::path& a, const fs::path& b) {
            return a.parent_path() != b.parent_path() ? a < b : a.filename() < b.filename();
        }));
        EXPECT_EQ(std::set<fs::path>(told.begin(), told.end()).size(), 40u);
        for (std::size_t i = 0; i < 40; ++i) {
            EXPECT_EQ(undo.files[i].path, undo.run.files[i].path);
            EXPECT_EQ(undo.files[i].outcome, RestoreOutcome::Restored);
            EXPECT_TRUE(undo.files[i].written.empty());
        }
        EXPECT_EQ(run.Original(), 40);
    }
    {
        SCOPED_TRACE("cancelled after the first file, then finished");
        UndoOptions options;
        options.workers = 1;
        options.group = 2;
        // Several times what the undo holds in hand, so that an end asked at
        // the first report leaves files behind on any machine.
        const int count = static_cast<int>(4 * UndoInFlight(options));
        ConvertedRun run(count);
        bool stop = false;
        options.stop = [&] { return stop; };
        options.progress = [&](const RestoredFile&, std::size_t, std::size_t) { stop = true; };
        const UndoReport first = UndoRun(run.place, run.id, options);
        EXPECT_TRUE(first.stopped);
        EXPECT_FALSE(first.Complete());
        EXPECT_FALSE(first.recordFailed);
        EXPECT_GT(first.RestoredNow(), 0u);
        EXPECT_LE(first.files.size(), 2 * UndoInFlight(options));
        // The record says which files are back, and only those are.
        EXPECT_EQ(first.run.RestoredCount(), first.RestoredNow());
        EXPECT_EQ(run.Original(), static_cast<int>(first.RestoredNow()));
        for (const RestoredFile& file : first.files) EXPECT_EQ(ReadBytes(file.path), run.originals[file.path]);
        EXPECT_TRUE(TemporaryFilesIn(run.dir / "a").empty());

        const UndoReport second = UndoRun(run.place, run.id, UndoOptions{});
        EXPECT_TRUE(second.Complete());
        EXPECT_FALSE(second.stopped);
        EXPECT_EQ(second.RestoredNow() + first.RestoredNow(), static_cast<std::size_t>(count));
        EXPECT_EQ(run.Original(), count);
    }
}

TEST(UndoEngine, AFailureAtEachStepLeavesTheFileAsTheRunWroteItAndTheNextUndoFinishes) {
    struct Case {
        const char* name;
        SaveStep step;
        RestoreOutcome outcome;  // of the files the failure meets
    };
    const Case cases[] = {
        {"temporary file", SaveStep::CreateTemporary, RestoreOutcome::CannotWrite},
        {"write", SaveStep::Write, RestoreOutcome::CannotWrite},
        {"flush of the file", SaveStep::Flush, RestoreOutcome::CannotWrite},
        {"rename", SaveStep::Replace, RestoreOutcome::CannotWrite},
        // Renamed: the file holds its original, but that may not last a power cut.
        {"flush of the folder", SaveStep::SyncFolder, RestoreOutcome::NotFlushed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertedRun run(12);
        UndoOptions options;
        options.workers = 2;
        options.group = 2;
        // Every other time the step is taken fails.
        std::atomic<int> taken{0};
        options.fault = [&](SaveStep step) { return step == c.step && ++taken % 2 == 1; };
        const UndoReport undo = UndoRun(run.place, run.id, options);
        EXPECT_FALSE(undo.Complete());
        ASSERT_EQ(undo.files.size(), 12u);
        std::size_t failed = 0;
        for (std::size_t i = 0; i < undo.files.size(); ++i) {
            const RestoredFile& file = undo.files[i];
            const bool restored = !undo.run.files[i].restored.empty();
            if (file.outcome == RestoreOutcome::Restored) {
                EXPECT_TRUE(restored);
                EXPECT_EQ(ReadBytes(file.path), run.originals[file.path]) << file.path;
                continue;
            }
            ++failed;
            EXPECT_EQ(file.outcome, c.outcome) << file.path;
            EXPECT_FALSE(restored) << "the record says restored: " << file.path;
            // Injected in the file code (a value) or in the history's own steps (its words).
            EXPECT_TRUE(file.error.condition == FileCondition::Injected ||
                        file.error.detail.find("injected") != std::string::npos)
                << file.error.detail;
            EXPECT_EQ(ReadBytes(file.path), c.outcome == RestoreOutcome::NotFlushed ? run.originals[file.path]
                                                                                   : run.converted[file.path]);
        }
        EXPECT_GT(failed, 0u);
        EXPECT_TRUE(TemporaryFilesIn(run.dir / "a").empty());
        EXPECT_TRUE(TemporaryFilesIn(run.dir / "b").empty());

        // Without the fault the next undo finishes, and says of the files the
        // first one renamed that they were back already.
        const UndoReport again = UndoRun(run.place, run.id);
        EXPECT_TRUE(again.Complete());
        EXPECT_EQ(run.Original(), 12);
        for (std::size_t i = 0; i < undo.files.size(); ++i) {
            if (undo.files[i].outcome != c.outcome) continue;
            EXPECT_EQ(again.files[i].outcome, c.outcome == RestoreOutcome::NotFlushed ? RestoreOutcome::AlreadyRestored
                                                                                       : RestoreOutcome::Restored);
        }
    }
}

}  // namespace
}  // namespace morvane
