// morvane-cli over folder trees: convert, --check, --json, --backup-dir, info
// and the path problems, run as a user would run them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <sstream>

#include "image/Crc16.h"
#include "support/RunCli.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Snapshot = std::map<std::string, std::vector<std::uint8_t>>;

// morvane-cli with `arguments`, its output captured in a scratch folder.
CliResult Cli(const std::string& arguments) {
    // The output goes to a folder apart from the tree under test, so the capture cannot turn up in
    // a later Files() snapshot or among the paths the program searches.
    TempDir scratch;
    return RunCli(arguments, scratch.path());
}

// The path is taken by value because make_preferred changes it in place; the caller's own path
// keeps its separators.
std::string Q(fs::path path) { return Quote(path.make_preferred().string()); }

// A path as the program prints it: with the platform's separators.
std::string Shown(fs::path path) { return path.make_preferred().string(); }



// Every file below `root`, by its path relative to it.
Snapshot Files(const fs::path& root) {
    // Only regular files are recorded, so an empty folder makes no difference between two
    // snapshots. generic_string gives forward slashes on each platform, which lets the tests look
    // entries up by literals such as "site-b/Y.SET".
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = ReadBytes(entry.path());
    return files;
}

// A closing newline adds no empty last element, and an empty text gives an empty vector, so a
// caller may use front() only on output that holds something.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The six counters that close a text report.
std::vector<int> Counters(const std::string& out) {
    // The test for fewer than six lines keeps the unsigned subtraction from wrapping round: with 4
    // lines the loop starts at 0, with 20 at 14. atoi reads the number in front of the tab, so
    // "1\tTotal files" gives 1.
    const auto lines = Lines(out);
    std::vector<int> counters;
    for (std::size_t i = lines.size() < 6 ? 0 : lines.size() - 6; i < lines.size(); ++i)
        counters.push_back(std::atoi(lines[i].c_str()));
    return counters;
}

// The search resumes one character after the last match, so overlapping matches would be counted
// too: "aa" occurs twice in "aaa".
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool IsCurrentAndSealed(const std::vector<std::uint8_t>& bytes) {
    // The size has to match before the copy below, which would otherwise write past the end of the
    // image or leave part of it unset.
    if (bytes.size() != kImageSize) return false;
    DataImage image;
    std::copy(bytes.begin(), bytes.end(), image.bytes().begin());
    // The digits are stored as characters, so version 6.0 is '6' and '0'. The checksum is worked
    // out afresh and compared with the stored one, which catches a file whose version was raised
    // without its being sealed again.
    return image.U8(block::kMajorDigit) == '6' && image.U8(block::kMinorDigit) == '0' &&
           ImageChecksum(image) == StoredChecksum(image);
}

// A technician's folder of backups: valid files of three versions, a current
// one, a broken checksum, a short file, a file that is no image, names in
// either case, nested folders, a leftover of an interrupted save and files
// that are not data files.
class MixedTree : public ::testing::Test {
protected:
    // Nine files are written, of which seven have the extension of a data file. googletest makes a
    // new fixture object for each test, so a conversion in one test cannot change the tree of
    // another.
    void SetUp() override {
        DataImage backup30 = MakeImage('3', '0', kKindBackup);
        FitModule(backup30, 0, 8, 1234);   // PH -852
        FitModule(backup30, 1, 200, 77);   // COMPA -792
        FitModule(backup30, 2, 255, 5);    // no module
        FitCalc(backup30, 0, 129);
        backup30.SetI32(block::kFrontSerial, 4711);
        // Sealing comes last, once the modules, the calc and the serial number are in place, since
        // the stored checksum has to fit the finished bytes.
        WriteImage(root / "site-a/BACKUP/BACKUP01.PAR", Seal(backup30));
        WriteImage(root / "site-a/PARASET/deep/x.set", MakeImage('4', '1', kKindParameterSet));
        WriteImage(root / "site-b/Y.SET", MakeImage('5', '1', kKindParameterSet));
        WriteImage(root / "site-b/z.Set", MakeImage('6', '0', kKindParameterSet));
        DataImage broken = MakeImage('5', '0', kKindBackup);
        // Flipping the lowest bit of the right checksum gives a wrong one whatever its value:
        // 0x1234 would become 0x1235. The rest of the image stays valid, so the checksum is the
        // sole reason for the failure.
        broken.SetU16(block::kChecksum, static_cast<std::uint16_t>(StoredChecksum(broken) ^ 1));
        WriteImage(root / "site-c/broken.par", broken);
        WriteBytes(root / "site-c/short.PAR", std::vector<std::uint8_t>(100, 0x31));
        // This file has the right length, so unlike short.PAR it is not turned down for its size
        // but for its content.
        WriteBytes(root / "site-c/notes.par", std::vector<std::uint8_t>(kImageSize, 'n'));
        WriteBytes(root / "site-c/readme.txt", std::vector<std::uint8_t>(10, 'r'));
        // The name contains .SET but ends in .tmp, so it must not be taken for a data file.
        WriteBytes(root / "site-c/.Y.SET.morvane-123-0.tmp", std::vector<std::uint8_t>(kImageSize, 0));
        // Taken after the last write, this is the state that the tests writing nothing compare the
        // whole tree with.
        before = Files(root.path());
    }

    std::string Root() const { return Q(root.path()); }

    TempDir root;
    Snapshot before;
};

// In list order: what each data file is and what a conversion does with it.
const std::vector<std::pair<std::string, std::string>> kExpected = {
    {"site-a/BACKUP/BACKUP01.PAR", "converted"}, {"site-a/PARASET/deep/x.set", "converted"},
    {"site-b/Y.SET", "converted"},              {"site-b/z.Set", "up to date"},
    {"site-c/broken.par", "failed"},            {"site-c/notes.par", "failed"},
    {"site-c/short.PAR", "failed"}};
const std::vector<int> kCounters = {7, 2, 3, 1, 3, 3};

// Three defective files make the exit code 1 although the other files are converted; one bad file
// does not stop the batch.
TEST_F(MixedTree, ConvertsTheTreeInNameOrderWithTheCardRunsLinesAndCounters) {
    const CliResult run = Cli("convert --lang en " + Root());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(Counters(run.out), kCounters) << run.out;

    std::size_t at = 0;
    for (const auto& [name, outcome] : kExpected) {
        // Each search starts where the previous path was found, so a path printed too early is not
        // found again and the test fails. Going on from npos would make no sense, hence the
        // ASSERT.
        const std::size_t found = run.out.find(Shown(root.path() / name), at);
        ASSERT_NE(found, std::string::npos) << name << " missing or out of order";
        at = found;
    }
    EXPECT_EQ(Count(run.out, "Conversion: OK"), 3);
    EXPECT_NE(run.out.find("Error in file " + Shown(root.path() / "site-c/broken.par") +
                           "\nFile defective - Checksum error\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("Error in file " + Shown(root.path() / "site-c/short.PAR") +
                           "\nFile defective - incorrect file length\n"),
              std::string::npos);
    // Files that are not data files are passed over without a word, rather than counted as
    // failures.
    EXPECT_EQ(run.out.find("readme"), std::string::npos);
    EXPECT_EQ(run.out.find("morvane-123"), std::string::npos);

    const Snapshot after = Files(root.path());
    // The tree is compared file by file: a converted file must be a sealed 6.0 image, and the four
    // others must keep their exact bytes, the defective ones included.
    for (const auto& [name, outcome] : kExpected) {
        if (outcome == "converted")
            EXPECT_TRUE(IsCurrentAndSealed(after.at(name))) << name;
        else
            EXPECT_EQ(after.at(name), before.at(name)) << name << " must stay as it was";
    }
    // The stale temporary file an interrupted save left is cleared away; no new one stays.
    EXPECT_EQ(after.count("site-c/.Y.SET.morvane-123-0.tmp"), 0u);
    // Nine files before, eight after: only the stale temporary file has gone.
    EXPECT_EQ(after.size(), before.size() - 1) << "no temporary file may stay behind";
}

TEST_F(MixedTree, CheckWritesNothingAndReportsWhatAConversionWouldDo) {
    TempDir scratch;
    // The backup folder does not exist yet and is given on purpose, to show that a check does not
    // even create it.
    const CliResult check = Cli("convert --check --backup-dir " + Q(scratch / "copies") + " " + Root());
    EXPECT_EQ(Files(root.path()), before);
    EXPECT_FALSE(fs::exists(scratch / "copies")) << "a check copies nothing either";
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(Counters(check.out), kCounters);
    // Without --lang the program answers in German, which the tests below rely on where they look
    // for German text.
    EXPECT_EQ(Count(check.out, "Prüfung: Datei würde konvertiert (nichts geschrieben)"), 3);
    EXPECT_EQ(Count(check.out, "Konvertierung: OK"), 0);

    // The same files, the same lines but for the outcome line, as a conversion.
    const CliResult convert = Cli("convert " + Root());
    // The check ran first, while the files still needed converting. Its output is turned into what
    // the conversion should print by exchanging the outcome line; the loop ends because the new
    // text does not contain the old one.
    std::string expected = check.out;
    for (std::size_t at; (at = expected.find("Prüfung: Datei würde konvertiert (nichts geschrieben)")) != std::string::npos;)
        expected.replace(at, std::string("Prüfung: Datei würde konvertiert (nichts geschrieben)").size(), "Konvertierung: OK");
    EXPECT_EQ(convert.out, expected);
}

TEST_F(MixedTree, JsonNamesEachFileWithItsHeaderAndOutcome) {
    const CliResult run = Cli("convert --json --lang en " + Root());
    EXPECT_EQ(run.exitCode, 1);
    // parse throws on text that is not one JSON document, so a stray line on the standard output
    // fails the test here.
    const auto doc = nlohmann::json::parse(run.out);
    const auto& files = doc.at("files");
    ASSERT_EQ(files.size(), kExpected.size()) << run.out;
    for (std::size_t i = 0; i < kExpected.size(); ++i) {
        EXPECT_EQ(files[i].at("path"), Shown(root.path() / kExpected[i].first));
        EXPECT_EQ(files[i].at("outcome"), kExpected[i].second) << kExpected[i].first;
    }
    // The files come in the order of kExpected, so index 0 is BACKUP01.PAR, 3 is z.Set, 4 is
    // broken.par and 6 is short.PAR.
    const auto& backup = files[0];
    EXPECT_EQ(backup.at("kind"), "backup");
    EXPECT_EQ(backup.at("version"), "3.0");
    EXPECT_EQ(backup.at("frontSerial"), 4711);
    EXPECT_EQ(backup.at("status"), 2);
    EXPECT_EQ(backup.at("message"), "Conversion successful");
    ASSERT_EQ(backup.at("modules").size(), 3u);
    // The whole object is compared, so an additional or renamed key fails as well. Slot 2 holds
    // code 255, no module, and therefore has a null label but still takes its place in the list.
    EXPECT_EQ(backup.at("modules")[0], (nlohmann::json{{"slot", 0}, {"code", 8}, {"label", "PH -852"}, {"serial", 1234}}));
    EXPECT_EQ(backup.at("modules")[1].at("label"), "COMPA -792");
    EXPECT_TRUE(backup.at("modules")[2].at("label").is_null());
    EXPECT_EQ(backup.at("calcs")[0], (nlohmann::json{{"slot", 0}, {"code", 129}, {"label", "Calc COND/COND"}}));
    EXPECT_TRUE(backup.at("calcs")[1].at("label").is_null());

    EXPECT_EQ(files[3].at("status"), 1);
    EXPECT_EQ(files[4].at("status"), 0x400);
    EXPECT_EQ(files[4].at("message"), "File defective - Checksum error");
    EXPECT_EQ(files[6].at("status"), 0x200);
    EXPECT_TRUE(files[6].at("kind").is_null()) << "nothing is known of a short file";
    EXPECT_TRUE(doc.at("problems").empty());
    EXPECT_EQ(doc.at("counters"), (nlohmann::json{{"total", 7}, {"backups", 2}, {"parameterSets", 3},
                                                   {"upToDate", 1}, {"converted", 3}, {"failed", 3}}));

    // A check again, now that the files are current.
    const auto again = nlohmann::json::parse(Cli("convert --json --check " + Root()).out);
    // The three files just converted join z.Set, which was current from the start: 3 + 1 = 4.
    EXPECT_EQ(again.at("counters").at("upToDate"), 4);
    EXPECT_EQ(again.at("counters").at("converted"), 0);
}

TEST_F(MixedTree, OutputIsTheSameWhateverTheNumberOfWorkers) {
    TempDir scratch;
    const fs::path second = scratch / "tree";
    // The copy is made before either run, so both start from the same bytes.
    fs::copy(root.path(), second, fs::copy_options::recursive);
    const CliResult one = Cli("convert --jobs 1 " + Root());
    const CliResult two = Cli("convert --jobs 2 " + Q(second));
    std::string expected = one.out;
    // Only the folder name may differ between the two outputs. The loop relies on the second path
    // not containing the first, or it would find its own replacement again.
    for (std::size_t at; (at = expected.find(Shown(root.path()))) != std::string::npos;)
        expected.replace(at, Shown(root.path()).size(), Shown(second));
    EXPECT_EQ(two.out, expected);
    EXPECT_EQ(Files(second), Files(root.path()));
}

TEST_F(MixedTree, AFileGivenSeveralTimesIsConvertedOnceAndThenFoundCurrent) {
    // The folder brings in Y.SET and z.Set, and Y.SET is named twelve times more, which makes 14
    // entries. One of them converts Y.SET; the other 12 and z.Set are up to date, which gives 13.
    // Two workers could meet on the same file, so it must not be converted twice.
    std::string arguments = "convert --jobs 2 --lang en " + Q(root / "site-b");
    for (int i = 0; i < 12; ++i) arguments += " " + Q(root / "site-b/Y.SET");
    const CliResult run = Cli(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Counters(run.out), (std::vector<int>{14, 0, 14, 13, 1, 0})) << run.out;
}

TEST_F(MixedTree, BackupsAreByteExactAndNeverOverwritten) {
    TempDir backups;
    const std::string options = "convert --json --backup-dir " + Q(backups.path()) + " ";
    // site-a is given before the whole tree, so its two files are converted under the first
    // argument and their copies lose the "site-a" part, while Y.SET, found under the root, keeps
    // "site-b".
    const auto first = nlohmann::json::parse(Cli(options + Q(root / "site-a") + " " + Root()).out);

    // Kept below the folder each was found under: the first pass over site-a
    // keeps its copies by their paths below site-a, the second pass over the
    // whole tree finds them current and copies nothing.
    Snapshot copies = Files(backups.path());
    // The folder is marked as one of originals, so that no later run converts them.
    EXPECT_EQ(copies.erase(".morvane-originals"), 1u);
    const Snapshot expected = {{"BACKUP/BACKUP01.PAR", before.at("site-a/BACKUP/BACKUP01.PAR")},
                               {"PARASET/deep/x.set", before.at("site-a/PARASET/deep/x.set")},
                               {"site-b/Y.SET", before.at("site-b/Y.SET")}};
    EXPECT_EQ(copies, expected);
    EXPECT_EQ(first.at("files")[0].at("backup"), Shown(backups.path() / "BACKUP/BACKUP01.PAR"));
    EXPECT_EQ(first.at("counters").at("converted"), 3);

    // The old files come back and are converted again: the earlier copies stay,
    // the new ones take the next free numbered name.
    WriteBytes(root / "site-b/Y.SET", before.at("site-b/Y.SET"));
    // The first run left Y.SET, so this one has to store its copy as Y.1.SET and the next one as
    // Y.2.SET.
    Cli(options + Root());
    WriteBytes(root / "site-b/Y.SET", before.at("site-b/Y.SET"));
    const auto third = nlohmann::json::parse(Cli(options + Root()).out);
    const Snapshot later = Files(backups.path());
    EXPECT_EQ(later.at("site-b/Y.SET"), before.at("site-b/Y.SET"));
    EXPECT_EQ(later.at("site-b/Y.1.SET"), before.at("site-b/Y.SET"));
    EXPECT_EQ(later.at("site-b/Y.2.SET"), before.at("site-b/Y.SET"));
    // The marker file, the three copies of the first run and the two numbered ones make six.
    EXPECT_EQ(later.size(), 6u);
    EXPECT_EQ(third.at("files")[2].at("path"), Shown(root / "site-b/Y.SET"));
    EXPECT_EQ(third.at("files")[2].at("backup"), Shown(backups.path() / "site-b/Y.2.SET"));
}

TEST_F(MixedTree, ABackupFolderInsideTheTreeIsNeitherSearchedNorConverted) {
    // The folder lies below site-a, so copies are written into the very tree that is being
    // converted. Had they been picked up, the total would exceed 7.
    const fs::path inside = root / "site-a/old";
    const CliResult run = Cli("convert --backup-dir " + Q(inside) + " " + Root());
    EXPECT_EQ(Counters(run.out), kCounters);
    EXPECT_EQ(ReadBytes(inside / "site-a/BACKUP/BACKUP01.PAR"), before.at("site-a/BACKUP/BACKUP01.PAR"));
    EXPECT_EQ(run.out.find("old"), std::string::npos);
}

#ifndef _WIN32
TEST_F(MixedTree, FolderLinksAreNotFollowed) {
    // A link back to the top would lead the search in a circle.
    fs::create_directory_symlink(root.path(), root / "site-b/loop");
    // This link makes no circle, but following it would list the files of site-a a second time and
    // raise the counters.
    fs::create_directory_symlink(root / "site-a", root / "site-b/also-a");
    const CliResult run = Cli("convert --check " + Root());
    EXPECT_EQ(Counters(run.out), kCounters) << run.out;
    EXPECT_EQ(run.out.find("loop"), std::string::npos);
}
#endif

TEST_F(MixedTree, AFailedBackupLeavesTheFileUnconverted) {
    // A regular file where the backup folder should be: no copy can be made, not even by root.
    const fs::path blocked = root / "site-c/readme.txt/backups";
    // Of the two files only Y.SET needs converting and so needs a copy; z.Set is up to date and
    // does not fail for want of one. That gives 1 up to date, 0 converted and 1 failed.
    const CliResult run = Cli("convert --lang en --backup-dir " + Q(blocked) + " " + Q(root / "site-b"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Backup copy failed, file not converted: " + Shown(blocked / "Y.SET")),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Counters(run.out), (std::vector<int>{2, 0, 2, 1, 0, 1}));
    EXPECT_EQ(Files(root.path()), before);
}

TEST_F(MixedTree, BadPathsAreNamedAndTheBatchGoesOn) {
    const fs::path missing = root / "no-such-folder";
    const fs::path empty = root / "empty";
    // The folder holds only another empty folder, so the search has to go down and still find
    // nothing.
    fs::create_directories(empty / "sub");
    const CliResult run =
        Cli("convert --lang en " + Q(missing) + " " + Q(empty) + " " + Q(root / "site-b"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Not found: " + missing.string()), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("No data files (*.par, *.set) in " + empty.string()), std::string::npos);
    EXPECT_EQ(Counters(run.out), (std::vector<int>{2, 0, 2, 1, 1, 0}));

    // With no data file at all the document is still complete: the problems stand in the order of
    // the arguments and the total is 0.
    const auto doc = nlohmann::json::parse(Cli("convert --json " + Q(missing) + " " + Q(empty)).out);
    ASSERT_EQ(doc.at("problems").size(), 2u);
    EXPECT_EQ(doc.at("problems")[0].at("path"), missing.string());
    EXPECT_EQ(doc.at("problems")[1].at("path"), empty.string());
    EXPECT_EQ(doc.at("counters").at("total"), 0);

    // Nothing wrong: exit status 0.
    EXPECT_EQ(Cli("convert " + Q(root / "site-b")).exitCode, 0);
}

TEST_F(MixedTree, UsageErrors) {
    // x.par does not exist either, yet the code expected is 2 and not the 1 of a path that is not
    // found, so the arguments are judged before the paths.
    for (const char* arguments : {"convert", "convert --jobs 0 x.par", "info", "sample-card", "convert --bogus x"})
        EXPECT_EQ(Cli(arguments).exitCode, 2) << arguments;
}

TEST_F(MixedTree, InfoReportsEachFileAndWritesNothing) {
    const CliResult run = Cli("info --lang en " + Root());
    EXPECT_EQ(Files(root.path()), before);
    EXPECT_EQ(run.exitCode, 1) << "defective files are reported as failures";
    EXPECT_NE(run.out.find("FRONT V3.0\tSerial No 0004711\nPH -852\t\tSerial No 0001234\nCOMPA -792\tSerial No "
                           "0000077\nCalc COND/COND\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Count(run.out, "FRONT V"), 6) << "all but the short file";
    // Each file readable says what a conversion would do, as the JSON report does; the counters close the report.
    EXPECT_EQ(Count(run.out, "\nConversion required\n"), 3) << run.out;
    EXPECT_EQ(Count(run.out, "\nLatest version, no conversion required\n"), 1) << run.out;
    EXPECT_NE(run.out.find("\n\n7\tTotal files\n2\tBackup file\n3\tParameter sets\n1\tFiles are latest version\n"
                           "0\tFiles converted\n3\tFile could not be converted\n"),
              std::string::npos)
        << run.out;

    const auto doc = nlohmann::json::parse(Cli("info --json " + Q(root / "site-b")).out);
    EXPECT_EQ(doc.at("files")[0].at("outcome"), "needs conversion");
    EXPECT_EQ(doc.at("files")[1].at("outcome"), "up to date");
    EXPECT_EQ(Cli("info " + Q(root / "site-b")).exitCode, 0);
    EXPECT_EQ(Files(root.path()), before);
}

TEST_F(MixedTree, OneFileGivenAloneIsTheSingleFileRun) {
    const fs::path file = root / "site-b/Y.SET";
    const CliResult check = Cli("convert --check --lang en " + Q(file));
    EXPECT_EQ(check.exitCode, 3) << "a file is left to convert";
    EXPECT_EQ(ReadBytes(file), before.at("site-b/Y.SET"));
    EXPECT_NE(check.out.find("\nCheck: file would be converted (nothing written)\n\n1\tTotal files"), std::string::npos)
        << check.out;

    const CliResult run = Cli("convert " + Q(file));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Lines(run.out).front(), "");
    EXPECT_NE(run.out.find("FRONT V5.1"), std::string::npos);
    EXPECT_NE(run.out.find("\nKonvertierung erfolgreich\n\n1\tDateien gesamt"), std::string::npos) << run.out;
    EXPECT_TRUE(IsCurrentAndSealed(ReadBytes(file)));

    const auto doc = nlohmann::json::parse(Cli("convert --json " + Q(root / "site-c/broken.par")).out);
    EXPECT_EQ(doc.at("files")[0].at("outcome"), "failed");
    EXPECT_EQ(doc.at("files")[0].at("message"), "Datei ist defekt - Checksum-Fehler");
    EXPECT_EQ(doc.at("counters").at("failed"), 1);
}

}  // namespace
}  // namespace morvane
