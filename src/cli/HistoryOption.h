#pragma once

#include <string>
#include <vector>

#include "cli/Command.h"
#include "runs/HistoryGuard.h"

namespace morvane::cli {

// The history of a converting command in the user's history folder, or none
// when `off` (--no-history, or a check, which writes nothing to keep).
// `named`: the card's drive text, or the paths given.
HistoryGuard CommandHistory(bool off, RunKind kind, const std::vector<std::string>& named);
void AddNoHistoryFlag(CLI::App& command, bool& off);

}  // namespace morvane::cli
