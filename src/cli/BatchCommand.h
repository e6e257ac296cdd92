#pragma once

#include <string>
#include <vector>

#include "runs/Batch.h"
#include "cli/Command.h"

namespace morvane::cli {

// What the commands over many paths share: the paths, --json, --lang, --jobs,
// and the run of the batch with its output and progress line.
class BatchCommand : public Command {
protected:
    void ConfigurePaths(CLI::App& command, const std::string& pathHelp);
    // Runs the batch, writes the text or JSON report; the counters close the
    // text report when `withCounters`. Returns the exit status.
    int RunAndReport(const BatchOptions& options, bool withCounters);
    std::vector<std::filesystem::path> Paths() const;
    Language TheLanguage() const { return LanguageOfCode(language_); }

    std::vector<std::string> paths_;
    std::string language_ = "de";
    bool json_ = false;
    unsigned jobs_ = 0;
};

}  // namespace morvane::cli
