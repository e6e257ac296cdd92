#include "runs/RunHistory.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

#include "platform/DurableFile.h"
#include "platform/Hash.h"
#include "platform/PathText.h"
#include "runs/HistoryFormat.h"

namespace morvane {
namespace fs = std::filesystem;
using namespace history;

namespace {

// Runs started in the same second get a suffix; more than this in one second is refused.
constexpr int kMaxSameSecond = 99;
// The piece of an original read and written at a time: an image in one go,
// and a file of any size without holding it whole.
constexpr std::size_t kChunk = 1 << 16;

bool Fails(const HistoryFault& fault, HistoryStep step) { return fault && fault(step); }

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

RunHistory::RunHistory(HistoryPlace place, RunKind kind, std::string driveText, std::vector<std::string> paths)
    : place_(std::move(place)) {
    const UtcTime now = UtcOf(place_.clock ? place_.clock() : std::chrono::system_clock::now());
    record_.id = IdText(now);
    record_.format = kFormat;
    record_.started = IsoText(now);
    record_.kind = kind;
    record_.drive = std::move(driveText);
    record_.paths = std::move(paths);
}

RunHistory::~RunHistory() {
    try {
        Finish();
    } catch (...) {
        // Nothing more to save: every file replaced has its record on disk already.
    }
}

std::size_t RunHistory::FilesKept() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(kept_) - notReplaced_;
}

std::size_t RunHistory::PrunedForSize() const {
    std::lock_guard lock(mutex_);
    return pruned_.removedForSize;
}

PruneOutcome RunHistory::Pruned() const {
    std::lock_guard lock(mutex_);
    return pruned_;
}

bool RunHistory::MakeFolder(FileError& error) {
    if (!folder_.empty()) return true;
    if (failed_ || place_.root.empty()) {
        error = folderError_;
        return false;
    }
    const auto fail = [&](FileError why) {
        folderError_ = std::move(why);
        failed_ = true;
        error = folderError_;
        return false;
    };
    FileError made;
    if (Fails(place_.fault, HistoryStep::MakeFolder))
        return fail(SystemError("cannot create the history folder", "injected failure"));
    if (!MakePrivateFolder(place_.root, rootMade_, made))
        return fail(SystemError("cannot create the history folder", made));
    // Originals kept where others may write could be swapped for anything
    // before an undo puts them back.
    if (!FolderIsPrivate(place_.root, made))
        return fail(SystemError("the history folder cannot be trusted", made));
    // The number and the folder under the history's lock, held until the
    // head line that holds the number is written: a run that comes next
    // reads it and takes the one after.
    FileError locked;
    const HeldFile historyLock = LockIn(place_.root, kHistoryLock, kHoldWait, locked);
    if (!historyLock.IsOpen()) return fail(SystemError("cannot lock the history folder", locked));
    std::uint64_t highest = 0;
    for (const std::string& id : RunIds(place_.root)) highest = std::max(highest, HeadNumber(place_.root / PathFromText(id)));
    record_.number = highest + 1;
    // Taken exclusively: two runs started in the same second get folders of
    // their own, the later one after the earlier in name order, even when the
    // earlier has been pruned meanwhile.
    const std::string base = record_.id.substr(0, 15);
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
        bool created = false;
        if (!MakePrivateFolder(folder, created, made)) return fail(SystemError("cannot create the run's folder", made));
        if (!created) continue;  // taken by another run
        // The lock first: a folder with a run.json is always locked while its run goes.
        const auto abandon = [&](const char* what) {
            runLock_.Release();
            journal_ = {};
            pack_ = {};
            std::error_code ec;
            fs::remove_all(folder, ec);
            return fail(SystemError(what, made));
        };
        DurableFile lockFile = DurableFile::Create(folder / kRunLock, made);
        if (!lockFile.IsOpen() || !lockFile.Close(made)) return abandon("cannot write in the history folder");
        runLock_ = HeldFile::Open(folder / kRunLock, made, std::chrono::milliseconds{0});
        if (!runLock_.IsOpen()) return abandon("cannot lock the run's folder");
        record_.id = id;
        const std::string head = HeadLine(record_);
        journal_ = DurableFile::Create(folder / kRunFile, made);
        if (!journal_.IsOpen() || !journal_.WriteAt(0, Bytes(head), made))
            return abandon("cannot write in the history folder");
        journalEnd_ = head.size();
        pack_ = DurableFile::Create(folder / kPackFile, made);
        if (!pack_.IsOpen()) return abandon("cannot write in the history folder");
        folder_ = folder;
        return true;
    }
    return fail(SystemError("too many runs in one second"));
}

bool RunHistory::AppendLine(const std::string& line, FileError& error, HistoryStep step) {
    if (Fails(place_.fault, step)) {
        // As a full disk leaves it: part of the line written.
        FileError ignored;
        journal_.WriteAt(journalEnd_, Bytes(line.substr(0, line.size() / 2)), ignored);
        error = SystemError("injected failure");
    } else if (journal_.WriteAt(journalEnd_, Bytes(line), error)) {
        journalEnd_ += line.size();
        return true;
    }
    // Whatever part of the line was written goes again, so that the next line
    // starts on a line of its own; if it cannot, no record may follow.
    FileError cut;
    if (!journal_.Truncate(journalEnd_, cut)) broken_ = SystemError("the history's record could not be cut back", cut);
    return false;
}

bool RunHistory::Keep(HeldFile& file, std::uintmax_t sizeWritten, const std::string& sha256Written, Kept& kept,
                      fs::path& copy, FileError& error) {
    kept = {};
    std::lock_guard lock(mutex_);
    if (!MakeFolder(error)) {
        copy = place_.root;
        return false;
    }
    // Until the copy and its record are written, what is named is the
    // history folder: a run that keeps nothing leaves no run folder behind.
    copy = place_.root;
    if (broken_) {
        error = broken_;
        return false;
    }
    // The whole file as it is held (no other program reaches it meanwhile),
    // a piece at a time: an original of any size is streamed, never held.
    Sha256 before;
    std::uint64_t size = 0;
    std::array<std::uint8_t, kChunk> buffer;
    for (;;) {
        const ReadOutcome read = file.ReadAt(size, buffer);
        if (read.readError) {
            error = SystemError("cannot read the original");
            return false;
        }
        if (read.bytes == 0) break;
        const std::span<const std::uint8_t> piece(buffer.data(), read.bytes);
        FileError written;
        if (Fails(place_.fault, HistoryStep::WriteCopy)) written = SystemError("injected failure");
        if (written || !pack_.WriteAt(packEnd_ + size, piece, written)) {
            // Written over by the next copy, or cut off at the end.
            error = SystemError("cannot write the copy of the original", written);
            return false;
        }
        before.Update(piece);
        size += read.bytes;
        // A read stops short only at the end: no need to ask again.
        if (read.bytes < buffer.size()) break;
    }
    KeptFile record;
    record.path = file.Path();
    record.copy = kPackFile;
    record.offset = packEnd_;
    record.size = size;
    record.sha256Before = before.HexDigest();
    record.sizeWritten = sizeWritten;
    record.sha256Written = sha256Written;
    FileError written;
    if (!AppendLine(FileLine(record, static_cast<std::size_t>(kept_)), written, HistoryStep::WriteRecord)) {
        error = SystemError("cannot write the record of the original", written);
        return false;
    }
    copy = folder_ / kPackFile;
    kept.index = static_cast<std::size_t>(kept_);
    kept.ticket = ++kept_;
    kept.offset = packEnd_;
    kept.size = size;
    packEnd_ += size;
    return true;
}

bool RunHistory::MakeDurable(const Kept& kept, FileError& error) {
    std::lock_guard flush(flushMutex_);
    std::uint64_t upTo = 0;
    {
        std::lock_guard lock(mutex_);
        if (kept.ticket <= durable_) return true;
        if (broken_) {
            error = broken_;
            return false;
        }
        upTo = kept_;
    }
    // Records are written while this runs; those before it began are flushed by it.
    FileError failed;
    bool ok = !Fails(place_.fault, HistoryStep::Flush) || (failed = SystemError("injected failure"), false);
    ok = ok && pack_.Sync(failed) && journal_.Sync(failed);
    if (ok && !foldersFlushed_) {
        // Then the names of the run folder and of its files, so that a name
        // never lasts without what it names.
        ok = SyncFolder(folder_, failed) && SyncFolder(place_.root, failed);
        if (ok && rootMade_) ok = SyncFolder(place_.root.parent_path(), failed);
    }
    std::lock_guard lock(mutex_);
    if (!ok) {
        // After a failed flush nobody knows what reached the medium: nothing
        // kept since the last good one may be replaced, and nothing more is kept.
        broken_ = SystemError("cannot flush the history", failed);
        error = broken_;
        return false;
    }
    foldersFlushed_ = true;
    durable_ = std::max(durable_, upTo);
    return true;
}

void RunHistory::NotReplaced(const Kept& kept) noexcept {
    if (!kept) return;
    try {
        std::lock_guard lock(mutex_);
        FileError ignored;
        AppendLine(NotReplacedLine(kept.index), ignored, HistoryStep::MarkNotReplaced);
        ++notReplaced_;
        // The last copy in the pack is written over by the next one; one that
        // another copy follows already stays, unlisted.
        if (!broken_ && kept.offset + kept.size == packEnd_) packEnd_ = kept.offset;
    } catch (...) {
        // Unmarked, its record names a file that holds its original: nothing to undo.
    }
}

std::string RunHistory::Finish() {
    std::unique_lock lock(mutex_);
    if (finished_) return kept_ > notReplaced_ ? record_.id : std::string();
    finished_ = true;
    if (folder_.empty()) return {};
    FileError ignored;
    AppendLine(EndLine(), ignored, HistoryStep::WriteRecord);
    journal_.Sync(ignored);
    // Without the copies of last files that were not replaced after all.
    if (!broken_) pack_.Truncate(packEnd_, ignored);
    journal_.Close(ignored);
    pack_.Close(ignored);
    if (kept_ == notReplaced_) {
        // Every file kept failed to be written: the run wrote nothing.
        runLock_.Release();
        std::error_code ec;
        fs::remove_all(folder_, ec);
        return {};
    }
    // Counted while no undo can come in, for the listings of the history to come.
    KeepCounts(folder_);
    // Pruned while this run still holds its lock, then unlocked.
    pruned_ = PruneRuns(place_, record_.id);
    runLock_.Release();
    return record_.id;
}

}  // namespace morvane
