#include "runs/HistoryFormat.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/DurableFile.h"
#include "platform/PathText.h"
#include "platform/UserData.h"

namespace morvane::history {
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

const char* const kKindNames[] = {"card", "single file", "batch"};

std::optional<RunKind> KindOfName(const std::string& name) {
    for (std::size_t i = 0; i < std::size(kKindNames); ++i)
        if (name == kKindNames[i]) return static_cast<RunKind>(i);
    return std::nullopt;
}

// File names need not be UTF-8 (Latin-1 names from old systems and FAT
// cards): such a name is kept exactly as "pathHex", beside a "path" that
// shows it for people.
void PutPath(json& entry, const fs::path& path) {
    const std::string text = PathText(path);
    entry["path"] = text;
    if (!IsValidUtf8(text)) entry["pathHex"] = HexBytes(text);
}

std::optional<fs::path> PathOf(const json& entry) {
    if (entry.contains("pathHex")) {
        if (!entry["pathHex"].is_string()) return std::nullopt;
        const auto bytes = BytesFromHex(entry["pathHex"].get<std::string>());
        if (!bytes) return std::nullopt;
        return PathFromText(*bytes);
    }
    if (!entry.contains("path") || !entry["path"].is_string()) return std::nullopt;
    return PathFromText(entry["path"].get<std::string>());
}

std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The bytes a hex value holds, or `fallback` where it holds none that read.
std::string ExactOr(const json& hex, std::string fallback) {
    if (!hex.is_string()) return fallback;
    auto bytes = BytesFromHex(hex.get<std::string>());
    return bytes ? std::move(*bytes) : fallback;
}

json FileJson(const KeptFile& file, int format) {
    json entry;
    PutPath(entry, file.path);
    if (format == 1)
        entry["copy"] = file.copy;
    else
        entry["offset"] = file.offset;
    entry["size"] = file.size;
    entry["sha256Before"] = file.sha256Before;
    entry["sizeWritten"] = file.sizeWritten;
    entry["sha256Written"] = file.sha256Written;
    if (!file.restored.empty()) entry["restored"] = file.restored;
    return entry;
}

json HeadJson(const RunRecord& run) {
    json head = {{"format", run.format}, {"kind", RunKindName(run.kind)}, {"started", run.started}};
    // As file names: a drive or path that is not UTF-8 is kept exactly in hex too.
    if (run.kind == RunKind::Card) {
        head["drive"] = run.drive;
        if (!IsValidUtf8(run.drive)) head["driveHex"] = HexBytes(run.drive);
    } else {
        head["paths"] = run.paths;
        if (!std::all_of(run.paths.begin(), run.paths.end(), [](const std::string& path) { return IsValidUtf8(path); })) {
            json hex = json::array();
            for (const std::string& path : run.paths) hex.push_back(HexBytes(path));
            head["pathsHex"] = std::move(hex);
        }
    }
    if (!run.undone.empty()) head["undone"] = run.undone;
    return head;
}

bool IsHash(const json& value) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool IsCount(const json& entry, const char* name) { return entry.contains(name) && entry[name].is_number_unsigned(); }

// One file's entry; nullopt when any part of it is missing or out of shape.
// Sizes and offsets are only numbers here: undo holds them against the pack
// before it reads or allocates anything by them.
std::optional<KeptFile> FileOfJson(const json& entry, int format) {
    if (!entry.is_object()) return std::nullopt;
    KeptFile file;
    const auto path = PathOf(entry);
    if (!path || path->empty()) return std::nullopt;
    file.path = *path;
    if (format == 1) {
        if (!entry.contains("copy") || !entry["copy"].is_string()) return std::nullopt;
        file.copy = entry["copy"].get<std::string>();
        // A copy's name never leads out of its run folder.
        if (file.copy.empty() || file.copy.find_first_of("/\\:") != std::string::npos || file.copy == "." ||
            file.copy == "..")
            return std::nullopt;
    } else {
        if (!IsCount(entry, "offset")) return std::nullopt;
        file.copy = kPackFile;
        file.offset = entry["offset"].get<std::uintmax_t>();
    }
    if (!IsCount(entry, "size") || !IsCount(entry, "sizeWritten") || !IsHash(entry.value("sha256Before", json())) ||
        !IsHash(entry.value("sha256Written", json())))
        return std::nullopt;
    file.size = entry["size"].get<std::uintmax_t>();
    file.sizeWritten = entry["sizeWritten"].get<std::uintmax_t>();
    file.sha256Before = entry["sha256Before"].get<std::string>();
    file.sha256Written = entry["sha256Written"].get<std::string>();
    if (entry.contains("restored") && entry["restored"].is_string()) file.restored = entry["restored"].get<std::string>();
    return file;
}

std::string StringOr(const json& object, const char* name) {
    return object.contains(name) && object[name].is_string() ? object[name].get<std::string>() : std::string();
}

// The run's description; false (with the reason) when it is not one this program knows.
bool ReadHead(const json& head, RunRecord& run) {
    if (!head.is_object() || !head.contains("format") || !head["format"].is_number_integer()) {
        run.damaged = "no run description";
        return false;
    }
    run.format = head["format"].get<int>();
    if (run.format < kOldestFormat || run.format > kFormat) {
        run.damaged = "format " + std::to_string(run.format) + " not known to this version";
        return false;
    }
    const auto kind = KindOfName(StringOr(head, "kind"));
    if (!kind) {
        run.damaged = "no known kind of run";
        return false;
    }
    run.kind = *kind;
    run.started = StringOr(head, "started");
    run.drive = ExactOr(head.value("driveHex", json()), StringOr(head, "drive"));
    if (head.contains("paths") && head["paths"].is_array()) {
        const json& paths = head["paths"];
        const json hex = head.value("pathsHex", json());
        const bool paired = hex.is_array() && hex.size() == paths.size();
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (paths[i].is_string()) run.paths.push_back(ExactOr(paired ? hex[i] : json(), paths[i].get<std::string>()));
    }
    run.undone = StringOr(head, "undone");
    return true;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Format 3: a JSON object a line. A line that does not parse (the last one,
// cut short by a crash) is passed over; files marked as not replaced are left out.
bool ReadLines(std::string_view text, RunRecord& run) {
    const auto lines = Lines(text);
    if (lines.empty()) {
        run.damaged = "empty";
        return false;
    }
    if (!ReadHead(json::parse(lines.front(), nullptr, false), run)) return false;
    if (run.format != 3) {
        run.damaged = "format " + std::to_string(run.format) + " written as lines";
        return false;
    }
    std::vector<std::pair<std::size_t, KeptFile>> files;
    std::vector<std::size_t> notReplaced;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const json entry = json::parse(lines[i], nullptr, false);
        if (!entry.is_object()) continue;
        if (IsCount(entry, "notReplaced")) {
            notReplaced.push_back(entry["notReplaced"].get<std::size_t>());
            continue;
        }
        if (!IsCount(entry, "n")) continue;
        if (auto file = FileOfJson(entry, run.format)) files.emplace_back(entry["n"].get<std::size_t>(), std::move(*file));
    }
    std::sort(notReplaced.begin(), notReplaced.end());
    for (auto& [index, file] : files)
        if (!std::binary_search(notReplaced.begin(), notReplaced.end(), index)) run.files.push_back(std::move(file));
    return true;
}

// Formats 1 and 2: one JSON document, written a line per file as the run
// went; a run cut short is read as far as its lines are whole.
bool ReadDocument(std::string_view text, RunRecord& run) {
    const json whole = json::parse(text, nullptr, false);
    if (!whole.is_discarded()) {
        if (!ReadHead(whole, run)) return false;
        if (!whole.contains("files") || !whole["files"].is_array()) {
            run.damaged = "no list of files";
            return false;
        }
        for (const auto& entry : whole["files"])
            if (auto file = FileOfJson(entry, run.format)) run.files.push_back(std::move(*file));
        return true;
    }
    const auto lines = Lines(text);
    const std::string_view first = lines.empty() ? std::string_view() : lines.front();
    const std::size_t open = first.rfind(",\"files\":[");
    if (open == std::string_view::npos) {
        run.damaged = "not a run record";
        return false;
    }
    if (!ReadHead(json::parse(std::string(first.substr(0, open)) + "}", nullptr, false), run)) return false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (!line.empty() && line.back() == ',') line.remove_suffix(1);
        const json entry = json::parse(line, nullptr, false);
        if (entry.is_discarded()) break;
        if (auto file = FileOfJson(entry, run.format)) run.files.push_back(std::move(*file));
    }
    return true;
}

}  // namespace

UtcTime UtcOf(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto days = floor<std::chrono::days>(seconds);
    const year_month_day date(days);
    const hh_mm_ss time(seconds - days);
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count())};
}

std::string IsoText(const UtcTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::string NowText() { return IsoText(UtcOf(std::chrono::system_clock::now())); }

std::string IdText(const UtcTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::time_t TimeOfIso(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return 0;
    using namespace std::chrono;
    const sys_days day = year_month_day(year(y), month(static_cast<unsigned>(mo)), std::chrono::day(static_cast<unsigned>(d)));
    const auto when = day + hours(h) + minutes(mi) + seconds(s);
    return system_clock::to_time_t(time_point_cast<system_clock::duration>(when));
}

bool LooksLikeRunId(const std::string& name) {
    if (name.size() != 15 && name.size() != 18) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool dash = i == 8 || i == 15;
        if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
    }
    return true;
}

std::vector<std::string> RunIds(const fs::path& root) {
    std::vector<std::string> ids;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = PathText(it->path().filename());
        std::error_code typeError;
        if (LooksLikeRunId(name) && it->is_directory(typeError) && !it->is_symlink(typeError)) ids.push_back(name);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::uintmax_t FolderBytes(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const auto size = it->file_size(sizeError);
            if (!sizeError) bytes += size;
        }
    }
    return bytes;
}

std::string HeadLine(const RunRecord& run) { return Dump(HeadJson(run)) + "\n"; }

std::string FileLine(const KeptFile& file, std::size_t index) {
    json entry = {{"n", index}};
    entry.update(FileJson(file, kFormat));
    return Dump(entry) + "\n";
}

std::string NotReplacedLine(std::size_t index) { return Dump(json{{"notReplaced", index}}) + "\n"; }

std::string EndLine() { return Dump(json{{"end", NowText()}}) + "\n"; }

std::string RunText(const RunRecord& run) {
    if (run.format >= 3) {
        std::string text = HeadLine(run);
        for (std::size_t i = 0; i < run.files.size(); ++i) text += FileLine(run.files[i], i);
        return text + EndLine();
    }
    json head = HeadJson(run);
    std::string text = Dump(head);
    text.pop_back();  // the closing brace: the files follow
    text += ",\"files\":[\n";
    for (std::size_t i = 0; i < run.files.size(); ++i) {
        if (i > 0) text += ",\n";
        text += Dump(FileJson(run.files[i], run.format));
    }
    return text + "\n]}\n";
}

FolderRead ReadRun(const fs::path& folder, RunRecord& run) {
    run.id = PathText(folder.filename());
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec))) return FolderRead::NoRecord;
    FileError error;
    if (!FolderIsPrivate(folder, error)) {
        run.damaged = "its folder cannot be trusted: " + error.detail;
        return FolderRead::Damaged;
    }
    const auto text = ReadRegularFile(folder / kRunFile, kMaxRunFileBytes, error);
    if (!text) {
        if (error.kind == FileError::Kind::NotThere) return FolderRead::NoRecord;
        run.damaged = std::string(kRunFile) + ": " + (error.detail.empty() ? "cannot be read" : error.detail);
        return FolderRead::Damaged;
    }
    // A run whose description never reached the disk whole (cut short at its
    // very start) kept nothing: it is no run.
    // Its head is written at once and alone: what can be left of it is empty
    // or the start of that line.
    if (text->empty() || (text->find('\n') == std::string::npos && text->starts_with("{\"format\":") &&
                          json::parse(*text, nullptr, false).is_discarded()))
        return FolderRead::NoRecord;
    // Format 3 starts with a whole line that is its head; the older formats
    // are one document whose first line is not.
    const std::string_view first = std::string_view(*text).substr(0, text->find('\n'));
    const json head = json::parse(first, nullptr, false);
    const bool ok = head.is_object() && !head.contains("files") ? ReadLines(*text, run) : ReadDocument(*text, run);
    if (!ok) {
        if (run.damaged.empty()) run.damaged = "not a run record";
        run.files.clear();
        return FolderRead::Damaged;
    }
    return FolderRead::Sound;
}

// Whether the history folder may be read at all; a folder not there yet is
// simply empty.
bool RootTrusted(const HistoryPlace& place, FileError& refused) {
    std::error_code ec;
    if (place.root.empty() || !fs::exists(fs::symlink_status(place.root, ec))) return true;
    return FolderIsPrivate(place.root, refused);
}

// Holds the lock file `name` of a run folder, making it when an earlier
// version left none; a lock file is never removed while its run stays, since
// removing it could let a third party lock a file that is no longer the lock.
HeldFile LockIn(const fs::path& folder, const char* name, std::chrono::milliseconds wait, FileError& error) {
    const fs::path lock = folder / name;
    HeldFile held = HeldFile::Open(lock, error, wait);
    if (held.IsOpen() || error.kind != FileError::Kind::NotThere) return held;
    // Made by whichever comes first; one made by another meanwhile is as good.
    FileError made;
    DurableFile created = DurableFile::Create(lock, made);
    created.Close(made);
    return HeldFile::Open(lock, error, wait);
}

FileError SystemError(const std::string& what, const std::string& detail) {
    FileError error;
    error.kind = FileError::Kind::System;
    error.detail = what;
    if (!detail.empty()) error.detail += ": " + detail;
    return error;
}

}  // namespace morvane::history

namespace morvane {

HistoryPlace DefaultHistoryPlace() {
    HistoryPlace place;
    place.root = EnvironmentPath("MORVANE_HISTORY_DIR");
    if (place.root.empty()) place.root = UserHistoryFolder();
    return place;
}

const char* RunKindName(RunKind kind) { return history::kKindNames[static_cast<std::size_t>(kind)]; }

std::size_t RunRecord::RestoredCount() const {
    return static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [](const KeptFile& f) { return !f.restored.empty(); }));
}

std::time_t RunRecord::StartedAt() const { return history::TimeOfIso(started); }

}  // namespace morvane
