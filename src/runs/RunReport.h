#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "runs/Batch.h"

namespace morvane {

// A run's report in the two forms the command line writes and the desktop
// program saves: text (the detail list and the six counters) and one JSON
// document.

// Sets `key` of the JSON object to the path as UTF-8 text, exactly as it is
// for a name in UTF-8. A name that is not (a Latin-1 name from an old system
// or a FAT card) shows each stray byte as \xHH there, and `key` + "Bytes"
// holds the path's exact bytes in lower-case hex: every file is named apart
// from every other, and can be found again from the report.
void SetPathMember(nlohmann::ordered_json& object, const std::string& key, const std::filesystem::path& path);
// The same for paths as the history keeps them (a card run's drive, the paths
// a run was given), and for a list of them: `key` an array of texts and, when
// one of them is not UTF-8, `key` + "Bytes" an array of their bytes in hex.
void SetPathTextMember(nlohmann::ordered_json& object, const std::string& key, std::string_view pathText);
void SetPathsMember(nlohmann::ordered_json& object, const std::string& key, const std::vector<std::string>& pathTexts);

// The six counters, each with its caption, one per line.
void PrintCounters(const RunCounters& counters, Language language, std::ostream& out);
// The detail list, an empty line, then the counters.
void PrintRun(const RunResult& result, Language language, std::ostream& out);

// Writes one JSON document: the files as they come, then the path problems and the counters.
class JsonSink : public BatchSink {
public:
    JsonSink(std::ostream& out, Language language);
    void File(const FileReport& report) override;
    void Problem(const PathReport& report) override;
    void Finish(const RunCounters& counters);

private:
    std::ostream& out_;
    Language language_;
    bool first_ = true;
    std::vector<PathReport> problems_;  // few: one per path given or folder unreadable
};

// A whole run kept for its report to be written afterwards.
struct RunReport {
    Language language = Language::German;
    std::vector<FileReport> files;
    std::vector<PathReport> problems;
    RunResult result;  // the detail list and the counters, as the text report has them
};

// As PrintRun writes it.
void WriteTextReport(const RunReport& report, std::ostream& out);
// As JsonSink writes it.
void WriteJsonReport(const RunReport& report, std::ostream& out);

}  // namespace morvane
