// The record of a run read back as it stands on disk: a record spoilt after
// it was written is never taken for a smaller sound one, and records of
// today's format undo as they always have.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Hash.h"
#include "runs/Batch.h"
#include "platform/DurableFile.h"
#include "runs/HistoryFormat.h"
#include "runs/HistoryLines.h"
#include "runs/HistoryList.h"
#include "runs/HistoryPrune.h"
#include "runs/HistoryUndo.h"
#include "runs/RunHistory.h"
#include "runs/Runs.h"
#include "runs/UndoWording.h"
#include "support/BatchSinks.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Bytes = std::vector<std::uint8_t>;

std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A batch run over three files, one worker, so that run.json lists them in
// name order: its head, a line per file, its end.
struct ThreeFileRun {
    TempDir dir;
    TempDir home;
    HistoryPlace place{home / "history", {}, {}};
    std::map<fs::path, Bytes> originals;
    std::string id;

    ThreeFileRun() {
        for (int i = 0; i < 3; ++i) {
            const fs::path path = dir / (std::to_string(i) + ".set");
            originals[path] = ImageBytes(MakeImage('5', static_cast<char>('0' + i), kKindParameterSet));
            WriteBytes(path, originals[path]);
        }
        RunHistory history(place, RunKind::Batch, {}, {PathText(dir.path())});
        BatchOptions options;
        options.history = &history;
        options.workers = 1;
        NullSink sink;
        RunBatch({dir.path()}, options, sink);
        id = history.Finish();
    }
    fs::path Record() const { return place.root / id / "run.json"; }
};

TEST(HistoryRecord, ALineThatCannotBeReadMakesTheRunPartlyDamagedAndIsNeverDropped) {
    // Lines of run.json: 1 the head, 2 to 4 the files 0.set to 2.set, 5 the end.
    const struct {
        const char* name;
        std::function<std::string(std::string)> spoil;  // of the second file's line (line 3)
    } cases[] = {
        {"one character changed", [](std::string line) { return line.replace(line.find("\"size\""), 1, "'"); }},
        {"a field out of shape", [](std::string line) { return line.replace(line.find("\"sha256Before\":\"") + 16, 1, "X"); }},
        {"zeros from a media error", [](std::string line) { return std::string(line.size(), '\0'); }},
        {"emptied", [](std::string) { return std::string(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeFileRun run;
        std::vector<std::string> lines = LinesOf(Text(run.Record()));
        ASSERT_EQ(lines.size(), 5u);
        const std::string whole = lines[2];
        const fs::path spoiltFile = PathFromText(nlohmann::json::parse(whole).at("path").get<std::string>());
        lines[2] = c.spoil(whole);
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        Write(run.Record(), text);

        const auto listed = ListRuns(run.place);
        ASSERT_EQ(listed.size(), 1u);
        const RunRecord& record = listed.front();
        EXPECT_FALSE(record.Damaged());
        EXPECT_TRUE(record.PartlyDamaged());
        ASSERT_EQ(record.unreadable.size(), 1u);
        EXPECT_EQ(record.unreadable.front().number, 3u);
        EXPECT_EQ(record.FileCount(), 2u);
        EXPECT_EQ(RunStateText(record, Language::English), "partly damaged: line(s) 3 of run.json cannot be read");
        ASSERT_TRUE(NewestUndoable(run.place));

        // The whole lines are undone; the run is not, and says why.
        const UndoReport undo = UndoRun(run.place, run.id);
        EXPECT_EQ(undo.RestoredNow(), 2u);
        EXPECT_FALSE(undo.Complete());
        for (const auto& [path, bytes] : run.originals)
            if (path == spoiltFile)
                EXPECT_NE(ReadBytes(path), bytes) << path;
            else
                EXPECT_EQ(ReadBytes(path), bytes) << path;
        const UndoWords words = UndoText(undo, run.id, Language::English, UndoLayout::Console);
        EXPECT_FALSE(words.ok);
        EXPECT_NE(words.text.find("Line 3 of the record cannot be read"), std::string::npos) << words.text;
        EXPECT_NE(words.text.find("2 of 2 readable file(s) restored, 1 line(s) of the record cannot be read"),
                  std::string::npos)
            << words.text;

        // The line stays in the record as it was, and with it the run and its pack.
        const std::string after = Text(run.Record());
        EXPECT_NE(after.find("\n" + lines[2] + "\n"), std::string::npos);
        const auto again = ListRuns(run.place);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_FALSE(again.front().Undone());
        EXPECT_EQ(again.front().RestoredCount(), 2u);
        ASSERT_EQ(again.front().unreadable.size(), 1u);
        EXPECT_EQ(again.front().unreadable.front().text, lines[2]);
        PruneHistory({run.place.root, {0, 0}}, {});
        EXPECT_TRUE(fs::exists(run.place.root / run.id / "originals.pack"));

        // Mended by hand, the line is read again and the run undone in full.
        std::string mended = after;
        Write(run.Record(), mended.replace(after.find("\n" + lines[2] + "\n") + 1, lines[2].size(), whole));
        EXPECT_TRUE(UndoRun(run.place, run.id).Complete());
        for (const auto& [path, bytes] : run.originals) EXPECT_EQ(ReadBytes(path), bytes) << path;
    }
}

TEST(HistoryRecord, ALineSpoiltInAnEarlierFormatIsKeptToo) {
    // Format 1: one document, a line per file, each original in a file of its own.
    TempDir dir;
    TempDir home;
    const HistoryPlace place{home / "history", {}, {}};
    const fs::path folder = place.root / "20260101-120000";
    std::vector<std::string> files;
    std::map<fs::path, Bytes> originals;
    for (int i = 0; i < 3; ++i) {
        const fs::path path = dir / (std::to_string(i) + ".set");
        originals[path] = ImageBytes(MakeImage('5', static_cast<char>('0' + i), kKindParameterSet));
        const Bytes written = ImageBytes(MakeImage('6', '0', kKindParameterSet));
        WriteBytes(path, written);
        const std::string copy = std::to_string(i) + ".orig";
        WriteBytes(folder / copy, originals[path]);
        files.push_back(nlohmann::json{{"path", PathText(path)}, {"copy", copy}, {"size", originals[path].size()},
                                       {"sha256Before", Sha256Hex(originals[path])}, {"sizeWritten", written.size()},
                                       {"sha256Written", Sha256Hex(written)}}
                            .dump());
    }
    files[1].replace(files[1].find("\"size\""), 1, "'");
    Write(folder / "run.json", R"({"format":1,"kind":"single file","started":"2026-01-01T12:00:00Z","paths":[],"files":[)" "\n" +
                                   files[0] + ",\n" + files[1] + ",\n" + files[2] + "\n]}\n");
    const auto listed = ListRuns(place);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front().FileCount(), 2u);
    ASSERT_EQ(listed.front().unreadable.size(), 1u);
    EXPECT_EQ(listed.front().unreadable.front().number, 3u);
    const UndoReport undo = UndoRun(place, "20260101-120000");
    EXPECT_EQ(undo.RestoredNow(), 2u);
    EXPECT_FALSE(undo.Complete());
    EXPECT_EQ(ReadBytes(dir / "2.set"), originals[dir / "2.set"]);
    EXPECT_NE(Text(folder / "run.json").find(files[1]), std::string::npos);
    const auto again = ListRuns(place);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front().RestoredCount(), 2u);
    EXPECT_EQ(again.front().unreadable.size(), 1u);
}

TEST(HistoryRecord, ARecordEmptyOrCutInItsHeadBesideItsOriginalsIsListedAsDamaged) {
    const struct {
        const char* name;
        std::size_t keep;  // bytes of run.json left
        const char* reason;
    } cases[] = {
        {"empty", 0, "damaged, passed over (run.json is empty)"},
        {"ten bytes", 10, "damaged, passed over (run.json ends inside its first line)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeFileRun run;
        Write(run.Record(), Text(run.Record()).substr(0, c.keep));
        const auto listed = ReadHistory(run.place).runs;
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_TRUE(listed.front().Damaged());
        EXPECT_EQ(RunStateText(listed.front(), Language::English), c.reason);
        EXPECT_FALSE(NewestUndoable(run.place));
        const UndoReport undo = UndoRun(run.place, run.id);
        EXPECT_TRUE(undo.found);
        EXPECT_TRUE(undo.files.empty());
        PruneHistory({run.place.root, {0, 0}}, {});
        EXPECT_TRUE(fs::exists(run.place.root / run.id / "originals.pack"));
    }
    // A run cut short at its very start kept nothing: it is no run.
    TempDir home;
    const HistoryPlace place{home / "history", {}, {}};
    fs::create_directories(place.root / "20260101-120000");
    Write(place.root / "20260101-120000" / "run.json", R"({"format":3,"ki)");
    Write(place.root / "20260101-120000" / "originals.pack", "");
    EXPECT_TRUE(ListRuns(place).empty());
}

// A listing reads each run a line at a time and keeps only its counts: they
// must be what reading the run whole gives, whatever its lines hold.
TEST(HistoryRecord, AListedRunCountsWhatItsWholeRecordHolds) {
    // Lines of run.json: 1 the head, 2 to 4 the files n 0 to 2, 5 the end.
    using Lines = std::vector<std::string>;
    const auto set = [](std::string line, const char* name, nlohmann::json value) {
        auto entry = nlohmann::ordered_json::parse(line);
        entry[name] = std::move(value);
        return entry.dump();
    };
    const struct {
        const char* name;
        std::function<void(Lines&)> edit;
        std::size_t files, restored;
        std::vector<std::size_t> unreadable;  // line numbers
    } cases[] = {
        {"as written", [](Lines&) {}, 3, 0, {}},
        {"the middle file restored", [&](Lines& l) { l[2] = set(l[2], "restored", "2026-01-01T12:00:00Z"); }, 3, 1, {}},
        {"a file marked not replaced, after the end",
         [](Lines& l) { l.push_back(R"({"notReplaced":1})"); }, 2, 0, {}},
        {"a mark and a line not read, the first file restored",
         [&](Lines& l) {
             l[1] = set(l[1], "restored", "2026-01-01T12:00:00Z");
             l.insert(l.begin() + 2, R"({"notReplaced":0})");
             l[4].replace(l[4].find("\"size\""), 1, "'");
         },
         1, 0, {5}},
        {"a number twice, marked once",
         [](Lines& l) {
             l.insert(l.begin() + 4, l[3]);
             l.push_back(R"({"notReplaced":2})");
             l.push_back(R"({"notReplaced":2})");
         },
         2, 0, {}},
        {"numbers out of order", [&](Lines& l) { std::swap(l[1], l[3]); }, 3, 0, {}},
        {"a line longer than a part read at once",
         [](Lines& l) { l[2].insert(l[2].size() - 1, std::string(kReadPartBytes + 100, ' ')); }, 3, 0, {}},
        {"the end cut short", [](Lines& l) { l.back().pop_back(); }, 3, 0, {}},
        {"a size beyond 64 bits",
         [](Lines& l) { l[3].insert(l[3].find("\"size\":") + 7, "99999999999999999999"); }, 2, 0, {4}},
        {"a number with a leading zero", [](Lines& l) { l[2].replace(0, 6, "{\"n\":01"); }, 2, 0, {3}},
        {"a name with an escape and a letter beyond ASCII",
         [&](Lines& l) { l[2] = set(l[2], "path", "/tmp/caf\u00e9 \"1\".set"); }, 3, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeFileRun run;
        Lines lines = LinesOf(Text(run.Record()));
        ASSERT_EQ(lines.size(), 5u);
        c.edit(lines);
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        if (std::string_view(c.name) == "the end cut short") text.pop_back();
        Write(run.Record(), text);

        const auto listed = ListRuns(run.place);
        ASSERT_EQ(listed.size(), 1u);
        const RunRecord& summary = listed.front();
        const std::optional<RunRecord> whole = ReadWholeRun(run.place, run.id);
        ASSERT_TRUE(whole);
        ASSERT_FALSE(summary.Damaged()) << summary.damaged;
        EXPECT_TRUE(summary.files.empty());
        EXPECT_EQ(summary.FileCount(), c.files);
        EXPECT_EQ(whole->FileCount(), c.files);
        EXPECT_EQ(summary.RestoredCount(), c.restored);
        EXPECT_EQ(whole->RestoredCount(), c.restored);
        std::vector<std::size_t> numbers;
        for (const UnreadableLine& line : summary.unreadable) numbers.push_back(line.number);
        EXPECT_EQ(numbers, c.unreadable);
        ASSERT_EQ(summary.unreadable.size(), whole->unreadable.size());
        for (std::size_t i = 0; i < summary.unreadable.size(); ++i) {
            EXPECT_EQ(summary.unreadable[i].text, whole->unreadable[i].text);
            EXPECT_EQ(summary.unreadable[i].after, whole->unreadable[i].after);
        }
        // Gone over one at a time, the files are the whole record's, in its order.
        std::vector<std::size_t> streamed, held;
        RunRecord counted;
        ASSERT_EQ(history::ForEachRunFile(run.place.root / run.id, counted,
                                          [&](const KeptFile& file) {
                                              streamed.push_back(file.index);
                                              return true;
                                          }),
                  history::FolderRead::Sound);
        for (const KeptFile& file : whole->files) held.push_back(file.index);
        EXPECT_EQ(streamed, held);
        EXPECT_EQ(counted.FileCount(), c.files);
        std::size_t asked = 0;
        history::ForEachRunFile(run.place.root / run.id, counted, [&](const KeptFile&) { return ++asked < 1; });
        EXPECT_EQ(asked, 1u);
    }
}

// A record is read a line at a time whatever its size: only a line beyond
// the limit is more than the reader holds, and then the run is damaged and
// named so, never taken for a smaller one.
TEST(HistoryRecord, ARecordOfAnySizeIsReadAndOnlyALineBeyondTheLimitIsNot) {
    ThreeFileRun run;
    const std::string text = Text(run.Record());
    std::size_t longest = 0;
    for (const std::string& line : LinesOf(text)) longest = std::max(longest, line.size());
    struct Limit {
        explicit Limit(std::size_t bytes) { history::SetLineLimit(bytes); }
        ~Limit() { history::SetLineLimit(history::kMaxLineBytes); }
    };
    const Limit limit(longest);
    ASSERT_GT(text.size(), 3 * longest);

    const auto listed = ListRuns(run.place);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_FALSE(listed.front().Damaged()) << listed.front().damaged;
    EXPECT_EQ(listed.front().FileCount(), 3u);

    // One byte more in a line (a space JSON allows) is one too many.
    std::vector<std::string> lines = LinesOf(text);
    const std::size_t at = lines[2].size() < longest ? 2 : 3;  // a file line shorter than the longest
    const std::string saved = lines[at];
    lines[at].insert(lines[at].size() - 1, std::string(longest - lines[at].size(), ' '));
    for (const std::size_t extra : {0, 1}) {
        SCOPED_TRACE(extra);
        std::string spoilt;
        for (std::size_t i = 0; i < lines.size(); ++i)
            spoilt += (i == at ? lines[i] + std::string(extra, ' ') : lines[i]) + "\n";
        Write(run.Record(), spoilt);
        const RunRecord again = ListRuns(run.place).at(0);
        if (extra == 0) {
            EXPECT_FALSE(again.Damaged()) << again.damaged;
            EXPECT_EQ(again.FileCount(), 3u);
            continue;
        }
        EXPECT_TRUE(again.Damaged());
        EXPECT_EQ(again.damaged, "run.json: line " + std::to_string(at + 1) + " longer than " +
                                     std::to_string(longest) + " bytes");
        EXPECT_FALSE(NewestUndoable(run.place));
        EXPECT_FALSE(UndoRun(run.place, run.id).RestoredNow());
        PruneHistory({run.place.root, {0, 0}}, {});
        EXPECT_TRUE(fs::exists(run.place.root / run.id / "originals.pack"));
    }
    // Made whole again, the run undoes in full under the lowered limit.
    lines[at] = saved;
    std::string whole;
    for (const std::string& line : lines) whole += line + "\n";
    Write(run.Record(), whole);
    const UndoReport undo = UndoRun(run.place, run.id);
    EXPECT_TRUE(undo.Complete());
    for (const auto& [path, bytes] : run.originals) EXPECT_EQ(ReadBytes(path), bytes) << path;
}

// A listing takes a run's numbers from the counts beside its record while
// the record is the one they were counted from, and from its lines whenever
// that is in doubt. A record spoilt in place with no write (a media error)
// keeps its time: listed as counted, it is still seen by undo and by pruning,
// which read every line.
TEST(HistoryRecord, ARunsCountsAreTakenOnlyWhileTheyDescribeItsRecord) {
    struct Limit {
        explicit Limit(std::size_t bytes) { history::SetLineLimit(bytes); }
        ~Limit() { history::SetLineLimit(history::kMaxLineBytes); }
    };
    const auto replaceCounts = [](const fs::path& folder, const std::string& text) {
        Write(folder / "run.counts", text);
    };
    const struct {
        const char* name;
        std::function<void(const fs::path& folder)> doubt;  // after line 3 is spoilt in place
        bool counted;  // listed from the counts: 3 files, none unreadable
    } cases[] = {
        {"counts as written", [](const fs::path&) {}, true},
        {"the record written again",
         [](const fs::path& folder) { Write(folder / "run.json", Text(folder / "run.json")); }, false},
        {"no counts", [](const fs::path& folder) { fs::remove(folder / "run.counts"); }, false},
        {"counts cut short",
         [&](const fs::path& folder) {
             const std::string text = Text(folder / "run.counts");
             replaceCounts(folder, text.substr(0, text.size() / 2));
         },
         false},
        {"counts of zeros", [&](const fs::path& folder) { replaceCounts(folder, std::string(100, '\0')); }, false},
        {"counts left half written beside none",
         [](const fs::path& folder) {
             fs::rename(folder / "run.counts", folder / "run.counts.new");
             Write(folder / "run.counts.new", Text(folder / "run.counts.new").substr(0, 20));
         },
         false},
        {"counts of another size of record",
         [&](const fs::path& folder) {
             auto counts = nlohmann::json::parse(Text(folder / "run.counts"));
             counts["recordBytes"] = counts["recordBytes"].get<std::uintmax_t>() + 1;
             replaceCounts(folder, counts.dump());
         },
         false},
        {"more restored than files",
         [&](const fs::path& folder) {
             auto counts = nlohmann::json::parse(Text(folder / "run.counts"));
             counts["restored"] = 4;
             replaceCounts(folder, counts.dump());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeFileRun run;
        const fs::path folder = run.place.root / run.id;
        ASSERT_TRUE(fs::exists(folder / "run.counts"));
        // One byte of the second file's line changed, the record's time put back.
        const fs::file_time_type time = fs::last_write_time(run.Record());
        std::vector<std::string> lines = LinesOf(Text(run.Record()));
        ASSERT_EQ(lines.size(), 5u);
        lines[2].replace(lines[2].find("\"size\""), 1, "'");
        std::string spoilt;
        for (const std::string& line : lines) spoilt += line + "\n";
        Write(run.Record(), spoilt);
        fs::last_write_time(run.Record(), time);
        c.doubt(folder);

        const RunRecord listed = ListRuns(run.place).at(0);
        EXPECT_FALSE(listed.Damaged()) << listed.damaged;
        EXPECT_EQ(listed.FileCount(), c.counted ? 3u : 2u);
        EXPECT_EQ(listed.PartlyDamaged(), !c.counted);
        // Pruning reads every line of a run before it removes it.
        PruneHistory({run.place.root, {0, 0}}, {});
        EXPECT_TRUE(fs::exists(folder / "originals.pack"));
        EXPECT_TRUE(ListRuns(run.place).at(0).PartlyDamaged());
        // And so does undo: the file of the spoilt line stays as the run left it.
        const UndoReport undo = UndoRun(run.place, run.id);
        EXPECT_EQ(undo.RestoredNow(), 2u);
        EXPECT_FALSE(undo.Complete());
        const RunRecord after = ListRuns(run.place).at(0);
        EXPECT_TRUE(after.PartlyDamaged());
        EXPECT_EQ(after.RestoredCount(), 2u);
    }

    // A line limit lowered below the longest line counted reads the lines again.
    {
        ThreeFileRun run;
        const auto counts = nlohmann::json::parse(Text(run.place.root / run.id / "run.counts"));
        const Limit limit(counts.at("longestLine").get<std::size_t>() - 1);
        const RunRecord listed = ListRuns(run.place).at(0);
        EXPECT_TRUE(listed.Damaged());
        EXPECT_EQ(listed.damage, RunDamage::LineTooLong);
    }
    // An undo counts the record it rewrote: the run listed as undone from its counts.
    {
        ThreeFileRun run;
        ASSERT_TRUE(UndoRun(run.place, run.id).Complete());
        const auto counts = nlohmann::json::parse(Text(run.place.root / run.id / "run.counts"));
        EXPECT_EQ(counts.at("files"), 3);
        EXPECT_EQ(counts.at("restored"), 3);
        const RunRecord listed = ListRuns(run.place).at(0);
        EXPECT_TRUE(listed.Undone());
        EXPECT_EQ(listed.RestoredCount(), 3u);
    }
}

// A record as this version writes it, kept byte for byte: whatever changes in
// the reader, a run of today undoes as it did when it was made.
TEST(HistoryRecord, ARecordOfTodaysFormatIsUndoneAsItWasWritten) {
    TempDir dir;
    TempDir home;
    const HistoryPlace place{home / "history", {}, {}};
    const fs::path folder = place.root / "20261219-101500";
    const Bytes a = ImageBytes(MakeImage('5', '1', kKindParameterSet));
    const Bytes b = ImageBytes(MakeImage('4', '2', kKindBackup));
    const Bytes written = ImageBytes(MakeImage('6', '0', kKindParameterSet));
    WriteBytes(dir / "a.set", written);
    WriteBytes(dir / "b.par", written);
    WriteBytes(dir / "c.set", written);  // marked as not replaced: left alone
    Bytes pack = a;
    pack.insert(pack.end(), b.begin(), b.end());
    WriteBytes(folder / "originals.pack", pack);
    const auto line = [&](int n, const fs::path& path, std::size_t offset, const Bytes& original) {
        // The path as JSON writes it (a Windows path's backslashes escaped).
        return R"({"n":)" + std::to_string(n) + R"(,"path":)" + nlohmann::json(PathText(path)).dump() + R"(,"offset":)" +
               std::to_string(offset) + R"(,"size":)" + std::to_string(original.size()) + R"(,"sha256Before":")" +
               Sha256Hex(original) + R"(","sizeWritten":)" + std::to_string(written.size()) +
               R"(,"sha256Written":")" + Sha256Hex(written) + "\"}\n";
    };
    const std::string head = R"({"format":3,"kind":"batch","started":"2026-12-19T10:15:00Z","paths":[)" +
                             nlohmann::json(PathText(dir.path())).dump() + "]}\n";
    Write(folder / "run.json", head + line(0, dir / "a.set", 0, a) + line(1, dir / "c.set", a.size(), a) +
                                   R"({"notReplaced":1})" "\n" + line(2, dir / "b.par", a.size(), b) +
                                   R"({"end":"2026-12-19T10:15:02Z"})" "\n");

    const auto listed = ListRuns(place);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_FALSE(listed.front().Damaged()) << listed.front().damaged;
    EXPECT_FALSE(listed.front().PartlyDamaged());
    EXPECT_EQ(listed.front().started, "2026-12-19T10:15:00Z");
    EXPECT_EQ(listed.front().FileCount(), 2u);
    EXPECT_EQ(NewestUndoable(place)->id, "20261219-101500");
    const UndoReport undo = UndoRun(place, "20261219-101500");
    EXPECT_TRUE(undo.Complete());
    EXPECT_EQ(undo.RestoredNow(), 2u);
    EXPECT_EQ(ReadBytes(dir / "a.set"), a);
    EXPECT_EQ(ReadBytes(dir / "b.par"), b);
    EXPECT_EQ(ReadBytes(dir / "c.set"), written);
    // Rewritten in its format, a line per file, each marked as restored.
    const std::vector<std::string> lines = LinesOf(Text(folder / "run.json"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(nlohmann::json::parse(lines[0]).at("format"), 3);
    EXPECT_TRUE(nlohmann::json::parse(lines[0]).contains("undone"));
    EXPECT_TRUE(nlohmann::json::parse(lines[1]).contains("restored"));
    EXPECT_EQ(nlohmann::json::parse(lines[2]).at("path"), PathText(dir / "b.par"));
    EXPECT_TRUE(ListRuns(place).front().Undone());
}

}  // namespace
}  // namespace morvane
