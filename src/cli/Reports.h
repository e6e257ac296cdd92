#pragma once

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "runs/Batch.h"

namespace morvane::cli {

// Sets `key` of the JSON object to the path as UTF-8 text, exactly as it is
// for a name in UTF-8. A name that is not (a Latin-1 name from an old system
// or a FAT card) shows each stray byte as \xHH there, and `key` + "Bytes"
// holds the path's exact bytes in lower-case hex: every file is named apart
// from every other, and can be found again from the report.
void SetPathMember(nlohmann::ordered_json& object, const std::string& key, const std::filesystem::path& path);

// The six counters, each with its caption, one per line.
void PrintCounters(const RunCounters& counters, Language language, std::ostream& out);
// The detail list, an empty line, then the counters.
void PrintRun(const RunResult& result, Language language, std::ostream& out);

// Writes each file's detail lines as it comes, and a line for each path problem.
class TextSink : public BatchSink {
public:
    explicit TextSink(std::ostream& out) : out_(out) {}
    void File(const FileReport& report) override;
    void Problem(const PathReport& report) override;

private:
    std::ostream& out_;
};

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

// Passes the reports on and shows "done/total files, rate" on standard error,
// a few times a second at most; the line is removed at the end.
class ProgressSink : public BatchSink {
public:
    ProgressSink(BatchSink& next, std::size_t total);
    ~ProgressSink() override;
    void File(const FileReport& report) override;
    void Problem(const PathReport& report) override;

private:
    void Step();

    BatchSink& next_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point shown_;
    bool visible_ = false;
};


}  // namespace morvane::cli
