// morvane-cli changes: what a conversion would change, field by field, for
// files and folders, and what a run of the history changed; run as a user
// runs it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

#include "runs/Changes.h"
#include "support/HistoryFolder.h"
#include "support/RunCli.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Snapshot = std::map<std::string, std::vector<std::uint8_t>>;

// Reads the whole tree into a map from relative path, with forward slashes on each platform, to
// file content. Being a sorted map, two snapshots compare equal whatever order the iterator met
// the files in. Folders get no entry, so an empty folder that is added or removed goes unnoticed.
Snapshot Files(const fs::path& root) {
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = ReadBytes(entry.path());
    return files;
}

// Takes the path by value because make_preferred() changes it in place. Native separators are
// needed here and in Shown, since the tests compare the paths printed by the program as exact
// text.
std::string Q(fs::path path) { return Quote(path.make_preferred().string()); }
std::string Shown(fs::path path) { return path.make_preferred().string(); }

// A folder with a file to convert of each version, a current one and a broken one.
class ChangesTree : public ::testing::Test {
protected:
    void SetUp() override {
        DataImage ph = MakeImage('5', '1', kKindBackup);
        // The module is fitted first and Seal is applied to the result; an image changed after
        // sealing is the broken case further down.
        FitModule(ph, 0, 8, 1234);  // PH -852
        WriteImage(root / "a/BACKUP01.PAR", Seal(ph));
        DataImage calc = MakeImage('3', '0', kKindParameterSet);
        FitCalc(calc, 1, 129);
        WriteImage(root / "a/1.SET", Seal(calc));
        WriteImage(root / "b/2.SET", MakeImage('6', '0', kKindParameterSet));
        DataImage broken = MakeImage('4', '0', kKindBackup);
        // One byte is set and the image is written without Seal. The tests expect this file to be
        // "failed" with no changes listed.
        broken.SetU8(0x300, 1);
        WriteImage(root / "b/broken.par", broken);
        // Taken last, when all four files are written, so that a later comparison shows only what
        // the program did.
        before = Files(root.path());
    }

    TempDir root;
    Snapshot before;
};

TEST_F(ChangesTree, WritesNothingKeepsNothingAndListsEachFieldAsTheCoreDoes) {
    HistoryFolder history;
    // A folder of its own, apart from root, so that nothing put there can turn up in the snapshot
    // of root.
    TempDir scratch;
    const CliResult run = RunCli("changes --json " + Q(root.path()), scratch.path());
    EXPECT_EQ(run.exitCode, 1) << "a defective file is a failure, as for convert --check";
    EXPECT_EQ(Files(root.path()), before);
    EXPECT_FALSE(fs::exists(history.path())) << "nothing is kept in the history";

    const auto doc = nlohmann::json::parse(run.out);
    const auto& files = doc.at("files");
    // Has to stop the test when it fails: the loop below indexes `expected` by the position in
    // `files`, and a fifth file would read past its end.
    ASSERT_EQ(files.size(), 4u) << run.out;
    const std::pair<const char*, const char*> expected[] = {{"a/1.SET", "needs conversion"},
                                                            {"a/BACKUP01.PAR", "needs conversion"},
                                                            {"b/2.SET", "up to date"},
                                                            {"b/broken.par", "failed"}};
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].at("path"), Shown(root.path() / expected[i].first));
        EXPECT_EQ(files[i].at("outcome"), expected[i].second) << expected[i].first;
    }
    // Both an up-to-date file and a failed one carry an empty list, so only "outcome" tells them
    // apart. The failed file is not repeated under "problems" either.
    EXPECT_TRUE(files[2].at("changes").empty());
    EXPECT_TRUE(files[3].at("changes").empty());
    EXPECT_TRUE(doc.at("problems").empty());

    // The entries are the core's, in its order, with their values as their kind reads them.
    const auto bytes = ReadBytes(root / "a/BACKUP01.PAR");
    // The file can still be read as the input because the run above wrote nothing. German is
    // passed because that run was given no --lang.
    const ContentChanges core = ChangesOfContent({bytes}, Language::German);
    const auto& changes = files[1].at("changes");
    ASSERT_EQ(changes.size(), core.changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const FieldChange& c = core.changes[i];
        EXPECT_EQ(changes[i].at("offset"), c.offset);
        EXPECT_EQ(changes[i].at("size"), c.size());
        EXPECT_EQ(changes[i].at("beforeHex"), HexText(c.before));
        EXPECT_EQ(changes[i].at("afterHex"), HexText(c.after));
        EXPECT_EQ(changes[i].at("kind"), KindCode(c.kind));
        EXPECT_EQ(changes[i].at("block"), PlaceCode(c.place));
    }
    // Finds a change by its offset in the file. An offset that is not listed gives a null value,
    // so a comparison with a whole entry fails with a readable difference.
    auto at = [&](std::size_t offset) {
        for (const auto& change : changes)
            if (change.at("offset") == offset) return change;
        return nlohmann::json();
    };
    // The hex texts are the bytes in file order, lowest first: 00 00 e0 40 is the single
    // 0x40E00000, which is 1.75 * 4 = 7. JSON numbers compare by value, so the integer 7 here
    // matches a floating-point 7.
    EXPECT_EQ(at(0x083B), (nlohmann::json{{"block", "moduleRecordLower"}, {"slot", 0}, {"offset", 0x083B},
                                          {"size", 4}, {"kind", "single"}, {"before", 0}, {"after", 7},
                                          {"beforeHex", "00000000"}, {"afterHex", "0000e040"},
                                          {"step", "PhCopyStep"}, {"stage", "0x60"}}));
    EXPECT_EQ(at(0x0B5F).at("after"), 8);
    // The comparison is exact on purpose. The single nearest to 59.2 widens to about 59.20000076
    // as a double, so a value merely cast and printed in full would fail here.
    EXPECT_EQ(at(0x083F).at("after").get<double>(), 59.2) << "a single as its shortest number";
    // A header field belongs to no module slot and SaveImage has no stage, so both keys are
    // present but null. Text values are strings: byte 0x35 is "5", 0x36 is "6".
    EXPECT_EQ(at(0x0002), (nlohmann::json{{"block", "header"}, {"slot", nullptr}, {"offset", 2}, {"size", 1},
                                          {"kind", "text"}, {"before", "5"}, {"after", "6"}, {"beforeHex", "35"},
                                          {"afterHex", "36"}, {"step", "SaveImage"}, {"stage", nullptr}}));
}

TEST_F(ChangesTree, TextGroupsTheChangesByBlockInEachLanguage) {
    TempDir scratch;
    struct LanguageCase {
        const char* lang;
        const char* block;
        const char* count;
        const char* kind;
    };
    const LanguageCase cases[] = {
        {"de", "  Modulplatz 0 (PH -852), Datensatz, untere Kopie (8)\n", "Geänderte Felder: ", "Gleitkommazahl"},
        {"en", "  Module slot 0 (PH -852), record, lower copy (8)\n", "Fields changed: ", "single"},
        {"fr", "  Emplacement de module 0 (PH -852), enregistrement, copie inférieure (8)\n", "Champs modifiés : ",
         "réel simple"}};
    for (const auto& c : cases) {
        const CliResult run = RunCli(std::string("changes --lang ") + c.lang + " " + Q(root / "a/BACKUP01.PAR"),
                                     scratch.path());
        // A file that needs conversion is no failure for `changes`: the status is 0, where convert
        // --check would give 3.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(c.block), std::string::npos) << c.lang << '\n' << run.out;
        // The first number is the offset in the file, the second the offset within the block:
        // 0x083B - 0x3B puts the start of this record at 0x0800.
        EXPECT_NE(run.out.find(std::string("    0x083B  +0x3B  ") + c.kind), std::string::npos) << c.lang << run.out;
        // One text serves all three languages: the number keeps its decimal point in German and
        // French too, and the step and stage are not translated.
        EXPECT_NE(run.out.find("0 \u2192 59.2  (PhCopyStep, 0x60)\n"), std::string::npos) << c.lang;
        EXPECT_NE(run.out.find(c.count), std::string::npos) << c.lang;
    }
    // An up-to-date file says so, and lists nothing.
    const CliResult current = RunCli("changes --lang en " + Q(root / "b/2.SET"), scratch.path());
    EXPECT_EQ(current.exitCode, 0);
    EXPECT_EQ(current.out.find("Fields changed"), std::string::npos) << current.out;
    EXPECT_EQ(Files(root.path()), before);
    // Without paths and without a run there is nothing to show.
    EXPECT_EQ(RunCli("changes", scratch.path()).exitCode, 2);
}

TEST(ChangesCli, ARunOfTheHistoryShowsWhatItChangedInItsFiles) {
    HistoryFolder history;
    TempDir dir;
    const fs::path card = dir / "C";
    ASSERT_EQ(RunCli("sample-card " + Q(card), dir.path()).exitCode, 0);
    // Must be taken before the card is converted; afterwards the files are current and there would
    // be no changes left to predict.
    const auto expected = nlohmann::json::parse(RunCli("changes --json " + Q(card), dir.path()).out);
    // The status is not checked, because the sample card holds a broken set and its conversion
    // ends with 1 even when the other files succeed.
    RunCli("card " + Q(card), dir.path());
    const auto list = nlohmann::json::parse(RunCli("history --json", dir.path()).out);
    // Neither sample-card nor `changes` leaves a run behind, so the only one listed is that of
    // `card` and its id is unambiguous.
    ASSERT_EQ(list.at("runs").size(), 1u);
    const std::string id = list.at("runs")[0].at("id");

    const Snapshot converted = Files(card);
    const CliResult shown = RunCli("changes --json --run " + id, dir.path());
    EXPECT_EQ(shown.exitCode, 0) << shown.out << shown.err;
    EXPECT_EQ(Files(card), converted) << "showing a run changes nothing";
    const auto doc = nlohmann::json::parse(shown.out);
    EXPECT_EQ(doc.at("run"), id);
    // The run lists only the files it replaced: 4 of the 6 on the card, without the current one
    // and the broken one. That is also why showing it exits with 0.
    ASSERT_EQ(doc.at("files").size(), 4u);
    for (const auto& file : doc.at("files")) {
        EXPECT_EQ(file.at("outcome"), "converted");
        EXPECT_EQ(file.at("state"), "holds what the run wrote");
        bool found = false;
        // The two lists differ in length, so files are paired by name and not by position. This
        // needs file names that are unique across the card's folders. The changes shown afterwards
        // must equal those predicted before the conversion.
        for (const auto& before : expected.at("files"))
            if (fs::path(before.at("path").get<std::string>()).filename() ==
                fs::path(file.at("path").get<std::string>()).filename()) {
                EXPECT_EQ(file.at("changes"), before.at("changes")) << file.at("path");
                found = true;
            }
        EXPECT_TRUE(found) << file.at("path");
    }

    // A file changed since says so; a file the run did not replace is a problem.
    const fs::path first = doc.at("files")[0].at("path").get<std::string>();
    auto bytes = ReadBytes(first);
    // Flipping a bit changes the byte whatever it held, where assigning a fixed value might leave
    // the file as the run wrote it.
    bytes[0x3000] ^= 1;
    WriteBytes(first, bytes);
    // One call asks for two paths: the file altered above and one that was never created. The
    // changed file still gets its list of fields, the other is reported as a problem, and the
    // status is 1 for the call as a whole.
    const CliResult one = RunCli("changes --lang en --run " + id + " " + Q(first) + " " + Q(dir / "other.SET"),
                                 dir.path());
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_NE(one.out.find("\n" + Shown(first) + "\n  The file has been changed since\n"), std::string::npos)
        << one.out;
    EXPECT_NE(one.out.find("Fields changed: "), std::string::npos);
    EXPECT_NE(one.out.find("The conversion did not replace this file: "), std::string::npos);
    // The id has a usable form but names no run here, so this is a failure while running, with
    // status 1, and not a usage error with status 2.
    EXPECT_EQ(RunCli("changes --run 20000101-000000", dir.path()).exitCode, 1);
}

}  // namespace
}  // namespace morvane
