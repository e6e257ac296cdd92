#include "cli/BatchCommand.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "cli/Reports.h"
#include "cli/Usage.h"
#include "platform/Console.h"
#include "texts/BatchTexts.h"
#include "texts/HistoryTexts.h"

namespace morvane::cli {

namespace {

// Fewer files than this finish before a progress line could be read.
constexpr std::size_t kProgressFrom = 8;

// One path a line; a blank line (the end of a list written by hand) names
// nothing, and the CR of a list written on Windows is no part of a name.
void ReadPathList(std::istream& in, std::vector<std::string>& paths) {
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) paths.push_back(std::move(line));
    }
}

}  // namespace

void AddQuietFlag(CLI::App& command, bool& quiet) {
    command.add_flag("-q,--quiet", quiet, "Report only the files that failed, the paths not taken and the counters");
}

void BatchCommand::ConfigurePaths(CLI::App& command, const std::string& pathHelp) {
    AddLanguageOption(command, language_);
    command.add_flag("--json", json_, "Write one JSON document instead of the text report");
    AddQuietFlag(command, quiet_);
    CountFrom(command.add_option("--jobs", jobs_, "Files treated at once (default: one per core, at most 8)"), 1, 64);
    RefuseEmpty(command.add_option("--files-from", filesFrom_,
                                   "Take the paths from this file, one a line (-: standard input), after any PATH"));
    RefuseEmpty(command.add_option("PATH", paths_, pathHelp));
}

bool BatchCommand::TakePaths(int& status) {
    const Language language = TheLanguage();
    if (!filesFrom_.empty()) {
        if (filesFrom_ == "-") {
            ReadPathList(std::cin, paths_);
        } else {
            const std::filesystem::path list = PathFromText(filesFrom_);
            std::ifstream in(list, std::ios::binary);
            std::error_code ec;
            if (!in) {
                Refuse(std::filesystem::exists(list, ec)
                           ? Fill(CliTexte(CliText::ListUnreadable, language), {ShownPath(list)})
                           : std::string(BatchTexte(BatchText::NotFound, language)) + ShownPath(list));
                status = kExitFailed;
                return false;
            }
            ReadPathList(in, paths_);
        }
    }
    // A list that names nothing is no run over nothing: the paths are missing.
    if (paths_.empty()) {
        Refuse(UsageErrorText(UsageProblem{CliText::MissingArgument, {"PATH"}}, Name(), language));
        status = kExitUsage;
        return false;
    }
    return true;
}

std::vector<std::filesystem::path> BatchCommand::Paths() const {
    std::vector<std::filesystem::path> paths;
    for (const auto& text : paths_) paths.push_back(PathFromText(text));
    return paths;
}

int BatchCommand::RunAndReport(const BatchOptions& given, bool withCounters, bool verdicts) {
    BatchOptions options = given;
    options.language = TheLanguage();
    options.workers = jobs_ != 0 ? jobs_ : DefaultWorkers();
    const std::vector<std::filesystem::path> paths = Paths();
    // An interrupt, or a report nobody can read any more (a closed pipe, a
    // full disk), ends the run after the file in hand.
    options.stop = [] { return InterruptSignal() != 0 || !std::cout; };

    TextSink text(std::cout, quiet_ ? TextSink::Shown::Failures : TextSink::Shown::All, verdicts);
    JsonSink* json = nullptr;
    std::optional<JsonSink> jsonSink;
    if (json_) json = &jsonSink.emplace(std::cout, options.language);
    BatchSink& output = json ? static_cast<BatchSink&>(*json) : text;

    BatchSummary summary;
    std::size_t total = 0;
    const bool showProgress = !json_ && !quiet_ && StandardErrorIsTerminal() &&
                              (total = DataFileWalker(options.backupDir).Count(paths)) >= kProgressFrom;
    if (showProgress) {
        ProgressSink progress(output, total);
        summary = RunBatch(paths, options, progress);
    } else {
        summary = RunBatch(paths, options, output);
    }

    if (json) {
        json->Finish(summary.counters);
    } else {
        if (summary.counters.total == 0 && !quiet_) std::cout << Texte(text::kNoFilesFound, options.language) << '\n';
        if (withCounters) {
            std::cout << '\n';
            PrintCounters(summary.counters, options.language, std::cout);
        }
        std::cout.flush();
    }
    summary_ = summary;
    const bool interrupted = summary.stopped && InterruptSignal() != 0;
    if (interrupted) Refuse(BatchTexte(BatchText::Interrupted, options.language));
    // A command that only reads and lost its reader has nothing left to do:
    // stopping is no failure of it.
    if (summary.stopped && !interrupted && OnlyReads()) return summary.Failed() ? kExitFailed : kExitOk;
    return summary.Failed() || summary.stopped ? kExitFailed : kExitOk;
}

}  // namespace morvane::cli
