/*
 * Runs the command line program and pins down what a user sees: the exit code and the printed text
 * of convert, card and --version. A test lays out its files in a temporary folder, starts the
 * program through RunCli and compares the captured output, then in places reads the files back to
 * see whether they were rewritten. Expected report texts are German unless the command passes
 * --lang. Exit code 0 means success, 1 a file or folder that could not be handled, 2 a command
 * line that was not accepted.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "MorvaneVersion.h"
#include "support/RunCli.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;

// An old 5.2 file is converted in place, so the same path serves twice: the first run rewrites
// byte 2 to '6', the second finds nothing left to do.
TEST(MorvaneCli, ConvertPrintsDetailsThenCountersAndSucceeds) {
    TempDir dir;
    const fs::path file = dir / "5x.par";
    WriteImage(file, MakeImage('5', '2'));
    const CliResult run = RunCli("convert " + Quote(file.string()), dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\nBackup: \n== " + file.string() +
                           " ==\nFRONT V5.2\tSerien Nr 0000000\n"
                           "BASE -742\tSerien Nr 0000000\nBASE -742\tSerien Nr 0000000\nBASE -742\tSerien Nr 0000000\n"
                           "Konvertierung erfolgreich\n\n"
                           "1\tDateien gesamt\n1\tBackupdatei\n0\tParametersätze\n0\tDateien sind aktuell\n"
                           "1\tDateien konvertiert\n0\tDatei konnte nicht konvertiert werden\n");
    const auto written = ReadBytes(file);
    ASSERT_EQ(written.size(), kImageSize);
    EXPECT_EQ(written[2], '6');

    // Now current: the two-line message comes out as two lines.
    const CliResult again = RunCli("convert --lang en " + Quote(file.string()), dir.path());
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("\nLatest version,\nno conversion required\n\n1\tTotal files\n"), std::string::npos)
        << again.out;
}

TEST(MorvaneCli, FailuresExitWithOneAndUsageErrorsWithTwo) {
    TempDir dir;
    const CliResult missing = RunCli("convert --lang fr " + Quote((dir / "none.par").string()), dir.path());
    EXPECT_EQ(missing.exitCode, 1);
    // A path that does not exist still counts in the total and as a failure, but as neither a
    // backup nor a parameter set: 1, 0, 0, 0, 0, 1.
    EXPECT_EQ(missing.out,
              "\nFichier non trouvé\n\n1\tTotal fichiers\n0\tFichier de sauvegarde\n0\tJeux paramètres\n"
              "0\tCe sont les fichiers actuels\n0\tFichiers convertis\n1\tImpossible de convertir le fichier\n");

    for (const char* usage : {"convert", "convert --lang xx f.par", "frobnicate", "card"}) {
        const CliResult bad = RunCli(usage, dir.path());
        EXPECT_EQ(bad.exitCode, 2) << usage;
        EXPECT_FALSE(bad.err.empty()) << usage;
    }
    // No command at all is the short help, with the usage error's status.
    EXPECT_EQ(RunCli("", dir.path()).exitCode, 2);
}

TEST(MorvaneCli, VersionIsTheProjectVersion) {
    TempDir dir;
    const CliResult version = RunCli("--version", dir.path());
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, std::string("morvane-cli ") + kMorvaneVersion + "\n");
    EXPECT_EQ(version.err, "");
    // The Debian package and the installers carry the same version: a digit-dot form.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(kMorvaneVersion[0])));
    EXPECT_NE(std::string_view(kMorvaneVersion).find('.'), std::string_view::npos);
}

TEST(MorvaneCli, CardRunOverAMountFolder) {
    TempDir dir;
    const fs::path card = dir / "CARD";
    WriteImage(card / "BACKUP" / "BACKUP01.PAR", MakeImage('4', '1'));
    WriteImage(card / "PARASET" / "2.SET", MakeImage('6', '0', kKindParameterSet));
    const CliResult run = RunCli("card " + Quote(card.string()), dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Konvertierung: OK\n"), std::string::npos);
    // The 4.1 backup is converted and the 6.0 parameter set is already current, so the two files
    // split into one converted and one up to date.
    EXPECT_NE(run.out.find("\n\n2\tDateien gesamt\n1\tBackupdatei\n1\tParametersätze\n1\tDateien sind aktuell\n"
                           "1\tDateien konvertiert\n0\tDatei konnte nicht konvertiert werden\n"),
              std::string::npos)
        << run.out;

    // A card without any of the six files is an empty card...
    fs::create_directories(dir / "emptycard");
    const CliResult empty = RunCli("card " + Quote((dir / "emptycard").string()), dir.path());
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out.substr(0, 26), "keine Datei(en) gefunden\n\n");

    // ...but a drive or folder that is not there (or is no folder: an
    // unmounted mount point) is named as convert names a path not found.
    WriteImage(dir / "not-a-folder", MakeImage('4', '1'));
    const std::pair<std::string, std::string> missing[] = {
        {"", "\nNicht gefunden: "}, {"--lang en ", "\nNot found: "}, {"--lang fr ", "\nIntrouvable : "}};
    for (const auto& [lang, words] : missing) {
        for (const fs::path& path : {dir / "nocard", dir / "not-a-folder"}) {
            const CliResult run = RunCli("card " + lang + Quote(path.string()), dir.path());
            EXPECT_EQ(run.exitCode, 1) << lang << path;
            // The output opens with a newline, so the search for the line's end starts at index 1.
            // From 0 it would stop at that first character and compare a lone newline.
            EXPECT_EQ(run.out.substr(0, run.out.find('\n', 1) + 1), words + path.string() + "\n") << run.out;
        }
    }
    // The file given in place of a folder holds an old 4.1 image, so a run that treated it anyway
    // would show up as changed bytes.
    EXPECT_EQ(ReadBytes(dir / "not-a-folder"), ImageBytes(MakeImage('4', '1')));
}

}  // namespace
}  // namespace morvane
