#include "runs/FileWording.h"

#include <algorithm>

#include "platform/PathText.h"
#include "runs/HistoryFormat.h"
#include "texts/FaultTexts.h"
#include "texts/HistoryTexts.h"

namespace morvane {
namespace {

using L = OutcomeLine;

// A closing message as one line (the up-to-date message holds a line break).
std::string OneLine(std::string_view text) {
    std::string line(text);
    std::replace(line.begin(), line.end(), '\r', ' ');
    line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
    return line;
}

// What happened to the file, in one line. A list says of a file it could not
// open that it could not; the single-file run says "file not found", as it
// always has.
std::string Message(const FileResult& file, std::string_view shown, Language language, bool listed) {
    switch (file.outcome) {
        case FileOutcome::NotThere: return std::string(BatchTexte(BatchText::NotFound, language)) + std::string(shown);
        case FileOutcome::NeedsConversion: return std::string(BatchTexte(BatchText::NeedsConversion, language));
        case FileOutcome::CannotOpen:
            if (listed) return std::string(BatchTexte(BatchText::CannotOpen, language));
            break;
        default: break;
    }
    const std::string_view message = FinalMessage(StatusOf(file), language);
    // A failure without a closing message has its own line.
    return message.empty() ? OutcomeLineText(file, shown, language) : OneLine(message);
}

// An empty line, then the file's report.
std::vector<std::string> ReportLines(const FileResult& file) {
    std::vector<std::string> lines{std::string()};
    lines.insert(lines.end(), file.report.Lines().begin(), file.report.Lines().end());
    return lines;
}

// After the line of a save that failed: a save that met write protection says
// so, as a technician would first look for the card's lock switch.
void AddWriteProtectionLine(const FileResult& file, Language language, std::vector<std::string>& lines) {
    if (file.outcome == FileOutcome::SaveFailed && file.fileError.kind == FileError::Kind::WriteProtected)
        lines.emplace_back(BatchTexte(BatchText::WriteProtected, language));
}

void AddIfAny(std::string line, std::vector<std::string>& lines) {
    if (!line.empty()) lines.push_back(std::move(line));
}

}  // namespace

FileWords CardFileWords(const FileResult& file, std::string_view shown, Language language) {
    FileWords words;
    words.message = Message(file, shown, language, true);
    words.reason = ReasonText(file, language);
    // A card names only the files it has.
    if (file.outcome == FileOutcome::NotThere) return words;
    words.lines = ReportLines(file);
    AddIfAny(OutcomeLineText(file, shown, language), words.lines);
    AddWriteProtectionLine(file, language, words.lines);
    return words;
}

FileWords ListedFileWords(const FileResult& file, std::string_view shown, Language language) {
    FileWords words = CardFileWords(file, shown, language);
    // "Error in file" alone does not say what is wrong with it.
    if (RuleFor(file.outcome).line == L::ErrorInFile) words.lines.push_back(words.message);
    if (!words.reason.empty()) words.lines.push_back(ReasonLine(words.reason, language));
    return words;
}

FileWords SingleFileWords(const FileResult& file, std::string_view shown, Language language) {
    FileWords words;
    words.message = Message(file, shown, language, false);
    words.reason = ReasonText(file, language);
    words.lines = ReportLines(file);
    // The closing message, or the line of a failure that has none.
    const std::string_view message = FinalMessage(StatusOf(file), language);
    if (message.empty())
        AddIfAny(OutcomeLineText(file, shown, language), words.lines);
    else
        words.lines.emplace_back(message);
    AddWriteProtectionLine(file, language, words.lines);
    return words;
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

std::string ReasonText(const FileResult& result, Language language) { return ReasonText(result.fileError, language); }

namespace {

// The file code's steps, conditions and faults are worded in the order they are listed.
template <typename From>
FaultText FaultTextOf(From value, From first, FaultText firstText) {
    return static_cast<FaultText>(static_cast<int>(firstText) + static_cast<int>(value) - static_cast<int>(first));
}
static_assert(static_cast<int>(FileStep::MakeFolder) - static_cast<int>(FileStep::Open) ==
              static_cast<int>(FaultText::StepMakeFolder) - static_cast<int>(FaultText::StepOpen));
static_assert(static_cast<int>(FileCondition::LinkNotFollowed) - static_cast<int>(FileCondition::Injected) ==
              static_cast<int>(FaultText::ConditionLinkNotFollowed) - static_cast<int>(FaultText::ConditionInjected));
static_assert(static_cast<int>(SystemFault::CrcError) - static_cast<int>(SystemFault::NotFound) ==
              static_cast<int>(FaultText::CodeCrcError) - static_cast<int>(FaultText::CodeNotFound));

using history::HistoryReason;

static_assert(static_cast<int>(HistoryReason::LockRun) - static_cast<int>(HistoryReason::CreateHistoryFolder) ==
              static_cast<int>(HistoryText::ReasonLockRun) - static_cast<int>(HistoryText::ReasonCreateHistoryFolder));

std::string HistoryReasonText(std::uint8_t reason, Language language) {
    const auto value = static_cast<HistoryReason>(reason);
    if (value < HistoryReason::CreateHistoryFolder || value > HistoryReason::LockRun) return {};
    return std::string(HistoryTexte(
        static_cast<HistoryText>(static_cast<int>(HistoryText::ReasonCreateHistoryFolder) + static_cast<int>(value) -
                                 static_cast<int>(HistoryReason::CreateHistoryFolder)),
        language));
}

std::string StepText(FileStep step, Language language) {
    if (step == FileStep::None) return {};
    return std::string(FaultTexte(FaultTextOf(step, FileStep::Open, FaultText::StepOpen), language));
}

std::string ConditionText(const FileError& error, Language language) {
    if (error.condition == FileCondition::None) return {};
    const std::string number = std::to_string(error.number);
    return Fill(FaultTexte(FaultTextOf(error.condition, FileCondition::Injected, FaultText::ConditionInjected), language),
                {number});
}


// The parts of a reason one after the other, each followed by the colon of the language.
std::string Joined(Language language, std::initializer_list<std::string> parts) {
    const std::string_view colon = language == Language::French ? " : " : ": ";
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += colon;
        text += part;
    }
    return text;
}

}  // namespace

std::string CauseText(const FileError& error, Language language) {
    if (error.condition != FileCondition::None) return ConditionText(error, language);
    return SystemCodeText(error.code, language);
}

std::string SystemCodeText(std::int64_t code, Language language) {
    const SystemFault fault = SystemFaultOf(code);
    if (fault == SystemFault::None) return {};
    if (fault != SystemFault::Other)
        return std::string(FaultTexte(FaultTextOf(fault, SystemFault::NotFound, FaultText::CodeNotFound), language));
    std::string message = SystemMessage(code);
    return message.empty() ? Fill(FaultTexte(FaultText::CodeOther, language), {std::to_string(code)}) : message;
}

std::string ReasonText(const FileError& error, Language language) {
    using K = FileError::Kind;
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
        case K::WriteProtected: {
            // Said once: the system's "read-only file system" or "access
            // denied" would only say it again.
            return std::string(BatchTexte(BatchText::WriteProtected, language));
        }
        case K::OwnerNotKept:
            return Joined(language, {std::string(BatchTexte(BatchText::OwnerNotKept, language)), CauseText(error, language)});
        case K::System: {
            // The history puts its own words first; then what was being
            // done, then why it failed.
            if (error.reason != 0)
                return Joined(language, {HistoryReasonText(error.reason, language), StepText(error.step, language),
                                         CauseText(error, language)});
            return Joined(language, {error.detail.empty() || error.step == FileStep::KeepAttributes ? std::string() : error.detail,
                           StepText(error.step, language),
                           error.step == FileStep::KeepAttributes && !error.detail.empty() ? error.detail : std::string(),
                           CauseText(error, language)});
        }
    }
    return error.detail;
}

std::string ReasonLine(std::string_view reason, Language language) {
    return std::string(BatchTexte(BatchText::Reason, language)) + ShownText(reason);
}

}  // namespace morvane
