#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "runs/History.h"

namespace morvane::cli {

// The history of a converting command, or none with --no-history.
std::unique_ptr<RunHistory> StartHistory(bool off, RunKind kind, std::string drive, std::vector<std::string> paths);
void AddNoHistoryFlag(CLI::App& command, bool& off);
// Ends the run's history (none: nothing to do); returns the line that tells of
// older runs it removed to stay within the size limit, or empty.
std::string FinishHistory(RunHistory* history, Language language);

}  // namespace morvane::cli
