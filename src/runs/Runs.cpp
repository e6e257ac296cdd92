#include "runs/Runs.h"

#include <vector>

#include "platform/Drives.h"
#include "texts/BatchTexts.h"

namespace morvane {
namespace fs = std::filesystem;

RunCounters& RunCounters::operator+=(const RunCounters& other) {
    total += other.total;
    backups += other.backups;
    parameterSets += other.parameterSets;
    upToDate += other.upToDate;
    converted += other.converted;
    failed += other.failed;
    return *this;
}

std::string PathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path PathFromText(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

fs::path CardPath(std::string_view driveText, std::size_t index) {
    return CardEntryPath(driveText, CardFiles.at(index));
}

std::string ShownText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // C1 controls are two bytes in UTF-8: C2 80 to C2 9F.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        } else if (c1) {
            const auto next = static_cast<unsigned char>(text[++i]);
            shown += "\\u00";
            shown += kHex[next >> 4];
            shown += kHex[next & 0xF];
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

namespace {

// After the line of a save that failed: a save that met write protection says
// so, as a technician would first look for the card's lock switch.
void AddWriteProtectionLine(const FileResult& file, Language language, RunResult& result) {
    if (file.outcome == FileOutcome::SaveFailed && file.fileError.kind == FileError::Kind::WriteProtected)
        result.details.Add(BatchTexte(BatchText::WriteProtected, language));
}

}  // namespace

void CountFile(const FileResult& file, RunCounters& counters) {
    ++counters.total;
    if (file.facts.reported) {
        if (file.facts.kind == kKindBackup) ++counters.backups;
        if (file.facts.kind == kKindParameterSet) ++counters.parameterSets;
    }
    switch (RuleFor(file.outcome).tally) {
        case Tally::None: break;
        case Tally::UpToDate: ++counters.upToDate; break;
        case Tally::Converted: ++counters.converted; break;
        case Tally::Failed: ++counters.failed; break;
    }
}

void AddListedFile(const FileResult& file, std::string_view shown, Language language, RunResult& result) {
    if (file.outcome == FileOutcome::NotThere) return;
    CountFile(file, result.counters);
    result.details.Add("");
    for (const std::string& line : file.report.Lines()) result.details.Add(line);
    const std::string line = OutcomeLineText(file, shown, language);
    if (!line.empty()) result.details.Add(line);
    AddWriteProtectionLine(file, language, result);
}

void CardConvert(Session& session, std::string_view driveText, const FileOptions& options, RunResult& result,
                 const std::function<void()>& showResults) {
    result.details.Clear();
    result.counters = {};
    session.status = status::kOk;
    // The six files are replaced together: one flush of the history for the
    // card, and one of each of its two folders.
    std::vector<PendingFile> files;
    std::vector<std::string> shown;
    files.reserve(CardFiles.size());
    for (std::size_t i = 0; i < CardFiles.size(); ++i) {
        const fs::path path = CardPath(driveText, i);
        shown.push_back(ShownPath(path));
        if (HeldInGroup(files, path)) CommitFiles(files, options);
        files.push_back(PrepareFile(session, path, shown.back(), options));
    }
    CommitFiles(files, options);
    for (std::size_t i = 0; i < files.size(); ++i) {
        AddListedFile(files[i].result, shown[i], session.language, result);
        if (options.fileDone) options.fileDone(files[i].result, CardPath(driveText, i), shown[i]);
    }
    // The per-file lines say what happened; a card run has no final message.
    session.status = status::kOk;
    FinishRun(session, result, showResults);
}

void CardConvert(Session& session, std::string_view driveText, RunResult& result,
                 const std::function<void()>& showResults) {
    CardConvert(session, driveText, FileOptions{}, result, showResults);
}

FileResult DateiConvert(Session& session, std::string_view fileText, const FileOptions& options, RunResult& result,
                        const std::function<void()>& showResults) {
    result.details.Clear();
    result.details.Add("");
    result.counters = {};
    const std::string shown = ShownText(fileText);
    FileResult file = TreatFile(session, PathFromText(fileText), shown, options);
    // Here a file that is not there ends as one that cannot be opened: "file not found".
    if (file.outcome == FileOutcome::NotThere) file.outcome = FileOutcome::CannotOpen;
    CountFile(file, result.counters);
    for (const std::string& line : file.report.Lines()) result.details.Add(line);
    if (RuleFor(file.outcome).lineInSingleRun) result.details.Add(OutcomeLineText(file, shown, session.language));
    session.status = StatusOf(file);
    FinishRun(session, result);
    AddWriteProtectionLine(file, session.language, result);
    if (showResults) showResults();
    return file;
}

void DateiConvert(Session& session, std::string_view fileText, RunResult& result,
                  const std::function<void()>& showResults) {
    DateiConvert(session, fileText, FileOptions{}, result, showResults);
}

std::string_view FinalMessage(RunStatus runStatus, Language language) {
    int entry = -1;
    switch (runStatus) {
        case status::kUpToDate: entry = text::kAlreadyCurrent; break;
        case status::kConverted: entry = text::kConversionSuccessful; break;
        case status::kShortFile: entry = text::kWrongLength; break;
        case status::kChecksumError: entry = text::kChecksumError; break;
        case status::kUnknownKind: entry = text::kFormatError; break;
        case status::kCannotOpen: entry = text::kFileNotFound; break;
        case status::kCannotSave: entry = text::kWriteError; break;
        case status::kWouldConvert: return BatchTexte(BatchText::WouldConvert, language);
        default: return {};  // a conversion, backup or internal error has its line already
    }
    return Texte(entry, language);
}

void FinishRun(Session& session, RunResult& result, const std::function<void()>& showResults) {
    if (result.counters.total == 0) result.details.Add(Texte(text::kNoFilesFound, session.language));
    const std::string_view message = FinalMessage(session.status, session.language);
    if (!message.empty()) result.details.Add(message);
    if (showResults) showResults();
}

}  // namespace morvane
