// morvane-cli's history and undo, run as a user runs them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "runs/HistoryPrune.h"
#include "runs/Runs.h"
#include "runs/SampleCard.h"
#include "support/HistoryFolder.h"
#include "support/RunCli.h"
#include "support/ScratchMount.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Snapshot = std::map<std::string, std::vector<std::uint8_t>>;

// Every file below `folder`, by its path below it.
Snapshot Files(const fs::path& folder) {
    Snapshot files;
    // Keys use forward slashes on every platform, so lookups such as "b/b.par" work on Windows
    // too. The iterator throws on a folder it cannot read, so the test fails rather than comparing
    // a shortened snapshot. Empty folders leave no key.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).generic_string()] = ReadBytes(entry.path());
    return files;
}

// Counts run folders, not files lying beside them. A history that does not exist yet gives 0; the
// check comes first because directory_iterator would throw on it.
std::size_t RunFolders(const fs::path& history) {
    std::error_code ec;
    if (!fs::exists(history, ec)) return 0;
    return static_cast<std::size_t>(std::count_if(fs::directory_iterator(history), fs::directory_iterator(),
                                                  [](const fs::directory_entry& entry) { return entry.is_directory(); }));
}

// Goes the whole way round through the command line: make the card, convert it, undo it, then ask
// again. Comparing snapshots covers names as well as bytes, so a file added or left behind on the
// card fails the test too.
TEST(HistoryCli, TheDemoCardConvertedAndUndoneIsTheDemoCardAgain) {
    HistoryFolder history;
    TempDir dir;
    const fs::path card = dir / "C";
    const std::string cardArg = Quote(card.string());
    ASSERT_EQ(RunCli("sample-card " + cardArg, dir.path()).exitCode, 0);
    const Snapshot demo = Files(card);
    // The demo card holds a broken file, so the card run ends with 1.
    const CliResult converted = RunCli("card " + cardArg, dir.path());
    EXPECT_EQ(converted.exitCode, 1) << converted.out;
    // Without this the comparison after the undo would also hold for a conversion that did
    // nothing.
    ASSERT_NE(Files(card), demo);

    // The expected messages are English, so the language is fixed on the command line instead of
    // being left to the machine's settings.
    const CliResult undo = RunCli("undo --lang en", dir.path());
    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(Files(card), demo);
    EXPECT_NE(undo.out.find("Memory card " + card.string() + ", 4 file(s)\n"), std::string::npos) << undo.out;
    EXPECT_NE(undo.out.find("Restored: "), std::string::npos) << undo.out;
    EXPECT_NE(undo.out.find("\n4 of 4 file(s) restored\n"), std::string::npos) << undo.out;

    // Nothing is left to undo; undoing the run by name changes nothing.
    const CliResult nothing = RunCli("undo --lang en", dir.path());
    // Asking for the newest run when none is left is an error with code 1, while naming a run
    // already undone, as further down, ends with 0.
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.err, "morvane-cli: No conversion to undo\n");
    const auto list = nlohmann::json::parse(RunCli("history --json", dir.path()).out);
    ASSERT_EQ(list.at("runs").size(), 1u);
    const auto& run = list.at("runs")[0];
    EXPECT_EQ(run.at("kind"), "card");
    EXPECT_EQ(run.at("drive"), card.string());
    EXPECT_EQ(run.at("files"), 4);
    EXPECT_EQ(run.at("undone"), true);
    // The id comes from the JSON listing because it is made while the run goes and the test cannot
    // know it beforehand.
    const CliResult again = RunCli("undo --lang en " + run.at("id").get<std::string>(), dir.path());
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("Already restored: "), std::string::npos) << again.out;
    EXPECT_EQ(Files(card), demo);
}

// A file 400 characters deep in a folder tree (past Windows' 260): found by
// info, the check and the conversion, converted and undone as any other.
TEST(HistoryCli, AFileFourHundredCharactersDeepIsFoundConvertedAndUndone) {
    HistoryFolder history;
    TempDir dir;
    const fs::path top = dir / "tree";
    fs::path folder = top;
    const std::string name = "deep.par";
    // Folders of up to 60 characters, each with its separator, fill the room left.
    for (std::size_t left = 400 - top.native().size() - 1 - name.size(); left > 0;) {
        // A piece counts one separator and the letters after it. With a top path of 40 characters,
        // `left` starts at 400 - 40 - 1 - 8 = 351: five pieces of 61 leave 46, which becomes a
        // separator and 45 letters.
        std::size_t piece = std::min<std::size_t>(61, left);
        // With 62 left, a piece of 61 would leave 1, room for a separator and no letter. Taking 60
        // leaves 2, a folder with a name of one letter.
        if (left - piece == 1) --piece;  // never a piece that is a separator alone
        folder /= std::string(piece - 1, 'n');
        left -= piece;
    }
    const fs::path deep = folder / name;
    // Guards the arithmetic above: with a shorter path the rest of the test would pass without
    // reaching the length it is about.
    ASSERT_EQ(deep.native().size(), 400u);
    WriteImage(deep, MakeImage('4', '1', kKindBackup));
    const auto original = ReadBytes(deep);
    const std::string shown = "== " + deep.string() + " ==\n";

    const CliResult info = RunCli("info --lang en " + Quote(top.string()), dir.path());
    EXPECT_EQ(info.exitCode, 0) << info.out << info.err;
    EXPECT_NE(info.out.find(shown), std::string::npos) << info.out;
    const CliResult check = RunCli("convert --check --lang en " + Quote(top.string()), dir.path());
    // 3: a file is left to convert.
    EXPECT_EQ(check.exitCode, 3) << check.out << check.err;
    EXPECT_NE(check.out.find(shown), std::string::npos) << check.out;
    // The check reports the file as waiting for conversion but must leave its bytes as they were.
    EXPECT_EQ(ReadBytes(deep), original);

    const CliResult converted = RunCli("convert --lang en " + Quote(top.string()), dir.path());
    EXPECT_EQ(converted.exitCode, 0) << converted.out << converted.err;
    EXPECT_NE(converted.out.find(shown), std::string::npos) << converted.out;
    EXPECT_NE(converted.out.find("\n1\tTotal files\n"), std::string::npos) << converted.out;
    EXPECT_NE(converted.out.find("\n1\tFiles converted\n"), std::string::npos) << converted.out;
    EXPECT_NE(ReadBytes(deep), original);

    const CliResult undo = RunCli("undo --lang en", dir.path());
    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_NE(undo.out.find("\n1 of 1 file(s) restored\n"), std::string::npos) << undo.out;
    EXPECT_EQ(ReadBytes(deep), original);
    // Listed through the platform: the C library's listing of MinGW ends at 260 characters.
    std::vector<fs::path> beside;
    std::string why;
    EXPECT_TRUE(ListFolder(folder, beside, why)) << why;
    // The expected list holds the bare file name, so one more entry in the folder, whatever its
    // name, fails the test.
    EXPECT_EQ(beside, std::vector<fs::path>{name}) << "a temporary file left beside it";
    // The temporary folder's removal lists folders through the C library too: the deep part goes first.
    std::error_code ec;
    fs::remove(deep, ec);
    // Goes from the innermost folder up to `top`, because fs::remove takes a folder only when it
    // is empty. Errors land in `ec` and are ignored, so clearing up cannot throw out of the test.
    for (fs::path at = folder; at != top; at = at.parent_path()) fs::remove(at, ec);
}

// Makes a single-file run and then a batch, so that the batch is the newest. The undo without an
// id must take the batch alone; the older run is then undone by its id, first refused by the
// system and then carried through.
TEST(HistoryCli, ListsRunsNewestFirstAndUndoesTheNewestNotYetUndone) {
    HistoryFolder history;
    TempDir dir;
    WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
    WriteImage(dir / "b" / "b.par", MakeImage('4', '1', kKindBackup));
    WriteImage(dir / "b" / "c.set", MakeImage('5', '0', kKindParameterSet));
    // Taken before the first conversion; the checks below look up single files in it by their path
    // under the temporary folder.
    const auto before = Files(dir.path());
    ASSERT_EQ(RunCli("convert " + Quote((dir / "a.set").string()), dir.path()).exitCode, 0);
    ASSERT_EQ(RunCli("convert --jobs 2 " + Quote((dir / "b").string()), dir.path()).exitCode, 0);

    const CliResult text = RunCli("history --lang en", dir.path());
    EXPECT_EQ(text.exitCode, 0);
    const std::size_t batch = text.out.find("Several files: " + (dir / "b").string() + ", 2 file(s)\n");
    const std::size_t single = text.out.find("Single file " + (dir / "a.set").string() + ", 1 file(s)\n");
    // Together with the next check this proves that both lines are there and in order: were the
    // batch line absent, its position would be npos, which is not less than anything.
    EXPECT_LT(batch, single) << text.out;
    EXPECT_NE(single, std::string::npos) << text.out;
    // rfind with position 0 looks at the start of the text only, so this asks whether the listing
    // begins with the folder's line and an empty line.
    EXPECT_EQ(text.out.rfind("History: " + history.path().string() + "\n\n", 0), 0u) << text.out;

    // A file changed since the run is named and left alone; exit 1.
    WriteImage(dir / "b" / "c.set", MakeImage('6', '1', kKindParameterSet));
    const auto changed = ReadBytes(dir / "b" / "c.set");
    const CliResult undo = RunCli("undo --lang en", dir.path());
    EXPECT_EQ(undo.exitCode, 1);
    EXPECT_NE(undo.out.find("Changed since the conversion, left alone: " + (dir / "b" / "c.set").string() + "\n"),
              std::string::npos)
        << undo.out;
    EXPECT_NE(undo.out.find("\n1 of 2 file(s) restored\n"), std::string::npos) << undo.out;
    EXPECT_EQ(ReadBytes(dir / "b" / "b.par"), before.at("b/b.par"));
    EXPECT_EQ(ReadBytes(dir / "b" / "c.set"), changed);
    // The older run must stay as it was: an undo without an id takes one run, even when it cannot
    // put back all of that run's files.
    EXPECT_NE(ReadBytes(dir / "a.set"), before.at("a.set"));
    const auto list = nlohmann::json::parse(RunCli("history --json", dir.path()).out);
    EXPECT_EQ(list.at("runs")[0].at("restored"), 1);
    // One of the two files was left alone, so the run is not counted as undone, although the undo
    // did restore the other.
    EXPECT_EQ(list.at("runs")[0].at("undone"), false);
    EXPECT_EQ(list.at("runs")[1].at("kind"), "single file");

    // The older run by its id; a file that cannot be written is named with the system's reason.
    const std::string olderId = list.at("runs")[1].at("id").get<std::string>();
    fs::permissions(dir / "a.set", fs::perms::owner_read);
    const CliResult refused = RunCli("undo --lang en " + olderId, dir.path());
    // Write permission comes back before the expectations, because the second undo of the same run
    // below needs it.
    fs::permissions(dir / "a.set", fs::perms::owner_all);
    EXPECT_EQ(refused.exitCode, 1);
    // Matched only as far as "Reason: ", since the words after it come from the system and differ
    // between platforms.
    EXPECT_NE(refused.out.find("File cannot be written, not restored: " + (dir / "a.set").string() + "\nReason: "),
              std::string::npos)
        << refused.out;
    EXPECT_NE(ReadBytes(dir / "a.set"), before.at("a.set"));
    // A refused undo does not use up the run: once the file can be written, the same id restores
    // it.
    const CliResult older = RunCli("undo " + olderId, dir.path());
    EXPECT_EQ(older.exitCode, 0) << older.out;
    EXPECT_EQ(ReadBytes(dir / "a.set"), before.at("a.set"));
    EXPECT_EQ(RunCli("undo --lang en 20000101-000000", dir.path()).err,
              "morvane-cli: Run not found in the history: 20000101-000000\n");
}

TEST(HistoryCli, NoHistoryWhereNothingIsWrittenOrItIsTurnedOff) {
    HistoryFolder history;
    TempDir dir;
    const fs::path card = dir / "CARD";
    WriteImage(card / "BACKUP" / "BACKUP01.PAR", MakeImage('4', '1'));
    WriteImage(card / "PARASET" / "1.SET", MakeImage('5', '1', kKindParameterSet));
    const std::string cardArg = Quote(card.string());
    // The order matters. The first three commands only look, and need files that are still
    // unconverted to prove anything; the last one converts, and the step after the loop relies on
    // finding its files up to date.
    for (const std::string& command :
         {"convert --check " + cardArg, "info " + cardArg, "convert --check " + Quote((card / "PARASET/1.SET").string()),
          "card --no-history " + cardArg}) {
        SCOPED_TRACE(command);
        RunCli(command, dir.path());
        // Checked after each command, so a failure is reported with the command that left a folder
        // behind.
        EXPECT_EQ(RunFolders(history.path()), 0u);
    }
    // Converted by the last; another run finds them up to date and keeps nothing.
    ASSERT_EQ(ReadBytes(card / "BACKUP" / "BACKUP01.PAR")[2], '6');
    EXPECT_EQ(RunCli("convert " + cardArg, dir.path()).exitCode, 0);
    EXPECT_EQ(RunFolders(history.path()), 0u);
    const CliResult none = RunCli("history --lang en", dir.path());
    // Compares the whole output, so a listing of an empty history is this one line and nothing
    // else.
    EXPECT_EQ(none.out, "No conversions in the history: " + history.path().string() + "\n");

    WriteImage(dir / "x.set", MakeImage('5', '1', kKindParameterSet));
    EXPECT_EQ(RunCli("convert --no-history " + Quote((dir / "x.set").string()), dir.path()).exitCode, 0);
    EXPECT_EQ(RunFolders(history.path()), 0u);
}

// The original must be kept before a file is replaced. When it cannot be kept, the conversion of
// that file is given up and its bytes stay as they were.
TEST(HistoryCli, AHistoryThatCannotBeWrittenStopsTheConversion) {
    HistoryFolder history;
    TempDir dir;
    const auto original = MakeImage('5', '1', kKindParameterSet);
    WriteImage(dir / "x.set", original);
    // A file where the history folder would be.
    WriteImage(history.path(), original);
    const CliResult run = RunCli("convert --lang en " + Quote((dir / "x.set").string()), dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Original could not be kept in the history, file not converted: "), std::string::npos)
        << run.out;
    EXPECT_EQ(ReadBytes(dir / "x.set"), ImageBytes(original));
    fs::remove(history.path());
}

#ifndef _WIN32
// A command that hangs or crashes on a damaged history fails the test instead of stopping it.
const std::string kWithin = "timeout -s KILL 30";

// getline drops the line ends, and a final newline adds no empty line: "a\nb\n" gives two lines.
// Tests that count lines rely on this.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string TextOf(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Writes by length, not up to a terminator, so text with NUL bytes in it, such as the garbage case
// below, reaches the file whole.
void PutText(const fs::path& path, const std::string& text) {
    WriteBytes(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The runs of the history as `history --json` lists them, newest first.
std::vector<std::string> RunIds(const fs::path& scratch) {
    std::vector<std::string> ids;
    const auto list = nlohmann::json::parse(RunCli("history --json", scratch).out);
    for (const auto& run : list.at("runs")) ids.push_back(run.at("id").get<std::string>());
    return ids;
}

// The line `history` gives the run `id`; empty when there is none.
std::string RunLine(const std::string& listing, const std::string& id) {
    // The two spaces are part of the match, so an id that merely begins with `id` is not taken for
    // it.
    for (const std::string& line : LinesOf(listing))
        if (line.rfind(id + "  ", 0) == 0) return line;
    return {};
}

// The line of `run.json` in `folder` that records `name`, changed by `change`.
void ChangeRecordOf(const fs::path& folder, const std::string& name,
                    const std::function<std::string(const std::string& line)>& change) {
    std::string text;
    // A line is changed only when it holds both `"n":` and the name. The head line's `"number":`
    // does not contain `"n":`, so the head is kept even if a path in it includes the name. Each
    // line gets its newline back, so a shortened line does not run into the next one.
    for (const std::string& line : LinesOf(TextOf(folder / "run.json")))
        text +=
            (line.find("\"n\":") != std::string::npos && line.find(name) != std::string::npos ? change(line) : line) +
            "\n";
    PutText(folder / "run.json", text);
}

std::string WithNumbers(const std::string& line, std::initializer_list<std::pair<const char*, std::uint64_t>> numbers) {
    // An ordered object keeps the fields in the order they were written, so the new line differs
    // from the old one in the given numbers only. dump() without an indent stays on one line,
    // which a record read line by line needs.
    auto entry = nlohmann::ordered_json::parse(line);
    for (const auto& [name, value] : numbers) entry[name] = value;
    return entry.dump();
}

TEST(HistoryCli, ADamagedRunIsNamedAndPassedOverAndTheRestOfTheHistoryStillWorks) {
    // The newer of two runs (b.set and c.set) is spoilt; the older one (a.set) is sound.
    const struct {
        const char* name;
        std::function<void(const fs::path& folder)> spoil;
        const char* damaged;  // part of why the run is named damaged; nullptr: it is read
        const char* bLine;    // for a run that is read: what undo says of b.set; nullptr: b.set's record is not read
        bool asRoot;          // only root can give a folder away
        // A line that cannot be read (not the last one cut short by a crash):
        // named by undo, which exits 1 and never counts the run as undone.
        bool unreadable = false;
    } cases[] = {
        {"an entry with a huge size and offset",
         [](const fs::path& folder) {
             // A thousand million million bytes at an equal offset, far past the end of the pack.
             // The copy must be reported as missing or damaged without the size being believed
             // first.
             ChangeRecordOf(folder, "b.set", [](const std::string& line) {
                 return WithNumbers(line, {{"size", 1'000'000'000'000'000}, {"offset", 1'000'000'000'000'000}});
             });
         },
         nullptr, "Copy in the history missing or damaged, left alone: ", false},
        {"an entry with sizes at the end of the range",
         [](const fs::path& folder) {
             // The largest values 64 bits can hold. Added together they wrap round to 2^64 - 2, so
             // this case also covers range arithmetic that overflows.
             ChangeRecordOf(folder, "b.set", [](const std::string& line) {
                 return WithNumbers(line, {{"size", UINT64_MAX}, {"offset", UINT64_MAX}});
             });
         },
         nullptr, "Copy in the history missing or damaged, left alone: ", false},
        {"an entry with a huge size written",
         [](const fs::path& folder) {
             // Here the copy of the original is intact and only the size of the converted file is
             // wrong. The file on disk cannot have that size, so it counts as changed since the
             // conversion, which is a different message from the two cases above.
             ChangeRecordOf(folder, "b.set", [](const std::string& line) {
                 return WithNumbers(line, {{"sizeWritten", 1'000'000'000'000'000}});
             });
         },
         nullptr, "Changed since the conversion, left alone: ", false},
        {"a record line in the middle cut in half",
         [](const fs::path& folder) {
             // Half an entry is not valid JSON, but it still ends with a newline, and the line for
             // c.set after it is whole. That sets it apart from a last line cut short by a crash.
             ChangeRecordOf(folder, "b.set", [](const std::string& line) { return line.substr(0, line.size() / 2); });
         },
         nullptr, nullptr, false, true},
        {"a FIFO named run.json",
         [](const fs::path& folder) {
             // Opening a FIFO for reading blocks until a writer comes, and none does here. Its
             // kind has to be checked without such an open, else the command hangs until the time
             // limit kills it.
             fs::remove(folder / "run.json");
             ASSERT_EQ(::mkfifo((folder / "run.json").c_str(), 0600), 0);
         },
         "run.json: not a regular file", nullptr, false},
        {"run.json a link to /dev/zero",
         [](const fs::path& folder) {
             // /dev/zero never ends and never yields a newline, so reading it line by line would
             // go on without limit. The link itself must be the reason for refusal.
             fs::remove(folder / "run.json");
             fs::create_symlink("/dev/zero", folder / "run.json");
         },
         "run.json: a symbolic link", nullptr, false},
        {"run.json with a line over the size limit",
         [](const fs::path& folder) {
             const fs::path record = folder / "run.json";
             GrowTo(record, fs::file_size(record) + (std::uintmax_t{64} << 20) + 1);
         },
         "run.json: line 5 longer than 67108864 bytes", nullptr, false},
        {"garbage bytes",
         [](const fs::path& folder) { PutText(folder / "run.json", std::string("\x00\xFF\x1B[2J{\"n\":", 12)); },
         "not a run record", nullptr, false},
        {"an unknown format",
         [](const fs::path& folder) {
             // Only the first line is replaced; the entries below it stay sound, so the format
             // number alone decides the outcome.
             std::string text = TextOf(folder / "run.json");
             text.replace(0, text.find('\n'), R"({"format":99,"kind":"batch","started":"2026-01-01T12:00:00Z"})");
             PutText(folder / "run.json", text);
         },
         "format 99 not known to this version", nullptr, false},
        {"a head that is not an object",
         [](const fs::path& folder) {
             // Valid JSON of the wrong type: the head parses as an array, so it must be refused
             // for what it is and not for a syntax error.
             std::string text = TextOf(folder / "run.json");
             text.replace(0, text.find('\n'), R"(["format",3])");
             PutText(folder / "run.json", text);
         },
         "not a run record", nullptr, false},
        {"a head nested half a million deep",
         [](const fs::path& folder) {
             // The brackets match, so this is well-formed JSON, and at about a million bytes it is
             // well under the line limit. Only the depth is unusual: a parser that calls itself
             // for each level would run out of stack.
             PutText(folder / "run.json", std::string(500'000, '[') + std::string(500'000, ']') + "\n");
         },
         "no run description", nullptr, false},
        {"a run folder anyone may write to", [](const fs::path& folder) { fs::permissions(folder, fs::perms::all); },
         "its folder cannot be trusted: others may write to it", nullptr, false},
        {"a run folder of another user",
         [](const fs::path& folder) { ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0); },
         "its folder cannot be trusted: it belongs to another user (uid 65534)", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that needs root is passed over with `continue` and a message. GTEST_SKIP would
        // return from the test and drop the cases after it.
        if (c.asRoot && ::geteuid() != 0) {
            std::cout << "passed over (needs root): " << c.name << '\n';
            continue;
        }
        // Declared inside the loop, so each case starts with a history of its own and a spoilt
        // folder does not carry over to the next.
        HistoryFolder history;
        TempDir dir;
        // Handed to RunCli in place of `dir`, so that `dir` holds the data files alone and its
        // snapshots can be compared whole.
        TempDir scratch;
        const fs::path a = dir / "old" / "a.set";
        const fs::path b = dir / "new" / "b.set";
        const fs::path c2 = dir / "new" / "c.set";
        WriteImage(a, MakeImage('5', '1', kKindParameterSet));
        WriteImage(b, MakeImage('5', '2', kKindParameterSet));
        WriteImage(c2, MakeImage('4', '1', kKindParameterSet));
        const Snapshot originals = Files(dir.path());
        ASSERT_EQ(RunCli("convert " + Quote(a.string()), scratch.path()).exitCode, 0);
        ASSERT_EQ(RunCli("convert --jobs 1 " + Quote((dir / "new").string()), scratch.path()).exitCode, 0);
        const std::vector<std::string> ids = RunIds(scratch.path());
        // The listing is newest first, so ids[0] is the batch to be spoilt and ids[1] the single
        // file.
        ASSERT_EQ(ids.size(), 2u);
        const std::string& newer = ids[0];
        const std::string& older = ids[1];
        // Taken before the history is spoilt, and compared later to show which files an undo left
        // alone.
        const Snapshot converted = Files(dir.path());
        c.spoil(history.path() / newer);

        const CliResult list = RunCli("history --lang en", scratch.path(), kWithin);
        // A damaged run does not make the listing fail: it is named on its own line and the sound
        // one is still shown.
        EXPECT_EQ(list.exitCode, 0) << list.out << list.err;
        const std::string olderLine = RunLine(list.out, older);
        EXPECT_NE(olderLine.find(", Single file " + a.string() + ", 1 file(s)"), std::string::npos) << list.out;
        const std::string newerLine = RunLine(list.out, newer);
        const CliResult undoNewer = RunCli("undo --lang en " + newer, scratch.path(), kWithin);
        // No case can restore b.set: either its run is refused, or its entry is unusable, or its
        // line cannot be read.
        EXPECT_EQ(ReadBytes(b), converted.at("new/b.set"));
        if (c.damaged) {
            EXPECT_EQ(newerLine, newer + "  [damaged, passed over (" + c.damaged + ")]") << list.out;
            EXPECT_EQ(undoNewer.exitCode, 1);
            EXPECT_EQ(undoNewer.err.rfind("morvane-cli: Run " + newer + " is damaged and passed over, nothing changed: ", 0), 0u)
                << undoNewer.err;
            EXPECT_NE(undoNewer.err.find(c.damaged), std::string::npos) << undoNewer.err;
            // A refused run is refused whole: c.set stays converted as well, although nothing was
            // done to its copy.
            EXPECT_EQ(Files(dir.path()), converted);
        } else {
            // Read as far as it can be trusted: a file its entry cannot put back is named and left alone.
            EXPECT_NE(newerLine.find(", Several files: " + (dir / "new").string() + ", " + (c.bLine ? "2" : "1") +
                                     " file(s)"),
                      std::string::npos)
                << list.out;
            // A run that is read ends with 1 as soon as one entry could not be used or read, even
            // though c.set was restored. The listing counts two files when b.set's entry parses
            // and one when its line is unreadable.
            EXPECT_EQ(undoNewer.exitCode, c.bLine || c.unreadable ? 1 : 0) << undoNewer.out;
            if (c.bLine) {
                EXPECT_NE(undoNewer.out.find(c.bLine + b.string() + "\n"), std::string::npos) << undoNewer.out;
            }
            if (c.unreadable) {
                EXPECT_NE(newerLine.find("[partly damaged: line(s) 2 of run.json cannot be read]"), std::string::npos)
                    << list.out;
                EXPECT_NE(undoNewer.out.find("Line 2 of the record cannot be read, whatever it names is not restored: " +
                                             (history.path() / newer / "run.json").string() + "\n"),
                          std::string::npos)
                    << undoNewer.out;
            }
            // One bad entry does not hold back the others of its run.
            EXPECT_EQ(ReadBytes(c2), originals.at("new/c.set"));
        }
        // Without an id: the newest sound run with a file to put back.
        const CliResult undo = RunCli("undo --lang en", scratch.path(), kWithin);
        EXPECT_EQ(ReadBytes(b), converted.at("new/b.set"));
        // A run that was only partly restored is still the newest one not undone, so it is taken
        // again and a.set stays converted. A run refused as damaged is stepped over instead, and
        // the older one is undone.
        if (c.bLine || c.unreadable) {
            EXPECT_EQ(undo.exitCode, 1) << undo.out;
            EXPECT_EQ(undo.out.rfind(newer + "  ", 0), 0u) << undo.out;
            EXPECT_EQ(ReadBytes(a), converted.at("old/a.set"));
        } else {
            EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
            EXPECT_EQ(undo.out.rfind(older + "  ", 0), 0u) << undo.out;
            EXPECT_EQ(ReadBytes(a), originals.at("old/a.set"));
        }
        // A FIFO or link is never read, so the history can still be listed as JSON.
        const CliResult json = RunCli("history --json", scratch.path(), kWithin);
        EXPECT_EQ(json.exitCode, 0);
        // Both runs are listed, the damaged one included, so a program reading the JSON sees it
        // too.
        EXPECT_EQ(nlohmann::json::parse(json.out, nullptr, false).at("runs").size(), 2u);
    }
}

// Each case makes one sound run first and then spoils only the history's root folder. Listing,
// undoing with and without an id, and keeping a new original must then all be refused for that one
// reason.
TEST(HistoryCli, AHistoryFolderThatCannotBeTrustedIsNeitherReadNorWritten) {
    // Whoever can write there could plant a run whose undo rewrites a file elsewhere.
    const struct {
        const char* name;
        std::function<void(const fs::path& root)> spoil;
        const char* why;
        bool asRoot;
    } cases[] = {
        {"writable by its group",
         [](const fs::path& root) { fs::permissions(root, fs::perms::group_write, fs::perm_options::add); },
         "others may write to it", false},
        {"writable by anyone",
         [](const fs::path& root) { fs::permissions(root, fs::perms::others_all, fs::perm_options::add); },
         "others may write to it", false},
        {"a link to a private folder",
         [](const fs::path& root) {
             // The link leads to the very folder that was accepted a moment before, so its
             // contents, owner and permissions are in order and the link is the only thing wrong.
             fs::rename(root, root.string() + ".real");
             fs::create_directory_symlink(root.string() + ".real", root);
         },
         "it is a symbolic link", false},
        {"another user's", [](const fs::path& root) { ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0); },
         "it belongs to another user (uid 65534)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asRoot && ::geteuid() != 0) {
            std::cout << "passed over (needs root): " << c.name << '\n';
            continue;
        }
        HistoryFolder history;
        TempDir dir;
        TempDir scratch;
        WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
        const auto original = MakeImage('5', '2', kKindParameterSet);
        WriteImage(dir / "b.set", original);
        ASSERT_EQ(RunCli("convert " + Quote((dir / "a.set").string()), scratch.path()).exitCode, 0);
        // Read before the folder is spoilt, because afterwards the listing is refused and the id
        // could not be found out.
        const std::string id = RunIds(scratch.path()).at(0);
        const auto converted = ReadBytes(dir / "a.set");
        c.spoil(history.path());
        // The full error text, the same for the listing and both undos. Comparing it whole shows
        // that nothing from inside the folder is printed along with it.
        const std::string refusal =
            "morvane-cli: History not read, its folder cannot be trusted: " + history.path().string() + " (" + c.why + ")\n";

        const CliResult list = RunCli("history --lang en", scratch.path());
        EXPECT_EQ(list.exitCode, 1);
        EXPECT_EQ(list.err, refusal);
        // The first item is made a std::string so that both have one type; a braced list of a
        // literal and a string could not be deduced.
        for (const std::string& undo : {std::string("undo --lang en"), "undo --lang en " + id}) {
            SCOPED_TRACE(undo);
            const CliResult refused = RunCli(undo, scratch.path());
            EXPECT_EQ(refused.exitCode, 1);
            EXPECT_EQ(refused.err, refusal);
            EXPECT_EQ(ReadBytes(dir / "a.set"), converted);
        }
        // Nor is an original kept there: the file is not converted, and says why.
        const CliResult convert = RunCli("convert --lang en " + Quote((dir / "b.set").string()), scratch.path());
        EXPECT_EQ(convert.exitCode, 1);
        EXPECT_NE(convert.out.find("Original could not be kept in the history, file not converted: " +
                                   history.path().string()),
                  std::string::npos)
            << convert.out;
        EXPECT_NE(convert.out.find(std::string("the history folder cannot be trusted: ") + c.why), std::string::npos)
            << convert.out;
        EXPECT_EQ(ReadBytes(dir / "b.set"), ImageBytes(original));
        // Still the one run made for a.set: the refused conversion leaves no folder of its own.
        EXPECT_EQ(RunFolders(history.path()), 1u);
    }
}

// The path goes into the run's record as it is and must come out escaped wherever it is shown. The
// name holds a newline, text in the form of a run line and a terminal sequence, so printing it raw
// would change the look of the output.
TEST(HistoryCli, HistoryAndUndoShowControlCharactersEscaped) {
    // A folder name that would forge a run line and clear the screen.
    HistoryFolder history;
    TempDir dir;
    TempDir scratch;
    const std::string name = "x\n20991231-235959  Several files: /forged, 9 file(s)\x1b[2J";
    const fs::path folder = dir / name;
    WriteImage(folder / "a.set", MakeImage('5', '1', kKindParameterSet));
    const auto original = ReadBytes(folder / "a.set");
    ASSERT_EQ(RunCli("convert " + Quote(folder.string()), scratch.path()).exitCode, 0);
    // As it must appear: the newline as a backslash and n, the escape byte as \x1B with capital
    // hex digits.
    const std::string shown = (dir / "x\\n20991231-235959  Several files: /forged, 9 file(s)\\x1B[2J").string();

    const CliResult list = RunCli("history --lang en", scratch.path());
    EXPECT_EQ(list.exitCode, 0);
    const auto lines = LinesOf(list.out);
    // The folder's line, an empty line and one run. A raw newline in the name would make a fourth
    // line.
    ASSERT_EQ(lines.size(), 3u) << list.out;
    EXPECT_NE(lines[2].find("Several files: " + shown + ", 1 file(s)"), std::string::npos) << lines[2];
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos);

    const CliResult undo = RunCli("undo --lang en", scratch.path());
    EXPECT_EQ(undo.exitCode, 0) << undo.out;
    EXPECT_EQ(undo.out.find('\x1b'), std::string::npos);
    for (const std::string& line : LinesOf(undo.out)) EXPECT_NE(line.rfind("20991231", 0), 0u) << line;
    EXPECT_NE(undo.out.find("Several files: " + shown + ", 1 file(s)\n"), std::string::npos) << undo.out;
    EXPECT_NE(undo.out.find("Restored: " + shown + "/a.set\n"), std::string::npos) << undo.out;
    // Escaping is for display only: the undo still finds the file under its real name.
    EXPECT_EQ(ReadBytes(folder / "a.set"), original);
    // Nor does a run id given on the command line come back raw.
    const CliResult unknown = RunCli("undo --lang en " + Quote("\x1b[2J\n20991231-235959"), scratch.path());
    // The unknown id is repeated in the error message, so it has to be escaped on that path as
    // well as in the listing.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "morvane-cli: Run not found in the history: \\x1B[2J\\n20991231-235959\n");
}

TEST(HistoryCli, ABatchWhoseHistoryFillsUpConvertsOnlyFilesThatCanBeUndone) {
    // The history on a small disk of its own: it fills up part way through the batch.
    ScratchMount disk("256k");
    // Mounting may not be possible where the test runs; it is then skipped with the reason, since
    // without a small disk the history would not fill up.
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    HistoryFolder history;
    // Only the history goes on the small disk. The files to convert and the scratch folder are
    // elsewhere, so running out of room strikes the history and not the conversions themselves.
    SetHistoryVariable((disk / "history").string());
    TempDir dir;
    TempDir scratch;
    const fs::path tree = dir / "tree";
    for (int i = 0; i < 30; ++i) {
        // Even numbers become backups named .par, odd ones parameter sets named .set: i = 0 gives
        // 100.par, i = 1 gives 101.set.
        DataImage image = MakeImage(i % 2 ? '5' : '4', '1', i % 2 ? kKindParameterSet : kKindBackup);
        // Serials from 1000 to 1029 make each file's bytes its own, so a file restored from
        // another one's copy would be noticed. Seal comes after the change.
        image.SetI32(block::kFrontSerial, 1000 + i);
        WriteImage(tree / (std::to_string(100 + i) + (i % 2 ? ".set" : ".par")), Seal(image));
    }
    const Snapshot originals = Files(tree);
    const CliResult run = RunCli("convert --json --jobs 2 --lang en " + Quote(tree.string()), scratch.path());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const auto report = nlohmann::json::parse(run.out);
    ASSERT_EQ(report.at("files").size(), 30u);
    std::size_t converted = 0;
    for (const auto& file : report.at("files")) {
        const std::string entry = fs::path(file.at("path").get<std::string>()).filename().string();
        SCOPED_TRACE(entry);
        // There are two outcomes and nothing between: converted with new bytes, or failed with a
        // reason and the old bytes. The undo below relies on this.
        if (file.at("outcome") == "converted") {
            ++converted;
            EXPECT_NE(ReadBytes(tree / entry), originals.at(entry));
        } else {
            EXPECT_EQ(file.at("outcome"), "failed");
            // A reason that is absent reads as an empty string here, so it fails the check just as
            // an empty one does.
            EXPECT_FALSE(file.value("reason", std::string()).empty()) << file.dump();
            EXPECT_EQ(ReadBytes(tree / entry), originals.at(entry));
        }
    }
    // Else the disk was not small enough to show anything.
    EXPECT_GT(converted, 0u);
    EXPECT_LT(converted, 30u);
    // The summary must agree with the outcomes counted file by file.
    EXPECT_EQ(report.at("counters").at("converted"), converted);

    const CliResult undo = RunCli("undo --lang en", scratch.path());
    EXPECT_EQ(undo.exitCode, 0) << undo.out;
    // As many restored as were converted: no file was changed without its original being safely in
    // the history.
    EXPECT_NE(undo.out.find(std::to_string(converted) + " of " + std::to_string(converted) + " file(s) restored"),
              std::string::npos)
        << undo.out;
    EXPECT_EQ(Files(tree), originals);
}

// Fifty runs made while the clock was a year ahead (their folders made here,
// as those runs left them), then the clock set back: the two runs made after
// are the newest, listed first, undone first, and neither is pruned.
TEST(HistoryCli, RunsMadeAfterTheClockWasSetBackAreTheNewest) {
    using namespace std::chrono;
    HistoryFolder history;
    TempDir dir;
    // Formats in UTC, for both the folder names and the "Z" times in the records. The longest
    // result, such as 2030-01-01T00:00:00Z, has 20 characters and fits the buffer.
    const auto text = [](const char* format, system_clock::time_point when) {
        const std::time_t t = system_clock::to_time_t(when);
        std::tm utc{};
        gmtime_r(&t, &utc);
        char buffer[32];
        std::strftime(buffer, sizeof buffer, format, &utc);
        return std::string(buffer);
    };
    const std::string hash(64, '0');
    std::vector<std::string> ahead;
    for (int i = 0; i < 50; ++i) {
        // One second more each time round gives every run a folder name of its own, in rising
        // order.
        const auto when = system_clock::now() + days{365} + seconds{i};
        ahead.push_back(text("%Y%m%d-%H%M%S", when));
        const fs::path folder = history.path() / ahead.back();
        fs::create_directories(folder);
        // By folder name and start time these runs would come before the two made below; `number`
        // counts them from 1 to 50 in the order they were made. Each has one entry that has not
        // been undone.
        PutText(folder / "run.json", "{\"format\":3,\"number\":" + std::to_string(i + 1) +
                                         ",\"kind\":\"single file\",\"started\":\"" + text("%Y-%m-%dT%H:%M:%SZ", when) +
                                         "\",\"paths\":[\"/ahead.set\"]}\n"
                                         "{\"n\":0,\"path\":\"/ahead.set\",\"offset\":0,\"size\":0,\"sha256Before\":\"" +
                                         hash + "\",\"sizeWritten\":0,\"sha256Written\":\"" + hash + "\"}\n");
        // Empty, which agrees with the offset 0 and size 0 in the entry.
        PutText(folder / "originals.pack", "");
    }
    WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
    WriteImage(dir / "b.set", MakeImage('5', '1', kKindParameterSet));
    const auto before = Files(dir.path());
    ASSERT_EQ(RunCli("convert " + Quote((dir / "a.set").string()), dir.path()).exitCode, 0);
    ASSERT_EQ(RunCli("convert " + Quote((dir / "b.set").string()), dir.path()).exitCode, 0);

    std::istringstream ids(RunCli("history --ids", dir.path()).out);
    std::vector<std::string> listed;
    for (std::string id; std::getline(ids, id);) listed.push_back(id);
    // 50 prepared runs and 2 new ones make 52, of which 50 are kept.
    ASSERT_EQ(listed.size(), 50u);  // the two oldest of the fifty pruned
    // After the two new runs come the prepared ones from last to first. Ending at rend() - 2
    // leaves out ahead[0] and ahead[1], so 48 remain, from ahead[49] down to ahead[2].
    EXPECT_EQ(std::vector<std::string>(listed.begin() + 2, listed.end()),
              std::vector<std::string>(ahead.rbegin(), ahead.rend() - 2));
    const auto list = nlohmann::json::parse(RunCli("history --json", dir.path()).out);
    EXPECT_EQ(list.at("runs")[0].at("paths"), nlohmann::json::array({(dir / "b.set").string()}));
    EXPECT_EQ(list.at("runs")[1].at("paths"), nlohmann::json::array({(dir / "a.set").string()}));
    // The new run records the real time and is not moved forward to follow the older ones; its
    // place at the top does not come from a changed date.
    EXPECT_EQ(list.at("runs")[0].at("started").get<std::string>().substr(0, 4),
              text("%Y", system_clock::now()).substr(0, 4));

    const CliResult undo = RunCli("undo", dir.path());
    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(ReadBytes(dir / "b.set"), before.at("b.set"));
    // The first undo takes b.set only; a.set belongs to the run before it and waits for the second
    // undo.
    EXPECT_NE(ReadBytes(dir / "a.set"), before.at("a.set"));
    EXPECT_EQ(RunCli("undo", dir.path()).exitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "a.set"), before.at("a.set"));
}

// Has two parts. In the loop the old run has no file to put back, so it may go and the new run
// reports its removal. After the loop the old run still has a file to restore, so it stays and the
// report is about the limit being passed.
TEST(HistoryCli, ARunThatRemovesOlderRunsForTheSizeLimitSaysSo) {
    // An older run whose pack (sparse, so that the test stays small) takes the whole limit.
    const struct {
        const char* name;
        std::string command;  // on the file, folder or card `%`
        bool json;            // the notice goes to the error output, outside the document
    } cases[] = {
        {"single file", "convert --lang en %/card/PARASET/1.SET", false},
        {"batch", "convert --lang en %/card", false},
        {"batch as JSON", "convert --json --lang en %/card", true},
        {"card", "card --lang en %/card", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFolder history;
        TempDir dir;
        TempDir scratch;
        const fs::path old = history.path() / "20200101-000000";
        fs::create_directories(old);
        // A head and an end without an entry between them: a finished run with nothing to restore,
        // which is what allows it to be removed.
        PutText(old / "run.json",
                "{\"format\":3,\"kind\":\"batch\",\"started\":\"2020-01-01T00:00:00Z\",\"paths\":[\"/old\"]}\n"
                "{\"end\":\"2020-01-01T00:00:01Z\"}\n");
        PutText(old / "originals.pack", "");
        // 500,000,000 bytes is the whole limit of 500 MB, so the original kept by the new run is
        // enough to go over it.
        GrowTo(old / "originals.pack", 500'000'000);
        WriteImage(dir / "card" / "PARASET" / "1.SET", MakeImage('5', '1', kKindParameterSet));
        std::string command = c.command;
        // Only the folder is quoted; the shell joins it to the unquoted rest, such as
        // /card/PARASET/1.SET, as one argument.
        command.replace(command.find('%'), 1, Quote(dir.path().string()));
        const CliResult run = RunCli(command, scratch.path());
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string notice = "1 older run(s) removed from the history to stay within 500 MB\n";
        const std::string& told = c.json ? run.err : run.out;
        // Must stop the test here: with a shorter output the subtraction below would wrap round to
        // a huge position and substr would throw.
        ASSERT_GE(told.size(), notice.size()) << told;
        // Compares the end of the output, so the notice has to be the last thing printed.
        EXPECT_EQ(told.substr(told.size() - notice.size()), notice) << told;
        if (c.json) {
            // Parsed with exceptions off, so broken JSON gives a discarded value and a plain test
            // failure. The notice mixed into the document would show up here.
            EXPECT_FALSE(nlohmann::json::parse(run.out, nullptr, false).is_discarded()) << run.out;
        }
        EXPECT_FALSE(fs::exists(old));
        // What remains is the run just made, which is not removed to meet the limit.
        EXPECT_EQ(RunFolders(history.path()), 1u);
        // A run that removes nothing says nothing of it.
        WriteImage(dir / "card" / "PARASET" / "1.SET", MakeImage('5', '1', kKindParameterSet));
        // The file was put back to its old form just before, so this run converts again and keeps
        // an original, but has no need to remove a run.
        const CliResult next = RunCli(command, scratch.path());
        EXPECT_EQ(next.exitCode, 0);
        EXPECT_EQ((next.out + next.err).find("older run(s) removed"), std::string::npos);
    }
    // An older run with a file not put back is kept whatever its size: the
    // history goes over its limit, and the run says so in a line of its own.
    HistoryFolder history;
    TempDir dir;
    const fs::path old = history.path() / "20200101-000000";
    fs::create_directories(old);
    const std::string hash(64, '0');
    // Unlike the record in the loop, this one has an entry that is not undone. Its size matches
    // the pack made below.
    PutText(old / "run.json",
            "{\"format\":3,\"kind\":\"single file\",\"started\":\"2020-01-01T00:00:00Z\",\"paths\":[\"/old.set\"]}\n"
            "{\"n\":0,\"path\":\"/old.set\",\"offset\":0,\"size\":500000000,\"sha256Before\":\"" + hash +
                "\",\"sizeWritten\":16384,\"sha256Written\":\"" + hash + "\"}\n{\"end\":\"2020-01-01T00:00:01Z\"}\n");
    PutText(old / "originals.pack", "");
    GrowTo(old / "originals.pack", 500'000'000);
    WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
    const CliResult run = RunCli("convert --lang en " + Quote((dir / "a.set").string()), dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The new original adds less than a megabyte to 500,000,000 bytes, so the figure is rounded
    // up: 501, which makes it visibly more than the limit.
    const std::string notice = "\nThe history holds 501 MB, over its limit of 500 MB, to keep the last 2 run(s) not undone\n";
    ASSERT_GE(run.out.size(), notice.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - notice.size()), notice) << run.out;
    EXPECT_TRUE(fs::exists(old / "originals.pack"));
}

// morvane-cli started with its output going to `out`.
pid_t Spawn(const std::vector<std::string>& arguments, int out) {
    // Starts the program directly instead of through RunCli, because the caller needs its process
    // id to stop and continue it while it works. The caller must wait for the process, as ExitCode
    // does.
    const pid_t pid = ::fork();
    // The child never returns from this block: it either becomes morvane-cli or ends with 127.
    // _exit skips the exit handlers and the flushing of buffers copied from the test.
    if (pid == 0) {
        // A group of its own: stopped in a group that the kernel counts as
        // orphaned, it would get SIGHUP (and SIGCONT) as soon as another
        // child of the test ends.
        ::setpgid(0, 0);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        // execv wants pointers that are not const, hence the casts. The strings belong to
        // `arguments`, which outlives the call, and the list has to end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(MORVANE_CLI)};
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(MORVANE_CLI, argv.data());
        ::_exit(127);
    }
    return pid;
}

// Blocks until the process ends. One killed by a signal gives 1000 plus its number, so SIGKILL
// gives 1009, which no real exit code from 0 to 255 can be mistaken for.
int ExitCode(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

TEST(HistoryCli, ARunStillGoingInAnotherProcessIsNeitherUndoneNorPrunedMeanwhile) {
    HistoryFolder history;
    TempDir dir;
    TempDir scratch;
    const fs::path tree = dir / "tree";
    // Many groups of 32 (what a batch worker replaces together) on one
    // worker, so that the run is caught with a group replaced and the rest to
    // come; it is then frozen (SIGSTOP), so that nothing the test does races
    // the run however fast or busy the machine is.
    constexpr int kFiles = 400;
    constexpr int kGroup = 32;
    // Adding 1000 gives every name four digits, so f1000.set to f1399.set sort by name in the same
    // order as by number. That makes the first 32 the first group.
    const auto name = [](int i) { return "f" + std::to_string(1000 + i) + ".set"; };
    for (int i = 0; i < kFiles; ++i) {
        DataImage image = MakeImage('5', '1', kKindParameterSet);
        image.SetI32(block::kFrontSerial, 2000 + i);
        WriteImage(tree / name(i), Seal(image));
    }
    const Snapshot originals = Files(tree);
    // O_CLOEXEC closes this descriptor when the program starts; the copies made with dup2 do not
    // inherit the flag and stay open as its output.
    const int out = ::open((scratch / "run.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t child = Spawn({"convert", "--jobs", "1", "--lang", "en", tree.string()}, out);
    ::close(out);
    // The data files only: a temporary file of the run may be appearing beside them.
    const auto dataFiles = [&] {
        Snapshot files = Files(tree);
        // Drops names that do not end in .set or that begin with a dot, so that the comparison by
        // name below finds every entry among the originals.
        std::erase_if(files, [](const auto& entry) { return !entry.first.ends_with(".set") || entry.first[0] == '.'; });
        return files;
    };
    const auto replaced = [&] {
        const Snapshot now = dataFiles();
        return std::count_if(now.begin(), now.end(),
                             [&](const auto& entry) { return entry.second != originals.at(entry.first); });
    };
    // The polling loop reads only these 32 files. Reading all 400 on each turn would take longer
    // and could let the run get past the moment to stop it.
    const auto firstGroupReplaced = [&] {
        int count = 0;
        for (int i = 0; i < kGroup; ++i) {
            if (ReadBytes(tree / name(i)) != originals.at(name(i))) ++count;
        }
        return count;
    };
    bool stopped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!stopped && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG, 0 means that the child is still going. Had it ended, the test stops here
        // and shows what the run printed.
        ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the run ended before it was caught: "
                                                          << TextOf(scratch / "run.out");
        // Half a group, 16 files, is enough to know that replacing has begun, without waiting for
        // the last of them.
        if (firstGroupReplaced() >= kGroup / 2) {
            ASSERT_EQ(::kill(child, SIGSTOP), 0);
            // kill only sends the signal. Waiting with WUNTRACED returns once the child has really
            // stopped, and from then on the files and the record stand still.
            ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
            ASSERT_TRUE(WIFSTOPPED(status));
            stopped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(stopped);
    fs::path folder;
    std::error_code ec;
    // The history holds one run, so the folder found is that of the stopped one. Errors go to `ec`
    // and end the loop, and the check below catches a folder not found.
    for (fs::directory_iterator it(history.path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory()) folder = it->path();
    ASSERT_FALSE(folder.empty());
    const std::string record = TextOf(folder / "run.json");
    // A finished run has an end line in its record. Its absence shows that the run was stopped
    // half way.
    ASSERT_EQ(record.find("{\"end\""), std::string::npos) << "the run had ended";
    const std::string id = folder.filename().string();
    const Snapshot during = dataFiles();
    // An undo now would put those back and leave the rest converted later.
    ASSERT_GE(replaced(), kGroup / 2) << record;
    // At least 16 files replaced and fewer than 400: the run has changes that could be undone and
    // others still to make.
    ASSERT_LT(replaced(), kFiles) << record;

    const CliResult undo = RunCli("undo --lang en", scratch.path(), kWithin);
    EXPECT_EQ(undo.exitCode, 1);
    EXPECT_EQ(undo.err, "morvane-cli: Run " + id + " is still running, nothing changed; try again when it has ended\n");
    // Naming the run does not get past the refusal; the answer is the same as without an id.
    EXPECT_EQ(RunCli("undo --lang en " + id, scratch.path(), kWithin).err, undo.err);
    // Called directly with both figures at zero, which leaves no room for a run, yet none is
    // removed because this one is still going.
    EXPECT_EQ(PruneHistory({history.path(), {0, 0}}, {}), 0u);
    EXPECT_EQ(dataFiles(), during);
    // The refused undos and the pruning must not have written to the record that the stopped
    // process will go on adding to.
    EXPECT_EQ(TextOf(folder / "run.json"), record);
    // Has to come before the wait: a stopped process does not end, and waitpid would block for
    // good.
    ASSERT_EQ(::kill(child, SIGCONT), 0);
    EXPECT_EQ(ExitCode(child), 0) << TextOf(scratch / "run.out");

    // Ended, it is undone whole.
    const CliResult undone = RunCli("undo --lang en", scratch.path(), kWithin);
    EXPECT_EQ(undone.exitCode, 0) << undone.out;
    EXPECT_NE(undone.out.find("\n" + std::to_string(kFiles) + " of " + std::to_string(kFiles) + " file(s) restored\n"),
              std::string::npos)
        << undone.out;
    // Files replaced before the stop and after it all come back, so being stopped and asked about
    // did not cost the run an original.
    EXPECT_EQ(Files(tree), originals);
}
#endif

#ifndef _WIN32
// The history folder is a name like any other: its line in `history` cannot
// forge run lines or drive the terminal, and the JSON names it exactly. (A
// name of bytes that are not UTF-8 is a POSIX name; Windows names are UTF-16.)
TEST(HistoryCli, TheFolderIsShownEscapedAndNamedExactlyInTheJson) {
    const std::string name = "hist\xE9\nFake run\x1B[2J";
    HistoryFolder history(name);
    TempDir dir;
    // All three are escaped for display: the byte that is not UTF-8, the newline and the escape
    // byte.
    const std::string shown = "hist\\xE9\\nFake run\\x1B[2J";
    // Joining an empty name adds the trailing separator, so the shown name can simply be appended.
    const std::string folder = (history.path().parent_path() / "").string();

    const CliResult none = RunCli("history --lang en", dir.path());
    EXPECT_EQ(none.out, "No conversions in the history: " + folder + shown + "\n");

    // So is a path the run was given.
    const fs::path given = dir / "caf\xE9" / "x.set";
    WriteImage(given, MakeImage('5', '1', kKindParameterSet));
    ASSERT_EQ(RunCli("convert " + Quote(given.string()), dir.path()).exitCode, 0);
    const CliResult list = RunCli("history --lang en", dir.path());
    // Takes the first line only. A raw newline in the name would end it early and the comparison
    // would fail.
    EXPECT_EQ(list.out.substr(0, list.out.find('\n') + 1), "History: " + folder + shown + "\n") << list.out;
    EXPECT_EQ(list.out.find('\x1B'), std::string::npos);

    const auto json = nlohmann::json::parse(RunCli("history --json", dir.path()).out);
    // JSON text must be Unicode, so the byte E9 is written out as \xE9. The newline and the escape
    // byte are valid characters, which JSON escapes itself, and come back unchanged after parsing.
    EXPECT_EQ(json.at("folder"), folder + "hist\\xE9\nFake run\x1B[2J");
    // The text alone is not exact: a folder really named with a backslash, x, E and 9 would read
    // the same. The hex form carries the bytes of the name and settles which it is.
    const auto bytes = BytesFromHex(json.at("folderBytes").get<std::string>());
    EXPECT_EQ(bytes, history.path().string());
    ASSERT_EQ(json.at("runs").size(), 1u);
    const auto& run = json.at("runs").at(0);
    ASSERT_EQ(run.at("paths").size(), 1u);
    EXPECT_EQ(run.at("paths").at(0), (dir / "caf\\xE9" / "x.set").string());
    // Paths of a run follow the same rule as the folder: a readable form in `paths` and the exact
    // bytes at the same index in `pathsBytes`.
    EXPECT_EQ(BytesFromHex(run.at("pathsBytes").at(0).get<std::string>()), given.string());
}
#endif

}  // namespace
}  // namespace morvane
