/*
 * Finds data files below the given paths, treats them and passes one report for each file or path
 * problem to a sink, in the order the walk met them. RunBatch walks on the calling thread and
 * feeds OrderedBatch, which treats a file at once or, with more than one worker, places it in a
 * ring slot and queues its number for the threads. The walking thread alone empties the slots,
 * adds up the counters and calls the sink, so neither sink nor summary needs a lock. Finish has to
 * run before the summary is read. SingleFileReport serves one file without any of this.
 */
#include "app/Batch.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/BatchTexts.h"
#include "image/FileAccess.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

std::string Lowered(std::string text) {
    // tolower is undefined for negative values, which bytes above 127 would be where char is
    // signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string PathMessage(BatchText text, const fs::path& path, Language language) {
    return std::string(BatchTexte(text, language)) + PathText(path);
}

// A closing message as one line (the up-to-date message holds a line break).
std::string OneLine(std::string_view text) {
    std::string line(text);
    // A "\r\n" thus becomes one space, while a "\n" on its own vanishes without leaving one.
    std::replace(line.begin(), line.end(), '\r', ' ');
    line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
    return line;
}

BatchText ProblemText(PathProblem problem) {
    switch (problem) {
        case PathProblem::NotFound: return BatchText::NotFound;
        case PathProblem::NoDataFiles: return BatchText::NoDataFiles;
        default: return BatchText::FolderUnreadable;
    }
}

}  // namespace

// Tells data files by name alone. Hidden names with the temporary marker are refused, so a
// half-written file is not taken for input. The name is lowered before the search, so the marker
// matches only if it is lower case itself.
bool IsDataFileName(const fs::path& name) {
    const std::string text = Lowered(PathText(name.filename()));
    if (text.starts_with(".") && text.find(kTemporaryMarker) != std::string::npos) return false;
    // The length test refuses a bare ".par", which is an extension with no name.
    return text.size() > 4 && (text.ends_with(".par") || text.ends_with(".set"));
}

// Compares the folders themselves rather than their spelling, so a relative path or a link to the
// skipped folder is recognised. If the comparison fails, for instance because that folder does not
// exist yet, nothing is skipped. Walk does not ask this for paths it was given directly.
bool DataFileWalker::Skipped(const fs::path& folder) const {
    if (skip_.empty()) return false;
    std::error_code ec;
    return fs::equivalent(folder, skip_, ec) && !ec;
}

// True when a data file was found below the folder.
bool DataFileWalker::WalkFolder(const fs::path& folder, const fs::path& relative, const FileFn& onFile,
                                const ProblemFn& onProblem) const {
    // The listing is complete before the first file is handed on, so files that the treatment
    // creates in this folder do not turn up in the walk. If listing breaks off, the names read so
    // far are dropped.
    std::vector<fs::path> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename());
    if (ec) {
        onProblem(PathProblem::FolderUnreadable, folder);
        return false;
    }
    std::sort(names.begin(), names.end());
    bool found = false;
    for (const fs::path& name : names) {
        const fs::path path = folder / name;
        // The link itself is examined here, so linked folders are not entered and cannot lead in
        // circles. Files are tested through their link below.
        const fs::file_status own = fs::symlink_status(path, ec);
        if (fs::is_directory(own)) {
            // The recursive call stands before found; the other way round, || would skip every
            // further subfolder once a file had been found.
            if (!Skipped(path)) found = WalkFolder(path, relative / name, onFile, onProblem) || found;
        } else if (IsDataFileName(name) && fs::is_regular_file(fs::status(path, ec))) {
            found = true;
            onFile(FoundFile{path, relative / name});
        }
    }
    return found;
}

void DataFileWalker::Walk(const std::vector<fs::path>& paths, const FileFn& onFile, const ProblemFn& onProblem) const {
    for (const fs::path& path : paths) {
        std::error_code ec;
        const fs::file_status st = fs::status(path, ec);
        if (!fs::exists(st)) {
            onProblem(PathProblem::NotFound, path);
        } else if (fs::is_directory(st)) {
            if (!WalkFolder(path, {}, onFile, onProblem)) onProblem(PathProblem::NoDataFiles, path);
        } else {
            // A file named directly is taken whatever its extension, with its bare name as the
            // relative path.
            onFile(FoundFile{path, path.filename()});
        }
    }
}

// Runs the same walk without treating anything and leaves problems out. The number can differ from
// a later batch if the folders change in between.
std::size_t DataFileWalker::Count(const std::vector<fs::path>& paths) const {
    std::size_t count = 0;
    Walk(paths, [&](FoundFile&&) { ++count; }, [](PathProblem, const fs::path&) {});
    return count;
}

// The outcome decides both status and message. Failures without a case of their own keep the
// status that the treatment left in the session.
FileReport TreatFile(Session& session, const FoundFile& file, const BatchOptions& options) {
    FileReport report;
    report.path = file.path;
    session.language = options.language;
    const FileOptions fileOptions{options.treatment, options.backupDir, file.relative};
    report.outcome = ConvertListedFile(session, file.path, fileOptions, report.result, &report.facts);
    const Language language = options.language;
    switch (report.outcome) {
        case FileOutcome::UpToDate: report.status = status::kUpToDate; break;
        case FileOutcome::Converted: report.status = status::kConverted; break;
        case FileOutcome::WouldConvert: report.status = status::kWouldConvert; break;
        case FileOutcome::NeedsConversion: report.status = status::kOk; break;
        default: report.status = session.status; break;
    }
    switch (report.outcome) {
        case FileOutcome::NotThere: report.message = PathMessage(BatchText::NotFound, file.path, language); break;
        case FileOutcome::NeedsConversion: report.message = BatchTexte(BatchText::NeedsConversion, language); break;
        case FileOutcome::CannotOpen: report.message = BatchTexte(BatchText::CannotOpen, language); break;
        case FileOutcome::ConversionFailed:
        // The reason for these failures is the last detail line, so the treatment must have added
        // at least one.
        case FileOutcome::BackupFailed: report.message = report.result.details.Lines().back(); break;
        default: report.message = OneLine(FinalMessage(report.status, language)); break;
    }
    // "Error in file" alone does not say what is wrong with it.
    if (report.outcome == FileOutcome::CannotOpen || report.outcome == FileOutcome::Defective)
        report.result.details.Add(report.message);
    return report;
}

// Works the other way round from TreatFile: the outcome is derived from the status that
// DateiConvert leaves in the session. A status not listed counts as Defective.
FileReport SingleFileReport(Session& session, std::string_view fileText, const FileOptions& options) {
    FileReport report;
    report.path = PathFromText(fileText);
    DateiConvert(session, fileText, options, report.result, &report.facts);
    report.status = session.status;
    const std::string_view message = FinalMessage(session.status, session.language);
    // A failure without a closing message has its own line.
    report.message = message.empty() ? report.result.details.Lines().back() : OneLine(message);
    switch (session.status) {
        case status::kUpToDate: report.outcome = FileOutcome::UpToDate; break;
        case status::kConverted: report.outcome = FileOutcome::Converted; break;
        case status::kWouldConvert: report.outcome = FileOutcome::WouldConvert; break;
        case status::kCannotOpen: report.outcome = FileOutcome::CannotOpen; break;
        case status::kCannotSave: report.outcome = FileOutcome::SaveFailed; break;
        case status::kConversionError: report.outcome = FileOutcome::ConversionFailed; break;
        case status::kBackupFailed: report.outcome = FileOutcome::BackupFailed; break;
        default: report.outcome = FileOutcome::Defective; break;
    }
    return report;
}

namespace {

// Hands the files to the workers and the reports to the sink in list order.
// A ring of slots, one per item in flight, keeps the order; the walk waits
// while the ring is full.
class OrderedBatch {
public:
    // With 4 workers the ring has 64 slots. With 0 or 1 no thread starts, and each file is treated
    // and reported inside AddFile. The ring is not resized afterwards, so workers may hold
    // references into it.
    OrderedBatch(const BatchOptions& options, BatchSink& sink, BatchSummary& summary)
        : options_(options), sink_(sink), summary_(summary), slots_(kSlotsPerWorker * std::max(1u, options.workers)) {
        if (options_.workers > 1)
            for (unsigned i = 0; i < options_.workers; ++i) workers_.emplace_back([this] { Work(); });
    }
    OrderedBatch(const OrderedBatch&) = delete;
    OrderedBatch& operator=(const OrderedBatch&) = delete;
    ~OrderedBatch() { Finish(); }

    void AddFile(FoundFile&& file) {
        if (workers_.empty()) {
            Emit(TreatFile(session_, file, options_));
            return;
        }
        // The same file twice in flight (a folder and a file in it both given)
        // would be read twice before it is written: the second waits for the first.
        std::string key = Identity(file.path);
        {
            std::unique_lock lock(mutex_);
            // The lock is needed because workers set the done flags that InFlight reads. Each
            // finished file wakes this wait to look again.
            slotDone_.wait(lock, [&] { return !InFlight(key); });
        }
        // The slot is filled without the lock because no worker knows its number yet. Pushing the
        // number under the lock hands the slot over, so everything must be set before that.
        Slot& slot = TakeSlot();
        slot.file = std::move(file);
        slot.key = std::move(key);
        slot.isFile = true;
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(next_++);
        }
        workReady_.notify_one();
        // Passes on what is ready without waiting, so reports appear early and slots come free.
        EmitReady(false);
    }

    // A problem takes a slot like a file but is done at once. It therefore reaches the sink
    // between the reports of the files found before and after it.
    void AddProblem(PathProblem problem, const fs::path& path) {
        PathReport report{path, problem, PathMessage(ProblemText(problem), path, options_.language)};
        if (workers_.empty()) {
            Emit(report);
            return;
        }
        Slot& slot = TakeSlot();
        slot.isFile = false;
        slot.problem = std::move(report);
        {
            std::lock_guard lock(mutex_);
            slot.done = true;
            ++next_;
        }
        EmitReady(false);
    }

    // Waits for every item to be passed on and only then lets the workers end. A second call finds
    // no workers and returns, so the destructor may follow an explicit Finish.
    void Finish() {
        if (workers_.empty()) return;
        EmitReady(true);
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        workReady_.notify_all();
        for (auto& worker : workers_) worker.join();
        workers_.clear();
    }

private:
    static constexpr unsigned kSlotsPerWorker = 16;

    struct Slot {
        bool isFile = false;
        bool done = false;
        FoundFile file;
        std::string key;  // the file's identity: its path with links resolved
        PathReport problem;
        FileReport report;
    };

    // With 64 slots, item 70 uses slot 6. That slot is free by then because at most 64 items are
    // in flight, so item 6 has been passed on.
    Slot& SlotOf(std::size_t seq) { return slots_[seq % slots_.size()]; }

    static std::string Identity(const fs::path& path) {
        std::error_code ec;
        // Resolving links makes two routes to one file compare equal. If that fails, the path is
        // only tidied as text.
        const fs::path resolved = fs::weakly_canonical(path, ec);
        return PathText(ec ? path.lexically_normal() : resolved);
    }

    // With the lock held: whether a worker has the file in hand or still to do.
    bool InFlight(const std::string& key) {
        for (std::size_t seq = emitted_; seq < next_; ++seq) {
            const Slot& slot = SlotOf(seq);
            if (slot.isFile && !slot.done && slot.key == key) return true;
        }
        return false;
    }

    // The slot for the next item; waits for the oldest to be handed on when all are in use.
    Slot& TakeSlot() {
        // Passing on one item is enough to free the slot that next_ maps to.
        if (next_ - emitted_ == slots_.size()) EmitOne(true);
        return SlotOf(next_);
    }

    void Work() {
        // Each worker has its own session, so treatments do not share state.
        Session session;
        for (;;) {
            std::size_t seq;
            {
                std::unique_lock lock(mutex_);
                workReady_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
                // Closing alone does not end a worker; it leaves only when the queue is empty too.
                if (jobs_.empty()) return;
                seq = jobs_.front();
                jobs_.pop_front();
            }
            Slot& slot = SlotOf(seq);
            // Treating runs outside the lock, otherwise the workers would take turns. Only storing
            // the report and setting done needs it.
            FileReport report = TreatFile(session, slot.file, options_);
            {
                std::lock_guard lock(mutex_);
                slot.report = std::move(report);
                slot.done = true;
            }
            slotDone_.notify_all();
        }
    }

    // Hands on the oldest item if it is done (or once it is, when `wait`); false when there was none.
    bool EmitOne(bool wait) {
        if (emitted_ == next_) return false;
        Slot& slot = SlotOf(emitted_);
        {
            std::unique_lock lock(mutex_);
            if (wait)
                slotDone_.wait(lock, [&] { return slot.done; });
            else if (!slot.done)
                return false;
        }
        // Once done has been seen, no worker touches the slot again. The sink can therefore be
        // called without the lock, and a slow one does not hold up the workers.
        if (slot.isFile)
            Emit(slot.report);
        else
            Emit(slot.problem);
        // The reset also clears done. Left set, it would make the next item in this slot look
        // finished before a worker had treated it.
        slot = Slot{};
        ++emitted_;
        return true;
    }

    void EmitReady(bool wait) {
        while (EmitOne(wait)) {
        }
    }

    void Emit(const FileReport& report) {
        // A vanished file is counted under problems and stays out of the file counters.
        if (report.outcome == FileOutcome::NotThere) {
            // Gone between the search and its turn.
            Emit(PathReport{report.path, PathProblem::NotFound, report.message});
            return;
        }
        const RunCounters& c = report.result.counters;
        RunCounters& sum = summary_.counters;
        sum.total += c.total;
        sum.backups += c.backups;
        sum.parameterSets += c.parameterSets;
        sum.upToDate += c.upToDate;
        sum.converted += c.converted;
        sum.failed += c.failed;
        sink_.File(report);
    }

    void Emit(const PathReport& report) {
        ++summary_.problems;
        sink_.Problem(report);
    }

    const BatchOptions& options_;
    BatchSink& sink_;
    BatchSummary& summary_;
    Session session_;  // for the files treated without workers

    std::vector<Slot> slots_;
    std::size_t next_ = 0;     // sequence number of the next item added
    std::size_t emitted_ = 0;  // items handed on so far; only the walking thread touches these two

    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable slotDone_;
    std::deque<std::size_t> jobs_;
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace

BatchSummary RunBatch(const std::vector<fs::path>& paths, const BatchOptions& options, BatchSink& sink) {
    BatchSummary summary;
    OrderedBatch batch(options, sink, summary);
    DataFileWalker(options.backupDir)
        .Walk(
            paths, [&](FoundFile&& file) { batch.AddFile(std::move(file)); },
            [&](PathProblem problem, const fs::path& path) { batch.AddProblem(problem, path); });
    // Called explicitly because the destructor runs only after the return value is formed, which
    // could then lack the last reports.
    batch.Finish();
    return summary;
}

}  // namespace morvane
