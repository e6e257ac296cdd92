#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/DetailList.h"
#include "image/Session.h"
#include "platform/PathText.h"
#include "runs/FileTreatment.h"
#include "runs/FileWording.h"

namespace morvane {

struct RunCounters {
    std::int32_t total = 0;
    std::int32_t backups = 0;
    std::int32_t parameterSets = 0;
    std::int32_t upToDate = 0;
    std::int32_t converted = 0;
    std::int32_t failed = 0;
    bool operator==(const RunCounters&) const = default;
    RunCounters& operator+=(const RunCounters& other);
};

// What a run leaves for the results window: its counters and detail lines.
struct RunResult {
    RunCounters counters;
    DetailList details;
    // Paths the run named and passed over before treating anything: a card
    // that is not there, a folder of backup copies. They count in no counter,
    // as the batch counts them, but the run has failed.
    std::int32_t problems = 0;
    bool Failed() const { return counters.failed != 0 || problems != 0; }
};

// The six fixed files of a memory card, below the root of its drive.
inline constexpr std::array<std::string_view, 6> CardFiles = {"\\BACKUP\\BACKUP01.PAR", "\\PARASET\\1.SET",
                                                              "\\PARASET\\2.SET",       "\\PARASET\\3.SET",
                                                              "\\PARASET\\4.SET",       "\\PARASET\\5.SET"};

// Card entry `index` below the drive text: "E:" gives E:\BACKUP\BACKUP01.PAR on
// Windows; elsewhere the drive text is the card's mount folder and the entry's
// folders and file are found whatever the case of their names.
std::filesystem::path CardPath(std::string_view driveText, std::size_t index);

// Counts one file: in the total, by its kind when it could be read, and by its outcome.
void CountFile(const FileResult& file, RunCounters& counters);

// One file of the card run: its lines (CardFileWords) and its counts; nothing
// for a file that is not there.
void AddListedFile(const FileResult& file, std::string_view shown, Language language, RunResult& result);

// A file of the card run, once the run is over.
struct CardRunFile {
    FileResult result;
    std::filesystem::path path;
    std::string shown;  // the path as the run's lines name it
};

// The card run: the six card files under the drive text, each treated with
// the options. A card that is not there, or that is or holds a folder of
// backup copies, is named and nothing of it is treated (result.problems).
// `stop`, asked between files, ends the run after the file in hand (a window
// closed meanwhile). Returns the files treated, in the card's order, those
// not there among them (the desktop keeps them for the report it may save);
// none when the card was refused.
std::vector<CardRunFile> CardConvert(Session& session, std::string_view driveText, const FileOptions& options,
                                     RunResult& result, const std::function<bool()>& stop = {});
std::vector<CardRunFile> CardConvert(Session& session, std::string_view driveText, RunResult& result);

// The single-file run: the file named by the text, taken unchanged. The file
// returned says how it ended (StatusOf it: the run's status). A file at or
// below a folder of backup copies is refused as the batch refuses it: named,
// not treated, counted in result.problems; the file returned is then one not there.
FileResult DateiConvert(Session& session, std::string_view fileText, const FileOptions& options, RunResult& result);
FileResult DateiConvert(Session& session, std::string_view fileText, RunResult& result);

// The closing lines of a run: "no files found" when it counted none, then the
// closing message for the status it ends with.
void FinishRun(RunStatus finalStatus, Language language, RunResult& result);

}  // namespace morvane
