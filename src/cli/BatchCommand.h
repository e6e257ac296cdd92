#pragma once

#include <string>
#include <vector>

#include "runs/Batch.h"
#include "cli/Command.h"

namespace morvane::cli {

// What the commands over many paths share: the paths (given, or listed with
// --files-from), --json, --quiet, --lang, --jobs, and the run of the batch
// with its output and progress line.
class BatchCommand : public Command {
protected:
    void ConfigurePaths(CLI::App& command, const std::string& pathHelp);
    // Reads the list of --files-from into the paths; false (the refusal told)
    // when there is no path at all or the list cannot be read, with the exit
    // status in `status`.
    bool TakePaths(int& status);
    // Runs the batch, writes the text or JSON report; the counters close the
    // text report when `withCounters`, and each file's verdict follows its
    // lines when `verdicts`. Returns the exit status.
    int RunAndReport(const BatchOptions& options, bool withCounters, bool verdicts = false);
    std::vector<std::filesystem::path> Paths() const;
    Language TheLanguage() const { return LanguageOfCode(language_); }

    std::vector<std::string> paths_;
    std::string filesFrom_;
    std::string language_ = "de";
    bool json_ = false;
    bool quiet_ = false;
    unsigned jobs_ = 0;
    BatchSummary summary_;  // of the last run
};

// --quiet: the report keeps only what failed and the counters.
void AddQuietFlag(CLI::App& command, bool& quiet);

}  // namespace morvane::cli
