#include "runs/HistoryUndo.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/DurableFile.h"
#include "platform/Hash.h"
#include "platform/PathText.h"
#include "runs/HistoryFormat.h"

namespace morvane {
namespace fs = std::filesystem;
using namespace history;

namespace {

constexpr std::size_t kChunk = 1 << 16;

// What `file` holds now, hashed a piece at a time up to one byte more than
// the larger of the two sizes the record names: never more memory than a
// piece, whatever a spoilt record says.
struct Content {
    std::uintmax_t size = 0;
    std::string sha256;
    bool readError = false;
};
Content ContentOf(HeldFile& file, std::uintmax_t limit) {
    Content content;
    Sha256 hash;
    std::array<std::uint8_t, kChunk> buffer;
    while (content.size <= limit) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(buffer.size(), limit + 1 - content.size));
        const ReadOutcome read = file.ReadAt(content.size, std::span(buffer.data(), want));
        if (read.readError) {
            content.readError = true;
            break;
        }
        if (read.bytes == 0) break;
        hash.Update(std::span(buffer.data(), read.bytes));
        content.size += read.bytes;
    }
    content.sha256 = hash.HexDigest();
    return content;
}

RestoreOutcome RestoreFile(const fs::path& folder, KeptFile& file, FileError& error) {
    if (!file.restored.empty()) return RestoreOutcome::AlreadyRestored;
    // Held from the check to the replace, as a conversion holds it.
    HeldFile held = HeldFile::Open(file.path, error);
    if (!held.IsOpen())
        return error.kind == FileError::Kind::NotThere ? RestoreOutcome::Missing : RestoreOutcome::CannotOpen;
    const std::uintmax_t larger = std::max(file.sizeWritten, file.size);
    const Content now = ContentOf(held, larger == UINTMAX_MAX ? larger - 1 : larger);
    if (now.readError) {
        error = SystemError("cannot read the file");
        return RestoreOutcome::CannotOpen;
    }
    if (now.size == file.size && now.sha256 == file.sha256Before) {
        // It holds its original: put back by an undo whose record could not
        // be updated, or never replaced by a run cut short before the rename.
        file.restored = NowText();
        return RestoreOutcome::AlreadyRestored;
    }
    if (now.size != file.sizeWritten || now.sha256 != file.sha256Written) return RestoreOutcome::Changed;
    // The copy must lie within its file, which is checked before anything is read by the record's numbers.
    FileError copyError;
    HeldFile copy = HeldFile::Open(folder / PathFromText(file.copy), copyError, std::chrono::milliseconds{0});
    std::error_code ec;
    const std::uintmax_t length = copy.IsOpen() ? fs::file_size(copy.Path(), ec) : 0;
    if (!copy.IsOpen() || ec || file.offset > length || file.size > length - file.offset)
        return RestoreOutcome::CopyDoesNotVerify;
    // Streamed from the copy into the replacement, and checked on the way: a
    // copy that does not match its record is never put in the file's place.
    Sha256 hash;
    bool copyRead = true;
    const auto produce = [&](const WriteFn& write) {
        std::array<std::uint8_t, kChunk> buffer;
        for (std::uintmax_t done = 0; done < file.size;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(buffer.size(), file.size - done));
            const ReadOutcome read = copy.ReadAt(file.offset + done, std::span(buffer.data(), want));
            if (read.readError || read.bytes == 0) {
                copyRead = false;
                return false;
            }
            hash.Update(std::span(buffer.data(), read.bytes));
            if (!write(buffer.data(), read.bytes)) return false;
            done += read.bytes;
        }
        return true;
    };
    if (!held.Stage(produce, error)) {
        if (!copyRead) {
            error = {};
            return RestoreOutcome::CopyDoesNotVerify;
        }
        return RestoreOutcome::CannotWrite;
    }
    if (hash.HexDigest() != file.sha256Before) {
        held.Abandon();
        return RestoreOutcome::CopyDoesNotVerify;
    }
    if (!held.Commit(error)) return RestoreOutcome::CannotWrite;
    // Renamed; until its folder is flushed the original may not have reached
    // the medium, and the record keeps it as not restored (a later undo finds
    // it holding its original).
    if (!SyncFolder(file.path.parent_path(), error)) return RestoreOutcome::CannotWrite;
    file.restored = NowText();
    return RestoreOutcome::Restored;
}

FileState StateOf(const fs::path& folder, const KeptFile& file) {
    if (!file.restored.empty()) return FileState::Restored;
    FileError error;
    // Read without waiting long: the window that asks must not hang on a held file.
    HeldFile held = HeldFile::Open(file.path, error, std::chrono::milliseconds{0});
    if (!held.IsOpen()) return error.kind == FileError::Kind::NotThere ? FileState::Missing : FileState::CannotCheck;
    const std::uintmax_t larger = std::max(file.sizeWritten, file.size);
    const Content now = ContentOf(held, larger == UINTMAX_MAX ? larger - 1 : larger);
    if (now.readError) return FileState::CannotCheck;
    if (now.size == file.size && now.sha256 == file.sha256Before) return FileState::Restored;
    if (now.size != file.sizeWritten || now.sha256 != file.sha256Written) return FileState::ChangedSince;
    std::error_code ec;
    const std::uintmax_t length = fs::file_size(folder / PathFromText(file.copy), ec);
    if (ec || file.offset > length || file.size > length - file.offset) return FileState::CannotCheck;
    return FileState::CanBeRestored;
}

}  // namespace

std::optional<RunExamination> ExamineRun(const HistoryPlace& place, const std::string& id) {
    FileError refused;
    if (place.root.empty() || !LooksLikeRunId(id) || !RootTrusted(place, refused)) return std::nullopt;
    const fs::path folder = place.root / PathFromText(id);
    RunExamination examination;
    const FolderRead read = ReadRun(folder, examination.run);
    if (read == FolderRead::NoRecord) return std::nullopt;
    for (const KeptFile& file : examination.run.files) examination.files.push_back({file.path, StateOf(folder, file)});
    return examination;
}

bool UndoReport::Complete() const { return found && run.Undone(); }

std::size_t UndoReport::RestoredNow() const {
    return static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [](const RestoredFile& f) { return f.outcome == RestoreOutcome::Restored; }));
}

UndoReport UndoRun(const HistoryPlace& place, const std::string& id, std::chrono::milliseconds wait) {
    UndoReport report;
    report.folder = place.root;
    if (place.root.empty() || !LooksLikeRunId(id)) return report;
    if (!RootTrusted(place, report.refused)) return report;
    const fs::path folder = place.root / PathFromText(id);
    const auto read = ReadRun(folder, report.run);
    if (read == FolderRead::NoRecord) return report;
    report.found = true;
    if (read == FolderRead::Damaged) return report;
    const HeldFile undoing = LockIn(folder, kUndoLock, wait, report.lockError);
    if (!undoing.IsOpen()) {
        if (!report.lockError) report.lockError.kind = FileError::Kind::System;
        return report;
    }
    // A run still being written is never undone in part: its later files would stay converted.
    FileError running;
    const HeldFile ended = LockIn(folder, kRunLock, std::chrono::milliseconds{0}, running);
    if (!ended.IsOpen()) {
        if (running.kind == FileError::Kind::Busy)
            report.stillRunning = true;
        else
            report.lockError = running ? running : SystemError("cannot lock the run");
        return report;
    }
    // Read again under the locks: an undo that held them before may have put files back.
    report.run = {};
    if (ReadRun(folder, report.run) != FolderRead::Sound) {
        report.found = report.run.Damaged();
        return report;
    }
    bool changed = false;
    for (auto it = report.run.files.rbegin(); it != report.run.files.rend(); ++it) {
        const bool wasRestored = !it->restored.empty();
        RestoredFile restored{it->path, RestoreOutcome::Missing, {}};
        restored.outcome = RestoreFile(folder, *it, restored.error);
        // Only what went wrong has a reason worth telling.
        if (restored.outcome != RestoreOutcome::CannotOpen && restored.outcome != RestoreOutcome::CannotWrite)
            restored.error = {};
        changed = changed || (!wasRestored && !it->restored.empty());
        report.files.push_back(std::move(restored));
    }
    std::reverse(report.files.begin(), report.files.end());
    if (!report.run.Undone() && report.run.RestoredCount() == report.run.files.size()) {
        report.run.undone = NowText();
        changed = true;
    }
    if (changed) {
        const std::string text = RunText(report.run);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        // Whoever lists the history opens the record for a moment, which on
        // Windows keeps it from being held; waited for as a file of a run is.
        FileError recordError;
        HeldFile record = HeldFile::Open(folder / kRunFile, recordError);
        report.recordFailed = !record.IsOpen() || !record.Replace(std::span(bytes, text.size()), recordError);
    }
    return report;
}

}  // namespace morvane
