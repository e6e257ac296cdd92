/*
 * Checks the runs over a card, over a single file and over a batch by writing image files into a
 * temporary folder, running the real code on them and comparing counters, report lines, statuses
 * and the bytes left on disk. Table-driven cases build their files through a callback and also
 * their expected lines, since the temporary path is known only once the case runs. The expected
 * lines are put together from the same small helpers, so one change in the header report shows in
 * many cases. Session and result objects are mostly fresh per case; where one is reused or filled
 * beforehand, the test is about what must not carry over. Later tests cover refused folders, held
 * files and errors thrown during a save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>
#include <vector>

#include "runs/Batch.h"
#include "runs/HistoryUndo.h"
#include "runs/RunHistory.h"
#include "runs/Runs.h"
#include "image/Crc16.h"
#include "image/ImageFile.h"
#include "support/Leftovers.h"
#include "support/TestImages.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Lines = std::vector<std::string>;

// The image is sealed again after the change, because the serial number lies in the content the
// seal covers and the cases using it expect a file that converts, not a defective one.
DataImage WithSerial(DataImage image, std::int32_t serial) {
    image.SetI32(block::kFrontSerial, serial);
    return Seal(image);
}

// The lines as the card run shows them on this platform. The cases write them
// for a mount folder; Windows joins the drive text and the entry as the card
// list names it, with backslashes, whatever case the disk keeps.
Lines AsShownHere(Lines lines, [[maybe_unused]] const std::string& card) {
#ifdef _WIN32
    // Only the part behind the card text is rewritten, so the temporary folder keeps its own
    // spelling. With the card text E:/CARD, the line "== E:/CARD/paraset/4.set ==" becomes "==
    // E:/CARD\PARASET\4.SET ==".
    for (std::string& line : lines) {
        const std::size_t from = line.find(card);
        if (from == std::string::npos) continue;
        // A header line ends the path with " ==", an error line ends with the path itself. In the
        // second case find gives npos, and the minimum turns that into the end of the line.
        const std::size_t to = std::min(line.find(" ==", from), line.size());
        for (std::size_t i = from + card.size(); i < to; ++i)
            line[i] = line[i] == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    }
#endif
    return lines;
}

// The header report of an image as MakeImage makes it, named `name`: its
// kind and name (a file of unknown kind has neither), the front, and the
// base module every empty slot reads as.
Lines HeaderLines(std::uint8_t kind, const std::string& name, const std::string& version,
                  const std::string& frontSerial = "0000000") {
    Lines lines;
    // A known kind gives two lines here, then one for the front and one per module slot. The tests
    // that pick lines by index count on this: after the opening empty line the front is at index
    // 3, the first slot at 4, and what follows the header at 7.
    if (kind == kKindBackup || kind == kKindParameterSet) {
        lines.push_back(kind == kKindBackup ? "Backup: " : "Parametersatz: ");
        lines.push_back("== " + name + " ==");
    }
    lines.push_back("FRONT V" + version + "\tSerien Nr " + frontSerial);
    for (int slot = 0; slot < block::kModuleSlots; ++slot) lines.push_back("BASE -742\tSerien Nr 0000000");
    return lines;
}

// Taking Lines as parts lets a case write plain brace lists such as {""} between the generated
// headers.
Lines Joined(std::initializer_list<Lines> parts) {
    Lines lines;
    for (const Lines& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// XOR with a value other than zero is certain to change the stored byte, so the checksum no longer
// matches. The rest of the image stays as it was, which is why the header of such a file is still
// expected in the report. Sealing the image afterwards would undo the damage.
DataImage BrokenChecksum(DataImage image) {
    image.SetU8(block::kChecksum, static_cast<std::uint8_t>(image.U8(block::kChecksum) ^ 0x5A));
    return image;
}

// Both callbacks get the card's place as an argument, because each case runs in a temporary folder
// of its own.
struct CardCase {
    const char* name;
    std::function<void(const fs::path& card)> make;
    // The six numbers are, in order: files tried, backups, parameter sets, up to date, converted,
    // failed. The last three add up to the first. A file counts under its kind as soon as the kind
    // could be read, even if it fails later, so the two kinds together can be fewer than the files
    // tried.
    RunCounters counters;
    std::function<Lines(const std::string& card)> lines;
};

// A card with the given entries (relative path, content).
void MakeCard(const fs::path& card, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files) {
    // Makes the card folder itself; folders below it, such as PARASET, are left to WriteBytes.
    fs::create_directories(card);
    for (const auto& [relative, bytes] : files) WriteBytes(card / relative, bytes);
}

TEST(CardConvert, CountsAndLinesPerFile) {
    // The serial number has five digits to show the padding: 12345 is expected as 0012345 in the
    // front line.
    const auto backup = ImageBytes(WithSerial(MakeImage('5', '1', kKindBackup), 12345));
    const auto set3x = ImageBytes(MakeImage('3', '0', kKindParameterSet));
    const auto set60 = ImageBytes(MakeImage('6', '0', kKindParameterSet));
    const CardCase cases[] = {
        {"empty card", [](const fs::path& c) { fs::create_directories(c); }, {},
         [](const std::string&) { return Lines{"keine Datei(en) gefunden"}; }},
        {"backup and sets 2 and 5",
         [&](const fs::path& c) {
             MakeCard(c, {{"BACKUP/BACKUP01.PAR", backup}, {"PARASET/2.SET", set3x}, {"PARASET/5.SET", set60}});
         },
         {3, 1, 2, 1, 2, 0},
         [](const std::string& c) {
             // One empty line opens the report and one stands between two files, with none after
             // the last. A current file gets its header and nothing more, so the 6.0 set ends the
             // list without a "Konvertierung: OK".
             return Joined({{""},
                            HeaderLines(kKindBackup, c + "/BACKUP/BACKUP01.PAR", "5.1", "0012345"),
                            {"Konvertierung: OK", ""},
                            HeaderLines(kKindParameterSet, c + "/PARASET/2.SET", "3.0"),
                            {"Konvertierung: OK", ""},
                            HeaderLines(kKindParameterSet, c + "/PARASET/5.SET", "6.0")});
         }},
        {"defective files fail, whatever their version digits",
         [&](const fs::path& c) {
             // The image is sealed after the modules are fitted, so the unknown kind is its only
             // defect. Slots fitted with 3 have no line in the expected report, unlike empty
             // slots, which leaves the front line as the whole header.
             DataImage kindless = MakeImage('5', '0', 'X');
             FitModule(kindless, 0, 3);
             FitModule(kindless, 1, 3);
             FitModule(kindless, 2, 3);
             MakeCard(c, {{"BACKUP/BACKUP01.PAR", ImageBytes(BrokenChecksum(MakeImage('6', '0', kKindBackup)))},
                          {"PARASET/1.SET", std::vector<std::uint8_t>(100, 'P')},
                          {"PARASET/3.SET", ImageBytes(Seal(kindless))}});
         },
         {3, 1, 0, 0, 0, 3},
         [](const std::string& c) {
             // Three files fail at different depths: the backup is read and counted as a backup
             // before its checksum fails, while the short file and the one of unknown kind count
             // only as tried and failed. That gives 3, 1, 0, 0, 0, 3.
             return Joined({{""},
                            HeaderLines(kKindBackup, c + "/BACKUP/BACKUP01.PAR", "6.0"),
                            {"Fehler in Datei " + c + "/BACKUP/BACKUP01.PAR", "",
                             // A short file is reported by its error line only: what the
                             // buffer still holds belongs to the previous file.
                             "Fehler in Datei " + c + "/PARASET/1.SET", "", "FRONT V5.0\tSerien Nr 0000000",
                             "Fehler in Datei " + c + "/PARASET/3.SET"}});
         }},
        {"card copied to a disk with lower-case names",
         [&](const fs::path& c) { MakeCard(c, {{"backup/Backup01.par", backup}, {"paraset/4.set", set60}}); },
         {2, 1, 1, 1, 1, 0},
         [](const std::string& c) {
             // Entries are found whatever their case, and the report names them as the disk does,
             // not as the card list spells them.
             return Joined({{""},
                            HeaderLines(kKindBackup, c + "/backup/Backup01.par", "5.1", "0012345"),
                            {"Konvertierung: OK", ""},
                            HeaderLines(kKindParameterSet, c + "/paraset/4.set", "6.0")});
         }},
        {"a card entry that is there but cannot be opened",
         [&](const fs::path& c) {
             MakeCard(c, {{"PARASET/2.SET", set60}});
             // A folder with the entry's name exists but cannot be read as a file. It counts as
             // tried and failed but not as a parameter set, so two files tried give only one set.
             fs::create_directories(c / "PARASET" / "1.SET");
         },
         {2, 0, 1, 1, 0, 1},
         [](const std::string& c) {
             return Joined({{"", "Fehler in Datei " + c + "/PARASET/1.SET", ""},
                            HeaderLines(kKindParameterSet, c + "/PARASET/2.SET", "6.0")});
         }},
    };
    // The card is a folder below the temporary one, so the case itself decides whether and how it
    // comes to exist.
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path card = dir / "CARD";
        c.make(card);
        Session session;
        RunResult result;
        // All six, those not there among them, for the report the desktop keeps.
        EXPECT_EQ(CardConvert(session, PathText(card), result).size(), CardFiles.size()) << c.name;
        EXPECT_EQ(result.counters, c.counters) << c.name;
        EXPECT_EQ(result.details.Lines(), AsShownHere(c.lines(PathText(card)), PathText(card))) << c.name;
    }
}

TEST(CardConvert, ConvertsInPlaceLeavesOthersAloneAndStartsEachRunAfresh) {
    TempDir dir;
    const fs::path card = dir / "CARD";
    const auto broken = ImageBytes(BrokenChecksum(MakeImage('4', '0', kKindParameterSet)));
    const auto current = ImageBytes(MakeImage('6', '0', kKindParameterSet));
    MakeCard(card, {{"BACKUP/BACKUP01.PAR", ImageBytes(MakeImage('3', '3'))},
                    {"PARASET/1.SET", broken},
                    {"PARASET/2.SET", current}});
    Session session;
    RunResult result;
    CardConvert(session, PathText(card), result);
    // All three kinds of ending in one run: the 3.3 backup converts, the 6.0 set is up to date and
    // the broken set fails, yet both sets count as sets.
    EXPECT_EQ(result.counters, (RunCounters{3, 1, 2, 1, 1, 1}));

    const auto converted = ReadBytes(card / "BACKUP" / "BACKUP01.PAR");
    ASSERT_EQ(converted.size(), kImageSize);
    // Bytes 2 and 4 hold the two version digits, which go from 3 and 3 to 6 and 0.
    EXPECT_EQ(converted[2], '6');
    EXPECT_EQ(converted[4], '0');
    EXPECT_EQ(ReadBytes(card / "PARASET" / "1.SET"), broken);
    EXPECT_EQ(ReadBytes(card / "PARASET" / "2.SET"), current);

    // The second run finds the backup current now and starts from zero.
    CardConvert(session, PathText(card), result);
    // The same result object goes in again. The backup moves from converted to up to date, 1 and 1
    // becoming 2 and 0; counters kept from the first run would show six files tried.
    EXPECT_EQ(result.counters, (RunCounters{3, 1, 2, 2, 0, 1}));
    EXPECT_EQ(result.details.Lines().front(), "");
    // Three files give the opening empty line and two between them. Lines left from the first run
    // would make it six.
    EXPECT_EQ(std::count(result.details.Lines().begin(), result.details.Lines().end(), ""), 3);
}

TEST(CardConvert, AStopAskedForEndsTheRunAfterTheFileInHand) {
    TempDir dir;
    const fs::path card = dir / "CARD";
    const auto old = ImageBytes(MakeImage('4', '0', kKindParameterSet));
    MakeCard(card, {{"BACKUP/BACKUP01.PAR", ImageBytes(MakeImage('3', '3'))}, {"PARASET/1.SET", old}});
    Session session;
    RunResult result;
    int asked = 0;
    // Asked before each file but the first; the window closed while the first was in hand.
    const std::vector<CardRunFile> files =
        CardConvert(session, PathText(card), FileOptions{}, result, [&] { return ++asked > 0; });
    // The callback says stop on its first call, which comes before the second file, so it is not
    // asked again.
    EXPECT_EQ(asked, 1);
    // The set that was not reached is missing from the files tried as well, not counted as failed
    // or skipped.
    EXPECT_EQ(result.counters, (RunCounters{1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(ReadBytes(card / "BACKUP" / "BACKUP01.PAR")[2], '6');
    EXPECT_EQ(ReadBytes(card / "PARASET" / "1.SET"), old);
    // A run that is not stopped returns an entry for each file of the card list, there or not; a
    // stopped one returns only those it got to.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].result.outcome, FileOutcome::Converted);
    EXPECT_EQ(files[0].path, CardPath(PathText(card), 0));
}

// A CO2 module whose stored value cannot be converted (NaN where the new
// layout derives a value from it).
DataImage Unconvertible() {
    DataImage image = MakeImage('3', '0', kKindBackup);
    FitModule(image, 0, 40, 77);
    // These bits are a quiet NaN when read as a 32-bit float. They are set as an integer so that
    // the exact pattern lands in the record.
    image.SetU32(block::ModuleRecordLower(0) + 0x44, 0x7FC00000u);
    // Sealing comes last: with a stale checksum the file would be turned away as defective and
    // never reach the conversion this image is meant to break.
    return Seal(image);
}

TEST(CardConvert, AFileThatCannotBeConvertedFailsAloneAndTheRunGoesOn) {
    TempDir dir;
    const fs::path card = dir / "CARD";
    const auto bad = ImageBytes(Unconvertible());
    MakeCard(card, {{"BACKUP/BACKUP01.PAR", bad}, {"PARASET/1.SET", ImageBytes(MakeImage('4', '0', kKindParameterSet))}});
    Session session;
    RunResult result;
    CardConvert(session, PathText(card), result);
    // The bad backup counts as a backup and as failed, and the set after it is still converted.
    EXPECT_EQ(result.counters, (RunCounters{2, 1, 1, 0, 1, 1}));
    const Lines& lines = result.details.Lines();
    // Stops the test here if the report is too short, since the fixed indexes below would read
    // past its end.
    ASSERT_GE(lines.size(), 9u);
    // Index 4 is the first module slot, the one fitted with serial number 77, padded to seven
    // digits. The header is reported in full before the conversion fails.
    EXPECT_EQ(lines[4], "CO2 -974\t\tSerien Nr 0000077");
    EXPECT_EQ(lines[7], "Fehler bei der Konvertierung in " + PathText(card / "BACKUP" / "BACKUP01.PAR"));
    EXPECT_EQ(lines.back(), "Konvertierung: OK");
    EXPECT_EQ(ReadBytes(card / "BACKUP" / "BACKUP01.PAR"), bad);

    RunResult single;
    // The single-file run gives the same line as the card run. FinishRun adds nothing for a
    // conversion error, as its own test shows, so the line has to be written before the final
    // message.
    const FileResult file = DateiConvert(session, PathText(card / "BACKUP" / "BACKUP01.PAR"), single);
    EXPECT_EQ(single.counters, (RunCounters{1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(single.details.Lines().back(),
              "Fehler bei der Konvertierung in " + PathText(card / "BACKUP" / "BACKUP01.PAR"));
    EXPECT_EQ(StatusOf(file), status::kConversionError);
    EXPECT_EQ(ReadBytes(card / "BACKUP" / "BACKUP01.PAR"), bad);
}

#ifndef _WIN32
TEST(CardConvert, WriteFailuresAndHeldFiles) {
    TempDir dir;
    const fs::path card = dir / "CARD";
    const auto old = ImageBytes(MakeImage('5', '0', kKindParameterSet));
    MakeCard(card, {{"PARASET/3.SET", old}, {"PARASET/4.SET", old}});
    // Owner read permission lets the file be opened and reported, so the failure comes only at the
    // save.
    fs::permissions(card / "PARASET" / "3.SET", fs::perms::owner_read);
    // A flock belongs to the open file description, not to the process. The run opens the file
    // anew and so meets this lock as it would one held by another program.
    const int holder = ::open((card / "PARASET" / "4.SET").c_str(), O_RDONLY);
    // Without LOCK_NB the test would hang if the lock were taken; so it fails at once.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    Session session;
    RunResult result;
    CardConvert(session, PathText(card), result);
    ::close(holder);
    // Set 3 was read before its save failed and counts as a set. Set 4 could not be had at all and
    // counts only as tried and failed.
    EXPECT_EQ(result.counters, (RunCounters{2, 0, 1, 0, 0, 2}));
    const Lines& lines = result.details.Lines();
    // Index 7 follows the opening empty line and six header lines. The read-only note is at 8, the
    // empty line between the files at 9 and the error of the second file at 10, with no header
    // before it.
    EXPECT_EQ(lines[7], "Fehler beim Speichern in " + PathText(card / "PARASET" / "3.SET"));
    // A read-only file says so after the line of the failed save.
    EXPECT_EQ(lines[8], "Datei oder Speicherkarte ist schreibgeschützt");
    EXPECT_EQ(lines[10], "Fehler in Datei " + PathText(card / "PARASET" / "4.SET"));
    EXPECT_EQ(ReadBytes(card / "PARASET" / "3.SET"), old);
    EXPECT_EQ(ReadBytes(card / "PARASET" / "4.SET"), old);
}
#endif

// Entry 0 is the backup and entries 1 to 5 are the parameter sets. The entry is put behind the
// drive text with one separator, so an empty text gives a path from the root.
TEST(CardPath, DriveTextThenTheEntry) {
#ifdef _WIN32
    EXPECT_EQ(PathText(CardPath("E:", 0)), "E:\\BACKUP\\BACKUP01.PAR");
    EXPECT_EQ(PathText(CardPath("", 5)), "\\PARASET\\5.SET");
#else
    EXPECT_EQ(PathText(CardPath("", 0)), "/BACKUP/BACKUP01.PAR");
    EXPECT_EQ(PathText(CardPath("/nonexistent/CARD", 3)), "/nonexistent/CARD/PARASET/3.SET");
#endif
}

// Copies of originals have a card's exact layout, and with the history off
// they may be the only originals left: neither run converts them, whether
// the folder of copies is the card, a folder of the card or the file's.
TEST(BackupCopies, BothRunsRefuseThemAsTheBatchDoesAndWriteNothing) {
    const auto old = ImageBytes(MakeImage('5', '1', kKindBackup));
    struct RefusalCase {
        const char* name;
        const char* marked;   // the folder below the card that holds the mark ("" the card itself)
        const char* refused;  // the path the line names, below the card ("" the card itself)
    };
    const RefusalCase cases[] = {
        {"the card is a folder of copies", "", ""},
        {"a folder of the card is one", "PARASET", "PARASET/1.SET"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path card = dir / "copies";
        MakeCard(card, {{"BACKUP/BACKUP01.PAR", old}, {"PARASET/1.SET", old}});
        // Joining an empty marked name adds no folder, so the mark then lies in the card folder
        // itself. An empty file is enough; its name is what counts.
        WriteBytes(card / c.marked / kBackupFolderMarker, std::vector<std::uint8_t>{});
        const auto before = ReadBytes(card / "PARASET/1.SET");
        // An empty refused name is recognised by its first character being the terminator, and
        // then the card itself is the path to expect.
        const std::string named = PathText(*c.refused ? card / c.refused : card);

        Session session;
        session.language = Language::English;
        RunResult result;
        // One marked folder stops the whole card: with only PARASET marked, the backup beside it
        // is not converted either, and the returned list is empty.
        EXPECT_TRUE(CardConvert(session, PathText(card), result).empty()) << c.name;
        // A refusal is a problem and not a failed file. The counters stay at zero, which is also
        // why the report ends with "No file(s) found", yet Failed() is true.
        EXPECT_EQ(result.problems, 1) << c.name;
        EXPECT_TRUE(result.Failed()) << c.name;
        EXPECT_EQ(result.counters, RunCounters{}) << c.name;
        EXPECT_EQ(result.details.Lines(),
                  AsShownHere(Lines{"", "Folder of backup copies, not searched: " + named, "No file(s) found"},
                              PathText(card)))
            << c.name;
        EXPECT_EQ(ReadBytes(card / "BACKUP/BACKUP01.PAR"), old) << c.name;
        EXPECT_EQ(ReadBytes(card / "PARASET/1.SET"), before) << c.name;

        // The same file given to the single-file run.
        const std::string file = PathText(card / "PARASET/1.SET");
        // In the first case the mark is two levels above this file, so the single-file run has to
        // look further up than the file's own folder. Its line names the file given, not the
        // marked folder.
        RunResult single;
        DateiConvert(session, file, single);
        EXPECT_EQ(single.problems, 1) << c.name;
        EXPECT_EQ(single.counters, RunCounters{}) << c.name;
        EXPECT_EQ(single.details.Lines(),
                  (Lines{"", "Folder of backup copies, not searched: " + file, "No file(s) found"}))
            << c.name;
        EXPECT_EQ(session.status, status::kOk) << c.name;
        EXPECT_EQ(ReadBytes(card / "PARASET/1.SET"), before) << c.name;
    }
}

// A card that is not there (a typing error, a card reader without its card)
// is named, not taken for an empty card.
TEST(CardConvert, ACardThatIsNotThereIsNamed) {
    TempDir dir;
    WriteBytes(dir / "a-file", std::vector<std::uint8_t>(3, 1));
    // A path that does not exist and a path to a plain file are treated alike, since neither can
    // be a card.
    for (const fs::path& card : {dir / "nocard", dir / "a-file"}) {
        Session session;
        RunResult result;
        CardConvert(session, PathText(card), result);
        EXPECT_EQ(result.problems, 1) << card;
        EXPECT_EQ(result.counters, RunCounters{}) << card;
        EXPECT_EQ(result.details.Lines(), (Lines{"", "Nicht gefunden: " + PathText(card), "keine Datei(en) gefunden"}))
            << card;
    }
    // An empty card is there: it has no files, and that is all.
    Session session;
    RunResult empty;
    // The folder still holds "a-file", which is no entry of the card list, so the card counts as
    // empty and has no problem to report.
    CardConvert(session, PathText(dir.path()), empty);
    EXPECT_EQ(empty.problems, 0);
    EXPECT_FALSE(empty.Failed());
}

// Like CardCase, with the status added that the single-file run ends in.
struct SingleCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
    RunStatus status;
    RunCounters counters;
    std::function<Lines(const std::string& file)> lines;
};

TEST(DateiConvert, CountsLinesAndFinalMessage) {
    const auto report5 = [](const std::string& f) { return Joined({{""}, HeaderLines(kKindBackup, f, "5.1")}); };
    // Takes the lines by value, so the shared header report can be extended without changing what
    // another case gets.
    const auto with = [](Lines lines, std::initializer_list<std::string> more) {
        lines.insert(lines.end(), more);
        return lines;
    };
    const SingleCase cases[] = {
        {"missing", [](const fs::path&) {}, status::kCannotOpen, {1, 0, 0, 0, 0, 1},
         [](const std::string&) { return Lines{"", "Datei nicht gefunden"}; }},
        {"5.x converts", [](const fs::path& f) { WriteImage(f, MakeImage('5', '1')); }, status::kConverted,
         {1, 1, 0, 0, 1, 0}, [&](const std::string& f) { return with(report5(f), {"Konvertierung erfolgreich"}); }},
        {"6.0 is current", [](const fs::path& f) { WriteImage(f, MakeImage('6', '1', kKindParameterSet)); },
         status::kUpToDate, {1, 0, 1, 1, 0, 0},
         [](const std::string& f) {
             return Joined({{""},
                            HeaderLines(kKindParameterSet, f, "6.1"),
                            {"keine Konvertierung notwendig,", "Version ist aktuell"}});
         }},
        {"6.0 digits with a wrong checksum is defective",
         [](const fs::path& f) { WriteImage(f, BrokenChecksum(MakeImage('6', '0'))); }, status::kChecksumError,
         {1, 1, 0, 0, 0, 1},
         [](const std::string& f) {
             // The version digits say current, but the checksum is what decides. The kind was
             // readable, so the file counts as a backup and as failed.
             return Joined({{""}, HeaderLines(kKindBackup, f, "6.0"), {"Datei ist defekt - Checksum-Fehler"}});
         }},
        {"short", [](const fs::path& f) { WriteBytes(f, std::vector<std::uint8_t>(16383, 0)); }, status::kShortFile,
         {1, 0, 0, 0, 0, 1}, [](const std::string&) { return Lines{"", "Datei ist defekt - falsche Dateilänge"}; }},
        {"unknown kind", [](const fs::path& f) { WriteImage(f, MakeImage('5', '1', 'b')); }, status::kUnknownKind,
         {1, 0, 0, 0, 0, 1},
         [](const std::string& f) {
             return Joined({{""}, HeaderLines('b', f, "5.1"), {"Unbekannter Dateiinhalt (Formatfehler)"}});
         }},
#ifndef _WIN32
        {"read-only",
         [](const fs::path& f) {
             WriteImage(f, MakeImage('5', '1'));
             // The permission is taken away after the image is written, as the other order would
             // keep the test from making its file.
             fs::permissions(f, fs::perms::owner_read);
         },
         status::kCannotSave, {1, 1, 0, 0, 0, 1},
         [&](const std::string& f) {
             return with(report5(f),
                         {"Fehler beim Schreiben der Datei", "Datei oder Speicherkarte ist schreibgeschützt"});
         }},
#endif
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path file = dir / "file.par";
        c.make(file);
        // Read after the case has made the file, to be compared with the bytes once the run is
        // over.
        const auto before = ReadBytes(file);
        Session session;
        session.image.bytes().fill(0x33);  // what an earlier file left behind
        RunResult result;
        // This line must be gone afterwards; the comparison of all lines below would show it.
        result.details.Add("from an earlier run");
        const FileResult treated = DateiConvert(session, PathText(file), result);
        EXPECT_EQ(StatusOf(treated), c.status) << c.name;
        EXPECT_EQ(result.counters, c.counters) << c.name;
        EXPECT_EQ(result.details.Lines(), c.lines(PathText(file))) << c.name;
        // Only a converted file may differ from before. Every other ending, a failed save among
        // them, has to leave the bytes alone.
        if (c.status != status::kConverted) {
            EXPECT_EQ(ReadBytes(file), before) << c.name << ": file untouched";
        }
    }
}

TEST(DateiConvert, EmptyTextIsAFileNotFoundAndTheLanguageIsTheSessions) {
    Session session;
    session.language = Language::English;
    RunResult result;
    DateiConvert(session, "", result);
    // An empty path is counted as one file tried and failed, just like a named file that is
    // missing.
    EXPECT_EQ(result.counters, (RunCounters{1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(result.details.Lines(), (Lines{"", "File not found"}));
}

TEST(FinishRun, FinalMessagePerStatus) {
    const std::pair<RunStatus, Lines> rows[] = {
        {status::kOk, {}},
        {status::kUpToDate, {"keine Konvertierung notwendig,", "Version ist aktuell"}},
        {status::kConverted, {"Konvertierung erfolgreich"}},
        {status::kShortFile, {"Datei ist defekt - falsche Dateilänge"}},
        {status::kChecksumError, {"Datei ist defekt - Checksum-Fehler"}},
        {status::kUnknownKind, {"Unbekannter Dateiinhalt (Formatfehler)"}},
        {status::kCannotOpen, {"Datei nicht gefunden"}},
        {status::kCannotSave, {"Fehler beim Schreiben der Datei"}},
        {status::kConversionError, {}},
    };
    for (const auto& [runStatus, lines] : rows) {
        RunResult result;
        // With no file counted, FinishRun would add the line for no files found, and the rows with
        // no message could not be told apart from it.
        result.counters.total = 1;
        FinishRun(runStatus, Language::German, result);
        EXPECT_EQ(result.details.Lines(), lines) << runStatus;
    }
    RunResult none;
    // The same status as the first row, but with the total at zero: the missing files alone bring
    // the line.
    FinishRun(status::kOk, Language::German, none);
    EXPECT_EQ(none.details.Lines(), (Lines{"keine Datei(en) gefunden"}));
}

// A file another Morvane holds is waited for, but the files before it are
// reported meanwhile: here the other lets go only once it sees the first
// file reported, and every file is converted.
// With a history the files before it are replaced on another thread.
TEST(Batch, AFileHeldElsewhereIsWaitedForWithoutHoldingBackTheReportsBeforeIt) {
    for (const bool withHistory : {false, true}) {
        SCOPED_TRACE(withHistory ? "with a history" : "without a history");
        TempDir dir;
        const std::vector<std::uint8_t> old = ImageBytes(MakeImage('5', '1', kKindParameterSet));
        const std::vector<fs::path> files{dir / "a.set", dir / "b.set", dir / "c.set"};
        for (const fs::path& file : files) WriteBytes(file, old);
        FileError error;
        // The file in the middle is held, so there is one before it to report and one after it
        // that must still be converted.
        HeldFile other = HeldFile::Open(files[1], error, std::chrono::milliseconds{0});
        ASSERT_TRUE(other.IsOpen());
        struct LetGo : BatchSink {
            HeldFile& other;
            std::vector<FileReport> reports;
            explicit LetGo(HeldFile& held) : other(held) {}
            void File(const FileReport& report) override {
                reports.push_back(report);
                // The first report frees b.set. If reports were kept back until b.set was done,
                // the batch would wait for something only this call can bring about. It runs again
                // for the later reports, so releasing twice has to be harmless.
                other.Release();
            }
            void Problem(const PathReport&) override {}
        } sink(other);
        TempDir home;
        // The history has a temporary folder of its own, apart from the files being converted. It
        // is made in both passes but handed to the batch only in the second.
        RunHistory history({home / "history", {}, {}}, RunKind::Batch, {}, {PathText(dir.path())});
        BatchOptions options;
        // With a single worker, no second one can report a file while the first waits for b.set.
        options.workers = 1;
        if (withHistory) options.history = &history;
        RunBatch(files, options, sink);
        ASSERT_EQ(sink.reports.size(), files.size());
        for (const FileReport& report : sink.reports)
            EXPECT_EQ(report.outcome, FileOutcome::Converted) << PathText(report.path) << ": " << report.reason;
        if (withHistory) {
            // Undo must bring back all three files, which shows that the file waited for is in the
            // history along with the others.
            EXPECT_EQ(UndoRun({home / "history", {}, {}}, history.Finish()).RestoredNow(), files.size());
        }
    }
}

// A fault of the program while a file is treated (here thrown from the save's
// test hook at each of its steps) is an internal error, not a file that
// "cannot be converted": nothing is written, no temporary file stays, the
// file counts as failed, and the file is free for the next treatment.
TEST(TreatFile, AnUnforeseenErrorIsAnInternalErrorAndWritesNothing) {
    TempDir dir;
    const fs::path file = dir / "BACKUP01.PAR";
    WriteImage(file, MakeImage('4', '1'));
    const auto before = ReadBytes(file);
    for (SaveStep step : {SaveStep::CreateTemporary, SaveStep::Write, SaveStep::Flush, SaveStep::Replace}) {
        Session session;
        FileOptions options;
        // Throws at the chosen step and otherwise answers false, which lets the save go on. Each
        // pass of the loop thus gets as far as its own step and no further.
        options.saveFault = [step](SaveStep at) -> bool {
            if (at == step) throw std::logic_error("broken");
            return false;
        };
        const FileResult result = TreatFile(session, file, PathText(file), options);
        const int at = static_cast<int>(step);
        EXPECT_EQ(result.outcome, FileOutcome::InternalError) << at;
        EXPECT_EQ(result.error, "broken") << at;
        EXPECT_EQ(StatusOf(result), status::kInternalError) << at;
        RunResult run;
        AddListedFile(result, PathText(file), Language::English, run);
        // The error comes during the save, when the file has already been read, so it still counts
        // as a backup.
        EXPECT_EQ(run.counters, (RunCounters{1, 1, 0, 0, 0, 1})) << at;
        EXPECT_EQ(run.details.Lines().back(), "Internal error, file not written: " + PathText(file)) << at;
        EXPECT_EQ(ReadBytes(file), before) << at;
        EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty()) << at;
    }
    Session session;
    // Converted shows two things at once: the throws left no hold on the file, and its content is
    // still the old version, since a file written in one of the passes would now be up to date.
    EXPECT_EQ(TreatFile(session, file, PathText(file), FileOptions{}).outcome, FileOutcome::Converted);
}

}  // namespace
}  // namespace morvane
