#include "cli/BatchCommand.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <thread>

#include "cli/Reports.h"
#include "platform/Console.h"
#include "texts/BatchTexts.h"

namespace morvane::cli {

namespace {

// Fewer files than this finish before a progress line could be read.
constexpr std::size_t kProgressFrom = 8;
// Files are independent; more workers than cores only wait for the disk together.

}  // namespace

void BatchCommand::ConfigurePaths(CLI::App& command, const std::string& pathHelp) {
    AddLanguageOption(command, language_);
    command.add_flag("--json", json_, "Write one JSON document instead of the text report");
    command.add_option("--jobs", jobs_, "Files treated at once (default: one per core)")
        ->check(CLI::Range(1u, 64u));
    command.add_option("PATH", paths_, pathHelp)->required();
}

std::vector<std::filesystem::path> BatchCommand::Paths() const {
    std::vector<std::filesystem::path> paths;
    for (const auto& text : paths_) paths.push_back(PathFromText(text));
    return paths;
}

int BatchCommand::RunAndReport(const BatchOptions& given, bool withCounters) {
    BatchOptions options = given;
    options.language = TheLanguage();
    options.workers = jobs_ != 0 ? jobs_ : DefaultWorkers();
    const std::vector<std::filesystem::path> paths = Paths();
    // An interrupt, or a report nobody can read any more (a closed pipe, a
    // full disk), ends the run after the file in hand.
    options.stop = [] { return InterruptSignal() != 0 || !std::cout; };

    TextSink text(std::cout);
    JsonSink* json = nullptr;
    std::optional<JsonSink> jsonSink;
    if (json_) json = &jsonSink.emplace(std::cout, options.language);
    BatchSink& output = json ? static_cast<BatchSink&>(*json) : text;

    BatchSummary summary;
    std::size_t total = 0;
    const bool showProgress = !json_ && StandardErrorIsTerminal() &&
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
        if (summary.counters.total == 0) std::cout << Texte(text::kNoFilesFound, options.language) << '\n';
        if (withCounters) {
            std::cout << '\n';
            PrintCounters(summary.counters, options.language, std::cout);
        }
        std::cout.flush();
    }
    if (summary.stopped && InterruptSignal() != 0)
        std::cerr << "morvane-cli: " << BatchTexte(BatchText::Interrupted, options.language) << '\n';
    return summary.Failed() || summary.stopped ? kExitFailed : kExitOk;
}

}  // namespace morvane::cli
