#pragma once

// Beside a run's record of format 3, the numbers a listing needs of it, so
// that listing the history does not read every line of every kept run. They
// are used only while run.json is, by size and time of its last change, the
// one they were counted from: every write of the record (the next undo, an
// editor) gives it a time the counts do not hold, and then its lines are
// read again. A byte spoilt in place with no write (a media error) is seen by
// undo and pruning, which read every line, and not by a listing.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace morvane::history {

inline constexpr const char* kCountsFile = "run.counts";

struct RecordCounts {
    std::size_t files = 0;        // files the run replaced, without those marked as not replaced
    std::size_t restored = 0;     // of them, put back
    std::size_t longestLine = 0;  // bytes: a lower line limit than this reads the lines again
};

// The counts in `folder`, while they still describe its run.json as it stands.
std::optional<RecordCounts> CountsOfRecord(const std::filesystem::path& folder);

// Counts `counts` for the run.json in `folder`, read whole just now by one
// who keeps it from changing (the run's lock held). The record is given a
// time of last change of ten seconds ago, which no later write can give it,
// and the counts name that time. Nothing is flushed: counts lost to a power
// cut, or left half written, only mean the lines are read again.
void WriteCounts(const std::filesystem::path& folder, const RecordCounts& counts);

// Removes them, when the record can no longer be counted so.
void RemoveCounts(const std::filesystem::path& folder);

// The counts file, or what writing one may have left (not an original's copy).
bool IsCountsFile(std::string_view name);

}  // namespace morvane::history
