#include "runs/FileTreatment.h"

#include <exception>
#include <string>
#include <system_error>

#include "image/ImageFile.h"
#include "migration/Migration.h"
#include "runs/Runs.h"
#include "texts/BatchTexts.h"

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

// Copies the original to the first free name below the backup folder; `copy`
// is the name it was copied to, or the name that failed.
bool KeepOriginal(const fs::path& path, const FileOptions& options, fs::path& copy) {
    const fs::path wanted = options.backupDir / options.backupName;
    std::error_code ec;
    fs::create_directories(wanted.parent_path(), ec);
    copy = wanted;
    for (int suffix = 1; suffix <= kMaxBackupSuffix; ++suffix) {
        switch (CopyToNewFile(path, copy)) {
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
FileOutcome ConvertLoaded(Session& session, const fs::path& path, const FileOptions& options, FileFacts& facts) {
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
    if (!options.backupDir.empty() && !KeepOriginal(path, options, facts.backupCopy)) return O::BackupFailed;
    SaveImage(session, path, options.saveFault);
    return session.status == status::kOk ? O::Converted : O::SaveFailed;
}

FileOutcome Treat(Session& session, const fs::path& path, std::string_view shown, const FileOptions& options,
                  FileResult& result) {
    LoadImage(session, path);
    result.loadStatus = session.status;
    if (session.status == status::kCannotOpen) return PathExists(path) ? O::CannotOpen : O::NotThere;
    // A short read leaves bytes of an earlier file in the image: nothing of it is reported.
    if (session.status != status::kShortFile) {
        ReportHeader(session, shown, result.report);
        NoteFacts(session, result.facts);
    }
    // A defective file is never up to date, whatever its version digits say.
    if (session.status != status::kOk) return O::Defective;
    if (session.header.versionCode >= kStage60) return O::UpToDate;
    if (options.treatment == Treatment::Inspect) return O::NeedsConversion;
    return ConvertLoaded(session, path, options, result.facts);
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
    return result;
}

RunStatus StatusOf(const FileResult& result) {
    const RunStatus status = RuleFor(result.outcome).status;
    return status == kFromLoad ? result.loadStatus : status;
}

std::string OutcomeLineText(const FileResult& result, std::string_view shown, Language language) {
    std::string line;
    switch (RuleFor(result.outcome).line) {
        case L::None: break;
        case L::ErrorInFile:
            line = Texte(text::kErrorInFile, language);
            line += shown;
            break;
        case L::ConversionOk: line = Texte(text::kConversionOk, language); break;
        case L::WouldConvert: line = BatchTexte(BatchText::WouldConvert, language); break;
        case L::ErrorConverting:
            line = Texte(text::kErrorConverting, language);
            line += shown;
            break;
        case L::BackupFailed:
            line = BatchTexte(BatchText::BackupFailed, language);
            line += PathText(result.facts.backupCopy);
            break;
        case L::ErrorSaving:
            line = Texte(text::kErrorSaving, language);
            line += shown;
            break;
        case L::InternalError:
            line = BatchTexte(BatchText::InternalError, language);
            line += shown;
            break;
    }
    return line;
}

}  // namespace morvane
