// The history of runs: what each run kind keeps, undo, and pruning.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/Hash.h"
#include "platform/UserData.h"
#include "runs/Batch.h"
#include "runs/HistoryLines.h"
#include "runs/HistoryList.h"
#include "runs/HistoryPrune.h"
#include "runs/HistoryUndo.h"
#include "runs/RunHistory.h"
#include "runs/HistoryGuard.h"
#include "runs/Runs.h"
#include "support/BatchSinks.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Bytes = std::vector<std::uint8_t>;

// The image comes in by value, so the caller's own stays whole. XOR with a nonzero constant
// changes the stored checksum byte whatever it held, which a fixed value could not promise.
DataImage BrokenChecksum(DataImage image) {
    image.SetU8(block::kChecksum, static_cast<std::uint8_t>(image.U8(block::kChecksum) ^ 0x5A));
    return image;
}

// Reads in binary, so line ends and lengths are those on the disk. A file that cannot be opened
// gives an empty string, not an error.
std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A card whose backup and parameter set 3 convert (set 3 longer than an
// image), set 1 is up to date and set 2 is broken.
struct Card {
    TempDir dir;
    // Put writes this entry and the file together, so it holds what the disk held before any run.
    // Entries stay here when a test removes their file or a run converts it.
    std::map<std::string, Bytes> before;  // entry below the card: original bytes

    // Two files convert and two do not, so one card shows both that originals are kept and that
    // untouched files get no copy. Set 3 is 16,384 + 100 bytes long; conversion writes just an
    // image, so its 100-byte tail can come back from the kept copy alone.
    Card() {
        Bytes longer = ImageBytes(MakeImage('4', '2', kKindParameterSet));
        for (int i = 0; i < 100; ++i) longer.push_back(static_cast<std::uint8_t>(i));
        Put("BACKUP/BACKUP01.PAR", ImageBytes(MakeImage('5', '1', kKindBackup)));
        Put("PARASET/1.SET", ImageBytes(MakeImage('6', '0', kKindParameterSet)));
        Put("PARASET/2.SET", ImageBytes(BrokenChecksum(MakeImage('5', '1', kKindParameterSet))));
        Put("PARASET/3.SET", longer);
    }
    // A second call for the same entry replaces both the bytes expected and the bytes on the disk.
    void Put(const std::string& entry, const Bytes& bytes) {
        before[entry] = bytes;
        WriteBytes(dir / entry, bytes);
    }
    fs::path Path(const std::string& entry) const { return dir / entry; }
};

// Only names the folder: nothing is created until a run keeps its first original. The last member,
// the hook that can make a history step fail, is left empty here.
HistoryPlace PlaceIn(const TempDir& dir, HistoryLimits limits = {}) { return {dir / "history", limits, {}}; }

// The copy of a file's original as its run folder holds it.
Bytes CopyOf(const HistoryPlace& place, const std::string& id, const KeptFile& file) {
    Bytes bytes = ReadBytes(place.root / id / file.copy);
    // A record reaching past the end of the pack gives an empty result, which then fails the
    // caller's comparison, where the iterators below would run out of bounds. A copy ending
    // exactly at the end is fine: offset 16,384 and size 16,384 in a pack of 32,768 bytes.
    if (file.offset + file.size > bytes.size()) return {};
    return Bytes(bytes.begin() + static_cast<long>(file.offset),
                 bytes.begin() + static_cast<long>(file.offset + file.size));
}

// The entries of a folder; in the history's, its lock aside (it stays once made).
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != "history.lock") names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Converts one file in a run of its own; returns the run's id.
std::string SingleFileRun(const HistoryPlace& place, const fs::path& file) {
    RunHistory history(place, RunKind::SingleFile, {}, {PathText(file)});
    FileOptions options;
    options.history = &history;
    Session session;
    RunResult result;
    // The outcome is not looked at here. A file that was not written keeps no original, so a
    // conversion that failed shows as the empty id that Finish then returns; callers must give a
    // file that still needs converting.
    DateiConvert(session, PathText(file), options, result);
    return history.Finish();
}

// Parsing without exceptions turns a bad line into a discarded value, which is no object. getline
// also accepts a last line without its line break, so that is checked apart; count > 0 comes first
// because back() on an empty text is undefined.
bool EveryLineIsAnObject(const std::string& text) {
    std::istringstream lines(text);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        if (!nlohmann::json::parse(line, nullptr, false).is_object()) return false;
    return count > 0 && text.back() == '\n';
}

TEST(History, EachRunKindKeepsTheOriginalsOfTheFilesItWrote) {
    enum class How { Card, SingleFile, Batch };
    const struct {
        How how;
        RunKind kind;
    } cases[] = {{How::Card, RunKind::Card}, {How::SingleFile, RunKind::SingleFile}, {How::Batch, RunKind::Batch}};
    for (const auto& c : cases) {
        SCOPED_TRACE(RunKindName(c.kind));
        Card card;
        TempDir home;
        const HistoryPlace place = PlaceIn(home);
        std::vector<std::string> written;  // entries the run converts
        std::string id;
        {
            const std::string drive = PathText(card.dir.path());
            RunHistory history(place, c.kind, c.how == How::Card ? drive : std::string(),
                               c.how == How::Card ? std::vector<std::string>{} : std::vector<std::string>{drive});
            Session session;
            RunResult result;
            FileOptions options;
            options.history = &history;
            switch (c.how) {
                case How::Card:
                    CardConvert(session, drive, options, result);
                    written = {"BACKUP/BACKUP01.PAR", "PARASET/3.SET"};
                    break;
                case How::SingleFile:
                    DateiConvert(session, PathText(card.Path("PARASET/3.SET")), options, result);
                    written = {"PARASET/3.SET"};
                    break;
                case How::Batch: {
                    // More workers than files: they keep their originals through the one history.
                    for (int i = 0; i < 12; ++i) {
                        const std::string entry = "more/" + std::to_string(i) + ".SET";
                        card.Put(entry, ImageBytes(MakeImage('5', static_cast<char>('0' + i % 10), kKindParameterSet)));
                    }
                    BatchOptions batch;
                    batch.workers = 4;
                    batch.history = &history;
                    NullSink sink;
                    RunBatch({card.dir.path()}, batch, sink);
                    for (const auto& [entry, bytes] : card.before)
                        if (entry != "PARASET/1.SET" && entry != "PARASET/2.SET") written.push_back(entry);
                    break;
                }
            }
            id = history.Finish();
            EXPECT_EQ(history.FilesKept(), written.size());
        }
        const auto runs = ListRuns(place);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs.front().FileCount(), written.size());
        const RunRecord run = *ReadWholeRun(place, runs.front().id);
        EXPECT_EQ(run.id, id);
        EXPECT_EQ(run.kind, c.kind);
        EXPECT_EQ(run.started.size(), 20u);
        if (c.how == How::Card) {
            EXPECT_EQ(run.drive, PathText(card.dir.path()));
        } else {
            EXPECT_EQ(run.paths, std::vector<std::string>{PathText(card.dir.path())});
        }
        std::set<std::uintmax_t> seen;
        for (const KeptFile& file : run.files) {
            const auto at = std::find_if(written.begin(), written.end(), [&](const std::string& entry) {
                return fs::equivalent(card.Path(entry), file.path);
            });
            ASSERT_NE(at, written.end()) << PathText(file.path);
            EXPECT_TRUE(file.path.is_absolute());
            const Bytes& original = card.before[*at];
            // The whole original, also past the image's 16,384 bytes.
            EXPECT_EQ(CopyOf(place, id, file), original);
            EXPECT_EQ(file.size, original.size());
            EXPECT_EQ(file.sha256Before, Sha256Hex(original));
            EXPECT_EQ(file.sha256Written, Sha256Hex(ReadBytes(file.path)));
            EXPECT_EQ(file.sizeWritten, kImageSize);
            EXPECT_TRUE(seen.insert(file.offset).second);
        }
        EXPECT_EQ(seen.size(), written.size());
        // A copy is never taken for a data file by a later search.
        for (const std::string& name : FolderNames(place.root / id)) {
            std::string extension = fs::path(name).extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            EXPECT_TRUE(extension != ".par" && extension != ".set") << name;
        }
        // run.json is a JSON object a line: a line is whole or missing.
        EXPECT_TRUE(EveryLineIsAnObject(Text(place.root / id / "run.json")));
    }
}

// Goes through three ways to write nothing: no file to convert, a treatment that does not convert,
// and a save that fails late. In each, Finish must return an empty id and leave no run folder
// behind.
TEST(History, ARunThatWritesNothingLeavesNoFolder) {
    Card card;
    // Only the up-to-date and the broken file.
    fs::remove(card.Path("BACKUP/BACKUP01.PAR"));
    fs::remove(card.Path("PARASET/3.SET"));
    const std::string drive = PathText(card.dir.path());
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    {
        RunHistory history(place, RunKind::Card, drive, {});
        FileOptions options;
        options.history = &history;
        Session session;
        RunResult result;
        CardConvert(session, drive, options, result);
        // The one failure is the broken set 2; the up-to-date set 1 does not count as failed.
        EXPECT_EQ(result.counters.failed, 1);
        EXPECT_EQ(history.Finish(), "");
    }
    // Files that would convert, but neither a check nor a report writes them.
    card.Put("PARASET/4.SET", ImageBytes(MakeImage('5', '1', kKindParameterSet)));
    for (const Treatment treatment : {Treatment::Check, Treatment::Inspect}) {
        RunHistory history(place, RunKind::Batch, {}, {drive});
        BatchOptions batch;
        batch.treatment = treatment;
        batch.history = &history;
        NullSink sink;
        RunBatch({card.dir.path()}, batch, sink);
        EXPECT_EQ(history.Finish(), "");
    }
    // A save that fails drops the copy already made, and with it the run.
    {
        RunHistory history(place, RunKind::SingleFile, {}, {});
        FileOptions options;
        options.history = &history;
        // Failing at the replace is late enough that the original has already been copied, so this
        // reaches the path that takes a copy back. An earlier failure might leave nothing to drop.
        options.saveFault = [](SaveStep step) { return step == SaveStep::Replace; };
        Session session;
        RunResult result;
        DateiConvert(session, PathText(card.Path("PARASET/4.SET")), options, result);
        EXPECT_EQ(result.counters.failed, 1);
        EXPECT_EQ(history.Finish(), "");
    }
    EXPECT_EQ(FolderNames(place.root), std::vector<std::string>{});
    EXPECT_EQ(ReadBytes(card.Path("PARASET/4.SET")), card.before["PARASET/4.SET"]);
}

TEST(History, TheCopyOfAFileNotWrittenIsNotKept) {
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    std::map<std::string, Bytes> before;
    // b and d fail at their replace: b's copy is written over by c's, d's is cut off at the end.
    const auto fails = [](const char* name) { return name[0] == 'b' || name[0] == 'd'; };
    for (const char* name : {"a.set", "b.set", "c.set", "d.set"}) {
        before[name] = ImageBytes(MakeImage('5', name[0] == 'a' ? '1' : '2', kKindParameterSet));
        if (name[0] == 'c') before[name].push_back(0x42);  // longer: its copy differs from b's
        WriteBytes(dir / name, before[name]);
    }
    std::string id;
    {
        RunHistory history(place, RunKind::Batch, {}, {PathText(dir.path())});
        for (const char* name : {"a.set", "b.set", "c.set", "d.set"}) {
            FileOptions options;
            options.history = &history;
            if (fails(name)) options.saveFault = [](SaveStep step) { return step == SaveStep::Replace; };
            Session session;
            RunResult result;
            DateiConvert(session, PathText(dir / name), options, result);
        }
        id = history.Finish();
    }
    EXPECT_EQ(ReadBytes(dir / "b.set"), before["b.set"]);
    EXPECT_EQ(ReadBytes(dir / "d.set"), before["d.set"]);
    const RunRecord run = *ReadWholeRun(place, ListRuns(place).front().id);
    ASSERT_EQ(run.files.size(), 2u);
    EXPECT_EQ(fs::file_size(place.root / id / "originals.pack"), 2 * kImageSize + 1);
    for (const KeptFile& file : run.files) EXPECT_EQ(CopyOf(place, id, file), before[file.path.filename().string()]);
    EXPECT_TRUE(UndoRun(place, id).Complete());
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadBytes(dir / name), bytes) << name;
}

TEST(History, AnOriginalThatCannotBeKeptStopsThatFile) {
    TempDir dir;
    const auto file = dir / "one.set";
    const Bytes original = ImageBytes(MakeImage('5', '1', kKindParameterSet));
    WriteBytes(file, original);
    // A file where the history folder should be, and no folder at all.
    WriteBytes(dir / "taken", original);
    for (const fs::path& root : {dir / "taken" / "history", fs::path()}) {
        SCOPED_TRACE(PathText(root));
        RunHistory history({root, {}}, RunKind::SingleFile, {}, {PathText(file)});
        FileOptions options;
        options.history = &history;
        Session session;
        RunResult result;
        const FileResult outcome = DateiConvert(session, PathText(file), options, result);
        EXPECT_EQ(outcome.outcome, FileOutcome::HistoryFailed);
        EXPECT_EQ(StatusOf(outcome), status::kBackupFailed);
        EXPECT_EQ(result.counters.failed, 1);
        EXPECT_EQ(ReadBytes(file), original);
        const std::string expected = "Original konnte nicht im Verlauf aufbewahrt werden, Datei nicht konvertiert: " +
                                     (root.empty() ? PathText(file) : PathText(root));
        EXPECT_NE(std::find(result.details.Lines().begin(), result.details.Lines().end(), expected),
                  result.details.Lines().end());
        // The system's reason, where it gave one.
        if (!root.empty()) {
            EXPECT_NE(ReasonText(outcome.fileError, Language::English).find("cannot create the history folder: "),
                      std::string::npos)
                << ReasonText(outcome.fileError, Language::English);
        }
        EXPECT_EQ(history.Finish(), "");
    }
}

#ifndef _WIN32
TEST(History, ACopyThatCannotBeWrittenWholeStopsThatFileAndSpoilsNoOther) {
    // The pack may grow to a little more than one image: the second copy is
    // written in part, then refused by the system.
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    std::vector<Bytes> before;
    for (int i = 0; i < 3; ++i) {
        before.push_back(ImageBytes(MakeImage('5', static_cast<char>('1' + i), kKindParameterSet)));
        WriteBytes(dir / (std::to_string(i) + ".set"), before.back());
    }
    std::vector<FileReport> reports;
    struct Keep : BatchSink {
        std::vector<FileReport>& reports;
        explicit Keep(std::vector<FileReport>& r) : reports(r) {}
        void File(const FileReport& report) override { reports.push_back(report); }
        void Problem(const PathReport&) override {}
    } sink(reports);
    std::string id;
    {
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = kImageSize + 4000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        RunHistory history(place, RunKind::Batch, {}, {PathText(dir.path())});
        BatchOptions batch;
        batch.history = &history;
        batch.workers = 1;
        RunBatch({dir / "0.set", dir / "1.set", dir / "2.set"}, batch, sink);
        id = history.Finish();
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
    }
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].outcome, FileOutcome::Converted);
    for (const std::size_t i : {std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].outcome, FileOutcome::HistoryFailed);
        EXPECT_NE(reports[i].reason.find("Kopie des Originals kann nicht geschrieben werden: "), std::string::npos)
            << reports[i].reason;
        EXPECT_EQ(ReadBytes(dir / (std::to_string(i) + ".set")), before[i]);
    }
    const auto runs = ListRuns(place);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs.front().FileCount(), 1u);
    EXPECT_TRUE(UndoRun(place, id).Complete());
    EXPECT_EQ(ReadBytes(dir / "0.set"), before[0]);
}
#endif

// Undoes a card run in full, then a second time. The second call must find every file already back
// and write neither the files nor the record.
TEST(History, UndoPutsEveryOriginalBackByteForByteOnce) {
    Card card;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    std::string id;
    {
        RunHistory history(place, RunKind::Card, PathText(card.dir.path()), {});
        FileOptions options;
        options.history = &history;
        Session session;
        RunResult result;
        CardConvert(session, PathText(card.dir.path()), options, result);
        id = history.Finish();
    }
    // Makes sure that the run changed the file; otherwise the comparison after the undo would hold
    // without anything having been restored.
    ASSERT_NE(card.before["BACKUP/BACKUP01.PAR"], ReadBytes(card.Path("BACKUP/BACKUP01.PAR")));
    ASSERT_EQ(NewestUndoable(place)->id, id);

    const UndoReport undo = UndoRun(place, id);
    EXPECT_TRUE(undo.Complete());
    EXPECT_FALSE(undo.recordFailed);
    EXPECT_EQ(undo.RestoredNow(), 2u);
    for (const auto& [entry, bytes] : card.before) EXPECT_EQ(ReadBytes(card.Path(entry)), bytes) << entry;
    EXPECT_FALSE(NewestUndoable(place));
    EXPECT_TRUE(ListRuns(place).front().Undone());
    EXPECT_EQ(UndoSummary(undo, Language::English), "2 of 2 file(s) restored");

    // Again: the run says so and nothing is written.
    const std::string record = Text(place.root / id / "run.json");
    // Equal bytes would not show a needless rewrite, so the time of the last write is compared as
    // well.
    const auto stamp = fs::last_write_time(card.Path("PARASET/3.SET"));
    const UndoReport again = UndoRun(place, id);
    EXPECT_TRUE(again.Complete());
    // RestoredNow counts what this call put back, so it is 0 while Complete still holds: every
    // file is back, though none by this call.
    EXPECT_EQ(again.RestoredNow(), 0u);
    for (const RestoredFile& file : again.files) EXPECT_EQ(file.outcome, RestoreOutcome::AlreadyRestored);
    EXPECT_EQ(Text(place.root / id / "run.json"), record);
    EXPECT_EQ(fs::last_write_time(card.Path("PARASET/3.SET")), stamp);
    // An id without a run is told through found, not by an exception.
    EXPECT_FALSE(UndoRun(place, "20000101-000000").found);
}

TEST(History, UndoLeavesAloneWhatItCannotPutBackSafely) {
    const struct {
        const char* name;
        // The file and the copy of its original, the last in the pack.
        std::function<void(const fs::path& file, const fs::path& pack, std::uintmax_t at)> spoil;
        RestoreOutcome outcome;
    } cases[] = {
        {"changed since",
         [](const fs::path& file, const fs::path&, std::uintmax_t) {
             WriteImage(file, MakeImage('6', '1', kKindParameterSet));
         },
         RestoreOutcome::Changed},
        {"missing", [](const fs::path& file, const fs::path&, std::uintmax_t) { fs::remove(file); },
         RestoreOutcome::Missing},
        {"copy corrupted",
         [](const fs::path&, const fs::path& pack, std::uintmax_t at) {
             Bytes bytes = ReadBytes(pack);
             bytes[at + 100] ^= 1;
             WriteBytes(pack, bytes);
         },
         RestoreOutcome::CopyDoesNotVerify},
        {"copy cut short",
         [](const fs::path&, const fs::path& pack, std::uintmax_t at) { fs::resize_file(pack, at + 100); },
         RestoreOutcome::CopyDoesNotVerify},
        // The reason is the system's, told with the line.
        {"read-only",
         [](const fs::path& file, const fs::path&, std::uintmax_t) { fs::permissions(file, fs::perms::owner_read); },
         RestoreOutcome::CannotWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TempDir home;
        const HistoryPlace place = PlaceIn(home);
        const Bytes spoiltOriginal = ImageBytes(MakeImage('5', '1', kKindParameterSet));
        const Bytes otherOriginal = ImageBytes(MakeImage('4', '0', kKindBackup));
        WriteBytes(dir / "a.set", spoiltOriginal);
        WriteBytes(dir / "b.par", otherOriginal);
        std::string id;
        {
            RunHistory history(place, RunKind::Batch, {}, {PathText(dir.path())});
            BatchOptions batch;
            batch.history = &history;
            batch.workers = 1;  // a.set's copy last in the pack
            NullSink sink;
            RunBatch({dir / "b.par", dir / "a.set"}, batch, sink);
            id = history.Finish();
        }
        const RunRecord run = *ReadWholeRun(place, ListRuns(place).front().id);
        ASSERT_EQ(run.files.size(), 2u);
        const KeptFile& spoilt = fs::equivalent(run.files[0].path, dir / "a.set") ? run.files[0] : run.files[1];
        const KeptFile& other = &spoilt == &run.files[0] ? run.files[1] : run.files[0];
        ASSERT_GT(spoilt.offset, other.offset);
        c.spoil(dir / "a.set", place.root / id / spoilt.copy, spoilt.offset);
        const bool existed = fs::exists(dir / "a.set");
        const Bytes spoiltNow = existed ? ReadBytes(dir / "a.set") : Bytes{};

        const UndoReport undo = UndoRun(place, id);
        EXPECT_FALSE(undo.Complete());
        std::map<std::string, RestoredFile> outcomes;
        for (const RestoredFile& file : undo.files) outcomes[file.path.filename().string()] = file;
        EXPECT_EQ(outcomes["a.set"].outcome, c.outcome);
        if (c.outcome == RestoreOutcome::CannotWrite) {
            EXPECT_EQ(outcomes["a.set"].error.kind, FileError::Kind::WriteProtected);
            EXPECT_EQ(RestoreReason(outcomes["a.set"], Language::English).rfind("Reason: ", 0), 0u);
            EXPECT_GT(RestoreReason(outcomes["a.set"], Language::English).size(), 10u);
        } else {
            EXPECT_EQ(RestoreReason(outcomes["a.set"], Language::English), "");
        }
        EXPECT_EQ(RestoreReason(outcomes["b.par"], Language::English), "");
        EXPECT_EQ(outcomes["b.par"].outcome, RestoreOutcome::Restored);
        EXPECT_EQ(ReadBytes(dir / "b.par"), otherOriginal);
        EXPECT_EQ(fs::exists(dir / "a.set"), existed);
        if (existed) {
            EXPECT_EQ(ReadBytes(dir / "a.set"), spoiltNow);
        }
        // The run stays the one to undo, for the file not yet back.
        ASSERT_TRUE(NewestUndoable(place));
        EXPECT_EQ(NewestUndoable(place)->RestoredCount(), 1u);
        EXPECT_EQ(UndoRun(place, id).files.size(), 2u);
        EXPECT_EQ(ReadBytes(dir / "b.par"), otherOriginal);
        if (existed) fs::permissions(dir / "a.set", fs::perms::owner_all);
    }
}

// A missing file is no final answer: the run stays undoable, and the same call succeeds once the
// file is back under its old path.
TEST(History, AMissingFileBroughtBackIsRestoredByTheNextUndo) {
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    const Bytes original = ImageBytes(MakeImage('5', '1', kKindParameterSet));
    WriteBytes(dir / "a.set", original);
    const std::string id = SingleFileRun(place, dir / "a.set");
    fs::rename(dir / "a.set", dir / "elsewhere.set");  // the card not in the drive
    EXPECT_EQ(UndoRun(place, id).files.at(0).outcome, RestoreOutcome::Missing);
    fs::rename(dir / "elsewhere.set", dir / "a.set");
    EXPECT_TRUE(UndoRun(place, id).Complete());
    EXPECT_EQ(ReadBytes(dir / "a.set"), original);
}

TEST(History, ARunCutShortIsReadAsFarAsItGoes) {
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    std::string id;
    {
        RunHistory history(place, RunKind::Batch, {}, {PathText(dir.path())});
        for (int i = 0; i < 3; ++i) WriteImage(dir / (std::to_string(i) + ".set"), MakeImage('5', '1', kKindParameterSet));
        BatchOptions batch;
        batch.history = &history;
        NullSink sink;
        RunBatch({dir.path()}, batch, sink);
        id = history.Finish();
    }
    // As a run killed while it wrote its third line leaves it.
    const fs::path record = place.root / id / "run.json";
    std::string text = Text(record);
    text.resize(text.rfind("\"sha256Written\""));
    std::ofstream(record, std::ios::binary | std::ios::trunc) << text;
    const auto runs = ListRuns(place);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().FileCount(), 2u);
    EXPECT_EQ(UndoRun(place, id).RestoredNow(), 2u);
    // Rewritten whole by the undo.
    EXPECT_TRUE(EveryLineIsAnObject(Text(record)));
}

TEST(History, ARunStillRunningIsListedButNeverUndoneInPart) {
    // An undo while the run goes would put back the files converted so far
    // and leave those still to come converted, with the run marked undone.
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    std::map<std::string, Bytes> before;
    for (int i = 0; i < 3; ++i) {
        const std::string name = std::to_string(i) + ".set";
        before[name] = ImageBytes(MakeImage('5', static_cast<char>('1' + i), kKindParameterSet));
        WriteBytes(dir / name, before[name]);
    }
    RunHistory history(place, RunKind::Batch, {}, {PathText(dir.path())});
    BatchOptions batch;
    batch.history = &history;
    NullSink sink;
    RunBatch({dir.path()}, batch, sink);
    const auto runs = ListRuns(place);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().FileCount(), 3u);
    const std::string record = Text(place.root / runs.front().id / "run.json");
    const UndoReport refused = UndoRun(place, runs.front().id);
    EXPECT_TRUE(refused.stillRunning);
    EXPECT_TRUE(refused.files.empty());
    EXPECT_EQ(UndoRefusal(refused, Language::English),
              "Run " + runs.front().id + " is still running, nothing changed; try again when it has ended");
    EXPECT_EQ(Text(place.root / runs.front().id / "run.json"), record);
    for (const auto& [name, bytes] : before) EXPECT_NE(ReadBytes(dir / name), bytes) << name;
    // Nor does pruning take it, whatever the limits.
    EXPECT_EQ(PruneHistory({place.root, {0, 0}}, {}), 0u);
    EXPECT_TRUE(fs::exists(place.root / runs.front().id / "run.json"));

    EXPECT_EQ(history.Finish(), runs.front().id);
    EXPECT_TRUE(UndoRun(place, runs.front().id).Complete());
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadBytes(dir / name), bytes) << name;
}

// The test holds the run's lock as a second undo would, tries once with a short wait and once with
// a long one. The short one must give up without a change, the long one go on after the release.
TEST(History, OneUndoOfARunAtATime) {
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    const Bytes original = ImageBytes(MakeImage('5', '1', kKindParameterSet));
    WriteBytes(dir / "a.set", original);
    const std::string id = SingleFileRun(place, dir / "a.set");
    const Bytes converted = ReadBytes(dir / "a.set");
    const std::string record = Text(place.root / id / "run.json");

    // Another undo of the run holds its lock.
    const fs::path lock = place.root / id / "undo.lock";
    WriteBytes(lock, {});
    FileError error;
    HeldFile other = HeldFile::Open(lock, error);
    ASSERT_TRUE(other.IsOpen());
    const UndoReport refused = UndoRun(place, id, std::chrono::milliseconds{50});
    // The run itself was found; what failed is taking its lock. Callers need both answers to
    // choose between the messages.
    EXPECT_TRUE(refused.found);
    EXPECT_EQ(refused.lockError.kind, FileError::Kind::Busy);
    EXPECT_TRUE(refused.files.empty());
    EXPECT_FALSE(refused.Complete());
    EXPECT_EQ(UndoRefusal(refused, Language::English),
              "Run " + id + " is being undone by another Morvane, nothing changed; try again later");
    EXPECT_EQ(ReadBytes(dir / "a.set"), converted);
    EXPECT_EQ(Text(place.root / id / "run.json"), record);

    // One that waits long enough goes on when the other is done.
    UndoReport waited;
    std::thread later([&] { waited = UndoRun(place, id, std::chrono::seconds{20}); });
    // Gives the thread time to reach the lock. The file still being converted afterwards shows
    // that the undo waits; a thread that starts late passes this check too, so a slow machine does
    // not fail it.
    std::this_thread::sleep_for(std::chrono::milliseconds{100});
    EXPECT_EQ(ReadBytes(dir / "a.set"), converted);
    other.Release();
    // The thread writes to waited, so it may be read only after the join. The 20 seconds are an
    // upper bound: the undo goes on soon after the release.
    later.join();
    EXPECT_TRUE(waited.Complete());
    EXPECT_EQ(UndoRefusal(waited, Language::English), "");
    EXPECT_EQ(ReadBytes(dir / "a.set"), original);
}

// Someone listing the history (a window, another process) reads a run's
// record at the moment an undo rewrites it: neither takes the other's moment
// for a fault. On Windows a reader keeps a file from being held, and a held
// file from being read, for as long as each has it open.
TEST(History, AnUndoAndAReaderOfTheHistoryWaitForEachOther) {
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    const Bytes original = ImageBytes(MakeImage('5', '1', kKindParameterSet));
    WriteBytes(dir / "a.set", original);
    WriteBytes(dir / "b.set", original);
    const std::string first = SingleFileRun(place, dir / "a.set");
    const std::string second = SingleFileRun(place, dir / "b.set");
    ASSERT_NE(first, second);

    // A reader has the record open while the undo comes to rewrite it.
    UndoReport undo;
    {
        std::ifstream reader(place.root / first / "run.json", std::ios::binary);
        ASSERT_TRUE(reader.is_open());
        std::thread undoing([&] { undo = UndoRun(place, first); });
        std::this_thread::sleep_for(std::chrono::milliseconds{300});
        reader.close();
        undoing.join();
    }
    EXPECT_TRUE(undo.Complete());
    EXPECT_FALSE(undo.recordFailed);
    EXPECT_EQ(ReadBytes(dir / "a.set"), original);
    EXPECT_TRUE(ListRuns(place).back().Undone());

    // The record is held, as an undo holds it while rewriting it, when the history is read.
    FileError error;
    HeldFile rewriting = HeldFile::Open(place.root / second / "run.json", error);
    ASSERT_TRUE(rewriting.IsOpen());
    std::thread done([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds{300});
        rewriting.Release();
    });
    const std::vector<RunRecord> runs = ListRuns(place);
    done.join();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs.front().id, second);
    EXPECT_FALSE(runs.front().Damaged()) << runs.front().damaged;
    EXPECT_EQ(runs.front().FileCount(), 1u);
}

// The older layout is written by hand: one JSON object for the whole run, and each original a
// whole file, so no offset is given. The undo must read that layout and also write it back, or the
// record would no longer fit the copies beside it.
TEST(History, RunsOfAnEarlierFormatAreUndoneInTheirFormat) {
    // Each original in a file of its own, named in "copy".
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    const Bytes original = ImageBytes(MakeImage('5', '1', kKindParameterSet));
    const Bytes written = ImageBytes(MakeImage('6', '0', kKindParameterSet));
    WriteBytes(dir / "a.set", written);
    const fs::path folder = place.root / "20260101-120000";
    // Comes before run.json because WriteBytes makes the missing folders, which an ofstream does
    // not do.
    WriteBytes(folder / "00001-a.set.orig", original);
    const nlohmann::json file = {{"path", PathText(dir / "a.set")}, {"copy", "00001-a.set.orig"},
                                 {"size", original.size()},     {"sha256Before", Sha256Hex(original)},
                                 {"sizeWritten", written.size()}, {"sha256Written", Sha256Hex(written)}};
    const nlohmann::json run = {{"format", 1}, {"kind", "single file"}, {"started", "2026-01-01T12:00:00Z"},
                                {"paths", {PathText(dir / "a.set")}}, {"files", {file}}};
    std::ofstream(folder / "run.json", std::ios::binary) << run.dump();
    // A run of a format this program does not know is passed over.
    fs::create_directories(place.root / "20260102-120000");
    std::ofstream(place.root / "20260102-120000" / "run.json", std::ios::binary)
        << R"({"format":99,"kind":"card","started":"2026-01-02T12:00:00Z","drive":"E:","files":[]})";

    ASSERT_EQ(ListRuns(place).size(), 2u);
    // The unknown run is the newer one. It is listed with its reason, not left out, while the
    // search for a run to undo goes past it to the older one.
    EXPECT_EQ(ListRuns(place).front().damaged, "format 99 not known to this version");
    EXPECT_EQ(NewestUndoable(place)->id, "20260101-120000");
    EXPECT_TRUE(UndoRun(place, "20260101-120000").Complete());
    EXPECT_EQ(ReadBytes(dir / "a.set"), original);
    // Parsing the whole text as one value succeeds only if the undo kept the single object; a
    // record of one object a line would throw here.
    const auto again = nlohmann::json::parse(Text(folder / "run.json"));
    EXPECT_EQ(again.at("format"), 1);
    EXPECT_EQ(again.at("files")[0].at("copy"), "00001-a.set.orig");
    EXPECT_TRUE(ListRuns(place).back().Undone());
}

TEST(History, RunsOfTheSameSecondGetFoldersOfTheirOwnInTheirOrder) {
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i) {
        WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
        ids.push_back(SingleFileRun(place, dir / "a.set"));
    }
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 4u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    std::vector<std::string> listed;
    std::vector<std::uint64_t> numbers;
    for (const RunRecord& run : ListRuns(place)) {
        listed.push_back(run.id);
        numbers.push_back(run.number);
    }
    EXPECT_EQ(listed, std::vector<std::string>(ids.rbegin(), ids.rend()));
    EXPECT_EQ(numbers, (std::vector<std::uint64_t>{4, 3, 2, 1}));
    EXPECT_EQ(NewestUndoable(place)->id, ids.back());
}

// Runs of today's format written before runs had numbers: the number taken out of the head line.
void DropNumber(const fs::path& record) {
    std::string text = Text(record);
    const std::size_t at = text.find("\"number\":");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find(',', at) + 1 - at);
    WriteBytes(record, Bytes(text.begin(), text.end()));
}

// Whatever the clock said when each run began (a year ahead for fifty runs,
// then put right), the run made last is the newest: listed first, undone
// first, and never pruned for the fifty made under the wrong date.
TEST(History, TheRunMadeLastIsTheNewestWhateverTheClockSaid) {
    using namespace std::chrono;
    TempDir dir;
    TempDir home;
    HistoryPlace place = PlaceIn(home, {50, 500'000'000});
    const system_clock::time_point rightTime = sys_days{2027y / 1 / 3} + 9h;
    system_clock::time_point now;
    place.clock = [&] { return now; };
    const auto run = [&](system_clock::time_point at) {
        now = at;
        WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
        return SingleFileRun(place, dir / "a.set");
    };
    // Two runs from before numbers, their ids the wrong way round: among
    // themselves in the order of their ids, and older than every numbered run.
    const std::string unnumberedLater = run(rightTime + days{730} + 10s);
    const std::string unnumberedEarlier = run(rightTime + days{730});
    DropNumber(place.root / unnumberedLater / "run.json");
    DropNumber(place.root / unnumberedEarlier / "run.json");
    std::vector<std::string> ahead;
    for (int i = 0; i < 50; ++i) ahead.push_back(run(rightTime + days{365} + seconds{i}));
    const std::string first = run(rightTime);
    const std::string last = run(rightTime + 1s);

    std::vector<std::string> expected{last, first};
    expected.insert(expected.end(), ahead.rbegin(), ahead.rend() - 2);
    std::vector<std::string> listed;
    for (const RunRecord& r : ListRuns(place)) listed.push_back(r.id);
    EXPECT_EQ(listed, expected);
    const RunRecord newest = ListRuns(place).front();
    EXPECT_EQ(newest.started, "2027-01-03T09:00:01Z");
    EXPECT_EQ(newest.number, 52u);  // numbered from 1 after the two without
    EXPECT_EQ(NewestUndoable(place)->id, last);

    // Once it is undone, the newest to undo is the run made before it; pruned
    // down to two, the two made last stay.
    EXPECT_TRUE(UndoRun(place, last).Complete());
    EXPECT_EQ(NewestUndoable(place)->id, first);
    PruneHistory({place.root, {2, 500'000'000}}, {});
    listed.clear();
    for (const RunRecord& r : ListRuns(place)) listed.push_back(r.id);
    EXPECT_EQ(listed, (std::vector<std::string>{last, first}));
}

TEST(History, PruningKeepsTheNewestRunsWithinCountAndSize) {
    const auto imageRun = kImageSize + 2000;  // a run of one file: its copy and its run.json, about
    const struct {
        const char* name;
        HistoryLimits limits;
        std::size_t kept;
    } cases[] = {
        {"by count", {3, 500'000'000}, 3},
        // The last three runs not undone stay whatever their size.
        {"by size", {50, 2 * imageRun}, 3},
        {"never the last three", {50, 100}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TempDir home;
        const HistoryPlace place = PlaceIn(home, c.limits);
        std::vector<std::string> ids;
        for (int i = 0; i < 5; ++i) {
            WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
            ids.push_back(SingleFileRun(place, dir / "a.set"));
        }
        EXPECT_EQ(FolderNames(place.root), std::vector<std::string>(ids.end() - static_cast<long>(c.kept), ids.end()));
    }
}

TEST(History, TheFolderOfTheUser) {
    // MORVANE_HISTORY_DIR is set for every test, so that none writes into the user's own history.
    EXPECT_FALSE(EnvironmentPath("MORVANE_HISTORY_DIR").empty());
    // The variable replaces the user's folder as the default. UserHistoryFolder, checked below,
    // does not follow it and is only asked for its path, so nothing is written there.
    EXPECT_EQ(DefaultHistoryPlace().root, EnvironmentPath("MORVANE_HISTORY_DIR"));
    EXPECT_EQ(DefaultHistoryPlace().limits.maxRuns, 50u);
    EXPECT_EQ(DefaultHistoryPlace().limits.maxBytes, 500'000'000u);
    const fs::path user = UserHistoryFolder();
    ASSERT_FALSE(user.empty());
    EXPECT_TRUE(user.is_absolute());
#ifdef _WIN32
    EXPECT_EQ(user.filename(), "History");
    EXPECT_EQ(user.parent_path().filename(), "Morvane");
    EXPECT_EQ(user.parent_path().parent_path().filename(), "Zendrix");
    const fs::path local = EnvironmentPath("LOCALAPPDATA");
    if (!local.empty()) {
        EXPECT_EQ(user, local / "Zendrix" / "Morvane" / "History");
    }
    std::cout << "history folder: " << user.string() << '\n';
#else
    const fs::path data = EnvironmentPath("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME counts as not set, as the base directory standard has it, and the
    // folder then lies below .local/share in the home folder.
    if (!data.empty() && data.is_absolute())
        EXPECT_EQ(user, data / "Zendrix" / "Morvane" / "history");
    else
        EXPECT_EQ(user.parent_path().parent_path().parent_path(), EnvironmentPath("HOME") / ".local" / "share");
#endif
}

TEST(Hash, Sha256OfKnownTexts) {
    const auto of = [](std::string_view text) {
        return Sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    };
    EXPECT_EQ(of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Fed in pieces, as a copy is hashed.
    Sha256 pieces;
    const std::string million(1'000'000, 'a');
    // 15 pieces of 65,536 bytes make 983,040; the last one has 16,960. The digest must not depend
    // on where the pieces are split.
    for (std::size_t at = 0; at < million.size(); at += 65536)
        pieces.Update(std::span(reinterpret_cast<const std::uint8_t*>(million.data()) + at,
                                std::min<std::size_t>(65536, million.size() - at)));
    EXPECT_EQ(pieces.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Whether `text` holds a control character a terminal would act on.
bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of an accented letter in UTF-8 are negative and would
        // pass as below 0x20, so German and French lines would be reported wrongly.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Writes `size` bytes: a valid image, then a repeatable tail, a piece at a
// time; returns the SHA-256 of the whole.
std::string WriteLongFile(const fs::path& path, const DataImage& image, std::uintmax_t size) {
    // The size should be at least that of an image, or the image itself is cut off. For 1,200,000
    // bytes the pieces written are 16,384, then 1,048,576, then the 135,040 left.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    Sha256 hash;
    Bytes piece(image.bytes().begin(), image.bytes().end());
    for (std::uintmax_t done = 0; done < size;) {
        const std::size_t length = static_cast<std::size_t>(std::min<std::uintmax_t>(piece.size(), size - done));
        out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(length));
        hash.Update(std::span(piece.data(), length));
        done += length;
        piece.assign(1 << 20, 0);
        // done has already been moved on, so done + i is the byte's place in the file. The value
        // depends on that place alone: the byte at 16,384 is 7, the next 138. The pattern repeats
        // every 256 bytes.
        for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<std::uint8_t>((done + i) * 131 + 7);
    }
    return hash.HexDigest();
}

// The SHA-256 and size of a file, read a piece at a time.
std::pair<std::string, std::uintmax_t> HashOfFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    Sha256 hash;
    std::uintmax_t size = 0;
    std::vector<char> piece(1 << 20);
    // The last read usually comes up short and fails although it delivered bytes, so gcount
    // decides whether they still count. The read after it delivers none and ends the loop.
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        hash.Update(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), got));
        size += got;
    }
    return {hash.HexDigest(), size};
}

#ifndef _WIN32
// The kept originals are the user's own data, so neither the group nor others may get at them,
// whatever the umask of the process would have allowed.
TEST(History, TheHistoryAndItsRunFoldersAreOpenToTheUserAlone) {
    TempDir dir;
    TempDir home;
    // Below a folder that does not exist yet: every folder the run makes is private.
    const HistoryPlace place{home / "data" / "history", {}, {}};
    WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
    const std::string id = SingleFileRun(place, dir / "a.set");
    ASSERT_NE(id, "");
    for (const fs::path& folder : {place.root, place.root / id}) {
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link in place of the folder would not
        // pass as a directory.
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    for (const char* name : {"run.json", "originals.pack"}) {
        struct stat st {};
        ASSERT_EQ(::lstat((place.root / id / name).c_str(), &st), 0) << name;
        // Of the files only the rights of group and others are checked; the owner's may be
        // whatever the writing needs.
        EXPECT_EQ(st.st_mode & 077, 0u) << name;
    }
}
#endif

// Pruning deletes whole folders, so it must be sure of what it deletes. Two folders that merely
// have names like runs and one run still going stand beside ordinary runs, first under a limit of
// two runs, then with no room at all.
TEST(History, PruningTakesOnlyRunsItCanReadAndNeverOneStillRunning) {
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home, {2, 500'000'000});
    // Folders named like runs that are none: someone's files, and a run.json this program cannot read.
    const fs::path foreign = place.root / "20200101-000000";
    const fs::path spoilt = place.root / "20200101-000001";
    WriteBytes(foreign / "notes.txt", Bytes{'k', 'e', 'e', 'p'});
    WriteBytes(spoilt / "run.json", Bytes{0x00, 0xFF, '{', '"'});
    WriteBytes(spoilt / "originals.pack", ImageBytes(MakeImage('5', '1', kKindParameterSet)));

    // The oldest run still goes while the others end and prune.
    const Bytes runningOriginal = ImageBytes(MakeImage('5', '2', kKindParameterSet));
    WriteBytes(dir / "running.set", runningOriginal);
    // On the heap, so that this run can be ended and destroyed in the middle of the test, after
    // other runs have come and gone.
    auto running = std::make_unique<RunHistory>(place, RunKind::SingleFile, std::string(),
                                                std::vector<std::string>{PathText(dir / "running.set")});
    {
        FileOptions options;
        options.history = running.get();
        Session session;
        RunResult result;
        ASSERT_EQ(DateiConvert(session, PathText(dir / "running.set"), options, result).outcome,
                  FileOutcome::Converted);
    }
    const auto listed = ListRuns(place);
    // The folder without a run.json is not listed; the one whose run.json cannot be read is, as
    // damaged. Its name is the older, so the running run comes first.
    ASSERT_EQ(listed.size(), 2u);  // the running run and the spoilt one
    const std::string runningId = listed.front().id;
    std::vector<std::string> ids;
    // Each of these runs prunes when it ends. The first makes two with the running one, so nothing
    // goes. The second makes three: the running run is the oldest but may not be taken, so the
    // first goes, and after the third likewise the second.
    for (int i = 0; i < 3; ++i) {
        WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
        ids.push_back(SingleFileRun(place, dir / "a.set"));
    }
    // Two runs kept: the running one, which counts, and the newest; neither
    // of the other folders is touched or counted.
    EXPECT_EQ(FolderNames(place.root),
              (std::vector<std::string>{"20200101-000000", "20200101-000001", runningId, ids.back()}));
    EXPECT_EQ(FolderNames(foreign), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(ReadBytes(spoilt / "run.json"), (Bytes{0x00, 0xFF, '{', '"'}));
    // Nor with no room at all.
    PruneHistory({place.root, {0, 0}}, {});
    // Pruning called by itself also takes the newest ended run, which the pruning at the end of
    // that run had spared.
    EXPECT_EQ(FolderNames(place.root), (std::vector<std::string>{"20200101-000000", "20200101-000001", runningId}));
    EXPECT_TRUE(fs::exists(place.root / runningId / "originals.pack"));
    EXPECT_EQ(FolderNames(foreign), std::vector<std::string>{"notes.txt"});

    // Once ended it is a run like any other: undone, then pruned.
    EXPECT_EQ(running->Finish(), runningId);
    running.reset();
    EXPECT_TRUE(UndoRun(place, runningId).Complete());
    EXPECT_EQ(ReadBytes(dir / "running.set"), runningOriginal);
    PruneHistory({place.root, {0, 0}}, {});
    EXPECT_EQ(FolderNames(place.root), (std::vector<std::string>{"20200101-000000", "20200101-000001"}));
}

// Every run shape opens and ends its history through the guard: the run
// records what it was given, stays locked (not undoable) while the guard
// lives, and ends, older runs pruned and told of, however it ends.
TEST(HistoryGuard, OpensTheRunsHistoryAndEndsItWithItsNotice) {
    // A guard made without a place has no history. It can be asked and finished all the same, so
    // callers need no special case.
    EXPECT_EQ(HistoryGuard().get(), nullptr);
    EXPECT_EQ(HistoryGuard().Finish(Language::English), "");

    TempDir dir;
    TempDir home;
    // Room for one original of 1,200,000 bytes but not for two, which take 2,400,000, so the
    // second run has to remove the first.
    const HistoryPlace place = PlaceIn(home, {50, 1'500'000});
    const std::string file = PathText(dir / "a.set");
    // Returns nothing because an ASSERT leaves the function with a plain return, which a function
    // with a result does not allow.
    const auto convert = [&](RunHistory* history) {
        FileOptions options;
        options.history = history;
        Session session;
        RunResult result;
        ASSERT_EQ(DateiConvert(session, file, options, result).outcome, FileOutcome::Converted);
    };
    std::string first;
    {
        WriteLongFile(dir / "a.set", MakeImage('5', '1', kKindParameterSet), 1'200'000);
        // The guard takes one list for every kind. For a card its entry becomes the drive and the
        // paths stay empty; for the batch below the list is kept as paths. Finish is not called
        // here, so leaving the block has to end the run.
        HistoryGuard history(place, RunKind::Card, {"E:"});
        convert(history.get());
        first = ListRuns(place).at(0).id;
        EXPECT_TRUE(UndoRun(place, first, std::chrono::milliseconds{0}).stillRunning);
    }
    const RunRecord card = ListRuns(place).at(0);
    EXPECT_EQ(card.kind, RunKind::Card);
    EXPECT_EQ(card.drive, "E:");
    EXPECT_TRUE(card.paths.empty());
    EXPECT_FALSE(UndoRun(place, first).stillRunning);

    WriteLongFile(dir / "a.set", MakeImage('5', '1', kKindParameterSet), 1'200'000);
    HistoryGuard history(place, RunKind::Batch, {file, "b"});
    convert(history.get());
    // Ends the run early, while the guard still exists, so its notice can be shown. The limit is
    // not a whole number of megabytes and is therefore told in bytes.
    EXPECT_EQ(history.Finish(Language::English),
              "1 older run(s) removed from the history to stay within 1500000 bytes");
    EXPECT_EQ(history.Notice(Language::German), PrunedNotice(*history.get(), Language::German));
    const std::vector<RunRecord> runs = ListRuns(place);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].kind, RunKind::Batch);
    EXPECT_EQ(runs[0].drive, "");
    // b names no file; the record keeps it because it lists what the run was asked to do, not what
    // it found.
    EXPECT_EQ(runs[0].paths, (std::vector<std::string>{file, "b"}));
}

TEST(History, RunsRemovedForTheSizeLimitAreCountedAndTold) {
    // Three runs keep an original of 1.2 MB each, then the fourth one of 2 MB;
    // a file longer than an image keeps its tail in the history alone, so the
    // last three runs not undone stay whatever their size.
    const struct {
        const char* name;
        HistoryLimits limits;
        bool undoSecond;     // the second run is undone before the fourth
        std::size_t pruned;  // by the fourth run
        std::vector<int> left;
        const char* notice;
    } cases[] = {
        {"within both limits", {50, 500'000'000}, false, 0, {0, 1, 2, 3}, ""},
        {"over the count only", {2, 500'000'000}, false, 0, {2, 3}, ""},
        {"over the size", {50, 4'000'000}, false, 1, {1, 2, 3},
         "1 older run(s) removed from the history; it holds 5 MB, over its limit of 4 MB, to keep the last 3 run(s) not "
         "undone"},
        {"in bytes", {50, 4'500'000}, false, 1, {1, 2, 3},
         "1 older run(s) removed from the history to stay within 4500000 bytes"},
        {"the last three whatever their size", {50, 1'000'000}, false, 1, {1, 2, 3},
         "1 older run(s) removed from the history; it holds 5 MB, over its limit of 1 MB, to keep the last 3 run(s) not "
         "undone"},
        {"an undone run before the oldest", {50, 4'000'000}, true, 1, {0, 2, 3},
         "1 older run(s) removed from the history; it holds 5 MB, over its limit of 4 MB, to keep the last 3 run(s) not "
         "undone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TempDir home;
        const HistoryPlace place = PlaceIn(home, c.limits);
        std::vector<std::string> ids;
        std::vector<Bytes> originals;
        for (int i = 0; i < 4; ++i) {
            const fs::path file = dir / (std::to_string(i) + ".set");
            WriteLongFile(file, MakeImage('5', '1', kKindParameterSet), i < 3 ? 1'200'000 : 2'000'000);
            originals.push_back(ReadBytes(file));
            if (i == 3 && c.undoSecond) {
                ASSERT_TRUE(UndoRun(place, ids[1]).Complete());
            }
            RunHistory history(place, RunKind::SingleFile, {}, {PathText(file)});
            FileOptions options;
            options.history = &history;
            Session session;
            RunResult result;
            DateiConvert(session, PathText(file), options, result);
            ids.push_back(history.Finish());
            ASSERT_NE(ids.back(), "");
            if (i < 3) continue;
            EXPECT_EQ(history.PrunedForSize(), c.pruned);
            EXPECT_EQ(PrunedNotice(history, Language::English), c.notice);
            EXPECT_EQ(PrunedNotice(history, Language::English).find('\n'), std::string::npos);
        }
        std::vector<std::string> left;
        for (int i : c.left) left.push_back(ids[static_cast<std::size_t>(i)]);
        EXPECT_EQ(FolderNames(place.root), left);
        // Every run left brings its original back whole.
        for (int i : c.left) {
            if (c.undoSecond && i == 1) continue;
            EXPECT_TRUE(UndoRun(place, ids[static_cast<std::size_t>(i)]).Complete());
            EXPECT_EQ(ReadBytes(dir / (std::to_string(i) + ".set")), originals[static_cast<std::size_t>(i)]);
        }
    }
    // Nothing it may remove: the history is over its limit and says so.
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home, {50, 1'000'000});
    for (const char* name : {"a.set", "b.set"}) {
        WriteLongFile(dir / name, MakeImage('5', '1', kKindParameterSet), 1'200'000);
        HistoryGuard history(place, RunKind::SingleFile, {PathText(dir / name)});
        FileOptions options;
        options.history = history.get();
        Session session;
        TreatFile(session, dir / name, name, options);
        if (name[0] == 'b') {
            EXPECT_EQ(history.Finish(Language::English),
                      "The history holds 3 MB, over its limit of 1 MB, to keep the last 2 run(s) not undone");
        }
    }
    EXPECT_EQ(ListRuns(place).size(), 2u);
}

TEST(History, RunsAndFilesAreToldWithControlCharactersEscaped) {
    // A folder's name can hold a line break or an escape sequence: shown raw
    // it would forge a line of the history or drive the terminal.
    const struct {
        RunKind kind;
        std::string drive;
        std::vector<std::string> paths;
        const char* shown;  // part of DescribeRun's line
    } cases[] = {
        {RunKind::Card, "E:\n20260101-120000  Memory card F:", {}, "E:\\n20260101-120000  Memory card F:"},
        {RunKind::Batch, {}, {"/data/a\x1b[2J", "/data/b\tc"}, "/data/a\\x1B[2J, /data/b\\tc"},
        {RunKind::SingleFile, {}, {"/data/x\r\x7f.set"}, "/data/x\\r\\x7F.set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        RunRecord run;
        run.id = "20260101-120000";
        run.format = 3;
        run.kind = c.kind;
        run.started = "2026-01-01T12:00:00Z";
        run.drive = c.drive;
        run.paths = c.paths;
        run.files.resize(1);
        for (const Language language : {Language::German, Language::English, Language::French}) {
            const std::string line = DescribeRun(run, language);
            EXPECT_FALSE(HasControlCharacter(line)) << line;
            EXPECT_NE(line.find(c.shown), std::string::npos) << line;
        }
    }
    const RestoredFile file{PathFromText("/data/a\n20260101-120000  Restored: /etc/x"), RestoreOutcome::Restored, {}, {}};
    EXPECT_EQ(RestoreLine(file, Language::English), "Restored: /data/a\\n20260101-120000  Restored: /etc/x");
    RunRecord damaged;
    damaged.damaged = "run.json: \x1b]0;title\x07";
    EXPECT_FALSE(HasControlCharacter(RunStateText(damaged, Language::English)));
    UndoReport report;
    report.found = true;
    report.run = damaged;
    report.run.id = "20260101-120000";
    EXPECT_EQ(UndoRefusal(report, Language::English),
              "Run 20260101-120000 is damaged and passed over, nothing changed: run.json: \\x1B]0;title\\x07");
}

#ifndef _WIN32
TEST(History, NamesThatAreNotUtf8ComeBackExactly) {
    // Latin-1 names from old systems and FAT cards; two differ in that byte alone.
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    std::map<std::string, Bytes> before;
    char minor = '0';
    for (const std::string name : {"caf\xE9.set", "caf\xE8.set", "caf\xC3\xA9.set"}) {
        before[name] = ImageBytes(MakeImage('5', minor++, kKindParameterSet));
        WriteBytes(dir / name, before[name]);
    }
    std::string id;
    {
        RunHistory history(place, RunKind::Batch, {}, {PathText(dir.path())});
        BatchOptions batch;
        batch.history = &history;
        NullSink sink;
        RunBatch({dir.path()}, batch, sink);
        id = history.Finish();
    }
    const RunRecord run = *ReadWholeRun(place, ListRuns(place).front().id);
    ASSERT_EQ(run.files.size(), 3u);
    std::set<std::string> names;
    for (const KeptFile& file : run.files) {
        const std::string name = file.path.filename().native();
        ASSERT_EQ(before.count(name), 1u) << ShownPath(file.path);
        names.insert(name);
        EXPECT_EQ(CopyOf(place, id, file), before[name]);
    }
    EXPECT_EQ(names.size(), 3u);
    // Kept exactly beside a name shown for people; the UTF-8 one needs nothing more.
    const std::string record = Text(place.root / id / "run.json");
    EXPECT_EQ(std::count_if(before.begin(), before.end(),
                            [&](const auto& entry) {
                                std::ostringstream hex;
                                for (const unsigned char c : PathText(dir / entry.first))
                                    hex << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(c);
                                return record.find("\"pathHex\":\"" + hex.str() + "\"") != std::string::npos;
                            }),
              2);
    EXPECT_TRUE(EveryLineIsAnObject(record));
    EXPECT_TRUE(UndoRun(place, id).Complete());
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadBytes(dir / name), bytes) << ShownText(name);
}
#endif

TEST(History, AnOversizedOriginalIsKeptWholeAndPutBackWithoutBeingHeldInMemory) {
    // A valid image with a long tail: the whole file is the original.
    constexpr std::uintmax_t kSize = 30u << 20;
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    const fs::path file = dir / "long.set";
    const std::string sha256 = WriteLongFile(file, MakeImage('5', '1', kKindParameterSet), kSize);
#ifndef _WIN32
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const long peakBefore = usage.ru_maxrss;  // kB
#endif
    const std::string id = SingleFileRun(place, file);
    ASSERT_NE(id, "");
    EXPECT_EQ(fs::file_size(file), kImageSize);
    const RunRecord run = *ReadWholeRun(place, ListRuns(place).front().id);
    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files[0].size, kSize);
    EXPECT_EQ(run.files[0].sha256Before, sha256);
    EXPECT_EQ(fs::file_size(place.root / id / "originals.pack"), kSize);
    EXPECT_TRUE(UndoRun(place, id).Complete());
#ifndef _WIN32
    ::getrusage(RUSAGE_SELF, &usage);
    // Streamed a piece at a time, never held whole: less than the file's 30 MB
    // at the peak, with room for the undo's workers and a sanitizer's own.
    EXPECT_LT(usage.ru_maxrss - peakBefore, 20 * 1024) << "kB more at the peak";
#endif
    EXPECT_EQ(HashOfFile(file), std::make_pair(sha256, kSize));
}

TEST(History, AFileWhoseFolderCouldNotBeFlushedAfterItsRenameKeepsItsOriginal) {
    // The rename happened, so the file holds the new image whatever the
    // report says: its original must stay in the pack, not be written over by the next file's.
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    const Bytes a = ImageBytes(MakeImage('5', '1', kKindParameterSet));
    Bytes b = ImageBytes(MakeImage('4', '0', kKindBackup));
    b.push_back(0x42);  // another size: a copy written over a's would show
    WriteBytes(dir / "a.set", a);
    WriteBytes(dir / "b.par", b);
    std::string id;
    {
        RunHistory history(place, RunKind::Batch, {}, {PathText(dir.path())});
        FileOptions failing;
        failing.history = &history;
        failing.saveFault = [](SaveStep step) { return step == SaveStep::SyncFolder; };
        Session session;
        RunResult result;
        const FileResult outcome = DateiConvert(session, PathText(dir / "a.set"), failing, result);
        EXPECT_EQ(outcome.outcome, FileOutcome::SaveFailed);
        EXPECT_TRUE(outcome.replaced);
        EXPECT_EQ(outcome.fileError.step, FileStep::FlushFolder);
        EXPECT_EQ(outcome.fileError.condition, FileCondition::Injected);
        EXPECT_EQ(result.counters.failed, 1);
        EXPECT_EQ(outcome.facts.historyCopy, place.root / ListRuns(place).front().id / "originals.pack");
        EXPECT_NE(ReadBytes(dir / "a.set"), a);

        FileOptions options;
        options.history = &history;
        Session next;
        RunResult nextResult;
        EXPECT_EQ(DateiConvert(next, PathText(dir / "b.par"), options, nextResult).outcome, FileOutcome::Converted);
        EXPECT_EQ(history.FilesKept(), 2u);
        id = history.Finish();
    }
    const RunRecord run = *ReadWholeRun(place, ListRuns(place).front().id);
    ASSERT_EQ(run.files.size(), 2u);
    for (const KeptFile& file : run.files)
        EXPECT_EQ(CopyOf(place, id, file), file.path.filename() == "a.set" ? a : b) << PathText(file.path);
    const UndoReport undo = UndoRun(place, id);
    EXPECT_TRUE(undo.Complete());
    EXPECT_EQ(undo.RestoredNow(), 2u);
    EXPECT_EQ(ReadBytes(dir / "a.set"), a);
    EXPECT_EQ(ReadBytes(dir / "b.par"), b);
}

#ifndef _WIN32
TEST(History, ARecordThatCannotBeWrittenStopsThatFileAndLeavesTheRecordWhole) {
    // The system refuses to let a file grow past a limit that the pack stays
    // under, while run.json, its head made long, reaches it with its second file's line.
    TempDir dir;
    TempDir home;
    const HistoryPlace place = PlaceIn(home);
    std::vector<Bytes> before;
    for (int i = 0; i < 3; ++i) {
        before.push_back(ImageBytes(MakeImage('5', static_cast<char>('1' + i), kKindParameterSet)));
        WriteBytes(dir / (std::to_string(i) + ".set"), before.back());
    }
    constexpr std::size_t kHead = 60'000;  // more than the three copies take in the pack
    std::vector<FileReport> reports;
    struct Keep : BatchSink {
        std::vector<FileReport>& reports;
        explicit Keep(std::vector<FileReport>& r) : reports(r) {}
        void File(const FileReport& report) override { reports.push_back(report); }
        void Problem(const PathReport&) override {}
    } sink(reports);
    std::string id;
    {
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // The head (about kHead - 85 bytes) and one file's line (about 270), not two; the temporary
        // folder's name varies in length by up to 18 characters, which each of them holds once.
        small.rlim_cur = kHead + 300;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        RunHistory history(place, RunKind::Batch, {}, {PathText(dir.path()), std::string(kHead - 200, 'x')});
        BatchOptions batch;
        batch.history = &history;
        batch.workers = 1;
        RunBatch({dir / "0.set", dir / "1.set", dir / "2.set"}, batch, sink);
        id = history.Finish();
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
    }
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].outcome, FileOutcome::Converted);
    for (const std::size_t i : {std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].outcome, FileOutcome::HistoryFailed);
        EXPECT_NE(reports[i].reason.find("Eintrag des Originals kann nicht geschrieben werden: "), std::string::npos)
            << reports[i].reason;
        EXPECT_EQ(ReadBytes(dir / (std::to_string(i) + ".set")), before[i]);
    }
    // The part of a line that was written went again: every line whole.
    const std::string record = Text(place.root / id / "run.json");
    EXPECT_TRUE(EveryLineIsAnObject(record));
    EXPECT_GT(record.size(), kHead);
    const auto runs = ListRuns(place);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs.front().FileCount(), 1u);
    EXPECT_EQ(CopyOf(place, id, ReadWholeRun(place, id)->files.at(0)), before[0]);
    EXPECT_TRUE(UndoRun(place, id).Complete());
    EXPECT_EQ(ReadBytes(dir / "0.set"), before[0]);
}
#endif

}  // namespace
}  // namespace morvane
