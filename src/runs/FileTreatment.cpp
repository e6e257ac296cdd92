#include "runs/FileTreatment.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>
#include <string>
#include <system_error>

#include "image/ImageFile.h"
#include "platform/Hash.h"
#include "platform/PathText.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

using O = FileOutcome;
using L = OutcomeLine;

// One row per outcome, in the order of FileOutcome.
constexpr OutcomeRule kRules[] = {
    {O::NotThere, status::kCannotOpen, Tally::Failed, L::None, "failed"},
    {O::CannotOpen, status::kCannotOpen, Tally::Failed, L::ErrorInFile, "failed"},
    {O::Defective, kFromLoad, Tally::Failed, L::ErrorInFile, "failed"},
    {O::UpToDate, status::kUpToDate, Tally::UpToDate, L::None, "up to date"},
    {O::NeedsConversion, status::kOk, Tally::None, L::None, "needs conversion"},
    {O::WouldConvert, status::kWouldConvert, Tally::Converted, L::WouldConvert, "would convert"},
    {O::Converted, status::kConverted, Tally::Converted, L::ConversionOk, "converted"},
    {O::ConversionFailed, status::kConversionError, Tally::Failed, L::ErrorConverting, "failed"},
    {O::BackupFailed, status::kBackupFailed, Tally::Failed, L::BackupFailed, "failed"},
    {O::HistoryFailed, status::kBackupFailed, Tally::Failed, L::HistoryFailed, "failed"},
    {O::SaveFailed, status::kCannotSave, Tally::Failed, L::ErrorSaving, "failed"},
    {O::InternalError, status::kInternalError, Tally::Failed, L::InternalError, "failed"},
};
static_assert(std::size(kRules) == static_cast<std::size_t>(O::InternalError) + 1);

constexpr bool RulesInOrder() {
    for (std::size_t i = 0; i < std::size(kRules); ++i)
        if (static_cast<std::size_t>(kRules[i].outcome) != i) return false;
    return true;
}
static_assert(RulesInOrder(), "kRules must list the outcomes in their order");

// Enough numbered names for any number of runs over the same files.
constexpr int kMaxBackupSuffix = 100000;

// Marks the folder copies are kept in, so that no later run converts them.
void MarkBackupFolder(const fs::path& backupDir) {
    const fs::path marker = backupDir / kBackupFolderMarker;
    std::error_code ec;
    if (fs::exists(marker, ec)) return;
    static constexpr std::string_view kText = "Copies of original files kept by Morvane; never converted.\n";
    CreateNewFile(marker, std::span(reinterpret_cast<const std::uint8_t*>(kText.data()), kText.size()));
}

// Copies the original, as it is held, to the first free name below the backup
// folder; `copy` is the name it was copied to, or the name that failed.
bool KeepOriginal(HeldFile& file, const FileOptions& options, fs::path& copy, FileError& error) {
    const fs::path wanted = options.backupDir / options.backupName;
    std::error_code ec;
    fs::create_directories(wanted.parent_path(), ec);
    // A copy cut short leaves its temporary file beside the copies (of any
    // number, so all of the folder's; a batch clears each folder once itself).
    if (options.removeStaleTemporaries) RemoveStaleTemporaries(wanted.parent_path());
    MarkBackupFolder(options.backupDir);
    copy = wanted;
    for (int suffix = 1; suffix <= kMaxBackupSuffix; ++suffix) {
        switch (file.CopyTo(copy, error)) {
            case NewFileResult::Created: return true;
            case NewFileResult::Failed: return false;
            case NewFileResult::Exists: break;
        }
        std::string number = ".";
        number += std::to_string(suffix);
        fs::path numbered = wanted.stem();
        numbered += PathFromText(number);
        numbered += wanted.extension();
        copy = wanted.parent_path() / numbered;
    }
    return false;
}

// A file converted in memory: keeps its original as the options say and
// stages the new content beside it, up to the replace.
FileOutcome StageConverted(std::span<const std::uint8_t> bytes, PendingFile& pending, const FileOptions& options) {
    FileResult& result = pending.result;
    HeldFile& file = pending.file;
    if (!options.backupDir.empty() && !KeepOriginal(file, options, result.facts.backupCopy, result.fileError))
        return O::BackupFailed;
    if (options.removeStaleTemporaries) RemoveStaleTemporaries(file.Path().parent_path(), file.Path());
    if (!file.Stage(bytes, result.fileError, options.saveFault)) return O::SaveFailed;
    if (options.history) {
        pending.sizeWritten = bytes.size();
        pending.sha256Written = Sha256Hex(bytes);
    }
    pending.staged = true;
    // Until CommitFiles has replaced it.
    return O::Converted;
}

FileOutcome Treat(Session& session, const fs::path& path, std::string_view shown, const FileOptions& options,
                  PendingFile& pending) {
    FileResult& result = pending.result;
    pending.file = HeldFile::Open(path, result.fileError, options.holdWait);
    if (!pending.file.IsOpen()) {
        session.status = result.loadStatus = status::kCannotOpen;
        return result.fileError.kind == FileError::Kind::NotThere ? O::NotThere : O::CannotOpen;
    }
    std::array<std::uint8_t, kImageSize> buffer;
    const ReadOutcome read = pending.file.Read(buffer);
    ContentTreatment treated =
        TreatContent({std::span(buffer).first(read.bytes), read.readError, shown}, options.treatment, session.language);
    // The session holds the file in hand, as the treatment left it.
    session.status = result.loadStatus = treated.loadStatus;
    session.header = treated.facts.header;
    session.image = treated.image;
    result.report = std::move(treated.report);
    result.facts = std::move(treated.facts);
    if (treated.outcome != O::Converted) return treated.outcome;
    return StageConverted(session.image.bytes(), pending, options);
}

// The copies named in a result are those that exist and hold an original.
void SettleCopies(FileResult& result) {
    const bool kept = result.outcome == O::Converted || result.replaced;
    if (result.outcome != O::BackupFailed && !kept) result.facts.backupCopy.clear();
    if (result.outcome != O::HistoryFailed && !kept) result.facts.historyCopy.clear();
}

// The file was not replaced: its staged content goes, its record says so.
void NotReplaced(PendingFile& pending, const FileOptions& options, FileOutcome outcome, const FileError& why) {
    pending.file.Abandon();
    pending.staged = false;
    if (options.history) options.history->NotReplaced(pending.kept);
    // Not the run's pack: a run that keeps nothing leaves none. The reason says what failed.
    if (outcome == O::HistoryFailed && options.history) pending.result.facts.historyCopy = options.history->Root();
    pending.result.outcome = outcome;
    pending.result.fileError = why;
}

}  // namespace

const OutcomeRule& RuleFor(FileOutcome outcome) { return kRules[static_cast<std::size_t>(outcome)]; }

PendingFile PrepareFile(Session& session, const fs::path& path, std::string_view shown, const FileOptions& options) {
    PendingFile pending;
    try {
        pending.result.outcome = Treat(session, path, shown, options, pending);
    } catch (const std::exception& e) {
        // A fault of the program, not of the file: whatever was thrown, the
        // file was not written (nothing is renamed before CommitFiles), and
        // the run goes on with the next one.
        if (pending.staged || pending.kept) NotReplaced(pending, options, O::InternalError, {});
        pending.file.Abandon();
        pending.staged = false;
        pending.result.outcome = O::InternalError;
        pending.result.error = e.what();
    }
    if (!pending.staged) {
        SettleCopies(pending.result);
        pending.file.Release();
    }
    return pending;
}

RunHistory::Kept KeepOriginals(std::span<PendingFile> files, const FileOptions& options) {
    RunHistory::Kept last;
    if (!options.history) return last;
    for (PendingFile& pending : files) {
        if (!pending.staged) continue;
        FileError error;
        if (!options.history->Keep(pending.file, pending.sizeWritten, pending.sha256Written, pending.kept,
                                   pending.result.facts.historyCopy, error)) {
            NotReplaced(pending, options, O::HistoryFailed, error);
            continue;
        }
        last = pending.kept;
    }
    return last;
}

void CommitFiles(std::span<PendingFile> files, const FileOptions& options) {
    const RunHistory::Kept last = KeepOriginals(files, options);
    FileError error;
    const bool durable = !last || options.history->MakeDurable(last, error);
    ReplaceFiles(files, options, durable, error);
}

void ReplaceFiles(std::span<PendingFile> files, const FileOptions& options, bool durable, const FileError& why) {
    // Nothing is renamed whose original and record may not be on the medium.
    if (!durable)
        for (PendingFile& pending : files)
            if (pending.staged) NotReplaced(pending, options, O::HistoryFailed, why);
    // Then the renames.
    std::vector<fs::path> folders;
    for (PendingFile& pending : files) {
        if (!pending.staged) continue;
        FileError error;
        const fs::path folder = pending.file.Path().parent_path();
        try {
            if (!pending.file.Commit(error, options.saveFault)) {
                NotReplaced(pending, options, O::SaveFailed, error);
                continue;
            }
        } catch (const std::exception& e) {
            // Thrown before the rename: nothing was written.
            NotReplaced(pending, options, O::InternalError, {});
            pending.result.error = e.what();
            continue;
        }
        pending.result.replaced = true;
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    // Then each folder once. A file whose folder could not be flushed is
    // failed, though renamed: it may not have reached the medium. Its
    // original and record stay in the history, so that undo can still put
    // it back.
    for (const fs::path& folder : folders) {
        FileError error;
        bool injected = false;
        try {
            injected = options.saveFault && options.saveFault(SaveStep::SyncFolder);
        } catch (const std::exception&) {
            injected = true;
        }
        if (injected)
            error = InjectedFault(FileStep::FlushFolder);
        else if (SyncFolder(folder, error))
            continue;
        for (PendingFile& pending : files)
            if (pending.staged && pending.file.Path().parent_path() == folder) {
                pending.result.outcome = O::SaveFailed;
                pending.result.fileError = error;
            }
    }
    for (PendingFile& pending : files) {
        if (!pending.staged) continue;
        pending.staged = false;
        SettleCopies(pending.result);
        pending.file.Release();
    }
}

bool HeldInGroup(std::span<const PendingFile> group, const fs::path& path) {
    // Asked for a file's identity only when something is held.
    if (std::none_of(group.begin(), group.end(), [](const PendingFile& p) { return p.staged; })) return false;
    return IdentityHeldInGroup(group, FileIdentity(path));
}

bool IdentityHeldInGroup(std::span<const PendingFile> group, std::string_view identity) {
    return !identity.empty() && std::any_of(group.begin(), group.end(), [&](const PendingFile& p) {
        return p.staged && p.file.Identity() == identity;
    });
}

FileResult TreatFile(Session& session, const fs::path& path, std::string_view shown, const FileOptions& options) {
    PendingFile pending = PrepareFile(session, path, shown, options);
    CommitFiles(std::span(&pending, 1), options);
    return std::move(pending.result);
}

RunStatus StatusOf(const FileResult& result) {
    const RunStatus status = RuleFor(result.outcome).status;
    return status == kFromLoad ? result.loadStatus : status;
}

}  // namespace morvane
