// Kills morvane-cli with SIGKILL at random moments while it converts a few
// hundred files, many times over, and checks after every kill that each file
// is either its original or its complete conversion, never anything else.
// A last, uninterrupted run must then convert the rest, ignore whatever the
// interrupted ones left behind, and count right.
//
//   crash_consistency CLI WORKDIR [--files N] [--kills K] [--seed S] [--batch]
//                     [--signal INT|TERM] [--backup-dir] [--undo]
//
// Without --batch every file is one `CLI convert FILE` in a row of them (the
// row is killed as a whole); with --batch one `CLI convert FOLDER` does all.
// --signal sends SIGINT or SIGTERM instead of SIGKILL (with --batch): the run
// must then end itself with 128 + the signal and leave no temporary file.
// --backup-dir has the runs keep copies of the originals; each copy must be
// an original byte for byte. After the last run no temporary file may stay.
// With MORVANE_HISTORY_DIR set, the run a SIGKILL cut short is undone at
// once: every file that was its original when the run began must be its
// original again, whether the history lists it or not.
// --undo (with MORVANE_HISTORY_DIR set) converts all files and kills or
// interrupts `CLI undo` of that run instead: every file must be its original
// or its conversion, the record may call only originals restored, and
// another undo must then finish the run.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/UserData.h"
#include "runs/HistoryLines.h"
#include "runs/HistoryList.h"
#include "runs/HistoryUndo.h"
#include "runs/Runs.h"
#include "runs/Treatment.h"
#include "image/Crc16.h"
#include "support/Leftovers.h"
#include "support/RandomImages.h"
#include "support/TestImages.h"

namespace {

namespace fs = std::filesystem;
using namespace morvane;
using namespace morvane::testing;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string cli;
    fs::path work;
    int files = 300;
    int kills = 40;
    unsigned seed = 4711;
    bool batch = false;
    int signal = SIGKILL;
    bool backups = false;
    bool undo = false;
    fs::path Copies() const { return work / "copies"; }
};

struct CardFile {
    fs::path path;
    Bytes original;
    Bytes expected;  // what a complete run leaves
    bool converts = false;  // a run converts the original
    bool current = false;   // a run finds the original valid and up to date
};

// The files, spread over folders like cards copied to a disk.
std::vector<CardFile> MakeFiles(const Options& options, std::mt19937& random) {
    std::vector<CardFile> files;
    for (int i = 0; i < options.files; ++i) {
        CardFile file;
        file.path = options.work / "files" / ("card" + std::to_string(i % 10)) /
                    (std::to_string(i) + (i % 6 == 0 ? ".par" : ".set"));
        DataImage image = RandomImage(random);
        file.original.assign(image.bytes().begin(), image.bytes().end());
        if (i % 23 == 0) file.original[0x1000] ^= 0x5A;  // checksum no longer holds
        if (i % 7 == 0) file.original.resize(kImageSize + 1 + random() % 3000, 0xEE);
        const ContentTreatment run = TreatContent({file.original}, Treatment::Convert, Language::German);
        file.converts = run.outcome == FileOutcome::Converted;
        file.current = run.outcome == FileOutcome::UpToDate;
        file.expected = file.converts ? Bytes(run.image.bytes().begin(), run.image.bytes().end()) : file.original;
        files.push_back(std::move(file));
    }
    return files;
}

void WriteOriginals(const std::vector<CardFile>& files) {
    for (const auto& file : files) WriteBytes(file.path, file.original);
}

[[noreturn]] void ExecCli(const Options& options, const std::vector<std::string>& arguments, int outFd) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.cli.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    dup2(outFd, STDOUT_FILENO);
    dup2(outFd, STDERR_FILENO);
    execv(options.cli.c_str(), argv.data());
    _exit(127);
}

// One run over all files in a process group of its own; its output goes to outFd.
pid_t StartRun(const Options& options, const std::vector<CardFile>& files, int outFd) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    std::vector<std::string> backup;
    if (options.backups) backup = {"--backup-dir", options.Copies().string()};
    const auto with = [&](std::vector<std::string> arguments, const fs::path& path) {
        arguments.insert(arguments.end(), backup.begin(), backup.end());
        arguments.push_back(path.string());
        return arguments;
    };
    if (options.batch) ExecCli(options, with({"convert"}, options.work / "files"), outFd);
    for (const auto& file : files) {
        const pid_t one = fork();
        if (one == 0) ExecCli(options, with({"convert"}, file.path), outFd);
        int ignored = 0;
        waitpid(one, &ignored, 0);
    }
    _exit(0);
}

// Every file is its original or its complete conversion; returns the faults.
int CheckFiles(const std::vector<CardFile>& files, long& checked) {
    int faults = 0;
    for (const auto& file : files) {
        const Bytes now = ReadBytes(file.path);
        ++checked;
        if (now == file.original || now == file.expected) continue;
        if (++faults <= 5)
            std::fprintf(stderr, "CORRUPT: %s holds %zu bytes, neither the original nor the conversion\n",
                         file.path.c_str(), now.size());
    }
    return faults;
}

std::size_t LeftoverTemporaries(const Options& options) {
    std::size_t count = 0;
    for (int i = 0; i < 10; ++i) {
        const fs::path card = "card" + std::to_string(i);
        count += TemporaryFilesIn(options.work / "files" / card).size();
        count += TemporaryFilesIn(options.Copies() / card).size();
    }
    return count;
}

// Every copy kept is the original of its file, whatever number it took
// (NAME.EXT, NAME.1.EXT, ...); returns the faults.
int CheckCopies(const Options& options, const std::vector<CardFile>& files, std::size_t& copies) {
    if (!options.backups) return 0;
    std::map<fs::path, const CardFile*> byName;
    for (const auto& file : files) byName[fs::relative(file.path, options.work / "files")] = &file;
    int faults = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(options.Copies(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const fs::path relative = fs::relative(it->path(), options.Copies());
        const std::string name = relative.filename().string();
        if (name == ".morvane-originals" || name.find(".morvane-") != std::string::npos) continue;
        // "12.3.par" -> "12.par"
        const std::string stem = relative.stem().string();
        const std::size_t dot = stem.find('.');
        const fs::path of = relative.parent_path() / ((dot == std::string::npos ? stem : stem.substr(0, dot)) +
                                                      relative.extension().string());
        ++copies;
        const auto found = byName.find(of);
        if (found == byName.end() || ReadBytes(it->path()) != found->second->original) {
            if (++faults <= 5) std::fprintf(stderr, "BAD COPY: %s is not the original of %s\n", it->path().c_str(), of.c_str());
        }
    }
    return faults;
}

// The id of the newest run in the history; empty when there is none, or when
// the history is not one of the test's own (never the user's).
std::string NewestRunId() {
    if (EnvironmentPath("MORVANE_HISTORY_DIR").empty()) return {};
    const auto runs = ListRuns(DefaultHistoryPlace());
    return runs.empty() ? std::string() : runs.front().id;
}

// Undoes the newest run of the history when it is newer than `before` (the
// run just killed, when it had kept anything). Every file that was its
// original when the run began must be its original again: the run may have
// replaced a file only after its history could bring it back. Returns the faults.
int UndoKilledRun(const std::vector<CardFile>& files, const std::vector<bool>& wasOriginal, const std::string& before,
                  std::size_t& restored) {
    int faults = 0;
    // A row of single-file runs leaves a run each; a batch one.
    for (const RunRecord& run : ListRuns(DefaultHistoryPlace())) {
        if (run.id <= before) break;
        const std::string& newest = run.id;
        const UndoReport undo = UndoRun(DefaultHistoryPlace(), newest);
        if (!undo.found || !UndoRefusal(undo, Language::English).empty()) {
            std::fprintf(stderr, "UNDO OF RUN %s refused: %s\n", newest.c_str(),
                         UndoRefusal(undo, Language::English).c_str());
            return 1;
        }
        for (const RestoredFile& file : undo.files)
            if (file.outcome != RestoreOutcome::Restored && file.outcome != RestoreOutcome::AlreadyRestored &&
                ++faults <= 5)
                std::fprintf(stderr, "UNDO OF RUN %s: %s\n", newest.c_str(), RestoreLine(file, Language::English).c_str());
        restored += undo.RestoredNow();
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (wasOriginal[i] && ReadBytes(files[i].path) != files[i].original && ++faults <= 5)
            std::fprintf(stderr, "NOT BROUGHT BACK: %s was replaced by the run killed, and undo did not restore it\n",
                         files[i].path.c_str());
    return faults;
}

std::vector<bool> OriginalsNow(const std::vector<CardFile>& files) {
    std::vector<bool> original;
    for (const auto& file : files) original.push_back(ReadBytes(file.path) == file.original);
    return original;
}

// Sums the counters of every run in the output: each run ends with its six
// counter lines, "N<tab>caption", and no other line starts with a number and a tab.
RunCounters SumCounters(const std::string& output) {
    RunCounters sum;
    std::int32_t* fields[] = {&sum.total, &sum.backups, &sum.parameterSets, &sum.upToDate, &sum.converted, &sum.failed};
    std::istringstream in(output);
    std::string line;
    int index = 0;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab == 0 || tab == std::string::npos ||
            !std::all_of(line.begin(), line.begin() + static_cast<long>(tab), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        *fields[index] += std::stoi(line.substr(0, tab));
        index = (index + 1) % 6;
    }
    return sum;
}

std::string RunToEnd(const Options& options, const std::vector<CardFile>& files) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = StartRun(options, files, pipeFds[1]);
    close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int ignored = 0;
    waitpid(pid, &ignored, 0);
    return output;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    if (argc < 3) return false;
    options.cli = argv[1];
    options.work = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--batch") options.batch = true;
        else if (i + 1 < argc && arg == "--files") options.files = std::stoi(argv[++i]);
        else if (i + 1 < argc && arg == "--kills") options.kills = std::stoi(argv[++i]);
        else if (i + 1 < argc && arg == "--seed") options.seed = static_cast<unsigned>(std::stoul(argv[++i]));
        else if (arg == "--backup-dir") options.backups = true;
        else if (arg == "--undo") options.undo = options.batch = true;
        else if (i + 1 < argc && arg == "--signal") {
            const std::string name = argv[++i];
            if (name == "INT") options.signal = SIGINT;
            else if (name == "TERM") options.signal = SIGTERM;
            else if (name == "HUP") options.signal = SIGHUP;
            else return false;
        }
        else return false;
    }
    // A clean end by signal is the batch's; a row of single-file runs is killed as a whole.
    return options.signal == SIGKILL || options.batch;
}

pid_t StartUndo(const Options& options, const std::string& id, int outFd) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    ExecCli(options, {"undo", id}, outFd);
}

// Converts the files and kills (or interrupts) the undo of that run at
// random moments; another undo must finish every one. Returns the exit status.
int KillUndos(const Options& options, const std::vector<CardFile>& files, std::mt19937& random) {
    const HistoryPlace place = DefaultHistoryPlace();
    const auto convertAll = [&] {
        WriteOriginals(files);
        RunToEnd(options, files);
        return NewestRunId();
    };
    // How long a whole undo takes, so that the kills fall all over it.
    std::string id = convertAll();
    const auto started = Clock::now();
    {
        const pid_t pid = StartUndo(options, id, open("/dev/null", O_WRONLY));
        int ignored = 0;
        waitpid(pid, &ignored, 0);
    }
    const auto wholeUndo = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    const int devNull = open("/dev/null", O_WRONLY);
    int killedMidUndo = 0, finishedFirst = 0;
    long checked = 0;
    std::size_t finishedLater = 0;
    for (int kill = 0; killedMidUndo < options.kills && kill < 4 * options.kills; ++kill) {
        id = convertAll();
        if (id.empty()) {
            std::fprintf(stderr, "the conversion kept no run\n");
            return 1;
        }
        const auto delay = std::chrono::microseconds(random() % (wholeUndo.count() * 2 / 3 + 1));
        const pid_t pid = StartUndo(options, id, devNull);
        std::this_thread::sleep_for(delay);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ++finishedFirst;
        } else {
            ::kill(-pid, options.signal);
            ::kill(pid, options.signal);
            waitpid(pid, &status, 0);
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (options.signal == SIGKILL || code == 128 + options.signal) {
                ++killedMidUndo;
            } else if (code == 0) {
                ++finishedFirst;
            } else if (!(WIFSIGNALED(status) && WTERMSIG(status) == options.signal)) {
                std::fprintf(stderr, "after signal %d the undo ended with %d, not %d\n", options.signal, code,
                             128 + options.signal);
                return 1;
            }
            if (options.signal != SIGKILL && LeftoverTemporaries(options) != 0) {
                std::fprintf(stderr, "after signal %d: temporary files left\n", options.signal);
                return 1;
            }
        }
        if (CheckFiles(files, checked) != 0) return 1;
        // The record calls a file restored only once it holds its original.
        const auto examined = ReadWholeRun(place, id);
        if (!examined) {
            std::fprintf(stderr, "run %s is gone after the undo was killed\n", id.c_str());
            return 1;
        }
        for (std::size_t i = 0; i < examined->files.size(); ++i) {
            const KeptFile& kept = examined->files[i];
            if (kept.restored.empty()) continue;
            const auto file = std::find_if(files.begin(), files.end(), [&](const CardFile& f) { return f.path == kept.path; });
            if (file == files.end() || ReadBytes(kept.path) != file->original) {
                std::fprintf(stderr, "RECORDED AS RESTORED: %s\n", kept.path.c_str());
                return 1;
            }
        }
        const UndoReport undo = UndoRun(place, id);
        if (!undo.Complete()) {
            std::fprintf(stderr, "the undo after kill %d did not finish run %s\n", kill + 1, id.c_str());
            return 1;
        }
        finishedLater += undo.RestoredNow();
        for (const auto& file : files)
            if (ReadBytes(file.path) != file.original) {
                std::fprintf(stderr, "NOT BROUGHT BACK: %s after kill %d\n", file.path.c_str(), kill + 1);
                return 1;
            }
    }
    close(devNull);
    std::printf("seed %u: %d files, %d undos ended by signal %d, %d finished first, whole undo %.2f s, "
                "%zu files put back by the undos after them, %ld file checks\n",
                options.seed, options.files, killedMidUndo, options.signal, finishedFirst,
                static_cast<double>(wholeUndo.count()) / 1e6, finishedLater, checked);
    if (killedMidUndo < options.kills) {
        std::fprintf(stderr, "only %d of %d kills met an undo in progress\n", killedMidUndo, options.kills);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: crash_consistency CLI WORKDIR [--files N] [--kills K] [--seed S] [--batch] "
                     "[--signal INT|TERM] [--backup-dir] [--undo]\n");
        return 2;
    }
    std::mt19937 random(options.seed);
    fs::remove_all(options.work / "files");
    fs::remove_all(options.Copies());
    const std::vector<CardFile> files = MakeFiles(options, random);
    if (options.undo) {
        if (EnvironmentPath("MORVANE_HISTORY_DIR").empty()) {
            std::fprintf(stderr, "--undo needs MORVANE_HISTORY_DIR\n");
            return 2;
        }
        return KillUndos(options, files, random);
    }
    WriteOriginals(files);

    // How long a whole run takes, so that the kills fall all over it.
    const auto started = Clock::now();
    RunToEnd(options, files);
    const auto wholeRun = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    long checked = 0;
    if (CheckFiles(files, checked) != 0) return 1;
    WriteOriginals(files);

    const int devNull = open("/dev/null", O_WRONLY);
    int killedMidRun = 0, finishedFirst = 0, endedBeforeStart = 0;
    std::size_t undone = 0;
    // Until that many kills met a run in progress (a run may finish first).
    for (int kill = 0; killedMidRun < options.kills && kill < 4 * options.kills; ++kill) {
        // Now and then the files start over, so that most kills meet conversions;
        // what the interrupted runs left beside them stays.
        if (kill % 4 == 3 || killedMidRun + 1 == options.kills) WriteOriginals(files);
        // Within the first part of a run: later rounds find files current and go faster.
        const auto delay = std::chrono::microseconds(random() % (wholeRun.count() * 2 / 3 + 1));
        const std::string newestRun = options.signal == SIGKILL ? NewestRunId() : std::string();
        const std::vector<bool> wasOriginal = OriginalsNow(files);
        const pid_t pid = StartRun(options, files, devNull);
        std::this_thread::sleep_for(delay);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ++finishedFirst;
        } else if (options.signal == SIGKILL) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ++killedMidRun;
            if (!EnvironmentPath("MORVANE_HISTORY_DIR").empty() &&
                UndoKilledRun(files, wasOriginal, newestRun, undone) != 0) {
                std::fprintf(stderr, "after kill %d\n", kill + 1);
                return 1;
            }
        } else {
            // Asked to end: the run finishes the file in hand, leaves nothing behind and says why it ended.
            ::kill(pid, options.signal);
            waitpid(pid, &status, 0);
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (code == 128 + options.signal) {
                ++killedMidRun;
            } else if (code == 0 || code == 1) {
                ++finishedFirst;  // it was done before the signal came
            } else if (WIFSIGNALED(status) && WTERMSIG(status) == options.signal) {
                ++endedBeforeStart;  // before it took the signal in hand: it had written nothing yet
            } else {
                std::fprintf(stderr, "after signal %d the run ended with %d, not %d\n", options.signal, code,
                             128 + options.signal);
                return 1;
            }
            if (const std::size_t left = LeftoverTemporaries(options); left != 0) {
                std::fprintf(stderr, "after signal %d: %zu temporary files left\n", options.signal, left);
                return 1;
            }
        }
        if (CheckFiles(files, checked) != 0) {
            std::fprintf(stderr, "after kill %d (%lld us into the run)\n", kill + 1, static_cast<long long>(delay.count()));
            return 1;
        }
    }
    close(devNull);
    if (killedMidRun < options.kills) {
        std::fprintf(stderr, "only %d of %d kills met a run in progress\n", killedMidRun, options.kills);
        return 1;
    }

    // What the last, complete run must find and count.
    RunCounters expected;
    for (const auto& file : files) {
        const Bytes now = ReadBytes(file.path);
        ++expected.total;
        const std::uint8_t kind = now.size() > block::kKindByte ? now[block::kKindByte] : 0;
        expected.backups += kind == kKindBackup;
        expected.parameterSets += kind == kKindParameterSet;
        if (file.converts)
            ++(now == file.original ? expected.converted : expected.upToDate);
        else
            ++(file.current ? expected.upToDate : expected.failed);  // defective, or a value it cannot carry
    }
    const std::size_t leftovers = LeftoverTemporaries(options);
    const RunCounters counted = SumCounters(RunToEnd(options, files));
    int faults = 0;
    for (const auto& file : files)
        if (ReadBytes(file.path) != file.expected && ++faults <= 5)
            std::fprintf(stderr, "NOT CONVERTED: %s\n", file.path.c_str());
    checked += static_cast<long>(files.size());
    // The last run clears away what the killed ones left, in the copies' folders too.
    const std::size_t afterLastRun = LeftoverTemporaries(options);
    if (afterLastRun != 0) {
        std::fprintf(stderr, "%zu temporary files left after the last run\n", afterLastRun);
        ++faults;
    }
    std::size_t copies = 0;
    faults += CheckCopies(options, files, copies);
    const auto show = [](const RunCounters& c) {
        return std::to_string(c.total) + " total, " + std::to_string(c.backups) + " backups, " +
               std::to_string(c.parameterSets) + " sets, " + std::to_string(c.upToDate) + " up to date, " +
               std::to_string(c.converted) + " converted, " + std::to_string(c.failed) + " failed";
    };
    std::printf("seed %u: ", options.seed);
    std::printf("%d files, %d kills during a run, %d runs finished before their kill, %d ended before they began, "
                "whole run %.2f s\n",
                options.files, killedMidRun, finishedFirst, endedBeforeStart,
                static_cast<double>(wholeRun.count()) / 1e6);
    std::printf("signal %d%s: %ld file checks, %zu temporary files left by interrupted saves, %zu after the last run\n",
                options.signal, options.backups ? ", with backup copies" : "", checked, leftovers, afterLastRun);
    if (options.backups) std::printf("%zu copies kept, each an original\n", copies);
    if (options.signal == SIGKILL && !EnvironmentPath("MORVANE_HISTORY_DIR").empty())
        std::printf("%zu files put back by undoing the runs killed\n", undone);
    std::printf("last run counted: %s\n", show(counted).c_str());
    if (!(counted == expected)) {
        std::fprintf(stderr, "expected:          %s\n", show(expected).c_str());
        return 1;
    }
    return faults == 0 ? 0 : 1;
}
