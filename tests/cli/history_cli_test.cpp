// morvane-cli's history and undo, run as a user runs them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "runs/Runs.h"
#include "runs/SampleCard.h"
#include "support/HistoryFolder.h"
#include "support/RunCli.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Snapshot = std::map<std::string, std::vector<std::uint8_t>>;

// Every file below `folder`, by its path below it.
Snapshot Files(const fs::path& folder) {
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).generic_string()] = ReadBytes(entry.path());
    return files;
}

std::size_t RunFolders(const fs::path& history) {
    std::error_code ec;
    if (!fs::exists(history, ec)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(history), fs::directory_iterator()));
}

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
    ASSERT_NE(Files(card), demo);

    const CliResult undo = RunCli("undo --lang en", dir.path());
    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(Files(card), demo);
    EXPECT_NE(undo.out.find("Memory card " + card.string() + ", 4 file(s)\n"), std::string::npos) << undo.out;
    EXPECT_NE(undo.out.find("Restored: "), std::string::npos) << undo.out;
    EXPECT_NE(undo.out.find("\n4 of 4 file(s) restored\n"), std::string::npos) << undo.out;

    // Nothing is left to undo; undoing the run by name changes nothing.
    const CliResult nothing = RunCli("undo --lang en", dir.path());
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.out, "No conversion to undo\n");
    const auto list = nlohmann::json::parse(RunCli("history --json", dir.path()).out);
    ASSERT_EQ(list.at("runs").size(), 1u);
    const auto& run = list.at("runs")[0];
    EXPECT_EQ(run.at("kind"), "card");
    EXPECT_EQ(run.at("drive"), card.string());
    EXPECT_EQ(run.at("files"), 4);
    EXPECT_EQ(run.at("undone"), true);
    const CliResult again = RunCli("undo --lang en " + run.at("id").get<std::string>(), dir.path());
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("Already restored: "), std::string::npos) << again.out;
    EXPECT_EQ(Files(card), demo);
}

TEST(HistoryCli, ListsRunsNewestFirstAndUndoesTheNewestNotYetUndone) {
    HistoryFolder history;
    TempDir dir;
    WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
    WriteImage(dir / "b" / "b.par", MakeImage('4', '1', kKindBackup));
    WriteImage(dir / "b" / "c.set", MakeImage('5', '0', kKindParameterSet));
    const auto before = Files(dir.path());
    ASSERT_EQ(RunCli("convert " + Quote((dir / "a.set").string()), dir.path()).exitCode, 0);
    ASSERT_EQ(RunCli("convert --jobs 2 " + Quote((dir / "b").string()), dir.path()).exitCode, 0);

    const CliResult text = RunCli("history --lang en", dir.path());
    EXPECT_EQ(text.exitCode, 0);
    const std::size_t batch = text.out.find("Several files: " + (dir / "b").string() + ", 2 file(s)\n");
    const std::size_t single = text.out.find("Single file " + (dir / "a.set").string() + ", 1 file(s)\n");
    EXPECT_LT(batch, single) << text.out;
    EXPECT_NE(single, std::string::npos) << text.out;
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
    EXPECT_NE(ReadBytes(dir / "a.set"), before.at("a.set"));
    const auto list = nlohmann::json::parse(RunCli("history --json", dir.path()).out);
    EXPECT_EQ(list.at("runs")[0].at("restored"), 1);
    EXPECT_EQ(list.at("runs")[0].at("undone"), false);
    EXPECT_EQ(list.at("runs")[1].at("kind"), "single file");

    // The older run by its id; a file that cannot be written is named with the system's reason.
    const std::string olderId = list.at("runs")[1].at("id").get<std::string>();
    fs::permissions(dir / "a.set", fs::perms::owner_read);
    const CliResult refused = RunCli("undo --lang en " + olderId, dir.path());
    fs::permissions(dir / "a.set", fs::perms::owner_all);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find("File cannot be written, not restored: " + (dir / "a.set").string() + "\nReason: "),
              std::string::npos)
        << refused.out;
    EXPECT_NE(ReadBytes(dir / "a.set"), before.at("a.set"));
    const CliResult older = RunCli("undo " + olderId, dir.path());
    EXPECT_EQ(older.exitCode, 0) << older.out;
    EXPECT_EQ(ReadBytes(dir / "a.set"), before.at("a.set"));
    EXPECT_EQ(RunCli("undo --lang en 20000101-000000", dir.path()).out,
              "Run not found in the history: 20000101-000000\n");
}

TEST(HistoryCli, NoHistoryWhereNothingIsWrittenOrItIsTurnedOff) {
    HistoryFolder history;
    TempDir dir;
    const fs::path card = dir / "CARD";
    WriteImage(card / "BACKUP" / "BACKUP01.PAR", MakeImage('4', '1'));
    WriteImage(card / "PARASET" / "1.SET", MakeImage('5', '1', kKindParameterSet));
    const std::string cardArg = Quote(card.string());
    for (const std::string& command :
         {"convert --check " + cardArg, "info " + cardArg, "convert --check " + Quote((card / "PARASET/1.SET").string()),
          "card --no-history " + cardArg}) {
        SCOPED_TRACE(command);
        RunCli(command, dir.path());
        EXPECT_EQ(RunFolders(history.path()), 0u);
    }
    // Converted by the last; another run finds them up to date and keeps nothing.
    ASSERT_EQ(ReadBytes(card / "BACKUP" / "BACKUP01.PAR")[2], '6');
    EXPECT_EQ(RunCli("convert " + cardArg, dir.path()).exitCode, 0);
    EXPECT_EQ(RunFolders(history.path()), 0u);
    const CliResult none = RunCli("history --lang en", dir.path());
    EXPECT_EQ(none.out, "No conversions in the history: " + history.path().string() + "\n");

    WriteImage(dir / "x.set", MakeImage('5', '1', kKindParameterSet));
    EXPECT_EQ(RunCli("convert --no-history " + Quote((dir / "x.set").string()), dir.path()).exitCode, 0);
    EXPECT_EQ(RunFolders(history.path()), 0u);
}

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

// The history folder is a name like any other: its line in `history` cannot
// forge run lines or drive the terminal, and the JSON names it exactly.
TEST(HistoryCli, TheFolderIsShownEscapedAndNamedExactlyInTheJson) {
    const std::string name = "hist\xE9\nFake run\x1B[2J";
    HistoryFolder history(name);
    TempDir dir;
    const std::string shown = "hist\\xE9\\nFake run\\x1B[2J";
    const std::string folder = (history.path().parent_path() / "").string();

    const CliResult none = RunCli("history --lang en", dir.path());
    EXPECT_EQ(none.out, "No conversions in the history: " + folder + shown + "\n");

    WriteImage(dir / "x.set", MakeImage('5', '1', kKindParameterSet));
    ASSERT_EQ(RunCli("convert " + Quote((dir / "x.set").string()), dir.path()).exitCode, 0);
    const CliResult list = RunCli("history --lang en", dir.path());
    EXPECT_EQ(list.out.substr(0, list.out.find('\n') + 1), "History: " + folder + shown + "\n") << list.out;
    EXPECT_EQ(list.out.find('\x1B'), std::string::npos);

    const auto json = nlohmann::json::parse(RunCli("history --json", dir.path()).out);
    EXPECT_EQ(json.at("folder"), folder + "hist\\xE9\nFake run\x1B[2J");
    const auto bytes = BytesFromHex(json.at("folderBytes").get<std::string>());
    EXPECT_EQ(bytes, history.path().string());
    EXPECT_EQ(json.at("runs").size(), 1u);
}

}  // namespace
}  // namespace morvane
