// morvane-cli tried the way a hostile tester would: two runs at once, copies
// kept inside the tree, entries that cannot be examined, reports nobody reads,
// the same file under several names, interrupts, attributes and owners,
// failing saves, and names that would forge report lines.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "image/Crc16.h"
#include "runs/Runs.h"
#include "runs/Treatment.h"
#include "support/HistoryFolder.h"
#include "support/Leftovers.h"
#include "support/RunCli.h"
#include "support/ScratchMount.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using Bytes = std::vector<std::uint8_t>;
using Json = nlohmann::json;

std::string Q(const fs::path& path) { return Quote(path.string()); }

// Runs the program with a scratch folder of its own, apart from the tree under test, so that
// nothing put there turns up in a later Files or TemporariesBelow comparison.
CliResult Cli(const std::string& arguments) {
    TempDir scratch;
    return RunCli(arguments, scratch.path());
}

// Counts overlapping matches too, because the search resumes one character after the last hit:
// "aa" is found twice in "aaa". The report phrases counted here cannot overlap themselves.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Every regular file below `root`, by its path relative to it.
std::map<std::string, Bytes> Files(const fs::path& root) {
    std::map<std::string, Bytes> files;
    std::error_code ec;
    // Links to folders are not followed by default, and links to files are left out explicitly,
    // since is_regular_file looks through a link at its target. The queries take an error code and
    // do not throw, but the walk itself throws on a folder it cannot open.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_symlink(ec) && entry.is_regular_file(ec))
            files[fs::relative(entry.path(), root).string()] = ReadBytes(entry.path());
    return files;
}

// The temporary files of saves anywhere below `root`.
std::vector<std::string> TemporariesBelow(const fs::path& root) {
    std::vector<std::string> found;
    // The three conditions belong together: the marker file .morvane-originals also starts with a
    // dot, but it lacks the .tmp ending and so is no leftover.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (const std::string name = entry.path().filename().string();
            name.starts_with(".") && name.find(kTemporaryMarker) != std::string::npos && name.ends_with(".tmp"))
            found.push_back(entry.path().string());
    return found;
}

// Works out the expected bytes in this process with TreatContent, so the tests compare files on
// disk with one complete conversion result. They prove that saving was whole and done once, not
// that the conversion itself is right. Content that is not converted is expected to stay as it
// was.
Bytes Converted(const Bytes& original) {
    const ContentTreatment run = TreatContent({original}, Treatment::Convert, Language::German);
    return run.outcome == FileOutcome::Converted ? Bytes(run.image.bytes().begin(), run.image.bytes().end()) : original;
}

// Old files with different contents (front serials), `count` of them spread over a few folders.
std::map<fs::path, Bytes> MakeOldFiles(const fs::path& root, int count) {
    std::map<fs::path, Bytes> files;
    for (int i = 0; i < count; ++i) {
        // Version, kind and folder follow from the index. File 1 is a 5.1 parameter set at
        // card1/1.SET, file 3 a 3.0 parameter set at card3/3.SET, file 0 a 3.0 backup at
        // card0/0.PAR. Some tests below name these paths literally, so a change here must be
        // followed there.
        DataImage image = MakeImage(i % 3 == 0 ? '3' : '5', i % 3 == 0 ? '0' : '1', i % 2 == 0 ? kKindBackup : kKindParameterSet);
        // A serial of its own, 1000 for the first file and 1001 for the next, makes the contents
        // differ, so a copy stored under another file's name is noticed.
        image.SetI32(block::kFrontSerial, 1000 + i);
        const fs::path path = root / ("card" + std::to_string(i % 5)) / (std::to_string(i) + (i % 2 ? ".SET" : ".PAR"));
        WriteImage(path, Seal(image));
        files[path] = ReadBytes(path);
    }
    return files;
}

// morvane-cli started with its output (and errors) going where the caller says.
pid_t Spawn(const std::vector<std::string>& arguments, int out, int err, const std::function<void()>& inChild = {}) {
    // The parent gets the child's pid at once and has to pass it to ExitCode, which waits for it.
    // Starting and waiting are separate so that a test can run two programs side by side, close a
    // pipe or send a signal in between.
    const pid_t pid = ::fork();
    // dup2 leaves the new stdout and stderr open across execv, while the callers' own descriptors,
    // opened with O_CLOEXEC, vanish there. Without that flag the child would keep a read end of
    // its own pipe and would not notice that the reader has gone. If execv fails, _exit(127) ends
    // the child before it can go on as a second copy of the test process.
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // Runs after the redirection and before execv. A signal set to its default action or
        // ignored keeps that setting across execv, which is what the closed pipe tests rely on.
        if (inChild) inChild();
        // The pointers refer to strings owned by `arguments` and are not copied, so the vector
        // must stay unchanged until execv has taken over. The list has to end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(MORVANE_CLI)};
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(MORVANE_CLI, argv.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for the child and tells a normal exit from death by signal. A run that handles SIGINT and
// exits with 130 gives 130, while one killed by SIGINT gives 1002, so the two cannot be confused.
// Call it once for a pid, since waiting also releases the child.
int ExitCode(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Reads until the last write end of the pipe is closed. The caller must close its own copy of that
// end first, or the read waits for data that cannot come.
std::string Slurp(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// ---------------------------------------------------------------------------
// Two runs at once over the same files, sharing one backup folder.

TEST(TwoRunsAtOnce, EachFileIsConvertedOnceAndEveryCopyIsAnOriginal) {
    constexpr int kFiles = 160;
    // How the two runs interleave differs from one start to the next, so a second round with fresh
    // files gives a clash another chance to appear.
    for (int round = 0; round < 2; ++round) {
        TempDir dir;
        const fs::path tree = dir / "tree";
        const fs::path copies = dir / "copies";
        const auto originals = MakeOldFiles(tree, kFiles);
        const std::vector<std::string> arguments = {"convert", "--json", "--jobs", "2", "--backup-dir",
                                                    copies.string(), tree.string()};
        // Reports go to files and not to pipes: the test waits for one run after the other, and a
        // pipe nobody reads could fill up and block the second run meanwhile.
        const int outA = ::open((dir / "a.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int outB = ::open((dir / "b.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t a = Spawn(arguments, outA, STDERR_FILENO);
        const pid_t b = Spawn(arguments, outB, STDERR_FILENO);
        EXPECT_EQ(ExitCode(a), 0) << "round " << round;
        EXPECT_EQ(ExitCode(b), 0) << "round " << round;
        ::close(outA);
        ::close(outB);

        const Json runA = Json::parse(ReadBytes(dir / "a.json"));
        const Json runB = Json::parse(ReadBytes(dir / "b.json"));
        // Which run gets a file is open, so only the sums are fixed. If one run converts 90 files
        // and the other 70, they find 70 and 90 current, and both sums are 160. A higher converted
        // sum would mean that a file was treated twice.
        const int converted = runA["counters"]["converted"].get<int>() + runB["counters"]["converted"].get<int>();
        const int upToDate = runA["counters"]["upToDate"].get<int>() + runB["counters"]["upToDate"].get<int>();
        EXPECT_EQ(converted, kFiles) << "round " << round;
        EXPECT_EQ(upToDate, kFiles) << "round " << round << ": the other run finds each file current";

        for (const auto& [path, original] : originals)
            EXPECT_EQ(ReadBytes(path), Converted(original)) << path;
        // One copy per file, each the file's original.
        auto kept = Files(copies);
        // The marker file in the copies folder is taken out first, which also proves that it is
        // there. What remains must be one copy for each of the 160 files.
        EXPECT_EQ(kept.erase(".morvane-originals"), 1u);
        ASSERT_EQ(kept.size(), originals.size()) << "round " << round;
        // Indexing with a missing name yields an empty entry, so a lost copy fails the comparison
        // with its path instead of throwing. A copy taken by the slower run after the faster one
        // had converted the file would fail here too.
        for (const auto& [path, original] : originals)
            EXPECT_EQ(kept[fs::relative(path, tree).string()], original) << path;
        EXPECT_EQ(TemporariesBelow(dir.path()), std::vector<std::string>{}) << "round " << round;
    }
}

// ---------------------------------------------------------------------------
// The backup folder.

TEST(BackupFolder, AnEmptyNameOrOneOfThePathsIsAUsageError) {
    TempDir dir;
    const fs::path tree = dir / "t";
    WriteImage(tree / "x.par", MakeImage('5', '1'));
    fs::create_directory_symlink(tree, dir / "link-to-t");
    const auto before = Files(tree);
    // Apart from the empty name, each case makes the backup folder the same place as a path to
    // convert, under another spelling: trailing slash, dot, dot-dot, a link, the second of two
    // paths, or a single file. Comparing the strings alone would miss most of these.
    const std::pair<std::string, std::string> cases[] = {
        {"''", Q(tree)},
        {Q(tree), Q(tree)},
        {Q(tree / ""), Q(tree)},
        {Q(tree / "."), Q(tree)},
        {Q(dir / "t/../t"), Q(tree)},
        {Q(dir / "link-to-t"), Q(tree)},
        {Q(tree), Q(dir / "elsewhere") + " " + Q(tree / "")},
        {Q(tree / "x.par"), Q(tree / "x.par")},
    };
    for (const auto& [backup, paths] : cases) {
        const CliResult run = Cli("convert --backup-dir " + backup + " " + paths);
        EXPECT_EQ(run.exitCode, 2) << backup << " with " << paths << "\n" << run.out;
        // The message has to name the option, so that the user learns which part of the command
        // was refused.
        EXPECT_NE(run.err.find("--backup-dir"), std::string::npos) << backup << ": " << run.err;
        // The refusal must come before the first write, so the tree is compared whole, which also
        // reveals new files such as a marker or a stray copy.
        EXPECT_EQ(Files(tree), before) << backup;
    }
}

TEST(BackupFolder, CopiesKeptInsideTheTreeAreNeverConvertedLater) {
    TempDir dir;
    const fs::path tree = dir / "t";
    const auto originals = MakeOldFiles(tree, 6);
    const fs::path old = tree / "old";
    ASSERT_EQ(Cli("convert --backup-dir " + Q(old) + " " + Q(tree)).exitCode, 0);
    const auto copies = Files(old);
    // One more than the six originals, for the .morvane-originals marker kept beside the copies.
    ASSERT_EQ(copies.size(), originals.size() + 1);

    // A later run over the tree leaves the copies as they are.
    const CliResult later = Cli("convert --lang en --json " + Q(tree));
    EXPECT_EQ(later.exitCode, 0) << later.out;
    // Exactly six: the files converted by the first run count as current, while the copies in the
    // folder below the same tree are not counted among them.
    EXPECT_EQ(Json::parse(later.out)["counters"]["upToDate"], static_cast<int>(originals.size()));
    EXPECT_EQ(Files(old), copies);

    // Given itself, the folder is named as one of copies, and nothing in it is converted.
    const CliResult given = Cli("convert --lang en " + Q(old));
    EXPECT_EQ(given.exitCode, 1);
    EXPECT_NE(given.out.find("Folder of backup copies, not searched: " + old.string()), std::string::npos)
        << given.out;
    EXPECT_EQ(Files(old), copies);

    // Nor a folder or files within it, given by themselves.
    const CliResult within = Cli("convert --lang en " + Q(old / "card0") + " " + Q(old / "card1/1.SET") + " " +
                                 Q(tree / "card1/../old/card3"));
    EXPECT_EQ(within.exitCode, 1);
    EXPECT_EQ(Count(within.out, "Folder of backup copies, not searched: "), 3) << within.out;
    EXPECT_EQ(Files(old), copies);
    // One file given alone goes through the single-file run, not the batch, so the refusal is
    // checked on that route as well.
    const CliResult alone = Cli("convert --lang en " + Q(old / "card0/0.PAR"));
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_NE(alone.out.find("Folder of backup copies, not searched: " + (old / "card0/0.PAR").string()),
              std::string::npos)
        << alone.out;
    EXPECT_EQ(Files(old), copies);
    for (const auto& [name, bytes] : copies)
        if (name != ".morvane-originals") {
            // A copy keeps its path relative to the tree, so its name below the copies folder is
            // also the original's name below the tree. at() throws if a copy has no original.
            EXPECT_EQ(bytes, originals.at(tree / name)) << name;
        }
}

// A folder of copies has a card's exact layout; with the history off, its
// copies may be the only originals. The card run refuses it, and a card that
// holds one, as the batch does: named, nothing written, no run kept.
TEST(BackupFolder, TheCardRunRefusesAFolderOfCopies) {
    HistoryFolder history;
    TempDir dir;
    const fs::path card = dir / "CARD";
    WriteImage(card / "BACKUP/BACKUP01.PAR", MakeImage('4', '1'));
    WriteImage(card / "PARASET/1.SET", MakeImage('5', '1', kKindParameterSet));
    const fs::path copies = dir / "copies";
    // The setup conversions use --no-history because the last check expects an empty history: a
    // run recorded here would be taken for one recorded by a refused card run.
    ASSERT_EQ(Cli("convert --no-history --backup-dir " + Q(copies) + " " + Q(card)).exitCode, 0);
    const auto kept = Files(copies);
    // The two card files and the marker.
    ASSERT_EQ(kept.size(), 3u);
    // A card whose parameter sets went into a folder of copies of their own.
    const fs::path marked = dir / "MARKED";
    WriteImage(marked / "BACKUP/BACKUP01.PAR", MakeImage('4', '1'));
    WriteImage(dir / "sets/1.SET", MakeImage('5', '1', kKindParameterSet));
    ASSERT_EQ(Cli("convert --no-history --backup-dir " + Q(marked / "PARASET") + " " + Q(dir / "sets")).exitCode, 0);
    ASSERT_TRUE(fs::exists(marked / "PARASET/1.SET"));
    const auto markedBefore = Files(marked);

    // Pairs the folder given to the card run with the path its message must name: the copies
    // folder itself, or, for a card that merely holds such a folder, the file found in it.
    const std::pair<fs::path, fs::path> cases[] = {{copies, copies}, {marked, marked / "PARASET/1.SET"}};
    for (const auto& [given, named] : cases) {
        // Both modes are tried, since the refusal must not depend on whether the run would have
        // been recorded.
        for (const char* mode : {"", "--no-history "}) {
            const CliResult run = Cli(std::string("card --lang en ") + mode + Q(given));
            EXPECT_EQ(run.exitCode, 1) << given << mode << "\n" << run.out;
            EXPECT_NE(run.out.find("\nFolder of backup copies, not searched: " + named.string() + "\n"),
                      std::string::npos)
                << run.out;
            EXPECT_EQ(run.out.find("Conversion: OK"), std::string::npos) << run.out;
        }
    }
    EXPECT_EQ(Files(copies), kept);
    EXPECT_EQ(Files(marked), markedBefore);
    EXPECT_EQ(Json::parse(Cli("history --json").out)["runs"].size(), 0u) << "a refused run keeps no run";
}

// ---------------------------------------------------------------------------
// Entries that cannot be examined.

// Folders nested below `top` until a path below them exceeds the system's limit.
class DeepFolder {
public:
    // Goes down one level at a time relative to an open descriptor, so no single call sees a path
    // beyond the limit. Each level adds 201 characters: from a top of 40 characters, 22 levels
    // give 4462, above the 4096 that Linux allows for a path.
    explicit DeepFolder(const fs::path& top) {
        int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
        fds_.push_back(fd);
        const std::string name(200, 'd');
        for (std::size_t length = top.string().size(); length < 4300; length += name.size() + 1) {
            ::mkdirat(fd, name.c_str(), 0755);
            fd = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            fds_.push_back(fd);
        }
        const int file = ::openat(fd, "deep.par", O_WRONLY | O_CREAT, 0644);
        const Bytes image = ImageBytes(MakeImage('5', '1'));
        // A short write counts as failure too, so ok() reports true only when the complete file
        // lies at the bottom.
        ok_ = file >= 0 && ::write(file, image.data(), image.size()) == static_cast<ssize_t>(image.size());
        ::close(file);
    }
    // Paths this long cannot be removed by name.
    ~DeepFolder() {
        ::unlinkat(fds_.back(), "deep.par", 0);
        // Works from the innermost folder outwards, because a folder can be removed only once it
        // is empty, and names each one relative to its parent's descriptor. The loop stops before
        // index 0: the top folder belongs to the caller and is merely closed.
        for (std::size_t i = fds_.size() - 1; i > 0; --i) {
            ::close(fds_[i]);
            ::unlinkat(fds_[i - 1], std::string(200, 'd').c_str(), AT_REMOVEDIR);
        }
        ::close(fds_[0]);
    }
    bool ok() const { return ok_; }

private:
    // Entry 0 is the top folder and entry i the folder i levels below it. They stay open for the
    // object's whole life because the destructor can reach the folders in no other way.
    std::vector<int> fds_;
    bool ok_ = false;
};

// As root, a run as another user, so that permissions bind it; empty where that cannot be done.
std::string AsOtherUser(const fs::path& folder, std::string& reason) {
    // An empty result has two meanings that callers tell apart by `reason`. With an empty reason
    // the test is not root, permissions bind it already and no prefix is needed. With a reason
    // set, root could not change user and the case has to be left out.
    if (::geteuid() != 0) return "";
    const std::string prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    // Three probes, each relying on the one before: whether setpriv works at all, whether the
    // program starts as that user, and whether that user can list the test's folder. The first
    // that fails supplies the reason.
    if (std::system((prefix + "true 2>/dev/null").c_str()) != 0) {
        reason = "running as root and cannot drop to another user with setpriv";
    } else if (std::system((prefix + Quote(MORVANE_CLI) + " --help >/dev/null 2>&1").c_str()) != 0) {
        reason = "morvane-cli cannot be run as another user here (its folder is closed to others)";
    } else if (std::system((prefix + "ls " + Q(folder) + " >/dev/null 2>&1").c_str()) != 0) {
        reason = "the temporary folder is closed to other users";
    }
    return reason.empty() ? prefix : "";
}

TEST(Walker, EntriesThatCannotBeExaminedAreNamedAndCounted) {
    TempDir dir;
    const fs::path tree = dir / "tree";
    WriteImage(tree / "good.par", MakeImage('5', '1'));
    fs::create_symlink("nowhere.par", tree / "dangling.par");
    // Two links that point at each other can be listed but not resolved, unlike the dangling one
    // above, whose target is simply absent.
    fs::create_symlink("loop-b.par", tree / "loop-a.par");
    fs::create_symlink("loop-a.par", tree / "loop-b.par");
    // Opening a fifo for reading waits until someone writes to it, so a run that opened this entry
    // instead of checking its type would hang.
    ASSERT_EQ(::mkfifo((tree / "fifo.par").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (tree / "socket.set").string();
    // The address holds the path in a small fixed array. Strictly less leaves room for the
    // terminating zero that strcpy adds.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's entry in the folder. No connection is ever made to it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    WriteImage(tree / "shut/inside.par", MakeImage('5', '1'));
    // With read but no execute permission the names in the folder can be listed, yet the entries
    // behind them cannot be examined.
    fs::permissions(tree / "shut", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(tree / "deep");
    // Declared after `dir`, so it is destroyed first and takes its over-long paths away before the
    // temporary folder is cleaned up.
    DeepFolder deep(tree / "deep");
    ASSERT_TRUE(deep.ok());

    // Root enters any folder: the shut one needs a run as another user.
    std::string reason;
    const std::string prefix = AsOtherUser(dir.path(), reason);
    // When no other user is available, the shut folder goes away before the run and its line is
    // left out of the expected list below, so that the counts still match. Its permissions are
    // restored first so that it can be entered and emptied.
    if (!reason.empty()) {
        std::printf("the folder that cannot be entered is left out: %s\n", reason.c_str());
        fs::permissions(tree / "shut", fs::perms::owner_all);
        fs::remove_all(tree / "shut");
    }
    // A check writes nothing, so that another user can do it.
    TempDir scratch;
    const std::string command = prefix + Quote(MORVANE_CLI) + " convert --check --lang en ";
    // The shell started here opens the output file before the prefix changes the user, so the
    // other user needs no write access to the scratch folder. A run ended by a signal gives -1,
    // which matches no expected status.
    const auto shell = [&](const std::string& options) {
        const fs::path out = scratch / "out";
        const int raw = std::system((command + options + " " + Q(tree) + " >" + Q(out) + " 2>&1").c_str());
        const auto bytes = ReadBytes(out);
        return std::make_pair(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(bytes.begin(), bytes.end()));
    };
    const auto [status, text] = shell("");
    EXPECT_EQ(status, 1) << text;
    // The lines for the links stop at the opening bracket, because the system's wording follows
    // it. For the deep folder only the start of the path is fixed, since the level at which the
    // walk gives up is left open.
    std::vector<std::pair<fs::path, std::string>> expected = {
        {tree / "dangling.par", "Cannot be examined: " + (tree / "dangling.par").string() + " ("},
        {tree / "loop-a.par", "Cannot be examined: " + (tree / "loop-a.par").string() + " ("},
        {tree / "loop-b.par", "Cannot be examined: " + (tree / "loop-b.par").string() + " ("},
        {tree / "fifo.par", "Not a regular file: " + (tree / "fifo.par").string()},
        {tree / "socket.set", "Not a regular file: " + (tree / "socket.set").string()},
        {tree / "deep", (tree / "deep" / std::string(200, 'd')).string()},
    };
    if (reason.empty()) expected.emplace_back(tree / "shut", "Cannot be examined: " + (tree / "shut").string());
    for (const auto& [path, line] : expected) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("Check: file would be converted"), std::string::npos) << "good.par is treated all the same";

    const auto [jsonStatus, json] = shell("--json");
    EXPECT_EQ(jsonStatus, 1);
    const Json doc = Json::parse(json);
    // Six problems, or seven when the shut folder takes part. Equality also catches an entry
    // reported twice or one nobody expected.
    EXPECT_EQ(doc["problems"].size(), expected.size()) << doc["problems"].dump(1);
    // Problem entries are kept apart from the counters, which see good.par alone.
    EXPECT_EQ(doc["counters"]["total"], 1);
    ::close(sock);
}

// ---------------------------------------------------------------------------
// Reports nobody can read.

TEST(Output, AReportThatCannotBeWrittenIsAFailure) {
    // The second mode passes no language, so its error message on stderr is German even though the
    // report was to be JSON.
    const std::pair<const char*, const char*> modes[] = {{"--lang=en", "Report cannot be written: "},
                                                         {"--json", "Bericht kann nicht geschrieben werden: "}};
    for (const auto& [mode, words] : modes) {
        TempDir dir;
        MakeOldFiles(dir / "tree", 4);
        // Writing to this device fails as if the disk were full, which makes the report fail while
        // the data files can still be saved.
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (full < 0) GTEST_SKIP() << "no /dev/full";
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t pid = Spawn({"convert", mode, (dir / "tree").string()}, full, fds[1]);
        ::close(fds[1]);
        // The errors are read to their end before the wait, so the child cannot get stuck on a
        // full pipe while the test waits for it to exit.
        const std::string err = Slurp(fds[0]);
        ::close(fds[0]);
        ::close(full);
        EXPECT_NE(ExitCode(pid), 0) << mode;
        // Searching backwards from position 0 can match only at the start, so the message must
        // come first on stderr.
        EXPECT_EQ(err.rfind(std::string("morvane-cli: ") + words, 0), 0u) << mode << ": " << err;
        EXPECT_TRUE(TemporariesBelow(dir.path()).empty());
    }
}

// `info | head`, `history --json | head`: a command that only reads has
// nothing to say when its reader goes away, and nothing failed.
TEST(Output, ACommandThatOnlyReadsStopsQuietlyOnAClosedPipe) {
    HistoryFolder history;
    TempDir dir;
    MakeOldFiles(dir / "tree", 200);
    const std::vector<std::string> commands[] = {{"info", "--jobs", "1", (dir / "tree").string()},
                                                 {"info", "--json", (dir / "tree").string()},
                                                 {"history", "--json"},
                                                 {"drives"}};
    for (const auto& arguments : commands) {
        int out[2];
        int err[2];
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
        ::close(out[0]);  // gone before the first line
        // An ignored SIGPIPE would be inherited from the test process, so the child is given the
        // default action, as from a shell. The program must then deal with the signal itself: if
        // it were killed by it, ExitCode would return 1013 and not 0.
        const pid_t pid = Spawn(arguments, out[1], err[1], [&] { ::signal(SIGPIPE, SIG_DFL); });
        ::close(out[1]);
        ::close(err[1]);
        const std::string errors = Slurp(err[0]);
        ::close(err[0]);
        EXPECT_EQ(ExitCode(pid), 0) << arguments[0] << errors;
        EXPECT_EQ(errors, "") << arguments[0];
    }
}

TEST(Output, AClosedPipeStopsTheRunCleanly) {
    TempDir dir;
    // The long folder name appears in the report with each file, so 200 files give at least 30000
    // bytes of paths against a pipe of 4096. The run therefore blocks on its output long before
    // the last file.
    const fs::path tree = dir / std::string(150, 'p');
    const auto originals = MakeOldFiles(tree, 200);
    int out[2];
    int err[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    // A small pipe: the run cannot get far ahead of its reader.
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    const pid_t pid = Spawn({"convert", "--jobs", "1", tree.string()}, out[1], err[1],
                            [&] { ::signal(SIGPIPE, SIG_DFL); });
    ::close(out[1]);
    ::close(err[1]);
    // Waiting for one byte makes sure that the report has begun, so the pipe closes in the middle
    // of the run and not before it.
    char first = 0;
    ASSERT_EQ(::read(out[0], &first, 1), 1);
    ::close(out[0]);  // as `| head -c 1` does
    const std::string errors = Slurp(err[0]);
    ::close(err[0]);
    // Unlike the commands that only read, a conversion cut short is a failure: files are left
    // untreated and the report that would say which is gone.
    EXPECT_EQ(ExitCode(pid), 1) << errors;
    EXPECT_EQ(errors, "morvane-cli: Bericht abgeschnitten: die Ausgabe wurde geschlossen, die Dateien in Arbeit sind "
                      "fertig behandelt\n");
    EXPECT_TRUE(TemporariesBelow(dir.path()).empty());
    // A file must be either wholly old or wholly converted, and the old ones are counted. Zero
    // would mean that the run had worked through all 200 without a reader.
    int untouched = 0;
    for (const auto& [path, original] : originals) {
        const Bytes now = ReadBytes(path);
        EXPECT_TRUE(now == original || now == Converted(original)) << path;
        untouched += now == original;
    }
    EXPECT_GT(untouched, 0) << "the run went on after its reader was gone";
}

// ---------------------------------------------------------------------------
// The same file under several names.

std::vector<std::pair<std::string, std::string>> Outcomes(const Json& doc, const fs::path& root) {
    // Keeps the report's order and shortens the paths by text alone. fs::relative would resolve
    // links, and link.par would then appear under the name of its target.
    std::vector<std::pair<std::string, std::string>> outcomes;
    for (const auto& file : doc["files"])
        outcomes.emplace_back(fs::path(file["path"].get<std::string>()).lexically_relative(root).string(),
                              file["outcome"]);
    return outcomes;
}

TEST(SeveralNames, HardLinksAndLinksGiveTheSameResultsForAnyNumberOfWorkers) {
    // The list is in the order of the names, which the report must keep for any number of workers.
    // link.par comes before target.par, so the conversion is credited to the link, and the target,
    // by then the same converted file, is up to date.
    std::vector<std::pair<std::string, std::string>> expected;
    for (int name = 0; name < 10; ++name) expected.emplace_back("hard" + std::to_string(name) + ".par", "converted");
    expected.emplace_back("link.par", "converted");
    expected.emplace_back("target.par", "up to date");
    // Two workers are tried three times because their timing varies. The single worker sets the
    // result they have to match.
    for (const char* jobs : {"1", "2", "2", "2"}) {
        TempDir dir;
        const fs::path tree = dir / "tree";
        WriteImage(tree / "hard0.par", MakeImage('5', '1'));
        const Bytes original = ReadBytes(tree / "hard0.par");
        for (int name = 1; name < 10; ++name)
            fs::create_hard_link(tree / "hard0.par", tree / ("hard" + std::to_string(name) + ".par"));
        WriteImage(tree / "target.par", MakeImage('4', '1'));
        fs::create_symlink("target.par", tree / "link.par");

        const CliResult run = Cli(std::string("convert --json --jobs ") + jobs + " " + Q(tree));
        EXPECT_EQ(run.exitCode, 0) << jobs << run.out;
        EXPECT_EQ(Outcomes(Json::parse(run.out), tree), expected) << "--jobs " << jobs;
        // The replace splits the links: each name is now a file of its own, converted.
        for (int name = 0; name < 10; ++name) {
            const fs::path path = tree / ("hard" + std::to_string(name) + ".par");
            EXPECT_EQ(ReadBytes(path), Converted(original)) << path;
            EXPECT_EQ(fs::hard_link_count(path), 1u) << path;
        }
        // Saving through the link must replace the file it points to. Replacing the entry itself
        // would turn the link into a regular file and leave target.par old.
        EXPECT_TRUE(fs::is_symlink(tree / "link.par"));
    }
}

// ---------------------------------------------------------------------------
// Interrupts.

struct SignalCase {
    int signal;
    const char* jobs;
    const char* backup;
};

// A closed terminal (SIGHUP) asks the run to end as SIGTERM does.
TEST(Interrupt, SigintSigtermAndSighupEndTheRunCleanly) {
    const SignalCase cases[] = {{SIGINT, "1", ""}, {SIGTERM, "2", ""}, {SIGINT, "2", "copies"}, {SIGHUP, "2", ""}};
    for (const auto& c : cases) {
        TempDir dir;
        // Long names make long reports: the run fills the pipe early.
        const fs::path tree = dir / std::string(200, 'i');
        // More files than a batch keeps in flight, so that some are still queued when it ends.
        const auto originals = MakeOldFiles(tree, 300);
        std::vector<std::string> arguments = {"convert", "--jobs", c.jobs};
        if (*c.backup) arguments.insert(arguments.end(), {"--backup-dir", (dir / c.backup).string()});
        arguments.push_back(tree.string());
        int out[2];
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        // A small pipe that is not read: the run waits for its reader well before the end.
        ::fcntl(out[1], F_SETPIPE_SZ, 4096);
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t pid = Spawn(arguments, out[1], devNull);
        ::close(out[1]);
        ::close(devNull);
        char first = 0;
        // The first byte shows that the run is under way, so the signal arrives amid the work and
        // not while the program is still starting.
        ASSERT_EQ(::read(out[0], &first, 1), 1);
        ::kill(pid, c.signal);
        // The run may be blocked on the full pipe. Draining it lets the files in hand be finished
        // and the process end, where ExitCode would otherwise wait without end.
        Slurp(out[0]);
        ::close(out[0]);
        const std::string name = std::string(strsignal(c.signal)) + " --jobs " + c.jobs + " " + c.backup;
        // The usual shell convention, returned by the program itself: 130 for SIGINT, 143 for
        // SIGTERM, 129 for SIGHUP. Being killed by the signal would give 1000 and more.
        EXPECT_EQ(ExitCode(pid), 128 + c.signal) << name;

        EXPECT_EQ(TemporariesBelow(dir.path()), std::vector<std::string>{}) << name;
        int untouched = 0;
        for (const auto& [path, original] : originals) {
            const Bytes now = ReadBytes(path);
            EXPECT_TRUE(now == original || now == Converted(original)) << name << ": " << path;
            untouched += now == original;
        }
        EXPECT_GT(untouched, 0) << name << ": the run went on after the signal";

        // The next run finishes the job.
        std::string again = "convert --json ";
        if (*c.backup) again += "--backup-dir " + Q(dir / c.backup) + " ";
        const CliResult next = Cli(again + Q(tree));
        EXPECT_EQ(next.exitCode, 0) << name;
        // The second run converts exactly the files the first left old. A higher number would mean
        // that finished files were converted again, a lower one that some were passed over.
        EXPECT_EQ(Json::parse(next.out)["counters"]["converted"], untouched) << name;
        for (const auto& [path, original] : originals) EXPECT_EQ(ReadBytes(path), Converted(original)) << path;
        // The copies come from two runs over the same tree. Each must still hold the original, so
        // the second run may not overwrite a copy with a file that the first had already
        // converted.
        if (*c.backup) {
            for (const auto& [path, original] : originals)
                EXPECT_EQ(ReadBytes(dir / c.backup / fs::relative(path, tree)), original) << path;
        }
        EXPECT_EQ(TemporariesBelow(dir.path()), std::vector<std::string>{}) << name;
    }
}

TEST(Interrupt, TheNextRunClearsStaleTemporariesButNotOnesStillWritten) {
    TempDir dir;
    const fs::path tree = dir / "tree";
    // 240 characters with the ending. A temporary name made of a dot, the full name and an ending
    // such as .morvane-1-1.tmp would have 257, above the usual limit of 255, so the name has to be
    // shortened for the save.
    const std::string longName = std::string(236, 'L') + ".par";
    WriteImage(tree / longName, MakeImage('5', '1'));
    WriteImage(tree / "x.par", MakeImage('5', '1'));
    const fs::path stale = tree / ".x.par.morvane-1-1.tmp";
    const fs::path written = tree / ".x.par.morvane-2-2.tmp";
    WriteBytes(stale, Bytes(100, 1));
    WriteBytes(written, Bytes(100, 2));
    // The lock belongs to this open file and holds until it is closed, so it marks the second
    // temporary as in use for both runs. That lock is what sets it apart from the stale one.
    const int writer = ::open(written.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

    // The single-file run has already removed the stale file and converted x.par, so both are put
    // back for the folder run. Only the folder run reaches the long name.
    for (const bool batch : {false, true}) {
        WriteBytes(stale, Bytes(100, 1));
        WriteImage(tree / "x.par", MakeImage('5', '1'));
        // One file alone, then a folder: each clears what interrupted saves left.
        const CliResult run = Cli("convert " + (batch ? Q(tree) : Q(tree / "x.par")));
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_FALSE(fs::exists(stale)) << batch;
        EXPECT_TRUE(fs::exists(written)) << batch << ": another Morvane still writes it";
    }
    // The 240-character name converted with its temporary name within the limit.
    EXPECT_EQ(ReadBytes(tree / longName), Converted(ImageBytes(MakeImage('5', '1'))));
    ::close(writer);
}

// ---------------------------------------------------------------------------
// What a file carries besides its bytes.

TEST(Owner, AFileWhoseOwnerCannotBeKeptIsNotReplaced) {
    TempDir dir;
    std::string reason;
    const std::string prefix = AsOtherUser(dir.path(), reason);
    // Both meanings of an empty prefix lead to a skip here: without root there is no second user
    // to own the file, and with a reason set the change of user failed.
    if (prefix.empty()) GTEST_SKIP() << (reason.empty() ? "needs root, to be another user than the file's owner" : reason);
    const fs::path open = dir / "open";
    WriteImage(open / "root.par", MakeImage('5', '1'));
    // Anyone may write the folder and the file, but only root may give the new file root as its owner.
    ::chmod(open.c_str(), 0777);
    ::chmod((open / "root.par").c_str(), 0666);
    const Bytes original = ReadBytes(open / "root.par");
    TempDir scratch;
    ::chmod(scratch.path().c_str(), 0777);
    // The other user cannot write the tests' history folder; the history is not what this is about.
    const std::string command = prefix + Quote(MORVANE_CLI) + " convert --no-history --lang en ";
    // The same sentence is expected in the text report and inside the JSON, so one search serves
    // both modes.
    for (const char* mode : {"", "--json "}) {
        const fs::path out = scratch / "out";
        const int raw = std::system((command + mode + Q(open) + " >" + Q(out) + " 2>&1").c_str());
        const auto bytes = ReadBytes(out);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << text;
        EXPECT_NE(text.find("The file's owner or group cannot be kept, nothing written"), std::string::npos) << text;
        EXPECT_EQ(ReadBytes(open / "root.par"), original);
        EXPECT_TRUE(TemporariesBelow(dir.path()).empty());
        // Equal bytes are not enough: a file replaced by one with the same content would belong to
        // the other user, so the owner is checked to be root still.
        struct stat st {};
        ::stat((open / "root.par").c_str(), &st);
        EXPECT_EQ(st.st_uid, 0u);
    }
}

// ---------------------------------------------------------------------------
// Saves that fail say why.

struct SaveFailureCase {
    const char* name;
    // Sets up the folder `tree` (on the mount where the case needs one) with a
    // data file that loads but cannot be saved; returns why it cannot run, or "".
    std::function<std::string(ScratchMount& mount, fs::path& tree)> make;
    // Words that the line starting with "Reason: " must contain. A part is enough, so the rest of
    // the line is not fixed.
    const char* reasonHas;
};

std::string Deep(const fs::path& top, fs::path& tree) {
    // A file whose path is near the limit: the temporary file's name beside it exceeds it.
    tree = top / "tree";
    fs::path folder = tree;
    // The folder gets 4095 - 6 - 5 = 4084 characters, so the file's own path has 4090 and can
    // still be opened. A temporary name such as .x.par.morvane-1-1.tmp is 17 longer, giving 4107,
    // beyond the limit.
    const std::size_t limit = 4095 - std::string("/x.par").size() - 5;
    while (folder.string().size() + 201 < limit) folder /= std::string(200, 'd');
    // Fills the folder path up to exactly the wanted length. The loop above stops within 201
    // characters of it, so this last name has at most 200, which a file system accepts.
    folder /= std::string(limit - folder.string().size() - 1, 'e');
    fs::create_directories(folder);
    WriteImage(folder / "x.par", MakeImage('5', '1'));
    return "";
}

TEST(SaveFailures, EachSaysWhyInTheTextAndTheJson) {
    const SaveFailureCase cases[] = {
        {"disk full",
         [](ScratchMount& mount, fs::path& tree) -> std::string {
             if (!mount.mounted()) return mount.reason();
             tree = mount / "tree";
             WriteImage(tree / "x.par", MakeImage('5', '1'));
             // The filler comes after the data file, which can therefore be read, while no room is
             // left for the new file a save has to write first.
             FillUp(mount / "filler");
             return "";
         },
         "No space left on the medium"},
        {"read-only file system",
         [](ScratchMount& mount, fs::path& tree) -> std::string {
             if (!mount.mounted()) return mount.reason();
             tree = mount / "tree";
             WriteImage(tree / "x.par", MakeImage('5', '1'));
             // The data file has to be on the mount before this point, since nothing can be
             // written there afterwards.
             if (!mount.RemountReadOnly()) return std::string("cannot remount read-only: ") + std::strerror(errno);
             return "";
         },
         "write-protected"},
        {"folder not writable",
         [](ScratchMount& mount, fs::path& tree) -> std::string {
             // Lies beside the mount point, so the case runs even where mounting is not possible.
             // The "-tree" ending is what the cleanup at the end of the test looks for.
             tree = mount.path().parent_path() / (mount.path().filename().string() + "-tree");
             WriteImage(tree / "x.par", MakeImage('5', '1'));
             // The folder can still be listed and its file read, but no new entry can be made in
             // it, so the load works and the save does not.
             fs::permissions(tree, fs::perms::owner_read | fs::perms::owner_exec);
             return "";
         },
         "write-protected"},
        {"name too long",
         [](ScratchMount& mount, fs::path& tree) -> std::string {
             return Deep(mount.path().parent_path() / (mount.path().filename().string() + "-deep"), tree);
         },
         "Name or path too long"},
    };
    for (const auto& c : cases) {
        // A smaller mount for the full disk keeps the filler small.
        ScratchMount mount(std::string(c.name).find("disk") != std::string::npos ? "256k" : "1m");
        fs::path tree;
        const std::string cannot = c.make(mount, tree);
        // Leaves out this case alone and goes on with the next. GTEST_SKIP would end the whole
        // test, including cases that need no mount.
        if (!cannot.empty()) {
            std::printf("[  SKIPPED ] %s: %s\n", c.name, cannot.c_str());
            continue;
        }
        const auto before = Files(tree);
        const CliResult text = Cli("convert --lang en " + Q(tree));
        const CliResult json = Cli("convert --lang en --json " + Q(tree));
        EXPECT_EQ(text.exitCode, 1) << c.name;
        EXPECT_EQ(Count(text.out, "Error during saving in "), 1) << c.name << "\n" << text.out;
        const std::size_t reason = text.out.find("\nReason: ");
        ASSERT_NE(reason, std::string::npos) << c.name << "\n" << text.out;
        // Cuts out the line without its newlines: the search hit is the newline before "Reason: ",
        // so the text starts one further on and runs up to the next newline. The JSON and the
        // single-file run are then held to this same line.
        const std::string line = text.out.substr(reason + 1, text.out.find('\n', reason + 1) - reason - 1);
        EXPECT_NE(line.find(c.reasonHas), std::string::npos) << c.name << ": " << line;
        const Json doc = Json::parse(json.out);
        ASSERT_EQ(doc["files"].size(), 1u) << c.name << "\n" << json.out;
        const Json& file = doc["files"][0];
        EXPECT_EQ(file["message"], "File could not be saved") << c.name;
        EXPECT_EQ(file["status"], 65536) << c.name;
        // The JSON carries the bare reason, so the label is put in front before the two are
        // compared.
        EXPECT_EQ("Reason: " + file["reason"].get<std::string>(), line) << c.name;
        // Without --lang the same label appears in German.
        EXPECT_EQ(Cli("convert " + Q(tree)).out.find("\nGrund: ") != std::string::npos, true) << c.name;
        // The file given alone is the single-file run: it names the reason too.
        fs::path single;
        for (const auto& entry : fs::recursive_directory_iterator(tree))
            if (entry.path().filename() == "x.par") single = entry.path();
        const CliResult alone = Cli("convert --lang en " + Q(single));
        EXPECT_EQ(alone.exitCode, 1) << c.name;
        EXPECT_NE(alone.out.find("\n" + line + "\n"), std::string::npos) << c.name << "\n" << alone.out;
        EXPECT_EQ(Files(tree), before) << c.name;
        EXPECT_TRUE(TemporariesBelow(tree).empty()) << c.name;
        std::error_code ec;
        // Gives the owner write permission again so that the folder can be emptied. The error code
        // is ignored, because on the read-only mount the change cannot succeed.
        fs::permissions(tree, fs::perms::owner_all, ec);
        // Trees beside the mount point do not disappear with it. In the "-deep" case `tree` is one
        // level below the folder that was made, so its parent is removed.
        if (tree.string().find("-tree") != std::string::npos || tree.string().find("-deep") != std::string::npos)
            fs::remove_all(tree.string().find("-deep") != std::string::npos ? tree.parent_path() : tree, ec);
    }
}

// ---------------------------------------------------------------------------
// Names that would forge report lines or control the terminal.

TEST(Names, ControlCharactersAreShownEscapedAndKeptInTheJson) {
    TempDir dir;
    // Printed raw, the newline would start a line that reads like the card run's success message,
    // and the escape sequence would clear the terminal's screen.
    const std::string name = "fake\nKonvertierung: OK\x1B[2J.par";
    WriteImage(dir / "tree" / name, MakeImage('5', '1'));
    const std::string escaped = "fake\\nKonvertierung: OK\\x1B[2J.par";
    // The folder goes through the batch and the file alone through the single-file run, so both
    // reports are checked for the same escaping.
    for (const fs::path& given : {dir / "tree", dir / "tree" / name}) {
        // The file is written anew before each run, since the one before has converted it and the
        // next would otherwise find it current.
        WriteImage(dir / "tree" / name, MakeImage('5', '1'));
        const CliResult text = Cli("convert " + Q(given));
        EXPECT_EQ(text.exitCode, 0) << text.out;
        EXPECT_NE(text.out.find(escaped), std::string::npos) << text.out;
        EXPECT_EQ(text.out.find('\x1B'), std::string::npos);
        EXPECT_EQ(text.out.find("\nKonvertierung: OK\x1B"), std::string::npos);

        WriteImage(dir / "tree" / name, MakeImage('5', '1'));
        const CliResult json = Cli("convert --json " + Q(given));
        // Parsing undoes JSON's own escaping, so the comparison shows that a script receives the
        // exact name and not the form made for display.
        EXPECT_EQ(Json::parse(json.out)["files"][0]["path"], (dir / "tree" / name).string());
    }
    // The line of a copy that failed names the copy, whose name holds the file's.
    WriteImage(dir / "tree" / name, MakeImage('5', '1'));
    // A regular file stands where a parent folder is needed, so the copies folder cannot be
    // created and the backup fails before the conversion.
    WriteBytes(dir / "blocked", Bytes(1, 0));
    const CliResult backup = Cli("convert --lang en --backup-dir " + Q(dir / "blocked/copies") + " " + Q(dir / "tree"));
    EXPECT_EQ(backup.exitCode, 1);
    EXPECT_NE(backup.out.find("Backup copy failed, file not converted: " + (dir / "blocked/copies").string() + "/" +
                              escaped),
              std::string::npos)
        << backup.out;
    EXPECT_EQ(backup.out.find('\x1B'), std::string::npos);
}

// Names from old systems and FAT cards are often Latin-1, not UTF-8. Two
// files whose names differ only in such a byte are both converted, the text
// report shows the byte as \xHH, and the JSON names each apart and exactly.
TEST(Names, NamesThatAreNotUtf8AreConvertedAndNamedApartAndExactly) {
    // The history folder's name has a stray byte as well, so that the "history" paths in the JSON
    // are put to the same test as the file and backup paths.
    HistoryFolder history("hist\xE9");
    TempDir dir;
    const fs::path tree = dir / "tree";
    // The names differ in a single byte. If stray bytes were replaced by one common character,
    // both files would have the same name in the report.
    const std::string names[] = {"caf\xE9.set", "caf\xE8.set"};
    const Bytes original = ImageBytes(MakeImage('5', '1', kKindParameterSet));
    for (const std::string& name : names) WriteBytes(tree / name, original);
    const fs::path missing = dir / "gone\xFC.par";

    const CliResult text = Cli("convert --lang en --jobs 1 " + Q(tree));
    EXPECT_EQ(text.exitCode, 0) << text.out;
    EXPECT_NE(text.out.find(tree.string() + "/caf\\xE9.set"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(tree.string() + "/caf\\xE8.set"), std::string::npos) << text.out;
    EXPECT_TRUE(IsValidUtf8(text.out)) << text.out;
    for (const std::string& name : names) EXPECT_EQ(ReadBytes(tree / name), Converted(original)) << name;

    for (const std::string& name : names) WriteBytes(tree / name, original);
    const CliResult json =
        Cli("convert --json --backup-dir " + Q(dir / "copies\xE4") + " " + Q(tree) + " " + Q(missing));
    // Both files are converted, but the path that does not exist makes the run as a whole fail. It
    // should appear under "problems", not among the files.
    EXPECT_EQ(json.exitCode, 1) << json.out;
    ASSERT_TRUE(IsValidUtf8(json.out)) << json.out;
    const Json doc = Json::parse(json.out);
    ASSERT_EQ(doc["files"].size(), 2u) << json.out;
    // Each member that names a path: as text with the stray byte as \xHH, and its exact bytes.
    const auto exact = [](const Json& item, const std::string& key) {
        // Checks the pair for one key, such as "path" and "pathBytes", and returns the exact
        // bytes. The text must be what escaping those bytes gives. Defaults stand in for missing
        // members, so a gap in the report fails an expectation with the item printed and does not
        // throw.
        EXPECT_TRUE(item.contains(key + "Bytes")) << item.dump();
        const std::optional<std::string> bytes = BytesFromHex(item.value(key + "Bytes", std::string("-")));
        EXPECT_TRUE(bytes.has_value()) << item.dump();
        EXPECT_EQ(EscapedStrayBytes(bytes.value_or("")), item.value(key, std::string())) << item.dump();
        return bytes.value_or("");
    };
    // A set makes the check independent of the report's order, and two files reported under one
    // name would leave a single entry in it.
    std::set<std::string> paths;
    for (const Json& file : doc["files"]) {
        // The returned bytes are used to open the file, which proves that they name it exactly.
        // The escaped text would name a file that does not exist.
        const std::string path = exact(file, "path");
        paths.insert(file["path"].get<std::string>());
        EXPECT_EQ(file["outcome"], "converted") << path;
        EXPECT_EQ(ReadBytes(path), Converted(original)) << path;
        EXPECT_EQ(ReadBytes(exact(file, "backup")), original) << path;
        EXPECT_TRUE(fs::exists(exact(file, "history"))) << path;
    }
    EXPECT_EQ(paths, (std::set<std::string>{(tree / "caf\\xE9.set").string(), (tree / "caf\\xE8.set").string()}));
    ASSERT_EQ(doc["problems"].size(), 1u) << json.out;
    EXPECT_EQ(exact(doc["problems"][0], "path"), missing.string());

    // A name in UTF-8 stays as it is, and has no second member.
    WriteBytes(tree / "caf\xC3\xA9.set", original);
    const Json utf8 = Json::parse(Cli("info --json " + Q(tree / "caf\xC3\xA9.set")).out);
    EXPECT_EQ(utf8["files"][0]["path"], (tree / "caf\xC3\xA9.set").string());
    // The second member signals that the text form is not the real name. Here the two are the
    // same, so its presence would mislead a reader of the JSON.
    EXPECT_FALSE(utf8["files"][0].contains("pathBytes"));
}

}  // namespace
}  // namespace morvane
#endif
