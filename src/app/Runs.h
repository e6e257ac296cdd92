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

// Statuses of the command line's options, which the desktop runs never set.
namespace status {
// A check found that the file would be converted; nothing was written.
inline constexpr RunStatus kWouldConvert = 3;
// The copy of the original could not be kept, so the file was not converted.
inline constexpr RunStatus kBackupFailed = 0x40000;
}  // namespace status

// What happened to one file of a list.
enum class FileOutcome {
    NotThere, CannotOpen, Defective, UpToDate, Converted, ConversionFailed, SaveFailed,
    WouldConvert, BackupFailed, NeedsConversion
};

enum class Treatment {
    Convert,  // convert and write back
    Check,    // convert in memory only, write nothing: says what a conversion would do
    Inspect,  // report only, convert nothing
};

// How a file is treated. The defaults are the desktop runs'.
struct FileOptions {
    Treatment treatment = Treatment::Convert;
    // When backupDir is not empty, the original file is copied byte for byte
    // to backupDir / backupName before it is replaced. An existing copy is
    // never overwritten: the next free name NAME.1.EXT, NAME.2.EXT... is taken.
    // A copy that fails leaves the file unconverted.
    std::filesystem::path backupDir;
    std::filesystem::path backupName;
};

// What a run learnt of one file beyond its detail lines.
struct FileFacts {
    bool reported = false;  // the values below were read from this file
    std::uint8_t kind = 0;
    std::uint8_t majorDigit = 0;
    std::uint8_t minorDigit = 0;
    std::int32_t frontSerial = 0;
    HeaderSummary header;
    std::filesystem::path backupCopy;  // where the original was kept, if it was
};

// One file as the card run treats it: load, count, report, convert, save, and
// the file's lines in the detail list.
FileOutcome ConvertListedFile(Session& session, const std::filesystem::path& path, RunResult& result);
FileOutcome ConvertListedFile(Session& session, const std::filesystem::path& path, const FileOptions& options,
                              RunResult& result, FileFacts* facts = nullptr);

// The card run: the six card files under the drive text.
void CardConvert(Session& session, std::string_view driveText, RunResult& result,
                 const std::function<void()>& showResults = {});

// The single-file run: the file named by the text, taken unchanged.
void DateiConvert(Session& session, std::string_view fileText, RunResult& result,
                  const std::function<void()>& showResults = {});
void DateiConvert(Session& session, std::string_view fileText, const FileOptions& options, RunResult& result,
                  FileFacts* facts = nullptr, const std::function<void()>& showResults = {});

// The closing message of a single-file run for its status; empty for 0 and
// for the failures that have a line of their own.
std::string_view FinalMessage(RunStatus runStatus, Language language);

// Closing lines of both runs, then the results.
void FinishRun(Session& session, RunResult& result, const std::function<void()>& showResults = {});

}  // namespace morvane
