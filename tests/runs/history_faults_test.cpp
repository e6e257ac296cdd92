// Writing the history failing at each of its steps: a file is converted only
// when its original and record were kept and flushed, every other file stays
// byte for byte and says why, and undo brings back every file converted.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runs/Batch.h"
#include "runs/HistoryUndo.h"
#include "runs/RunHistory.h"
#include "runs/Runs.h"
#include "support/Leftovers.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Bytes = std::vector<std::uint8_t>;

struct CollectSink : BatchSink {
    std::vector<FileReport> files;
    void File(const FileReport& report) override { files.push_back(report); }
    void Problem(const PathReport&) override {}
};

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

}  // namespace
}  // namespace morvane
