/*
 * Checks the sample card twice: first as images in memory, then as files that the command line
 * writes and converts. The first test takes version, kind, checksum state, module families and
 * calculation codes from the images and holds them against a fixed table. The second compares the
 * written files with the same images byte for byte, runs the card conversion over them and then
 * tries to write the card again. Its steps build on each other, since the conversion changes the
 * very files the refused second write must leave alone.
 */
#include <gtest/gtest.h>

#include <set>

#include "runs/SampleCard.h"
#include "image/Crc16.h"
#include "image/HeaderReport.h"
#include "support/RunCli.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;

// morvane-cli with `arguments`, its output captured in a scratch folder.
CliResult Cli(const std::string& arguments) {
    TempDir scratch;
    return RunCli(arguments, scratch.path());
}

std::string Q(const fs::path& path) { return Quote(path.string()); }

// A path as the program prints it: with the platform's separators.
std::string Shown(fs::path path) { return path.make_preferred().string(); }



TEST(SampleCard, HoldsTheIntendedVersionsChecksumsAndEveryModuleFamily) {
    const auto files = SampleCardFiles();
    struct Expected {
        std::string_view relative;
        std::uint8_t version, kind;
        bool checksumValid;
    };
    const Expected expected[] = {{"BACKUP/BACKUP01.PAR", 0x32, kKindBackup, true},
                                 {"PARASET/1.SET", 0x41, kKindParameterSet, true},
                                 {"PARASET/2.SET", 0x51, kKindParameterSet, true},
                                 {"PARASET/3.SET", 0x60, kKindParameterSet, true},
                                 {"PARASET/4.SET", 0x50, kKindParameterSet, false},
                                 {"PARASET/5.SET", 0x30, kKindParameterSet, true}};
    // Ends the test on a mismatch because the loop indexes expected by the position in files; a
    // longer list would read past the six entries.
    ASSERT_EQ(files.size(), std::size(expected));
    std::set<std::string> families;
    std::set<int> calcs;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& image = files[i].image;
        EXPECT_EQ(files[i].relative, expected[i].relative);
        EXPECT_EQ(VersionCodeOf(image), expected[i].version) << expected[i].relative;
        EXPECT_EQ(image.U8(block::kKindByte), expected[i].kind) << expected[i].relative;
        // Compares validity, not checksums, so 4.SET passes only if its stored checksum differs
        // from the computed one.
        EXPECT_EQ(ImageChecksum(image) == StoredChecksum(image), expected[i].checksumValid) << expected[i].relative;
        const HeaderSummary summary = SummarizeHeader(image);
        for (const auto& slot : summary.modules) {
            ASSERT_NE(slot.type, 0) << expected[i].relative;
            const std::string_view label = ModuleLabel(slot.code);
            // Cuts the label at its first blank so that variants of a family count once; without a
            // blank, find gives npos and the whole label is kept.
            families.insert(std::string(label.substr(0, label.find(' '))));
        }
        for (auto code : summary.calcCodes)
            if (code != 0) calcs.insert(code);
    }
    EXPECT_EQ(families, (std::set<std::string>{"BASE", "CO2", "COMPA", "COND", "CONDI", "OUT", "OXY", "PH", "PHU", "PID"}));
    EXPECT_EQ(calcs, (std::set<int>{128, 129, 130, 131}));
}

TEST(SampleCard, WrittenByTheCliItConvertsAsTheReadmeSays) {
    TempDir card;
    const CliResult written = Cli("sample-card " + Q(card.path()));
    ASSERT_EQ(written.exitCode, 0) << written.err;
    for (const auto& file : SampleCardFiles())
        EXPECT_EQ(ReadBytes(card / std::string(file.relative)),
                  ImageBytes(file.image));

    const CliResult run = Cli("card --lang en " + Q(card.path()));
    // One file that cannot be converted is enough for exit code 1, although the other five are
    // fine. The counts follow from the table above: 3.SET is already 0x60, 4.SET has the wrong
    // checksum, and the remaining four are older than 0x60.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("\n6\tTotal files\n1\tBackup file\n5\tParameter sets\n1\tFiles are latest version\n"
                           "4\tFiles converted\n1\tFile could not be converted\n"),
              std::string::npos)
        << run.out;

    // A second card over it would replace the converted files: refused, nothing written.
    const auto converted = ReadBytes(card / "BACKUP/BACKUP01.PAR");
    const CliResult again = Cli("sample-card --lang en " + Q(card.path()));
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("File exists already, nothing written: " + Shown(card / "BACKUP/BACKUP01.PAR")),
              std::string::npos)
        << again.err;
    // Compared with the bytes read after the conversion, not with the sample image, so putting the
    // original back would fail here.
    EXPECT_EQ(ReadBytes(card / "BACKUP/BACKUP01.PAR"), converted);
}

}  // namespace
}  // namespace morvane
