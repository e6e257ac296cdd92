/*
 * Keeps a line of JSON beside a run's record with the numbers a listing needs, tied to that record
 * by its size and time of last change. WriteCounts sets the record's time back, reads the stamp as
 * it was kept, and renames a finished file into place. CountsOfRecord takes the stamp afresh and
 * returns the counts only while both values match. Failures are not reported: the reader gets
 * nullopt and the writer leaves off.
 */
#include "runs/HistoryCounts.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/DurableFile.h"
#include "runs/HistoryFormat.h"

namespace morvane::history {
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr const char* kCountsBeingWritten = "run.counts.new";
// A counts file is a line of some hundred bytes; anything longer is not one.
constexpr std::size_t kMaxCountsBytes = 4096;

struct RecordStamp {
    std::uintmax_t bytes = 0;
    std::int64_t time = 0;  // of the last change, in the file clock's ticks
};

std::optional<RecordStamp> StampOf(const fs::path& record) {
    std::error_code ec;
    // The status of the name itself, not of a link's target, so a record that is a link gets no
    // stamp.
    const fs::file_status status = fs::symlink_status(record, ec);
    if (ec || !fs::is_regular_file(status)) return std::nullopt;
    RecordStamp stamp;
    stamp.bytes = fs::file_size(record, ec);
    if (ec) return std::nullopt;
    const fs::file_time_type time = fs::last_write_time(record, ec);
    if (ec) return std::nullopt;
    stamp.time = static_cast<std::int64_t>(time.time_since_epoch().count());
    return stamp;
}

bool IsCount(const json& value) { return value.is_number_unsigned(); }

}  // namespace

std::optional<RecordCounts> CountsOfRecord(const fs::path& folder) {
    FileError unread;
    const std::optional<std::string> text = ReadRegularFile(folder / kCountsFile, kMaxCountsBytes, unread);
    if (!text) return std::nullopt;
    const json counts = json::parse(*text, nullptr, false);
    if (!counts.is_object()) return std::nullopt;
    // Checked before the lookups below, since operator[] on a const json object must not be given
    // a missing key.
    for (const char* name : {"recordBytes", "recordTime", "files", "restored", "longestLine"})
        if (!counts.contains(name)) return std::nullopt;
    // The time may be any integer: the file clock's epoch is up to the library, and its ticks can
    // be negative.
    if (!IsCount(counts["recordBytes"]) || !counts["recordTime"].is_number_integer() || !IsCount(counts["files"]) ||
        !IsCount(counts["restored"]) || !IsCount(counts["longestLine"]))
        return std::nullopt;
    const std::optional<RecordStamp> now = StampOf(folder / kRunFile);
    // Size alone would miss a rewrite of equal length: 500 bytes stamped 11:59:50 and written
    // again at 12:00:00 are still 500 bytes, but the time differs.
    if (!now || now->bytes != counts["recordBytes"].get<std::uintmax_t>() ||
        now->time != counts["recordTime"].get<std::int64_t>())
        return std::nullopt;
    RecordCounts read;
    read.files = counts["files"].get<std::size_t>();
    read.restored = counts["restored"].get<std::size_t>();
    read.longestLine = counts["longestLine"].get<std::size_t>();
    if (read.restored > read.files) return std::nullopt;
    return read;
}

void WriteCounts(const fs::path& folder, const RecordCounts& counts) {
    // The old counts go first, so that each early return below leaves none.
    RemoveCounts(folder);
    const fs::path record = folder / kRunFile;
    std::error_code ec;
    // Ten seconds back: a write after this one, even within the same tick of
    // a coarse file clock, gives the record a later time than this.
    fs::last_write_time(record, fs::file_time_type::clock::now() - std::chrono::seconds(10), ec);
    if (ec) return;
    // As the file system keeps it, which may be coarser than what was given.
    const std::optional<RecordStamp> stamp = StampOf(record);
    if (!stamp) return;
    json line;
    line["recordBytes"] = stamp->bytes;
    line["recordTime"] = stamp->time;
    line["files"] = counts.files;
    line["restored"] = counts.restored;
    line["longestLine"] = counts.longestLine;
    const std::string text = line.dump() + "\n";
    const fs::path writing = folder / kCountsBeingWritten;
    {
        std::ofstream out(writing, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        // Tested after close, because buffered bytes may fail to reach the file only then.
        if (!out) {
            fs::remove(writing, ec);
            return;
        }
    }
    fs::permissions(writing, fs::perms::owner_read | fs::perms::owner_write, ec);
    // The rename replaces the name in one step, so a listing meanwhile does not meet a line still
    // being written.
    fs::rename(writing, folder / kCountsFile, ec);
    if (ec) fs::remove(writing, ec);
}

void RemoveCounts(const fs::path& folder) {
    std::error_code ec;
    fs::remove(folder / kCountsFile, ec);
    fs::remove(folder / kCountsBeingWritten, ec);
}

bool IsCountsFile(std::string_view name) { return name == kCountsFile || name == kCountsBeingWritten; }

}  // namespace morvane::history
