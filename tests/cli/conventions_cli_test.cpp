// morvane-cli as scripts and users of other command-line tools expect it:
// usage errors in the user's language on standard error with exit status 2,
// help on request, the last of a repeated option, and the forms for scripts
// (--quiet, --files-from, card --json, history --ids, --check's status).
#include <gtest/gtest.h>

#include <sstream>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "support/HistoryFolder.h"
#include "support/RunCli.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Json = nlohmann::json;

// Counts occurrences that do not overlap: "\n\n" is found once in "\n\n\n". `part` must not be
// empty, because the search moves on by its length and would stay on the spot.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// `arguments` is everything after the program's name, as typed into a shell, so paths and empty
// arguments have to be quoted by whoever fills it in.
struct UsageCase {
    std::string arguments;
    std::string err;  // standard error, whole
};

TEST(Conventions, UsageErrorsAreWordedInTheLanguageAskedForAndExitWithTwo) {
    TempDir dir;
    // The quotes make an argument that is there but empty. Without them the shell would pass
    // nothing, and the cases below would meet "is missing" instead of "is empty".
    const std::string empty = Quote("");
    // The wording is German unless a valid --lang stands anywhere on the line, before or after the
    // error; "--lang xx" is therefore answered in German. The last line points to the general help
    // while no valid command is known, and to the help of the command once there is one.
    const UsageCase cases[] = {
        // An unknown command is named, with what it may have meant; nothing is run.
        {"konvert x.par",
         "morvane-cli: Unbekannter Befehl: konvert\nMeinten Sie:\n    convert\nDie Befehle: morvane-cli help\n"},
        {"--lang fr konvert x.par",
         "morvane-cli: Commande inconnue : konvert\nVouliez-vous dire :\n    convert\nLes commandes : morvane-cli help\n"},
        {"hist --lang en", "morvane-cli: Unknown command: hist\nDid you mean:\n    history\nThe commands: morvane-cli help\n"},
        {"frobnicate", "morvane-cli: Unbekannter Befehl: frobnicate\nDie Befehle: morvane-cli help\n"},
        {"help konvert",
         "morvane-cli: Unbekannter Befehl: konvert\nMeinten Sie:\n    convert\nDie Befehle: morvane-cli help\n"},
        {"--frob", "morvane-cli: Unbekannte Option: --frob\nDie Befehle: morvane-cli help\n"},
        // An error before --lang speaks its language too.
        {"convert --jobs abc --lang fr x.par",
         "morvane-cli: --jobs : pas un nombre de 1 à 64 : abc\nSes options : morvane-cli help convert\n"},
        {"info --jobs 0 x.par", "morvane-cli: --jobs: keine Zahl von 1 bis 64: 0\nDie Optionen: morvane-cli help info\n"},
        {"convert --lang en", "morvane-cli: PATH is missing\nIts options: morvane-cli help convert\n"},
        {"card", "morvane-cli: DRIVE fehlt\nDie Optionen: morvane-cli help card\n"},
        {"sample-card --lang fr", "morvane-cli: DIR manquant\nSes options : morvane-cli help sample-card\n"},
        {"convert --frob x.par", "morvane-cli: Unbekannte Option: --frob\nDie Optionen: morvane-cli help convert\n"},
        {"convert --lang en --josn x.par",
         "morvane-cli: Unknown option: --josn\nDid you mean:\n    --json\n    --jobs\nIts options: morvane-cli help convert\n"},
        {"convert x.par --lang", "morvane-cli: --lang: der Wert fehlt\nDie Optionen: morvane-cli help convert\n"},
        {"convert --lang xx x.par",
         "morvane-cli: --lang: keine der Sprachen de, en, fr: xx\nDie Optionen: morvane-cli help convert\n"},
        {"changes --jobs 99 x.par", "morvane-cli: --jobs: keine Zahl von 1 bis 64: 99\nDie Optionen: morvane-cli help changes\n"},
        {"changes --lang en", "morvane-cli: PATH is missing\nIts options: morvane-cli help changes\n"},
        {"drives extra", "morvane-cli: Unerwartetes Argument: extra\nDie Optionen: morvane-cli help drives\n"},
        // An empty path, folder or drive (an unset variable) would name the current folder.
        {"convert " + empty, "morvane-cli: PATH ist leer\nDie Optionen: morvane-cli help convert\n"},
        {"info --lang en x.par " + empty, "morvane-cli: PATH is empty\nIts options: morvane-cli help info\n"},
        {"sample-card " + empty, "morvane-cli: DIR ist leer\nDie Optionen: morvane-cli help sample-card\n"},
        {"card --lang fr " + empty, "morvane-cli: DRIVE est vide\nSes options : morvane-cli help card\n"},
        {"undo " + empty, "morvane-cli: RUN ist leer\nDie Optionen: morvane-cli help undo\n"},
        {"convert --backup-dir " + empty + " x.par",
         "morvane-cli: --backup-dir ist leer\nDie Optionen: morvane-cli help convert\n"},
        {"convert --files-from " + empty, "morvane-cli: --files-from ist leer\nDie Optionen: morvane-cli help convert\n"},
    };
    for (const UsageCase& c : cases) {
        // x.par is never created in `dir`. Status 2 therefore also shows that the arguments are
        // judged before any file is looked for, since a missing file would be a failure with
        // status 1.
        const CliResult run = RunCli(c.arguments, dir.path());
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        // The whole text is compared, so an additional warning or a changed line end fails as well
        // as a changed word.
        EXPECT_EQ(run.err, c.err) << c.arguments;
        // Standard output stays empty, so a script that redirects it does not take an error for a
        // result.
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    EXPECT_FALSE(fs::exists(dir / "BACKUP")) << "sample-card \"\" wrote nothing";
}

TEST(Conventions, HelpOnRequestAndAShortHelpWithoutACommand) {
    TempDir dir;
    // No command at all: how to call it and the commands, in the language asked for.
    const CliResult none = RunCli("", dir.path());
    // The text is help, so it goes to standard output and not to standard error, yet the status is
    // 2 because nothing was asked for. With --help the status is 0.
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.err, "");
    // rfind with position 0 can match only at the start, which makes it a test for "begins with"
    // that does not search the rest of the text.
    EXPECT_EQ(none.out.rfind("Aufruf: morvane-cli BEFEHL [OPTIONEN] [ARGUMENTE]\n\nBefehle:\n", 0), 0u) << none.out;
    // The line start, the indent and the blank after the name are part of what is searched, so
    // "card" is not satisfied by the line of "sample-card".
    for (const char* command : {"convert", "card", "info", "changes", "sample-card", "drives", "history", "undo", "help"})
        EXPECT_NE(none.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    EXPECT_NE(none.out.find("\nDie Optionen eines Befehls: morvane-cli help BEFEHL\n"), std::string::npos);
    const CliResult english = RunCli("--lang en", dir.path());
    EXPECT_EQ(english.out.rfind("Usage: morvane-cli COMMAND", 0), 0u) << english.out;

    // help [COMMAND] and /? are --help.
    const CliResult help = RunCli("--help", dir.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("convert"), std::string::npos);
    const std::pair<std::string, std::string> same[] = {
        {"help", "--help"}, {"help convert", "convert --help"}, {"/?", "--help"}, {"undo /?", "undo --help"}};
    // Each spelling is compared with a fresh run of its reference, so the help texts can be
    // reworded without touching this test.
    for (const auto& [asked, reference] : same) {
        const CliResult run = RunCli(asked, dir.path());
        EXPECT_EQ(run.exitCode, 0) << asked;
        EXPECT_EQ(run.out, RunCli(reference, dir.path()).out) << asked;
        EXPECT_EQ(run.err, "") << asked;
    }
    // The comparisons above would also hold if both spellings printed the general help; an option
    // of convert shows that the command's own help came.
    EXPECT_NE(RunCli("help convert", dir.path()).out.find("--backup-dir"), std::string::npos);
}

// The help of the program and of each command speaks the language asked for:
// no description, and no heading, of the English help stands in the German or
// the French one.
TEST(Conventions, TheHelpOfEveryCommandIsInTheLanguageAskedFor) {
    TempDir dir;
    // The empty name stands for the help of the program itself: the line is then just " --help
    // --lang en".
    for (const std::string command : {"", "convert", "card", "info", "changes", "sample-card", "drives", "history", "undo"}) {
        const std::string english = RunCli(command + " --help --lang en", dir.path()).out;
        // The words after an option's (or a command's) column, and the headings.
        std::vector<std::string> texts;
        std::istringstream lines(english);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("  ", 0) == 0) {
                // Looks for the first double blank after the indent, which separates the name
                // column from its description. In a line such as "  --quiet  Some words" the name
                // starts at 2, the gap is at 9 and the description at 11. A line without such a
                // gap is left out.
                const std::size_t gap = line.find("  ", line.find_first_not_of(' '));
                if (gap != std::string::npos) texts.push_back(line.substr(line.find_first_not_of(' ', gap)));
            } else if (!line.empty()) {
                // A heading counts up to its colon, so "Usage: morvane-cli COMMAND" gives "Usage";
                // what follows may be the same in every language. Blank lines are kept out because
                // an empty text would be found in any help and fail the search below.
                texts.push_back(line.substr(0, line.find(':') == std::string::npos ? line.size() : line.find(':')));
            }
        }
        // Guards the loop below: if the layout of the help changed and no texts were picked out,
        // the search would pass without having checked anything.
        ASSERT_GT(texts.size(), 3u) << command;
        for (const std::string language : {"de", "fr"}) {
            const std::string help = RunCli(command + " --help --lang " + language, dir.path()).out;
            EXPECT_NE(help, english) << command;
            for (const std::string& text : texts)
                // "Options" is French as well.
                if (text != "Options") EXPECT_EQ(help.find(text), std::string::npos) << command << " " << language << ": " << text;
        }
    }
}

TEST(Conventions, TheLastOfARepeatedOptionWins) {
    TempDir dir;
    const fs::path file = dir / "4.set";
    WriteImage(file, MakeImage('4', '1', kKindParameterSet));
    // --lang takes its last value, which the French message below shows, and a second --json does
    // not switch the first one off, as the output still parses. Needing conversion is no failure
    // for info, hence status 0.
    const CliResult run = RunCli("info --lang en --json --lang fr --json --jobs 3 --jobs 1 " + Quote(file.string()),
                                 dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Json doc = Json::parse(run.out);
    EXPECT_EQ(doc.at("files")[0].at("message"), "Conversion nécessaire");
    // --lang before the command is the command's.
    const CliResult before = RunCli("--lang en info " + Quote(file.string()), dir.path());
    EXPECT_EQ(before.exitCode, 0) << before.err;
    EXPECT_NE(before.out.find("\nConversion required\n"), std::string::npos) << before.out;
}

// A folder with an old file, a current one and a defective one.
struct Tree {
    // Must stay the first member: the paths below are initialised from it, and members are
    // initialised in the order of their declaration.
    TempDir dir;
    fs::path old = dir / "tree" / "old.par";
    fs::path current = dir / "tree" / "current.set";
    fs::path broken = dir / "tree" / "broken.set";
    Tree() {
        WriteImage(old, MakeImage('5', '1'));
        WriteImage(current, MakeImage('6', '0', kKindParameterSet));
        // The parentheses matter: this is 100 bytes of 0, while {100, 0} would be two bytes.
        const std::vector<std::uint8_t> shortFile(100, 0);
        WriteBytes(broken, shortFile);
    }
};

TEST(Conventions, InfoGivesEachFileItsVerdictAndTheCounters) {
    Tree tree;
    const CliResult run = RunCli("info --lang en " + Quote((tree.dir / "tree").string()), tree.dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("\nConversion required\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nLatest version, no conversion required\n"), std::string::npos) << run.out;
    // The short file counts in the total and as failed, but as neither a backup nor a parameter
    // set. The old file is in none of the last three counters, because info converts nothing: 1 +
    // 0 + 1 leaves one of the 3 unaccounted for.
    EXPECT_NE(run.out.find("\n\n3\tTotal files\n1\tBackup file\n1\tParameter sets\n1\tFiles are latest version\n"
                           "0\tFiles converted\n1\tFile could not be converted\n"),
              std::string::npos)
        << run.out;
}

TEST(Conventions, QuietKeepsOnlyWhatFailedAndTheCounters) {
    // convert keeps a run in the history, so this test sets up a history folder; the tests that
    // only use info or --check do without one.
    HistoryFolder history;
    Tree tree;
    const CliResult run = RunCli("convert -q --lang en " + Quote((tree.dir / "tree").string()), tree.dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.find("old.par"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("current.set"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("broken.set"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n\n3\tTotal files\n"), std::string::npos) << run.out;
    // Byte 2 of an image holds the version digit, so this shows that the old file was converted
    // although the output does not mention it.
    EXPECT_EQ(ReadBytes(tree.old)[2], '6');

    // Nothing failed: the counters alone.
    fs::remove(tree.broken);
    // The first run has already brought this file up to date; it is written anew so that the
    // second run has something to convert.
    WriteImage(tree.old, MakeImage('5', '1'));
    const CliResult good = RunCli("convert --quiet " + Quote(tree.old.string()), tree.dir.path());
    EXPECT_EQ(good.exitCode, 0) << good.err;
    // With nothing to report, the counters start at the very first character, without the blank
    // line that sets them off from the reports above.
    EXPECT_EQ(good.out.rfind("1\tDateien gesamt\n", 0), 0u) << good.out;
    // Six line ends are the six counters, so no other line can have slipped in.
    EXPECT_EQ(Count(good.out, "\n"), 6u) << good.out;
}

TEST(Conventions, PathsCanComeFromAListOrStandardInput) {
    Tree tree;
    const fs::path list = tree.dir / "list.txt";
    {
        // Binary mode keeps the line ends as written below. In text mode on Windows each "\n"
        // would gain a "\r", and the first line would end in "\r\r\n".
        std::ofstream out(list, std::ios::binary);
        // A blank line names nothing; a list written on Windows ends its lines in CR LF.
        out << tree.old.string() << "\r\n\n" << tree.current.string() << "\n";
    }
    // Both forms must give the same result. The second relies on the command line going through a
    // shell, which handles the "<"; the "-" then stands for standard input.
    for (const std::string& from : {"--files-from " + Quote(list.string()), "--files-from - <" + Quote(list.string())}) {
        const CliResult run = RunCli("info --json " + from, tree.dir.path());
        EXPECT_EQ(run.exitCode, 0) << from << run.err;
        const Json doc = Json::parse(run.out);
        ASSERT_EQ(doc.at("files").size(), 2u) << from;
        // The order is that of the list, not alphabetical: old.par comes before current.set.
        EXPECT_EQ(doc.at("files")[0].at("path"), tree.old.string());
        EXPECT_EQ(doc.at("files")[1].at("path"), tree.current.string());
    }
    // A PATH given comes first.
    const CliResult both =
        RunCli("info --json --files-from " + Quote(list.string()) + " " + Quote(tree.broken.string()), tree.dir.path());
    EXPECT_EQ(Json::parse(both.out).at("files").size(), 3u);
    EXPECT_EQ(Json::parse(both.out).at("files")[0].at("path"), tree.broken.string());

    // A list that cannot be found is a failure while running: status 1, and a message without the
    // line that points to the help.
    const CliResult missing = RunCli("info --files-from " + Quote((tree.dir / "none.txt").string()), tree.dir.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "morvane-cli: Nicht gefunden: " + (tree.dir / "none.txt").string() + "\n");
    EXPECT_EQ(missing.out, "");
}

TEST(Conventions, CheckSaysInItsExitStatusWhetherAnythingIsLeftToConvert) {
    Tree tree;
    const std::string folder = Quote((tree.dir / "tree").string());
    // The statuses rank 1 for a failure, then 3 for something left to convert, then 0. The folder
    // is thinned out step by step so that each in turn becomes the strongest: all three files,
    // then old and current, then current alone.
    EXPECT_EQ(RunCli("convert --check " + folder, tree.dir.path()).exitCode, 1) << "a failure comes first";
    fs::remove(tree.broken);
    EXPECT_EQ(RunCli("convert --check " + folder, tree.dir.path()).exitCode, 3);
    EXPECT_EQ(RunCli("convert --check --json " + folder, tree.dir.path()).exitCode, 3);
    // The old file still needs conversion after the checks of its folder above, so --check has not
    // converted it.
    EXPECT_EQ(RunCli("convert --check " + Quote(tree.old.string()), tree.dir.path()).exitCode, 3);
    EXPECT_EQ(RunCli("convert --check " + Quote(tree.current.string()), tree.dir.path()).exitCode, 0);
    fs::remove(tree.old);
    EXPECT_EQ(RunCli("convert --check " + folder, tree.dir.path()).exitCode, 0);
    EXPECT_EQ(ReadBytes(tree.current), ImageBytes(MakeImage('6', '0', kKindParameterSet)));
}

TEST(Conventions, CardJsonIsTheDocumentOfTheCardRun) {
    HistoryFolder history;
    TempDir dir;
    const fs::path card = dir / "CARD";
    ASSERT_EQ(RunCli("sample-card " + Quote(card.string()), dir.path()).exitCode, 0);
    const CliResult run = RunCli("card --json --lang en " + Quote(card.string()), dir.path());
    EXPECT_EQ(run.exitCode, 1) << "the demo card holds a broken set";
    const Json doc = Json::parse(run.out);
    ASSERT_EQ(doc.at("files").size(), 6u);
    EXPECT_EQ(doc.at("files")[0].at("path"), (card / "BACKUP" / "BACKUP01.PAR").string());
    EXPECT_EQ(doc.at("files")[0].at("outcome"), "converted");
    // Compared as parsed JSON, so spacing and key order do not matter. The numbers add up twice: 1
    // + 5 by kind and 1 + 4 + 1 by outcome are both 6, so the broken set is counted as a parameter
    // set too.
    EXPECT_EQ(doc.at("counters"), Json::parse(R"({"total":6,"backups":1,"parameterSets":5,"upToDate":1,
                                                   "converted":4,"failed":1})"));
    // The broken set is reported in its own entry under "files"; "problems" stays an empty array
    // and is not left out.
    EXPECT_EQ(doc.at("problems"), Json::array());

    // A card that is not there is its problem, named.
    const CliResult missing = RunCli("card --json --lang en " + Quote((dir / "none").string()), dir.path());
    // Even when the card cannot be found, standard output holds a complete document, so a script
    // can parse it before looking at the status.
    EXPECT_EQ(missing.exitCode, 1);
    const Json none = Json::parse(missing.out);
    EXPECT_EQ(none.at("files"), Json::array());
    ASSERT_EQ(none.at("problems").size(), 1u);
    EXPECT_EQ(none.at("problems")[0].at("message"), "Not found: " + (dir / "none").string());
}

TEST(Conventions, HistoryIdsAreOneALineNewestFirst) {
    HistoryFolder history;
    TempDir dir;
    const CliResult empty = RunCli("history --ids", dir.path());
    EXPECT_EQ(empty.exitCode, 0);
    // Without any run there is no line at all, not even a message, so a script that loops over the
    // ids does nothing.
    EXPECT_EQ(empty.out, "");
    WriteImage(dir / "a.set", MakeImage('5', '1', kKindParameterSet));
    ASSERT_EQ(RunCli("convert " + Quote((dir / "a.set").string()), dir.path()).exitCode, 0);
    std::string ids;
    // The expected text is built from --json in the order listed there, so the two forms must
    // agree on the ids and their order. Each id ends its line, the last one included.
    const Json list = Json::parse(RunCli("history --json", dir.path()).out);
    for (const Json& run : list.at("runs"))
        ids += run.at("id").get<std::string>() + "\n";
    EXPECT_EQ(RunCli("history --ids", dir.path()).out, ids);
    // Rules out that both forms agreed merely by listing nothing.
    EXPECT_EQ(Count(ids, "\n"), 1u);
}

}  // namespace
}  // namespace morvane
