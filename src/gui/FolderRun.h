#pragma once

#include <filesystem>
#include <functional>

#include "runs/RunReport.h"
#include "runs/Runs.h"

namespace morvane {

class RunProgress;

// The desktop's folder run: what `morvane-cli convert FOLDER` does (the same
// search, refusals, per-file lines, counters and history), with the lines and
// counters gathered in `result` for the results window. `stop`, asked between
// files, ends the run after the files in hand; the lines then say so. When
// `report` is given, the files and path problems are kept there for the
// report to be saved afterwards.
void ConvertFolder(const std::filesystem::path& folder, const FileOptions& fileOptions, Language language,
                   RunResult& result, RunProgress& progress, const std::function<bool()>& stop,
                   RunReport* report = nullptr);

}  // namespace morvane
