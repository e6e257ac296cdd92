#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "image/DetailList.h"
#include "image/HeaderReport.h"
#include "image/Session.h"

namespace morvane {

struct RunCounters {
    std::int32_t total = 0;
    std::int32_t backups = 0;
    std::int32_t parameterSets = 0;
    std::int32_t upToDate = 0;
    std::int32_t converted = 0;
    std::int32_t failed = 0;
    bool operator==(const RunCounters&) const = default;
};

// What a run leaves for the results window: its counters and detail lines.
struct RunResult {
    RunCounters counters;
    DetailList details;
};

// The six fixed files of a memory card, below the root of its drive.
inline constexpr std::array<std::string_view, 6> CardFiles = {
    "\\BACKUP\\BACKUP01.PAR", "\\PARASET\\1.SET", "\\PARASET\\2.SET",
    "\\PARASET\\3.SET",       "\\PARASET\\4.SET", "\\PARASET\\5.SET"};

// Card entry `index` below the drive text: "E:" gives E:\BACKUP\BACKUP01.PAR on
// Windows; elsewhere the drive text is the card's mount folder and the entry's
// folders and file are found whatever the case of their names.
std::filesystem::path CardPath(std::string_view driveText, std::size_t index);

// Paths are shown and taken as UTF-8 text.
std::string PathText(const std::filesystem::path& path);
std::filesystem::path PathFromText(std::string_view text);

// What happened to one file of a list.
enum class FileOutcome { NotThere, CannotOpen, Defective, UpToDate, Converted, ConversionFailed, SaveFailed };

// One file as the card run treats it: load, count, report, convert, save, and
// the file's lines in the detail list.
FileOutcome ConvertListedFile(Session& session, const std::filesystem::path& path, RunResult& result);

// The card run: the six card files under the drive text.
void CardConvert(Session& session, std::string_view driveText, RunResult& result,
                 const std::function<void()>& showResults = {});

// The single-file run: the file named by the text, taken unchanged.
void DateiConvert(Session& session, std::string_view fileText, RunResult& result,
                  const std::function<void()>& showResults = {});

// Closing lines of both runs, then the results.
void FinishRun(Session& session, RunResult& result, const std::function<void()>& showResults = {});

}  // namespace morvane
