// The everyday faults, as a German or French user meets them: the report
// speaks that language throughout, the system's part of a reason included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "support/HistoryFolder.h"
#include "support/RunCli.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;

// Words that give away an English text; a path is taken out before the
// report is searched, so that no folder name counts.
const char* const kEnglishWords[] = {"cannot", "file", "files", "the", "not", "no", "such", "denied", "read", "only",
                                     "space", "left", "record", "others", "may", "folder", "directory", "error",
                                     "injected", "failure", "trusted", "link", "required", "usage", "is", "missing",
                                     "permission", "device", "run", "it", "of", "to", "unknown", "found", "line", "longer", "than"};

// Replaces each occurrence: "/a/b/x.par" without "/a/b" becomes "<dir>/x.par". An empty `part`
// returns at once because it would be found forever. For the same reason `part` must not occur in
// "<dir>" itself, as the search starts again from the beginning after each replacement.
std::string Without(std::string text, const std::string& part) {
    if (part.empty()) return text;
    for (std::size_t at; (at = text.find(part)) != std::string::npos;) text.replace(at, part.size(), "<dir>");
    return text;
}

// The English words in `text`, each once, in the order met.
std::vector<std::string> EnglishWordsIn(const std::string& text) {
    std::vector<std::string> found;
    std::string word;
    // Closes the word collected so far. Only whole words count, in any case: "Not" is found,
    // "Notiz" is not. An empty word, as between two blanks, matches nothing in the list, so it
    // needs no check.
    const auto end = [&] {
        std::string lower = word;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const bool english =
            std::any_of(std::begin(kEnglishWords), std::end(kEnglishWords), [&](const char* w) { return lower == w; });
        if (english && std::find(found.begin(), found.end(), lower) == found.end()) found.push_back(lower);
        word.clear();
    };
    for (const char c : text) {
        // An apostrophe is dropped and the word goes on, so "l'erreur" is looked up as "lerreur".
        // In the C locale the bytes of an accented letter are no letters and end the word:
        // "modifiés" gives "modifi" and "s". A word added to the list must not equal such a
        // fragment. The cast is needed because isalpha is undefined for negative values.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'') {
            if (c != '\'') word += c;
        } else {
            end();
        }
    }
    // A text that ends in a letter has no separator after its last word, so that word is closed
    // here.
    end();
    return found;
}

struct FaultCase {
    const char* name;
    // Prepares the fault below `dir` and gives the command lines that meet it
    // ("%L" where --lang goes); empty when it cannot be made here (`skip` says why).
    std::function<std::vector<std::string>(const fs::path& dir, std::string& skip)> make;
    int exitCode;  // the status every command line exits with; -1: any
    const char* launcher = "";  // what starts the program
};

// The command must contain "%L"; otherwise replace() throws std::out_of_range. Only the first one
// is filled in: "undo %L a b" becomes "undo --lang fr a b".
std::string With(const std::string& command, const std::string& language) {
    std::string line = command;
    line.replace(line.find("%L"), 2, "--lang " + language);
    return line;
}

// Makes the run of the history not in `spoilt` start with `head` instead of its
// own description; gives its id.
std::string SpoilNewRun(const fs::path& history, const std::string& head, std::vector<std::string>& spoilt) {
    for (const auto& entry : fs::directory_iterator(history)) {
        const fs::path record = entry.path() / "run.json";
        const std::string id = entry.path().filename().string();
        // Folders are met in no fixed order, so the new run is recognised as the one not yet in
        // `spoilt`. Entries without a run.json are passed over.
        if (!fs::exists(record) || std::find(spoilt.begin(), spoilt.end(), id) != spoilt.end()) continue;
        spoilt.push_back(id);
        const auto bytes = ReadBytes(record);
        std::string text(bytes.begin(), bytes.end());
        // Replaces the first line only and keeps the lines after it. In a record of a single line
        // without an end, find() gives npos and the whole text is replaced.
        text.replace(0, text.find('\n'), head);
        WriteBytes(record, std::vector<std::uint8_t>(text.begin(), text.end()));
        return id;
    }
    return {};
}

TEST(FaultWords, EveryFaultIsReportedWithoutAnEnglishWordInGermanAndFrench) {
    const FaultCase cases[] = {
        {"a read-only file",
         [](const fs::path& dir, std::string&) -> std::vector<std::string> {
             WriteImage(dir / "x.par", MakeImage('5', '1'));
             fs::permissions(dir / "x.par", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
             return {"convert %L " + Quote((dir / "x.par").string())};
         },
         1},
        {"a backup folder below a file",
         [](const fs::path& dir, std::string&) -> std::vector<std::string> {
             WriteImage(dir / "x.par", MakeImage('5', '1'));
             // A plain file stands where the backup folder's parent should be, so the folder
             // cannot be created. Names below `dir` stay in the text that is searched, so they
             // must not be words from kEnglishWords.
             WriteBytes(dir / "ablage", {1, 2, 3});
             return {"convert %L --backup-dir " + Quote((dir / "ablage" / "unter").string()) + " " +
                     Quote((dir / "x.par").string())};
         },
         1},
#ifndef _WIN32
#ifdef MORVANE_FULL_MEDIUM_SHIM
        {"a full medium",
         [](const fs::path& dir, std::string&) -> std::vector<std::string> {
             // The fault comes from the launcher, which preloads a library into the program.
             // AddressSanitizer stops a program in which its runtime is not loaded first, so that
             // check is turned off for this start.
             WriteImage(dir / "x.par", MakeImage('5', '1'));
             return {"convert %L " + Quote((dir / "x.par").string())};
         },
         1, "env LD_PRELOAD=" MORVANE_FULL_MEDIUM_SHIM " ASAN_OPTIONS=verify_asan_link_order=0"},
#endif
        {"a history folder others may write to",
         [](const fs::path& dir, std::string&) -> std::vector<std::string> {
             // Read when the case is run, not when the table is built: by then the loop below has
             // set up its HistoryFolder.
             const fs::path history = std::getenv("MORVANE_HISTORY_DIR");
             fs::create_directories(history);
             // Set in a separate step, because the permissions of a newly created folder are cut
             // down by the process's umask.
             fs::permissions(history, fs::perms::all);
             WriteImage(dir / "x.par", MakeImage('5', '1'));
             return {"history %L", "undo %L", "convert %L " + Quote((dir / "x.par").string())};
         },
         -1},
        {"a history folder that is a file",
         [](const fs::path& dir, std::string&) -> std::vector<std::string> {
             const fs::path history = std::getenv("MORVANE_HISTORY_DIR");
             fs::create_directories(history.parent_path());
             WriteBytes(history, {1, 2, 3});
             WriteImage(dir / "x.par", MakeImage('5', '1'));
             return {"convert %L " + Quote((dir / "x.par").string())};
         },
         1},
        {"a dangling link",
         [](const fs::path& dir, std::string&) -> std::vector<std::string> {
             fs::create_directories(dir / "karte");
             // The first argument is the target, which is never created; the link itself is x.par.
             fs::create_symlink(dir / "karte" / "weg.par", dir / "karte" / "x.par");
             return {"convert %L " + Quote((dir / "karte").string()),
                     "info %L " + Quote((dir / "karte").string())};
         },
         -1},
#endif
        {"a damaged run and one of an unknown format",
         [](const fs::path& dir, std::string& skip) -> std::vector<std::string> {
             const fs::path history = std::getenv("MORVANE_HISTORY_DIR");
             std::vector<std::string> spoilt;
             std::vector<std::string> commands{"history %L"};
             for (const char* head : {R"(["format",3])", R"({"format":99,"kind":"batch","started":"x"})"}) {
                 // Written anew each time, since the run before has converted it and each round
                 // needs a run of its own to spoil. The first head is valid JSON but an array, the
                 // second an object with format 99.
                 WriteImage(dir / "x.par", MakeImage('5', '1'));
                 RunCli("convert " + Quote((dir / "x.par").string()), dir);
                 const std::string id = SpoilNewRun(history, head, spoilt);
                 if (id.empty()) {
                     skip = "no run was kept";
                     return {};
                 }
                 commands.push_back("undo %L " + id);
             }
             return commands;
         },
         -1},
        {"a run whose record holds a line over the limit",
         [](const fs::path& dir, std::string& skip) -> std::vector<std::string> {
             const fs::path history = std::getenv("MORVANE_HISTORY_DIR");
             WriteImage(dir / "y.par", MakeImage('5', '1'));
             RunCli("convert " + Quote((dir / "y.par").string()), dir);
             fs::path newest;  // run ids sort by their start
             for (const auto& entry : fs::directory_iterator(history))
                 if (entry.is_directory() && entry.path().filename() > newest.filename()) newest = entry.path();
             if (newest.empty()) {
                 skip = "no run was kept";
                 return {};
             }
             // Its last line made longer than any line is read, as a sparse tail.
             const fs::path record = newest / "run.json";
             // The tail alone is 64 * 1048576 + 1 = 67108865 bytes, so the length of the record
             // before it does not matter. The braces make the shift work in the wide type.
             GrowTo(record, fs::file_size(record) + (std::uintmax_t{64} << 20) + 1);
             return {"history %L"};
         },
         -1},
        {"usage errors",
         [](const fs::path&, std::string&) -> std::vector<std::string> {
             return {"%L konvert x.par", "convert %L", "convert %L --jobs abc x.par", "convert %L --frob x.par",
                     "card %L", "undo %L a b", "info %L " + Quote("")};
         },
         2},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up before make() is called, which relies on it, and anew for each case, so that no
        // run or permission carries over to the next.
        HistoryFolder history;
        TempDir dir;
        std::string skip;
        const std::vector<std::string> commands = c.make(dir.path(), skip);
        if (commands.empty()) {
            // Printed by hand, because GTEST_SKIP would leave the test function and drop the
            // remaining cases.
            std::printf("[  SKIPPED ] %s: %s\n", c.name, skip.c_str());
            continue;
        }
        // The fault is prepared once and met in both languages, so it has to outlast the German
        // commands to be there for the French ones.
        for (const std::string language : {"de", "fr"}) {
            for (const std::string& command : commands) {
                const std::string line = With(command, language);
                const CliResult run = RunCli(line, dir.path(), c.launcher);
                // Both streams are searched together. "run.json" is taken out because it would
                // split at the dot into "run", which is in the list, and "json".
                const std::string said =
                    Without(Without(Without(run.out + run.err, dir.path().string()), history.path().string()),
                            "run.json");  // a file's name, in every language
                if (c.exitCode >= 0) {
                    EXPECT_EQ(run.exitCode, c.exitCode) << line << "\n" << said;
                }
                // A program that said nothing would pass the search for English words, so silence
                // is a failure of its own.
                EXPECT_NE(said, "") << line;
                const std::vector<std::string> english = EnglishWordsIn(said);
                // The leading :: is needed: inside namespace morvane, plain `testing` means
                // morvane::testing.
                EXPECT_TRUE(english.empty()) << line << ": " << ::testing::PrintToString(english) << "\n" << said;
            }
        }
    }
}

}  // namespace
}  // namespace morvane
