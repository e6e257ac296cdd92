#include "runs/FileTreatment.h"

#include <exception>
#include <string>
#include <system_error>

#include "image/ImageFile.h"
#include "migration/Migration.h"
#include "runs/History.h"
#include "runs/Runs.h"
#include "texts/BatchTexts.h"
#include "texts/HistoryTexts.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

using O = FileOutcome;
using L = OutcomeLine;

// One row per outcome, in the order of FileOutcome.
constexpr OutcomeRule kRules[] = {
    {O::NotThere, status::kCannotOpen, Tally::Failed, L::None, false, false, "failed"},
    {O::CannotOpen, status::kCannotOpen, Tally::Failed, L::ErrorInFile, false, true, "failed"},
    {O::Defective, kFromLoad, Tally::Failed, L::ErrorInFile, false, true, "failed"},
    {O::UpToDate, status::kUpToDate, Tally::UpToDate, L::None, false, false, "up to date"},
    {O::NeedsConversion, status::kOk, Tally::None, L::None, false, false, "needs conversion"},
    {O::WouldConvert, status::kWouldConvert, Tally::Converted, L::WouldConvert, false, false, "would convert"},
    {O::Converted, status::kConverted, Tally::Converted, L::ConversionOk, false, false, "converted"},
    {O::ConversionFailed, status::kConversionError, Tally::Failed, L::ErrorConverting, true, false, "failed"},
    {O::BackupFailed, status::kBackupFailed, Tally::Failed, L::BackupFailed, true, false, "failed"},
    {O::HistoryFailed, status::kBackupFailed, Tally::Failed, L::HistoryFailed, true, false, "failed"},
    {O::SaveFailed, status::kCannotSave, Tally::Failed, L::ErrorSaving, false, false, "failed"},
    {O::InternalError, status::kInternalError, Tally::Failed, L::InternalError, true, false, "failed"},
};
static_assert(std::size(kRules) == static_cast<std::size_t>(O::InternalError) + 1);

constexpr bool RulesInOrder() {
    for (std::size_t i = 0; i < std::size(kRules); ++i)
        if (static_cast<std::size_t>(kRules[i].outcome) != i) return false;
    return true;
}
static_assert(RulesInOrder(), "kRules must list the outcomes in their order");

void NoteFacts(const Session& session, FileFacts& facts) {
    facts.reported = true;
    facts.kind = session.image.U8(block::kKindByte);
    facts.majorDigit = session.image.U8(block::kMajorDigit);
    facts.minorDigit = session.image.U8(block::kMinorDigit);
    facts.frontSerial = session.image.I32(block::kFrontSerial);
    facts.header = session.header;
}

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

// A valid image below version 6.0, after its report: converts it as the options say.
FileOutcome ConvertLoaded(Session& session, HeldFile& file, const FileOptions& options, FileResult& result) {
    try {
        MigrateToCurrent(session);
    } catch (const ConversionError&) {
        // A value the migration cannot carry over ends this file only.
        return O::ConversionFailed;
    }
    if (options.treatment == Treatment::Check) {
        // The whole conversion in memory, stamp and checksum included.
        StampCurrentVersion(session.image);
        return O::WouldConvert;
    }
    if (!options.backupDir.empty() && !KeepOriginal(file, options, result.facts.backupCopy, result.fileError))
        return O::BackupFailed;
    // The history's copy is dropped again unless the save succeeds.
    RunHistory::Original original;
    if (options.history && !options.history->Keep(file, original, result.facts.historyCopy)) return O::HistoryFailed;
    if (options.removeStaleTemporaries) RemoveStaleTemporaries(file.Path().parent_path(), file.Path());
    SaveImage(session, file, result.fileError, options.saveFault);
    if (session.status != status::kOk) return O::SaveFailed;
    original.Written(session.image.bytes());
    return O::Converted;
}

FileOutcome Treat(Session& session, const fs::path& path, std::string_view shown, const FileOptions& options,
                  FileResult& result) {
    HeldFile file = HeldFile::Open(path, result.fileError, options.holdWait);
    if (!file.IsOpen()) {
        session.status = result.loadStatus = status::kCannotOpen;
        return result.fileError.kind == FileError::Kind::NotThere ? O::NotThere : O::CannotOpen;
    }
    LoadImage(session, file);
    result.loadStatus = session.status;
    // A short read leaves bytes of an earlier file in the image: nothing of it is reported.
    if (session.status != status::kShortFile) {
        ReportHeader(session, shown, result.report);
        NoteFacts(session, result.facts);
    }
    // A defective file is never up to date, whatever its version digits say.
    if (session.status != status::kOk) return O::Defective;
    if (session.header.versionCode >= kStage60) return O::UpToDate;
    if (options.treatment == Treatment::Inspect) return O::NeedsConversion;
    return ConvertLoaded(session, file, options, result);
}

}  // namespace

const OutcomeRule& RuleFor(FileOutcome outcome) { return kRules[static_cast<std::size_t>(outcome)]; }

FileResult TreatFile(Session& session, const fs::path& path, std::string_view shown, const FileOptions& options) {
    FileResult result;
    try {
        result.outcome = Treat(session, path, shown, options, result);
    } catch (const std::exception& e) {
        // A fault of the program, not of the file: whatever was thrown, the
        // file was not written (the save itself does not throw), and the run
        // goes on with the next one.
        result.outcome = O::InternalError;
        result.error = e.what();
    }
    if (result.outcome != O::BackupFailed && result.outcome != O::Converted) result.facts.backupCopy.clear();
    if (result.outcome != O::HistoryFailed && result.outcome != O::Converted) result.facts.historyCopy.clear();
    return result;
}

RunStatus StatusOf(const FileResult& result) {
    const RunStatus status = RuleFor(result.outcome).status;
    return status == kFromLoad ? result.loadStatus : status;
}

std::string OutcomeLineText(const FileResult& result, std::string_view shown, Language language) {
    const auto line = [](std::string_view head, std::string_view tail = {}) {
        std::string text(head);
        text += tail;
        return text;
    };
    switch (RuleFor(result.outcome).line) {
        case L::None: break;
        case L::ErrorInFile: return line(Texte(text::kErrorInFile, language), shown);
        case L::ConversionOk: return line(Texte(text::kConversionOk, language));
        case L::WouldConvert: return line(BatchTexte(BatchText::WouldConvert, language));
        case L::ErrorConverting: return line(Texte(text::kErrorConverting, language), shown);
        case L::BackupFailed:
            return line(BatchTexte(BatchText::BackupFailed, language), ShownPath(result.facts.backupCopy));
        case L::HistoryFailed:
            return line(HistoryTexte(HistoryText::KeepFailed, language),
                        result.facts.historyCopy.empty() ? std::string(shown) : ShownPath(result.facts.historyCopy));
        case L::ErrorSaving: return line(Texte(text::kErrorSaving, language), shown);
        case L::InternalError: return line(BatchTexte(BatchText::InternalError, language), shown);
    }
    return {};
}

std::string ReasonText(const FileResult& result, Language language) {
    using K = FileError::Kind;
    const FileError& error = result.fileError;
    switch (error.kind) {
        case K::None:
        case K::NotThere: return {};
        case K::NotRegular: {
            // The text heads a path elsewhere; here it stands alone.
            std::string_view text = BatchTexte(BatchText::NotRegularFile, language);
            while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.remove_suffix(1);
            return std::string(text);
        }
        case K::Busy: return std::string(BatchTexte(BatchText::HeldByAnother, language));
        case K::Changed: return std::string(BatchTexte(BatchText::ChangedDuringConversion, language));
        case K::OwnerNotKept:
        case K::WriteProtected: {
            std::string text(BatchTexte(
                error.kind == K::WriteProtected ? BatchText::WriteProtected : BatchText::OwnerNotKept, language));
            if (!error.detail.empty()) text += " (" + error.detail + ")";
            return text;
        }
        case K::System: return error.detail;
    }
    return error.detail;
}

}  // namespace morvane
