#include "runs/HistoryFormat.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/DurableFile.h"
#include "platform/PathText.h"
#include "platform/UserData.h"
#include "runs/FileWording.h"
#include "runs/HistoryCounts.h"

namespace morvane::history {
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Indexed by the value of RunKind in both directions, so the order must follow the enumerators.
// The words are also what run.json stores: changing one makes existing records unreadable.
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
    // Dump puts replacement characters in place of invalid bytes, so this text alone could not
    // lead back to such a file.
    entry["path"] = text;
    if (!IsValidUtf8(text)) entry["pathHex"] = HexBytes(text);
}

std::optional<fs::path> PathOf(const json& entry) {
    // The hex form wins when present. If it is malformed the entry is refused; falling back to
    // "path" would name a different file, as its invalid bytes were replaced.
    if (entry.contains("pathHex")) {
        if (!entry["pathHex"].is_string()) return std::nullopt;
        const auto bytes = BytesFromHex(entry["pathHex"].get<std::string>());
        if (!bytes) return std::nullopt;
        return PathFromText(*bytes);
    }
    if (!entry.contains("path") || !entry["path"].is_string()) return std::nullopt;
    return PathFromText(entry["path"].get<std::string>());
}

// Indent -1 keeps the value on one line, which the line-by-line readers depend on. Without the
// replace handler, dump throws on a string that is not UTF-8.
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
    // Must agree with FileOfJson, which demands "copy" for format 1 and "offset" for the later
    // formats.
    if (format == 1)
        entry["copy"] = file.copy;
    else
        entry["offset"] = file.offset;
    entry["size"] = file.size;
    entry["sha256Before"] = file.sha256Before;
    entry["sizeWritten"] = file.sizeWritten;
    entry["sha256Written"] = file.sha256Written;
    // An absent "restored" reads back as an empty string, the state RestoredCount takes for not
    // restored.
    if (!file.restored.empty()) entry["restored"] = file.restored;
    return entry;
}

json HeadJson(const RunRecord& run) {
    json head = {{"format", run.format}};
    if (run.number != 0) head["number"] = run.number;
    head["kind"] = RunKindName(run.kind);
    head["started"] = run.started;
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

// A SHA-256 as 64 hex digits, lower case only: the same hash in capitals is refused.
bool IsHash(const json& value) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The parser stores whole numbers without a minus sign as unsigned, so -1, 1.5 and "1" all fail
// here. It also guards the later entry[name], which on a const object needs the key to exist.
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
        // The pack's name is not stored in the entry; it is filled in here so that copy names the
        // holding file in every format.
        file.copy = kPackFile;
        file.offset = entry["offset"].get<std::uintmax_t>();
    }
    // A missing hash becomes null through value(), and IsHash refuses null, so no separate test
    // for the key is needed.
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
        run.damage = RunDamage::NoDescription;
        return false;
    }
    run.format = head["format"].get<int>();
    if (run.format < kOldestFormat || run.format > kFormat) {
        run.damaged = "format " + std::to_string(run.format) + " not known to this version";
        run.damage = RunDamage::FormatUnknown;
        return false;
    }
    if (head.contains("number")) {
        if (!head["number"].is_number_unsigned() || head["number"].get<std::uint64_t>() == 0) {
            run.damaged = "no readable run number";
            return false;
        }
        run.number = head["number"].get<std::uint64_t>();
    }
    const auto kind = KindOfName(StringOr(head, "kind"));
    if (!kind) {
        run.damaged = "no known kind of run";
        run.damage = RunDamage::NoKind;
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

// The views point into `text`, which must outlive them. A final line break adds no empty line, but
// one in the middle does: "a\n\nb\n" gives "a", "" and "b".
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

// Whether line `i` of `lines` is the last of `text` and never got its line
// break: the one line a crash or a full disk can cut short, since every line
// is written whole after the ones before it.
bool CutShort(std::string_view text, const std::vector<std::string_view>& lines, std::size_t i) {
    return i + 1 == lines.size() && !text.ends_with('\n');
}

// What one line of a format-3 record after its head says.
struct Entry {
    enum Kind { Unreadable, File, NotReplaced, End } kind = Unreadable;
    KeptFile file;          // File
    std::size_t mark = 0;   // NotReplaced: the number of the file not replaced after all
};

// A file's line exactly as this version writes it, checked without building
// its JSON: its number and whether it is restored. Anything else, and every
// name not plain ASCII, is left to the full reading (nullopt), so this only
// ever accepts what that accepts too.
struct CountedLine {
    std::size_t index = 0;
    bool restored = false;
};

class LineCursor {
public:
    explicit LineCursor(std::string_view line) : rest_(line) {}
    bool Take(std::string_view text) {
        if (!rest_.starts_with(text)) return false;
        rest_.remove_prefix(text.size());
        return true;
    }
    // A JSON number that reads as unsigned: no sign, no leading zero, no fraction, within 64 bits.
    bool Count(std::uint64_t* value = nullptr) {
        std::size_t i = 0;
        std::uint64_t n = 0;
        while (i < rest_.size() && rest_[i] >= '0' && rest_[i] <= '9') {
            const unsigned digit = static_cast<unsigned>(rest_[i] - '0');
            if (n > (UINT64_MAX - digit) / 10) return false;
            n = n * 10 + digit;
            ++i;
        }
        if (i == 0 || (i > 1 && rest_[0] == '0')) return false;
        if (i < rest_.size() && (rest_[i] == '.' || rest_[i] == 'e' || rest_[i] == 'E')) return false;
        rest_.remove_prefix(i);
        if (value) *value = n;
        return true;
    }
    // A string of printable ASCII without escapes, after its opening quote, up to its closing one.
    bool PlainString(bool nonEmpty) {
        std::size_t i = 0;
        while (i < rest_.size() && rest_[i] != '"') {
            const unsigned char c = static_cast<unsigned char>(rest_[i]);
            if (c < 0x20 || c > 0x7E || c == '\\') return false;
            ++i;
        }
        if (i == rest_.size() || (nonEmpty && i == 0)) return false;
        rest_.remove_prefix(i + 1);
        return true;
    }
    bool Hash() {
        if (rest_.size() < 65 || rest_[64] != '"') return false;
        // Every digit at once, not digit by digit: this is most of a line.
        unsigned all = 1;
        for (std::size_t i = 0; i < 64; ++i) {
            const unsigned c = static_cast<unsigned char>(rest_[i]);
            all &= static_cast<unsigned>(c - '0' < 10u) | static_cast<unsigned>(c - 'a' < 6u);
        }
        rest_.remove_prefix(65);
        return all != 0;
    }
    bool AtEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

std::optional<CountedLine> CountedFileLine(std::string_view line) {
    LineCursor at(line);
    std::uint64_t index = 0;
    if (!at.Take("{\"n\":") || !at.Count(&index) || !at.Take(",\"path\":\"") || !at.PlainString(true) ||
        !at.Take(",\"offset\":") || !at.Count() || !at.Take(",\"size\":") || !at.Count() ||
        !at.Take(",\"sha256Before\":\"") || !at.Hash() || !at.Take(",\"sizeWritten\":") || !at.Count() ||
        !at.Take(",\"sha256Written\":\"") || !at.Hash())
        return std::nullopt;
    CountedLine counted{static_cast<std::size_t>(index), false};
    if (at.Take(",\"restored\":\"")) {
        if (!at.PlainString(false)) return std::nullopt;
        counted.restored = true;
    }
    if (!at.Take("}") || !at.AtEnd() || index > SIZE_MAX) return std::nullopt;
    return counted;
}

Entry EntryOfLine(std::string_view line, int format) {
    Entry read;
    const json entry = json::parse(line, nullptr, false);
    if (!entry.is_object()) {
    } else if (IsCount(entry, "notReplaced")) {
        read.kind = Entry::NotReplaced;
        read.mark = entry["notReplaced"].get<std::size_t>();
    } else if (entry.contains("end")) {
        if (entry.size() == 1 && entry["end"].is_string()) read.kind = Entry::End;
    } else if (IsCount(entry, "n")) {
        if (auto file = FileOfJson(entry, format)) {
            read.kind = Entry::File;
            read.file = std::move(*file);
            read.file.index = entry["n"].get<std::size_t>();
        }
    }
    return read;
}

// Hands the lines of `path` to `line` one by one (without their line break,
// and whether they had one: only the last can lack it), holding no more of
// the file than one line. A line longer than `limit` ends the reading, its
// number in `tooLong`; `line` returning false ends it too.
bool ScanLines(const fs::path& path, std::size_t limit, const std::function<bool(std::string_view, bool)>& line,
               std::size_t& tooLong, FileError& error) {
    std::string carried;
    std::size_t number = 0;
    bool going = true;
    const bool read = ReadRegularFileParts(
        path,
        [&](std::string_view part) {
            while (going && !part.empty()) {
                const std::size_t end = part.find('\n');
                const std::string_view piece = part.substr(0, end);
                if (carried.size() + piece.size() > limit) {
                    tooLong = number + 1;
                    going = false;
                    break;
                }
                if (end == std::string_view::npos) {
                    carried.append(piece);
                    break;
                }
                ++number;
                if (carried.empty()) {
                    going = line(piece, true);
                } else {
                    carried.append(piece);
                    going = line(carried, true);
                    carried.clear();
                }
                part.remove_prefix(end + 1);
            }
            return going;
        },
        error);
    if (read && going && !carried.empty()) line(carried, false);
    return read;
}

// Format 3 files in the order of their lines, each with its number, and the
// marks of those not replaced after all; read line by line.
struct RecordScan {
    std::size_t lineNumber = 1;  // the head's
    std::vector<std::size_t> notReplaced;
    std::vector<UnreadableLine> unreadable;  // `after` counting every file line, marked or not
    std::size_t fileLines = 0;
};

// Only a last line cut short is passed over: any other line that cannot be
// read is kept as unreadable, never taken for a record that has fewer files.
// `file` gets each file's record; `count`, when given, only the number and
// whether it is restored, and then no record is made of a line that need not be.
void ScanEntry(std::string_view line, bool whole, int format, RecordScan& scan,
               const std::function<void(KeptFile&&)>& file, const std::function<void(std::size_t, bool)>* count) {
    ++scan.lineNumber;
    if (count) {
        if (const auto counted = CountedFileLine(line)) {
            ++scan.fileLines;
            (*count)(counted->index, counted->restored);
            return;
        }
    }
    Entry entry = EntryOfLine(line, format);
    switch (entry.kind) {
    case Entry::File:
        ++scan.fileLines;
        if (count)
            (*count)(entry.file.index, !entry.file.restored.empty());
        else
            file(std::move(entry.file));
        break;
    case Entry::NotReplaced:
        scan.notReplaced.push_back(entry.mark);
        break;
    case Entry::End:
        break;
    case Entry::Unreadable:
        if (whole) scan.unreadable.push_back({scan.lineNumber, std::string(line), scan.fileLines});
        break;
    }
}

// Files with indices first, first + 1, ... in a row of lines, all restored or none:
// a run written as it went is a handful of these whatever its size.
struct FileSpan {
    std::size_t first = 0, count = 0;
    bool restored = false;
};

// How many of the files of `span` up to its `upTo`-th are marked as not replaced.
std::size_t MarkedIn(const FileSpan& span, std::size_t upTo, const std::vector<std::size_t>& marks) {
    const auto from = std::lower_bound(marks.begin(), marks.end(), span.first);
    const auto to = span.first > SIZE_MAX - upTo ? marks.end() : std::lower_bound(from, marks.end(), span.first + upTo);
    return static_cast<std::size_t>(to - from);
}

// Formats 1 and 2: one JSON document, written a line per file as the run
// went; a run cut short is read as far as its lines are whole, and a line in
// between that cannot be read is kept as unreadable.
bool ReadDocument(std::string_view text, RunRecord& run) {
    const json whole = json::parse(text, nullptr, false);
    if (!whole.is_discarded()) {
        if (!ReadHead(whole, run)) return false;
        if (!whole.contains("files") || !whole["files"].is_array()) {
            run.damaged = "no list of files";
            run.damage = RunDamage::NoFileList;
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
        run.damage = RunDamage::NotARunRecord;
        return false;
    }
    if (!ReadHead(json::parse(std::string(first.substr(0, open)) + "}", nullptr, false), run)) return false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty() || line == "]}") continue;  // a run without files, the document's end
        if (!line.empty() && line.back() == ',') line.remove_suffix(1);
        const json entry = json::parse(line, nullptr, false);
        if (auto file = entry.is_discarded() ? std::nullopt : FileOfJson(entry, run.format))
            run.files.push_back(std::move(*file));
        else if (!CutShort(text, lines, i))
            run.unreadable.push_back({i + 1, std::string(lines[i]), run.files.size()});
    }
    return true;
}

}  // namespace

UtcTime UtcOf(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor rounds towards the past, also before 1970: half a second before the epoch becomes
    // second -1, hence day -1 at 23:59:59. A plain cast would round towards zero and leave a
    // negative time of day.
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

// Zero padding gives 8 digits, a dash and 6 digits, 15 characters in all, and makes the order of
// the texts the order of the times. RunIds sorts by that.
std::string IdText(const UtcTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// Gives 0 when the six numbers cannot all be read, as for an empty text. The time is taken as UTC;
// what follows the seconds, such as the Z, is not looked at.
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
        // Index 15 exists only in the 18-character form, where it is the dash before the two-digit
        // suffix.
        const bool dash = i == 8 || i == 15;
        if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
    }
    return true;
}

std::vector<std::string> RunIds(const fs::path& root) {
    std::vector<std::string> ids;
    std::error_code ec;
    // With the error_code forms nothing throws here: a root that cannot be opened gives an empty
    // list, and an error on the way ends the walk with the names found so far.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = PathText(it->path().filename());
        std::error_code typeError;
        // is_directory follows links, so a link to a folder would pass without the second test.
        if (LooksLikeRunId(name) && it->is_directory(typeError) && !it->is_symlink(typeError)) ids.push_back(name);
    }
    // A plain id is a prefix of the same id with a suffix, so it sorts first.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::uint64_t HeadNumber(const fs::path& folder) {
    // Read as every record is (waiting for an undo that rewrites it, never
    // through a link), so that the order never depends on a moment's sharing.
    RunRecord run;
    return ReadRunHead(folder, run) == FolderRead::Sound ? run.number : 0;
}

std::vector<std::string> RunIdsInOrder(const fs::path& root) {
    std::vector<std::pair<std::uint64_t, std::string>> runs;
    for (std::string& id : RunIds(root)) {
        const std::uint64_t number = HeadNumber(root / PathFromText(id));
        runs.emplace_back(number, std::move(id));
    }
    std::sort(runs.begin(), runs.end());
    std::vector<std::string> ids;
    ids.reserve(runs.size());
    for (auto& run : runs) ids.push_back(std::move(run.second));
    return ids;
}

// A file whose size cannot be had is not counted, and an error in the walk ends it with the sum so
// far, so the result can be less than what is there.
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
    // Update appends the file's fields after "n". The index must be the one a later
    // NotReplacedLine names, as ReadLines matches the two by it.
    entry.update(FileJson(file, kFormat));
    return Dump(entry) + "\n";
}

std::string NotReplacedLine(std::size_t index) { return Dump(json{{"notReplaced", index}}) + "\n"; }

std::string EndLine() { return Dump(json{{"end", NowText()}}) + "\n"; }

std::string RunText(const RunRecord& run) {
    // Unreadable lines go back as they stood: what they held is not known,
    // and they are all that is left of it.
    auto unreadable = run.unreadable.begin();
    const auto unreadableBefore = [&](std::size_t file, std::string& text) {
        for (; unreadable != run.unreadable.end() && unreadable->after <= file; ++unreadable) text += unreadable->text + "\n";
    };
    if (run.format >= 3) {
        std::string text = HeadLine(run);
        for (std::size_t i = 0; i < run.files.size(); ++i) {
            unreadableBefore(i, text);
            text += FileLine(run.files[i], run.files[i].index);
        }
        unreadableBefore(run.files.size(), text);
        return text + EndLine();
    }
    json head = HeadJson(run);
    std::string text = Dump(head);
    text.pop_back();  // the closing brace: the files follow
    text += ",\"files\":[\n";
    // Between the files of a document, an unreadable line goes on a line of its
    // own after the comma of the file before it, as the document had it.
    for (std::size_t i = 0; i < run.files.size(); ++i) {
        if (i > 0) text += ",\n";
        unreadableBefore(i, text);
        text += Dump(FileJson(run.files[i], run.format));
    }
    text += "\n";
    unreadableBefore(run.files.size(), text);
    return text + "]}\n";
}

namespace {

// Whether a run folder holds anything but its record and its locks: an
// original's copy, in the pack or in a file of its own.
bool HoldsOriginals(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = PathText(it->path().filename());
        if (name == kRunFile || name == kRunLock || name == kUndoLock || IsCountsFile(name)) continue;
        std::error_code sizeError;
        if (!it->is_regular_file(sizeError) || it->file_size(sizeError) != 0 || sizeError) return true;
    }
    return bool(ec);
}

}  // namespace

namespace {

std::size_t lineLimit = kMaxLineBytes;

// Whole: every file's record. Summary: the numbers alone, from the run's
// counts while they hold. Checked: the numbers, every line read.
enum class Reading { Whole, Summary, Checked };

// Why run.json cannot be read, as a value worded where the language is
// known, and in English for the record's JSON form.
void Unreadable(RunRecord& run, const FileError& error) {
    const std::string cause = CauseText(error, Language::English);
    run.damaged = std::string(kRunFile) + ": " + (cause.empty() ? "cannot be read" : cause);
    run.damage = RunDamage::RecordUnreadable;
    run.damageError = error;
}

// The folder and its record's head: Sound when `format3` or `document` says how to go on.
FolderRead ReadStart(const fs::path& folder, RunRecord& run, std::string& head, bool& document) {
    run.id = PathText(folder.filename());
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec))) return FolderRead::NoRecord;
    FileError error;
    if (!FolderIsPrivate(folder, error)) {
        run.damaged = "its folder cannot be trusted: " + CauseText(error, Language::English);
        run.damage = RunDamage::FolderUntrusted;
        run.damageError = error;
        return FolderRead::Damaged;
    }
    bool whole = false, any = false;
    std::size_t tooLong = 0;
    const bool read = ScanLines(
        folder / kRunFile, lineLimit,
        [&](std::string_view line, bool hasBreak) {
            head.assign(line);
            whole = hasBreak;
            any = true;
            return false;
        },
        tooLong, error);
    if (!read) {
        if (error.kind == FileError::Kind::NotThere) return FolderRead::NoRecord;
        Unreadable(run, error);
        return FolderRead::Damaged;
    }
    if (tooLong != 0) {
        run.damaged = std::string(kRunFile) + ": line 1 longer than " + std::to_string(lineLimit) + " bytes";
        run.damage = RunDamage::LineTooLong;
        run.damageLine = 1;
        run.damageError.number = lineLimit;
        return FolderRead::Damaged;
    }
    // The description is written at once and alone, before anything is kept:
    // a run cut short at its very start leaves it empty or the start of that
    // line, and nothing else, which is no run. Cut so while the folder holds
    // originals, the record was spoilt afterwards (an editor, a media error):
    // listed as damaged, its originals kept.
    const bool empty = !any;
    constexpr std::string_view kHeadStart = "{\"format\":";
    const bool headCut = any && !whole && (head.starts_with(kHeadStart) || kHeadStart.starts_with(head)) &&
                         json::parse(head, nullptr, false).is_discarded();
    if (empty || headCut) {
        if (!HoldsOriginals(folder)) return FolderRead::NoRecord;
        run.damage = empty ? RunDamage::RecordEmpty : RunDamage::HeadCutShort;
        run.damaged = std::string(kRunFile) + (empty ? ": empty" : ": cut short in its first line");
        return FolderRead::Damaged;
    }
    // Format 3 starts with a whole line that is its head; the older formats
    // are one document whose first line is not.
    const json first = json::parse(head, nullptr, false);
    document = !(first.is_object() && !first.contains("files"));
    if (!document) {
        if (!ReadHead(first, run)) return FolderRead::Damaged;
        if (run.format != 3) {
            run.damaged = "format " + std::to_string(run.format) + " written as lines";
            run.damage = RunDamage::FormatAsLines;
            return FolderRead::Damaged;
        }
    }
    return FolderRead::Sound;
}

FolderRead Damaged(RunRecord& run) {
    if (run.damaged.empty()) {
        run.damaged = "not a run record";
        run.damage = RunDamage::NotARunRecord;
    }
    run.files.clear();
    run.unreadable.clear();
    run.summary = false;
    run.fileCount = run.restoredCount = 0;
    return FolderRead::Damaged;
}

// The older formats: one document of a run that has long ended, read whole
// as it always was.
FolderRead ReadOlder(const fs::path& folder, RunRecord& run) {
    FileError error;
    const auto text = ReadRegularFile(folder / kRunFile, kMaxDocumentBytes, error);
    if (!text) {
        Unreadable(run, error);
        return Damaged(run);
    }
    if (!ReadDocument(*text, run)) return Damaged(run);
    return FolderRead::Sound;
}

FolderRead ReadFolder(const fs::path& folder, RunRecord& run, Reading reading,
                      std::vector<std::size_t>* notReplaced = nullptr, std::size_t* longestLine = nullptr) {
    std::string head;
    bool document = false;
    const FolderRead start = ReadStart(folder, run, head, document);
    if (start == FolderRead::NoRecord) return start;
    if (start == FolderRead::Damaged) return Damaged(run);
    if (document) {
        const FolderRead read = ReadOlder(folder, run);
        if (read == FolderRead::Sound && reading != Reading::Whole) {
            run.fileCount = run.files.size();
            run.restoredCount = run.RestoredCount();
            run.summary = true;
            run.files.clear();
            run.files.shrink_to_fit();
        }
        return read;
    }
    if (reading == Reading::Summary && !notReplaced) {
        const std::optional<RecordCounts> counts = CountsOfRecord(folder);
        if (counts && counts->longestLine <= lineLimit) {
            run.summary = true;
            run.fileCount = counts->files;
            run.restoredCount = counts->restored;
            return FolderRead::Sound;
        }
    }
    const bool numbersOnly = reading != Reading::Whole;
    RecordScan scan;
    std::vector<KeptFile> files;
    std::vector<FileSpan> spans;
    const std::function<void(KeptFile&&)> file = [&](KeptFile&& kept) { files.push_back(std::move(kept)); };
    const std::function<void(std::size_t, bool)> count = [&](std::size_t index, bool restored) {
        if (!spans.empty() && spans.back().restored == restored && spans.back().first + spans.back().count == index)
            ++spans.back().count;
        else
            spans.push_back({index, 1, restored});
    };
    bool isHead = true;
    FileError error;
    std::size_t tooLong = 0;
    const bool read = ScanLines(
        folder / kRunFile, lineLimit,
        [&](std::string_view line, bool whole) {
            if (!isHead) ScanEntry(line, whole, run.format, scan, file, numbersOnly ? &count : nullptr);
            isHead = false;
            if (longestLine) *longestLine = std::max(*longestLine, line.size());
            return true;
        },
        tooLong, error);
    if (!read) {
        Unreadable(run, error);
        return Damaged(run);
    }
    if (tooLong != 0) {
        run.damaged = std::string(kRunFile) + ": line " + std::to_string(tooLong) + " longer than " +
                      std::to_string(lineLimit) + " bytes";
        run.damage = RunDamage::LineTooLong;
        run.damageLine = tooLong;
        run.damageError.number = lineLimit;
        return Damaged(run);
    }
    std::sort(scan.notReplaced.begin(), scan.notReplaced.end());
    scan.notReplaced.erase(std::unique(scan.notReplaced.begin(), scan.notReplaced.end()), scan.notReplaced.end());
    const auto& marks = scan.notReplaced;
    if (notReplaced) *notReplaced = marks;
    if (reading == Reading::Whole) {
        // Files marked as not replaced are left out; an unreadable line stays
        // after the files that stood before it.
        auto next = scan.unreadable.begin();
        for (std::size_t f = 0; f <= files.size(); ++f) {
            for (; next != scan.unreadable.end() && next->after == f; ++next) {
                next->after = run.files.size();
                run.unreadable.push_back(std::move(*next));
            }
            if (f < files.size() && !std::binary_search(marks.begin(), marks.end(), files[f].index))
                run.files.push_back(std::move(files[f]));
        }
        return FolderRead::Sound;
    }
    run.summary = true;
    std::size_t seen = 0, kept = 0;  // file lines, and those not marked, of the spans before
    auto span = spans.begin();
    for (UnreadableLine& line : scan.unreadable) {
        for (; span != spans.end() && seen + span->count <= line.after; ++span) {
            seen += span->count;
            kept += span->count - MarkedIn(*span, span->count, marks);
        }
        line.after = kept + (span == spans.end() ? 0 : (line.after - seen) - MarkedIn(*span, line.after - seen, marks));
        run.unreadable.push_back(std::move(line));
    }
    for (const FileSpan& each : spans) {
        const std::size_t count = each.count - MarkedIn(each, each.count, marks);
        run.fileCount += count;
        if (each.restored) run.restoredCount += count;
    }
    return FolderRead::Sound;
}

}  // namespace

std::size_t LineLimit() { return lineLimit; }
void SetLineLimit(std::size_t bytes) { lineLimit = bytes; }

FolderRead ReadRun(const fs::path& folder, RunRecord& run) { return ReadFolder(folder, run, Reading::Whole); }

FolderRead ReadRunSummary(const fs::path& folder, RunRecord& run) { return ReadFolder(folder, run, Reading::Summary); }

FolderRead ReadRunChecked(const fs::path& folder, RunRecord& run) { return ReadFolder(folder, run, Reading::Checked); }

void KeepCounts(const fs::path& folder) {
    RunRecord run;
    std::size_t longest = 0;
    if (ReadFolder(folder, run, Reading::Checked, nullptr, &longest) != FolderRead::Sound || run.format != kFormat ||
        !run.unreadable.empty()) {
        RemoveCounts(folder);
        return;
    }
    WriteCounts(folder, {run.fileCount, run.restoredCount, longest});
}

FolderRead ForEachRunFile(const fs::path& folder, RunRecord& run, const std::function<bool(const KeptFile&)>& file) {
    {
        RunRecord head;
        std::string line;
        bool document = false;
        if (ReadStart(folder, head, line, document) == FolderRead::Sound && document) {
            // An older record is one document, read whole as it always was.
            const FolderRead read = ReadRun(folder, run);
            if (read == FolderRead::Sound) {
                for (const KeptFile& each : run.files)
                    if (!file(each)) break;
                run.fileCount = run.files.size();
                run.restoredCount = run.RestoredCount();
                run.summary = true;
                run.files.clear();
            }
            return read;
        }
    }
    std::vector<std::size_t> marks;
    const FolderRead read = ReadFolder(folder, run, Reading::Summary, &marks);
    if (read != FolderRead::Sound) return read;
    // Again from the start, now that the marks of files not replaced, which
    // may stand anywhere after their files, are known.
    bool isHead = true;
    std::size_t tooLong = 0;
    FileError error;
    ScanLines(
        folder / kRunFile, lineLimit,
        [&](std::string_view line, bool) {
            if (std::exchange(isHead, false)) return true;
            const Entry entry = EntryOfLine(line, run.format);
            if (entry.kind != Entry::File || std::binary_search(marks.begin(), marks.end(), entry.file.index)) return true;
            return file(entry.file);
        },
        tooLong, error);
    return read;
}

FolderRead ReadRunHead(const fs::path& folder, RunRecord& run) {
    std::string head;
    bool document = false;
    const FolderRead start = ReadStart(folder, run, head, document);
    return start == FolderRead::Damaged ? Damaged(run) : start;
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

namespace {

// The history's own phrases, as values to word in the user's language.
HistoryReason ReasonOf(std::string_view what) {
    static constexpr std::pair<std::string_view, HistoryReason> kReasons[] = {
        {"cannot create the history folder", HistoryReason::CreateHistoryFolder},
        {"the history folder cannot be trusted", HistoryReason::HistoryFolderUntrusted},
        {"cannot lock the history folder", HistoryReason::LockHistoryFolder},
        {"cannot create the run's folder", HistoryReason::CreateRunFolder},
        {"cannot write in the history folder", HistoryReason::WriteInHistoryFolder},
        {"cannot lock the run's folder", HistoryReason::LockRunFolder},
        {"too many runs in one second", HistoryReason::TooManyRuns},
        {"the history's record could not be cut back", HistoryReason::CutBackRecord},
        {"cannot read the original", HistoryReason::ReadOriginal},
        {"cannot write the copy of the original", HistoryReason::WriteCopy},
        {"cannot write the record of the original", HistoryReason::WriteRecord},
        {"cannot flush the history", HistoryReason::FlushHistory},
        {"cannot read the file", HistoryReason::ReadFile},
        {"cannot lock the run", HistoryReason::LockRun},
        {"injected failure", HistoryReason::Injected},
    };
    for (const auto& [phrase, reason] : kReasons)
        if (phrase == what) return reason;
    return HistoryReason::None;
}

}  // namespace

FileError SystemError(const std::string& what, const FileError& cause) {
    FileError error = cause;
    error.kind = FileError::Kind::System;
    error.step = FileStep::None;  // `what` says what was being done
    error.reason = static_cast<std::uint8_t>(ReasonOf(what));
    error.detail = what;
    if (!cause.detail.empty()) error.detail += ": " + cause.detail;
    return error;
}

FileError SystemError(const std::string& what, const std::string& detail) {
    FileError error;
    error.kind = FileError::Kind::System;
    error.detail = what;
    if (!detail.empty()) error.detail += ": " + detail;
    // A test's failure is the file code's finding, worded as such.
    if (ReasonOf(what) == HistoryReason::Injected || ReasonOf(detail) == HistoryReason::Injected)
        error.condition = FileCondition::Injected;
    if (ReasonOf(what) != HistoryReason::Injected) error.reason = static_cast<std::uint8_t>(ReasonOf(what));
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

// The value is used as an index without a check, so it must be one of the named kinds. The text is
// static and need not be freed.
const char* RunKindName(RunKind kind) { return history::kKindNames[static_cast<std::size_t>(kind)]; }

std::size_t RunRecord::RestoredCount() const {
    if (summary) return restoredCount;
    return static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [](const KeptFile& f) { return !f.restored.empty(); }));
}

// Gives 0 when `started` is missing or cannot be read, since ReadHead accepts a record without it.
std::time_t RunRecord::StartedAt() const { return history::TimeOfIso(started); }

}  // namespace morvane
