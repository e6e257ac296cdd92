/*
 * Copies each file into a folder of its run before the file is replaced, journals what was
 * replaced by what, and later puts the originals back. Keep makes the copy and arms an Original;
 * Written then adds the file's journal line, while an Original let go without it deletes its copy.
 * Finish closes the journal and prunes older runs. The reading side works from the folders alone:
 * RunIds finds them, ReadRun parses run.json, and UndoRun compares sizes and hashes before it puts
 * a file back. The workers of a batch share one RunHistory, whose mutex_ guards the journal, the
 * counters and the making of the folder.
 */
#include "runs/History.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "image/ImageFile.h"
#include "platform/Files.h"
#include "platform/Hash.h"
#include "platform/UserData.h"
#include "runs/Runs.h"
#include "texts/HistoryTexts.h"

namespace morvane {
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

constexpr const char* kRunFile = "run.json";
// Stands in the head of each run.json. ReadHead turns down a record with another number, so
// raising it makes the runs already on disk unreadable unless ReadHead learns the old layout too.
constexpr int kFormat = 1;
// Runs started in the same second get a suffix; more than this in one second is refused.
constexpr int kMaxSameSecond = 99;

// Indexed by the value of RunKind, so the order must follow the enumerators. The names are stored
// in run.json: changing one makes ReadHead refuse the runs written under the old name.
const char* const kKindNames[] = {"card", "single file", "batch"};

// Gives nullopt for an unknown name, and so for the empty text ReadHead passes when the record has
// no kind.
std::optional<RunKind> KindOfName(const std::string& name) {
    for (std::size_t i = 0; i < std::size(kKindNames); ++i)
        if (name == kKindNames[i]) return static_cast<RunKind>(i);
    return std::nullopt;
}

// UTC, by the calendar arithmetic of <chrono>: no time-zone data needed.
struct UtcTime {
    // Month and day count from 1 and the year is the full year, unlike the fields of std::tm.
    int year, month, day, hour, minute, second;
};

UtcTime UtcOf(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(when);
    // Whole days since 1970 give the date, and what is left over gives the time of day. 90,061
    // seconds are one day and 3,661 seconds: 2 January 1970, 01:01:01. Rounding down rather than
    // towards zero keeps the remainder from going negative before 1970.
    const auto days = floor<std::chrono::days>(seconds);
    const year_month_day date(days);
    const hh_mm_ss time(seconds - days);
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count())};
}

// The form of every time stored in run.json, such as 2024-03-05T07:08:09Z. TimeOfIso reads it
// back, so the two must change together.
std::string IsoText(const UtcTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::string NowText() { return IsoText(UtcOf(std::chrono::system_clock::now())); }

// The run folder's name, such as 20240305-070809. The padding to a fixed 15 characters makes name
// order the same as time order, which RunIds relies on, and LooksLikeRunId checks this very shape.
std::string IdText(const UtcTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// The reverse of IsoText; text that does not begin with six numbers in that form gives 0. The
// fields are counted as UTC through sys_days, where std::mktime would take them for local time.
std::time_t TimeOfIso(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return 0;
    using namespace std::chrono;
    const sys_days day = year_month_day(year(y), month(static_cast<unsigned>(mo)), std::chrono::day(static_cast<unsigned>(d)));
    const auto when = day + hours(h) + minutes(mi) + seconds(s);
    return system_clock::to_time_t(time_point_cast<system_clock::duration>(when));
}

json FileJson(const KeptFile& file) {
    json entry = {{"path", PathText(file.path)},
                  {"copy", file.copy},
                  {"size", file.size},
                  {"sha256Before", file.sha256Before},
                  {"sizeWritten", file.sizeWritten},
                  {"sha256Written", file.sha256Written}};
    // Left out until an undo has put the file back; FileOfJson reads the missing key as empty.
    if (!file.restored.empty()) entry["restored"] = file.restored;
    return entry;
}

// File names need not be UTF-8; a stray byte must not end the record.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// run.json is written as the run goes: the run's description, then one file
// a line, then the end. A run cut short leaves the lines written so far,
// which ReadRun still reads.
std::string HeadText(const RunRecord& run) {
    json head = {{"format", kFormat}, {"kind", RunKindName(run.kind)}, {"started", run.started}};
    if (run.kind == RunKind::Card)
        head["drive"] = run.drive;
    else
        head["paths"] = run.paths;
    if (!run.undone.empty()) head["undone"] = run.undone;
    // Dumped without indentation, and line breaks inside strings come out escaped, so the head
    // stays on one line. ReadRun needs that to recover a run that was cut short.
    std::string text = Dump(head);
    text.pop_back();  // the closing brace: the files follow
    // The head {"format":1,...} thus becomes {"format":1,...,"files":[ with the list left open.
    // ReadRun searches for this same text, so the two must agree.
    return text + ",\"files\":[\n";
}

// Closes the list and the object that HeadText left open. Until it is written, run.json is not
// valid JSON, which sends ReadRun to its line-by-line reading.
constexpr const char* kTail = "\n]}\n";

// The whole record at once, for the rewrite after an undo. It must give the same layout as
// HeadText, Record and kTail give piece by piece.
std::string RunText(const RunRecord& run) {
    std::string text = HeadText(run);
    for (std::size_t i = 0; i < run.files.size(); ++i) {
        if (i > 0) text += ",\n";
        text += Dump(FileJson(run.files[i]));
    }
    return text + kTail;
}

// Missing keys read as empty or zero, and the checks at the end then turn the entry down. A
// SHA-256 in hex has 64 digits, so a hash of any other length is refused. Callers skip a refused
// entry and go on with the next.
std::optional<KeptFile> FileOfJson(const json& entry) {
    if (!entry.is_object()) return std::nullopt;
    KeptFile file;
    file.path = PathFromText(entry.value("path", ""));
    file.copy = entry.value("copy", "");
    file.size = entry.value("size", std::uintmax_t{0});
    file.sha256Before = entry.value("sha256Before", "");
    file.sizeWritten = entry.value("sizeWritten", std::uintmax_t{0});
    file.sha256Written = entry.value("sha256Written", "");
    file.restored = entry.value("restored", "");
    // A copy's name never leads out of its run folder.
    if (file.path.empty() || file.copy.empty() || file.copy.find_first_of("/\\:") != std::string::npos ||
        file.copy == "." || file.copy == ".." || file.sha256Before.size() != 64 || file.sha256Written.size() != 64)
        return std::nullopt;
    return file;
}

// Only the format and the kind are required; the other keys may be missing and are then left
// empty. It may have filled part of `run` by the time a caller uses it, so `run` counts only when
// this returns true.
bool ReadHead(const json& head, RunRecord& run) {
    if (!head.is_object() || head.value("format", 0) != kFormat) return false;
    const auto kind = KindOfName(head.value("kind", ""));
    if (!kind) return false;
    run.kind = *kind;
    run.started = head.value("started", "");
    run.drive = head.value("drive", "");
    if (head.contains("paths") && head["paths"].is_array())
        for (const auto& path : head["paths"])
            if (path.is_string()) run.paths.push_back(path.get<std::string>());
    run.undone = head.value("undone", "");
    return true;
}

// Tries run.json as one JSON text first and falls back to reading it line by line. Gives nullopt
// when the file cannot be opened or its head is not usable.
std::optional<RunRecord> ReadRun(const fs::path& folder) {
    std::ifstream in(folder / kRunFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    RunRecord run;
    // The id comes from the folder's name, as the record does not hold it.
    run.id = PathText(folder.filename());
    // With the last argument false, a syntax error gives a discarded value instead of an
    // exception.
    const json whole = json::parse(text, nullptr, false);
    if (!whole.is_discarded()) {
        // A text that parses but has a wrong head or no file list is refused here; the
        // line-by-line reading is only for text that does not parse.
        if (!ReadHead(whole, run) || !whole.contains("files") || !whole["files"].is_array()) return std::nullopt;
        for (const auto& entry : whole["files"])
            if (auto file = FileOfJson(entry)) run.files.push_back(std::move(*file));
        return run;
    }
    // Cut short: the head line, then the files whose line is whole.
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line)) return std::nullopt;
    // Inside a JSON string the quotes would be escaped, so no path or drive text can be mistaken
    // for this marker. The head is cut before it and gets back the closing brace that HeadText
    // took off.
    const std::size_t open = line.rfind(",\"files\":[");
    if (open == std::string::npos) return std::nullopt;
    const json head = json::parse(line.substr(0, open) + "}", nullptr, false);
    if (head.is_discarded() || !ReadHead(head, run)) return std::nullopt;
    while (std::getline(lines, line)) {
        // Record writes the comma before the next entry, so it ends up at the end of the previous
        // line.
        if (!line.empty() && line.back() == ',') line.pop_back();
        const json entry = json::parse(line, nullptr, false);
        // The first line that does not parse is taken as the end: a half-written entry, or the
        // closing "]}". Entries are appended in order, so the ones before it are whole.
        if (entry.is_discarded()) break;
        if (auto file = FileOfJson(entry)) run.files.push_back(std::move(*file));
    }
    return run;
}

// Checks the shape only, not the calendar: 20249999-999999 passes. As digits and dashes are all it
// lets through, an id given to UndoRun cannot hold a path separator and lead out of the history
// folder.
bool LooksLikeRunId(const std::string& name) {
    // YYYYMMDD-HHMMSS, maybe -NN.
    if (name.size() != 15 && name.size() != 18) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Position 15 exists only in the 18-character form, where it is the dash before the
        // two-digit suffix.
        const bool dash = i == 8 || i == 15;
        if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
    }
    return true;
}

// The run folders, oldest first.
std::vector<std::string> RunIds(const fs::path& root) {
    std::vector<std::string> ids;
    std::error_code ec;
    // An error ends the walk with the names found so far; a history folder that does not exist yet
    // gives an empty list.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = PathText(it->path().filename());
        if (LooksLikeRunId(name) && it->is_directory(ec)) ids.push_back(name);
    }
    // Name order is time order, also within one second: 20240305-070809 is the beginning of
    // 20240305-070809-02 and so sorts before it.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::uintmax_t FolderBytes(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, which the loop tests: a file whose size cannot be read is left out
        // of the sum without ending the walk.
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const auto size = it->file_size(sizeError);
            if (!sizeError) bytes += size;
        }
    }
    return bytes;
}

// The whole file, or nullopt when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::array<char, 1 << 16> buffer;
    while (in) {
        in.read(buffer.data(), buffer.size());
        // The last read normally comes up short and sets the fail state, yet gcount still tells
        // how many bytes arrived.
        bytes.insert(bytes.end(), buffer.data(), buffer.data() + in.gcount());
    }
    // Reaching the end also ends the loop; only bad() tells a read error from it.
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

const char* RunKindName(RunKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

// Counts the files put back by any undo of the run so far; UndoReport::RestoredNow counts those of
// one call.
std::size_t RunRecord::RestoredCount() const {
    return static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [](const KeptFile& f) { return !f.restored.empty(); }));
}

std::time_t RunRecord::StartedAt() const { return TimeOfIso(started); }

HistoryPlace DefaultHistoryPlace() {
    HistoryPlace place;
    place.root = EnvironmentPath("MORVANE_HISTORY_DIR");
    // The root may still be empty after this: MakeFolder then refuses, and the reading functions
    // find no runs.
    if (place.root.empty()) place.root = UserHistoryFolder();
    return place;
}

// ---- RunHistory

RunHistory::RunHistory(HistoryPlace place, RunKind kind, std::string driveText, std::vector<std::string> paths)
    : place_(std::move(place)) {
    // The clock is read once, so that the id and the start time in the record agree. Nothing is
    // made on disk until the first Keep.
    const UtcTime now = UtcOf(std::chrono::system_clock::now());
    record_.id = IdText(now);
    record_.started = IsoText(now);
    record_.kind = kind;
    record_.drive = std::move(driveText);
    record_.paths = std::move(paths);
}

RunHistory::~RunHistory() {
    try {
        // Does nothing more when Finish was called before. An exception must not leave the
        // destructor, as that would end the program.
        Finish();
    } catch (...) {
        // Nothing more to save: the files kept so far are on disk already.
    }
}

std::size_t RunHistory::FilesKept() const {
    std::lock_guard lock(mutex_);
    return recorded_;
}

// Called with mutex_ held. Makes the folder and starts the journal once; after a failure failed_
// turns every later file down without another try.
bool RunHistory::MakeFolder() {
    if (!folder_.empty()) return true;
    if (failed_ || place_.root.empty()) return false;
    std::error_code ec;
    // The error is not looked at here: when the root could not be made, create_directory below
    // fails and reports it.
    fs::create_directories(place_.root, ec);
    // Taken exclusively: two runs started in the same second get folders of
    // their own, the later one after the earlier in name order, even when the
    // earlier has been pruned meanwhile.
    const std::string base = record_.id.substr(0, 15);
    // The first number to try, one above the highest in use for this second. A folder without
    // suffix counts as 1: with 20240305-070809 and 20240305-070809-02 there, it becomes 2, then 3,
    // and the new folder ends in -03.
    int first = 1;
    for (const std::string& id : RunIds(place_.root))
        if (id.compare(0, 15, base) == 0) first = std::max(first, id.size() == 15 ? 2 : std::stoi(id.substr(16)) + 1);
    for (int n = first; n <= kMaxSameSecond; ++n) {
        std::string id = base;
        if (n > 1) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "-%02d", n);
            id += suffix;
        }
        const fs::path folder = place_.root / id;
        // Returns false without an error when the folder exists already, because another run has
        // just taken it; the next number is then tried.
        if (fs::create_directory(folder, ec)) {
            journal_.open(folder / kRunFile, std::ios::binary | std::ios::trunc);
            record_.id = id;
            journal_ << HeadText(record_);
            journal_.flush();
            // Without its head the journal could not be read back, so the folder is removed and
            // the run keeps nothing.
            if (!journal_) {
                journal_.close();
                fs::remove_all(folder, ec);
                break;
            }
            // Set last: a non-empty folder_ means that the journal is open and its head written,
            // which Keep and Finish rely on.
            folder_ = folder;
            return true;
        }
        if (ec) break;  // not merely taken
    }
    failed_ = true;
    return false;
}

// Only the folder and the copy's number are settled under the lock; reading and writing go on
// outside it, so that workers can copy at the same time. When it returns false, `original` holds
// nothing and `copy`, once set, names where the original was to go.
bool RunHistory::Keep(HeldFile& file, Original& original, fs::path& copy) {
    // An Original used again first gives up a copy still waiting for Written.
    original.Drop();
    const fs::path& path = file.Path();
    std::string name;
    {
        std::lock_guard lock(mutex_);
        if (!MakeFolder()) {
            copy = place_.root;
            return false;
        }
        char number[32];
        // The number keeps apart files of the same name from different folders, such as
        // 00001-X.par.orig and 00002-X.par.orig. A copy that fails uses up its number.
        std::snprintf(number, sizeof number, "%05zu-", ++copies_);
        // Not *.par or *.set: a search of folders never takes a copy for a data file.
        name = number + PathText(path.filename()) + ".orig";
        copy = folder_ / PathFromText(name);
    }
    // The whole file as it is held (no other program reaches it meanwhile);
    // an image is 16,384 bytes, so the first read nearly always gets it all.
    std::vector<std::uint8_t> bytes(std::size_t{1} << 16);
    ReadOutcome read;
    // A full buffer may mean that there is more, so it grows fourfold, from 65,536 to 262,144
    // bytes and on, and the file is read again. Only a read that leaves room shows the end was
    // reached; a file of exactly 65,536 bytes takes two passes.
    for (;;) {
        read = file.Read(bytes);
        if (read.readError) return false;
        if (read.bytes < bytes.size()) break;
        bytes.resize(bytes.size() * 4);
    }
    bytes.resize(read.bytes);
    // No flush of its own: until the replacement is flushed, the original is
    // whole where it was.
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, as buffered bytes may reach the disk only now and a full disk show
    // up only here.
    out.close();
    if (!out) {
        std::error_code ec;
        fs::remove(copy, ec);
        return false;
    }
    // From here on the Original owns the copy and deletes it unless Written is called. It holds a
    // plain pointer, so the RunHistory must outlive it.
    original.history_ = this;
    original.file_.path = path;
    original.file_.copy = std::move(name);
    original.file_.size = bytes.size();
    original.file_.sha256Before = Sha256Hex(bytes);
    return true;
}

// The separator goes before each entry but the first, so the list has no comma after its last
// entry when kTail closes it.
void RunHistory::Record(const KeptFile& file) {
    std::lock_guard lock(mutex_);
    journal_ << (recorded_ == 0 ? "" : ",\n") << Dump(FileJson(file));
    // Each line reaches the system at once, so that a run cut short still lists it.
    journal_.flush();
    ++recorded_;
}

// May be called again: later calls only return the id, or an empty text when no file was recorded.
std::string RunHistory::Finish() {
    std::lock_guard lock(mutex_);
    if (finished_) return recorded_ > 0 ? record_.id : std::string();
    finished_ = true;
    // No folder was made, so there is nothing to close or remove.
    if (folder_.empty()) return {};
    journal_ << kTail;
    // Closed before the folder may be removed, since Windows does not delete a file that is open
    // this way.
    journal_.close();
    std::error_code ec;
    if (recorded_ == 0) {
        // Every file kept failed to be written: the run wrote nothing.
        fs::remove_all(folder_, ec);
        return {};
    }
    // Its own id is passed as the one to keep, so that a run larger than the limits does not
    // delete its own copies.
    PruneHistory(place_, record_.id);
    return record_.id;
}

// Takes the pointer away from `other`, so that only one of the two can delete the copy or record
// it.
RunHistory::Original::Original(Original&& other) noexcept
    : history_(std::exchange(other.history_, nullptr)), file_(std::move(other.file_)) {}

RunHistory::Original& RunHistory::Original::operator=(Original&& other) noexcept {
    // Without this test, moving an Original onto itself would delete its own copy.
    if (this != &other) {
        Drop();
        history_ = std::exchange(other.history_, nullptr);
        file_ = std::move(other.file_);
    }
    return *this;
}

// Covers each way out between Keep and Written, an exception included: a file that was not
// replaced needs no copy.
RunHistory::Original::~Original() { Drop(); }

// Reads folder_ without the lock: it is set before an Original gets its history_ and does not
// change afterwards.
void RunHistory::Original::Drop() noexcept {
    if (!history_) return;
    std::error_code ec;
    fs::remove(history_->folder_ / PathFromText(file_.copy), ec);
    history_ = nullptr;
}

// To be called once the file has been replaced, with the bytes it now holds: undo later compares
// the file with this size and hash. Does nothing when no copy is held.
void RunHistory::Original::Written(std::span<const std::uint8_t> bytes) noexcept {
    if (!history_) return;
    try {
        file_.sizeWritten = bytes.size();
        file_.sha256Written = Sha256Hex(bytes);
        history_->Record(file_);
    } catch (...) {
        // The file is converted either way; only its undo is lost. The copy stays.
    }
    // Reached after an exception too, so that the destructor does not delete the copy of a file
    // that has been replaced.
    history_ = nullptr;
}

// ---- reading, pruning, undo

std::vector<RunRecord> ListRuns(const HistoryPlace& place) {
    std::vector<RunRecord> runs;
    if (place.root.empty()) return runs;
    const std::vector<std::string> ids = RunIds(place.root);
    // RunIds gives the oldest first, so walking it backwards lists the newest first.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (auto run = ReadRun(place.root / PathFromText(*it))) runs.push_back(std::move(*run));
    return runs;
}

std::optional<RunRecord> NewestUndoable(const HistoryPlace& place) {
    if (place.root.empty()) return std::nullopt;
    // Newest first, reading no more runs than needed: the desktop asks at every opening of its menu.
    const std::vector<std::string> ids = RunIds(place.root);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto run = ReadRun(place.root / PathFromText(*it));
        if (run && !run->Undone() && !run->files.empty()) return run;
    }
    return std::nullopt;
}

// Goes from the oldest run on and stops as soon as both limits hold. With a limit of 500 MB and
// runs of 300, 150 and 200 MB, oldest first, the total of 650 drops to 350 after the first removal
// and the other two stay. The run `keep` is passed over but still counts.
void PruneHistory(const HistoryPlace& place, const std::string& keep) {
    if (place.root.empty()) return;
    const std::vector<std::string> ids = RunIds(place.root);
    std::vector<std::uintmax_t> sizes;
    std::uintmax_t total = 0;
    for (const auto& id : ids) {
        sizes.push_back(FolderBytes(place.root / PathFromText(id)));
        total += sizes.back();
    }
    std::size_t count = ids.size();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (count <= place.limits.maxRuns && total <= place.limits.maxBytes) break;
        if (ids[i] == keep) continue;
        std::error_code ec;
        fs::remove_all(place.root / PathFromText(ids[i]), ec);
        // A folder that could not be removed keeps counting, so a newer run may have to go
        // instead.
        if (ec) continue;
        --count;
        total -= sizes[i];
    }
}

// Judges the run as it stands in memory, so it holds even when run.json could not be updated.
bool UndoReport::Complete() const { return found && run.Undone(); }

std::size_t UndoReport::RestoredNow() const {
    return static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [](const RestoredFile& f) { return f.outcome == RestoreOutcome::Restored; }));
}

namespace {

// Each return before Replace leaves the file untouched. `restored` is set only once the file is
// known to hold its original, and UndoRun sees from it whether the record has changed.
RestoreOutcome RestoreFile(const fs::path& folder, KeptFile& file) {
    if (!file.restored.empty()) return RestoreOutcome::AlreadyRestored;
    // Held from the check to the replace, as a conversion holds it.
    FileError error;
    HeldFile held = HeldFile::Open(file.path, error);
    if (!held.IsOpen())
        return error.kind == FileError::Kind::NotThere ? RestoreOutcome::Missing : RestoreOutcome::CannotOpen;
    // What the file holds now, one byte more than the run wrote to see a longer one.
    std::vector<std::uint8_t> now(static_cast<std::size_t>(std::max(file.sizeWritten, file.size)) + 1);
    const ReadOutcome read = held.Read(now);
    if (read.readError) return RestoreOutcome::CannotOpen;
    // With both sizes at 16,384 the buffer holds 16,385 bytes; a longer file fills it and so
    // matches neither size below.
    now.resize(read.bytes);
    const std::string sha = Sha256Hex(now);
    if (now.size() == file.size && sha == file.sha256Before) {
        // Put back already, by an undo whose record could not be updated.
        file.restored = NowText();
        return RestoreOutcome::AlreadyRestored;
    }
    // Something else has changed the file since the run, and putting the original back would lose
    // that change.
    if (now.size() != file.sizeWritten || sha != file.sha256Written) return RestoreOutcome::Changed;
    // The bytes checked here are the same ones in memory that Replace writes, so the copy is not
    // read a second time after the check.
    const auto copy = ReadWhole(folder / PathFromText(file.copy));
    if (!copy || copy->size() != file.size || Sha256Hex(*copy) != file.sha256Before)
        return RestoreOutcome::CopyDoesNotVerify;
    if (!held.Replace(*copy, error)) return RestoreOutcome::CannotWrite;
    file.restored = NowText();
    return RestoreOutcome::Restored;
}

}  // namespace

UndoReport UndoRun(const HistoryPlace& place, const std::string& id) {
    UndoReport report;
    if (place.root.empty() || !LooksLikeRunId(id)) return report;
    const fs::path folder = place.root / PathFromText(id);
    auto run = ReadRun(folder);
    if (!run) return report;
    report.found = true;
    report.run = std::move(*run);
    bool changed = false;
    // Backwards, because a run may have replaced the same file twice, first A by B, then B by C.
    // Undoing the second entry brings back B, which the first then finds and turns into A.
    // Forwards, the first would meet C and report Changed.
    for (auto it = report.run.files.rbegin(); it != report.run.files.rend(); ++it) {
        const bool wasRestored = !it->restored.empty();
        const RestoreOutcome outcome = RestoreFile(folder, *it);
        // Tells a file marked just now from one marked by an earlier undo; only the former calls
        // for a rewrite of the record.
        changed = changed || (!wasRestored && !it->restored.empty());
        report.files.push_back({it->path, outcome});
    }
    // Back to the order of the run, so that the results line up with run.files.
    std::reverse(report.files.begin(), report.files.end());
    // One file that could not be put back leaves the run open, and a later undo tries it again
    // while passing over those already marked.
    if (!report.run.Undone() && report.run.RestoredCount() == report.run.files.size()) {
        report.run.undone = NowText();
        changed = true;
    }
    if (changed) {
        const std::string text = RunText(report.run);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        // The files are back even when this fails. The next undo then finds them holding their
        // originals and marks them AlreadyRestored.
        report.recordFailed = !ReplaceExclusive(folder / kRunFile, std::span(bytes, text.size()));
    }
    return report;
}

namespace {

std::string LocalTimeText(std::time_t when) {
    const std::tm local = LocalTime(when);
    char text[64];
    // std::tm counts years from 1900 and months from 0.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// A card run is named by its drive, the others by the paths they were given, joined with commas.
std::string RunWhat(const RunRecord& run, Language language) {
    std::string what;
    switch (run.kind) {
        case RunKind::Card: return std::string(HistoryTexte(HistoryText::KindCard, language)) + run.drive;
        case RunKind::SingleFile: what = HistoryTexte(HistoryText::KindSingleFile, language); break;
        case RunKind::Batch: what = HistoryTexte(HistoryText::KindBatch, language); break;
    }
    for (std::size_t i = 0; i < run.paths.size(); ++i) what += (i > 0 ? ", " : "") + run.paths[i];
    return what;
}

// The switch has no default, so a compiler can warn of an outcome added without a line; the return
// at the end serves CannotWrite and gives every path a value.
HistoryText LineOf(RestoreOutcome outcome) {
    switch (outcome) {
        case RestoreOutcome::Restored: return HistoryText::Restored;
        case RestoreOutcome::AlreadyRestored: return HistoryText::AlreadyRestored;
        case RestoreOutcome::Changed: return HistoryText::Changed;
        case RestoreOutcome::Missing: return HistoryText::Missing;
        case RestoreOutcome::CopyDoesNotVerify: return HistoryText::CopyDoesNotVerify;
        case RestoreOutcome::CannotOpen: return HistoryText::CannotOpen;
        case RestoreOutcome::CannotWrite: break;
    }
    return HistoryText::CannotWrite;
}

}  // namespace

std::string DescribeRun(const RunRecord& run, Language language) {
    // The count is worded first, as a text of its own, and then goes into the run's line as the
    // third value.
    const std::string count = Fill(HistoryTexte(HistoryText::FileCount, language), {std::to_string(run.files.size())});
    return Fill(HistoryTexte(HistoryText::RunLine, language),
                {LocalTimeText(run.StartedAt()), RunWhat(run, language), count});
}

std::string RestoreLine(const RestoredFile& file, Language language) {
    return std::string(HistoryTexte(LineOf(file.outcome), language)) + ShownPath(file.path);
}

// Counts the files put back in all, those of earlier undos included. After an undo of 2 files
// where 3 of the run's 5 were back already, it gives 5 and 5.
std::string UndoSummary(const UndoReport& report, Language language) {
    return Fill(HistoryTexte(HistoryText::Summary, language),
                {std::to_string(report.run.RestoredCount()), std::to_string(report.run.files.size())});
}

}  // namespace morvane
