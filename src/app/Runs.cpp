/*
 * Takes backup and parameter-set files through loading, reporting, conversion, an optional copy of
 * the original and saving, and tallies what became of them. The card run sends its files through
 * ConvertListedFile, while the single-file run has its own sequence; both share ConvertLoaded for
 * the files that need converting. The image, header and status live in the Session passed along,
 * and each step reads the status the one before it left there. A run first clears the details and
 * counters and ends in FinishRun, which turns the final status into a closing message and then
 * calls the results callback.
 */
#include "app/Runs.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include "app/BatchTexts.h"
#include "app/NewFile.h"
#include "image/ImageFile.h"
#include "migration/Migration.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

void AddLine(RunResult& result, int entry, Language language, std::string_view tail = {}) {
    std::string line(Texte(entry, language));
    line.append(tail);
    result.details.Add(line);
}

// Other kinds raise neither counter. Both runs call this before they look for defects, so a file
// of full length with a bad checksum can count as a backup and as failed.
void CountKind(const Session& session, RunCounters& counters) {
    const std::uint8_t kind = session.image.U8(block::kKindByte);
    if (kind == kKindBackup) ++counters.backups;
    if (kind == kKindParameterSet) ++counters.parameterSets;
}

// Runs the stages the file needs. An error raised while converting ends this
// file only: the caller counts it as failed and does not write it.
bool Migrate(Session& session) {
    try {
        MigrateToCurrent(session);
        return true;
    } catch (const std::exception&) {
        session.status = status::kConversionError;
        return false;
    }
}

// `facts` may be null when the caller wants none. `reported` is set only here, which lets a caller
// tell values read from the file from the zeros a FileFacts starts with.
void NoteFacts(const Session& session, FileFacts* facts) {
    if (!facts) return;
    facts->reported = true;
    facts->kind = session.image.U8(block::kKindByte);
    facts->majorDigit = session.image.U8(block::kMajorDigit);
    facts->minorDigit = session.image.U8(block::kMinorDigit);
    facts->frontSerial = session.image.I32(block::kFrontSerial);
    facts->header = session.header;
}

// Enough numbered names for any number of runs over the same files.
constexpr int kMaxBackupSuffix = 100000;

// Copies the original to the first free name below the backup folder; `copy`
// is the name it was copied to, or the name that failed.
bool KeepOriginal(const fs::path& path, const FileOptions& options, fs::path& copy) {
    const fs::path wanted = options.backupDir / options.backupName;
    std::error_code ec;
    // The error is not looked at here: without the folder the copy below cannot be created, and
    // that failure ends the attempt. `backupName` may contain folders of its own, which are
    // created too.
    fs::create_directories(wanted.parent_path(), ec);
    copy = wanted;
    for (int suffix = 1; suffix <= kMaxBackupSuffix; ++suffix) {
        // The attempt to create the copy is itself the test for a free name, so no separate check
        // can go out of date before the copy is made.
        switch (CopyToNewFile(path, copy)) {
            case NewFileResult::Created: return true;
            case NewFileResult::Failed: return false;
            case NewFileResult::Exists: break;
        }
        std::string number = ".";
        number += std::to_string(suffix);
        // Each name is built from `wanted`, not from the last attempt, so numbers do not pile up:
        // BACKUP01.PAR is followed by BACKUP01.1.PAR and then BACKUP01.2.PAR.
        fs::path numbered = wanted.stem();
        numbered += PathFromText(number);
        numbered += wanted.extension();
        copy = wanted.parent_path() / numbered;
    }
    return false;
}

void AddBackupFailedLine(RunResult& result, Language language, const fs::path& copy) {
    result.details.Add(std::string(BatchTexte(BatchText::BackupFailed, language)) + PathText(copy));
}

// A valid image below version 6.0, after its report: converts it as the
// options say. `copy` names the backup copy made or attempted.
FileOutcome ConvertLoaded(Session& session, const fs::path& path, const FileOptions& options, fs::path& copy) {
    if (!Migrate(session)) return FileOutcome::ConversionFailed;
    // A check leaves only after the migration, so it also finds the files whose conversion fails.
    if (options.treatment == Treatment::Check) {
        // The whole conversion in memory, stamp and checksum included.
        StampCurrentVersion(session.image);
        return FileOutcome::WouldConvert;
    }
    // The copy is made after the conversion in memory has succeeded and before the save. A failed
    // conversion thus leaves no needless copy behind, and the file on disk is still the original
    // when it is copied.
    if (!options.backupDir.empty() && !KeepOriginal(path, options, copy)) {
        session.status = status::kBackupFailed;
        return FileOutcome::BackupFailed;
    }
    SaveImage(session, path);
    // The save reports through the session status, so this must be read before anything else
    // changes it.
    return session.status == status::kOk ? FileOutcome::Converted : FileOutcome::SaveFailed;
}

#ifndef _WIN32
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal would otherwise read past the end of a
    // shorter `b`. The casts are needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of `folder` named `name`, found whatever its case (a card copied to
// a disk that tells case apart). The exact name wins; otherwise the first match
// in name order, so that the choice is stable.
std::string FindEntry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::exists(folder / name, ec)) return name;
    std::vector<std::string> matches;
    // A folder that is missing or cannot be read raises no exception: the error code ends the
    // loop, and the matches found so far decide.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (EqualsIgnoringCase(candidate, name)) matches.push_back(std::move(candidate));
    }
    // With no match the wanted name is returned unchanged, so the caller still gets a full path,
    // and loading it shows that the file is not there.
    if (matches.empty()) return name;
    return *std::min_element(matches.begin(), matches.end());
}
#endif

}  // namespace

std::string PathText(const fs::path& path) {
    // u8string gives UTF-8 on every platform, whereas string() would use the system's narrow
    // encoding on Windows. The bytes are copied unchanged into a plain string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The char8_t string tells the path constructor that the text is UTF-8; plain chars would be read
// in the native narrow encoding.
fs::path PathFromText(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

fs::path CardPath(std::string_view driveText, std::size_t index) {
    // at() throws std::out_of_range for an index past the last card file.
    const std::string_view entry = CardFiles.at(index);
#ifdef _WIN32
    std::string text(driveText);
    text.append(entry);
    return PathFromText(text);
#else
    std::string text(driveText);
    // `folder` is where the next name is looked up, and `text` grows alongside it into the result.
    // An empty drive text searches the root, and the result then begins with the "/" added before
    // the first name.
    fs::path folder = text.empty() ? fs::path("/") : PathFromText(text);
    std::size_t start = 1;  // past the leading separator
    // Takes the entry apart at its backslashes. For \PARASET\1.SET (14 characters) the first pass
    // finds the separator at 8 and looks up PARASET; the second starts at 9, finds none, takes
    // 1.SET up to 14, and start = 15 ends the loop. If the card holds "paraset", /media/card
    // becomes /media/card/paraset/1.SET.
    while (start <= entry.size()) {
        std::size_t end = entry.find('\\', start);
        if (end == std::string_view::npos) end = entry.size();
        const std::string found = FindEntry(folder, std::string(entry.substr(start, end - start)));
        text.append("/").append(found);
        folder /= found;
        start = end + 1;
    }
    return PathFromText(text);
#endif
}

FileOutcome ConvertListedFile(Session& session, const fs::path& path, RunResult& result) {
    return ConvertListedFile(session, path, FileOptions{}, result);
}

FileOutcome ConvertListedFile(Session& session, const fs::path& path, const FileOptions& options, RunResult& result,
                              FileFacts* facts) {
    RunCounters& counters = result.counters;
    const std::string shown = PathText(path);
    LoadImage(session, path);
    // A file that does not exist adds no line and no count. A card with none of its files
    // therefore keeps a total of 0, which FinishRun reports as no files found.
    if (session.status == status::kCannotOpen && !PathExists(path)) return FileOutcome::NotThere;

    result.details.Add("");
    // From here on each file also raises exactly one of failed, upToDate and converted, except a
    // file that Inspect finds in need of conversion, which raises none of them.
    ++counters.total;
    if (session.status == status::kCannotOpen) {
        // There but not readable (no access, held by another program): say so.
        ++counters.failed;
        AddLine(result, text::kErrorInFile, session.language, shown);
        return FileOutcome::CannotOpen;
    }
    // A short read leaves bytes of an earlier file in the image: nothing of it is reported.
    if (session.status != status::kShortFile) {
        CountKind(session, counters);
        ReportHeader(session, shown, result.details);
        NoteFacts(session, facts);
    }
    // A defective file is never up to date, whatever its version digits say.
    if (session.status != status::kOk) {
        ++counters.failed;
        AddLine(result, text::kErrorInFile, session.language, shown);
        return FileOutcome::Defective;
    }
    if (session.header.versionCode >= kStage60) {
        ++counters.upToDate;
        return FileOutcome::UpToDate;
    }
    if (options.treatment == Treatment::Inspect) return FileOutcome::NeedsConversion;
    fs::path copy;
    const FileOutcome outcome = ConvertLoaded(session, path, options, copy);
    switch (outcome) {
        case FileOutcome::ConversionFailed:
            ++counters.failed;
            AddLine(result, text::kErrorConverting, session.language, shown);
            break;
        case FileOutcome::BackupFailed:
            ++counters.failed;
            AddBackupFailedLine(result, session.language, copy);
            break;
        case FileOutcome::SaveFailed:
            ++counters.failed;
            AddLine(result, text::kErrorSaving, session.language, shown);
            break;
        case FileOutcome::WouldConvert:
            // A check counts the file as converted although nothing was written; the detail line
            // tells the two apart.
            ++counters.converted;
            result.details.Add(BatchTexte(BatchText::WouldConvert, session.language));
            break;
        default:
            ++counters.converted;
            AddLine(result, text::kConversionOk, session.language);
            break;
    }
    // `copy` also holds a name after a failed backup, and without a backup folder it is empty, so
    // it is handed on only when the file was converted and a copy was asked for.
    if (facts && outcome == FileOutcome::Converted && !options.backupDir.empty()) facts->backupCopy = copy;
    return outcome;
}

void CardConvert(Session& session, std::string_view driveText, RunResult& result,
                 const std::function<void()>& showResults) {
    result.details.Clear();
    result.counters = {};
    session.status = status::kOk;
    // One session serves all the files in turn, so whatever is needed from a file must be taken
    // from it before the next one is loaded.
    for (std::size_t i = 0; i < CardFiles.size(); ++i) ConvertListedFile(session, CardPath(driveText, i), result);
    // The per-file lines say what happened; a card run has no final message.
    session.status = status::kOk;
    FinishRun(session, result, showResults);
}

void DateiConvert(Session& session, std::string_view fileText, RunResult& result,
                  const std::function<void()>& showResults) {
    DateiConvert(session, fileText, FileOptions{}, result, nullptr, showResults);
}

void DateiConvert(Session& session, std::string_view fileText, const FileOptions& options, RunResult& result,
                  FileFacts* facts, const std::function<void()>& showResults) {
    RunCounters& counters = result.counters;
    result.details.Clear();
    result.details.Add("");
    counters = {};
    session.status = status::kOk;

    const fs::path path = PathFromText(fileText);
    LoadImage(session, path);
    // Counted even if the file cannot be opened, unlike in the card run: the total is always 1
    // here, and the closing message names the cause instead of saying that no files were found.
    ++counters.total;
    if (session.status == status::kCannotOpen) {
        ++counters.failed;
    } else {
        if (session.status != status::kShortFile) {
            CountKind(session, counters);
            ReportHeader(session, fileText, result.details);
            NoteFacts(session, facts);
        }
        if (session.status != status::kOk) {
            // The status stays as loading left it, because FinalMessage picks the text for the
            // defect from it.
            ++counters.failed;
        } else if (session.header.versionCode >= kStage60) {
            // Loading left kOk, for which there is no closing message, so the status is replaced
            // to get one.
            session.status = status::kUpToDate;
            ++counters.upToDate;
        } else {
            fs::path copy;
            switch (ConvertLoaded(session, path, options, copy)) {
                case FileOutcome::ConversionFailed:
                    ++counters.failed;
                    AddLine(result, text::kErrorConverting, session.language, fileText);
                    break;
                case FileOutcome::BackupFailed:
                    ++counters.failed;
                    AddBackupFailedLine(result, session.language, copy);
                    break;
                // No line is added here, since FinalMessage has the write error text for
                // kCannotSave; a line of its own would report the failure twice.
                case FileOutcome::SaveFailed: ++counters.failed; break;
                case FileOutcome::WouldConvert:
                    session.status = status::kWouldConvert;
                    ++counters.converted;
                    break;
                default:
                    session.status = status::kConverted;
                    ++counters.converted;
                    if (facts && !options.backupDir.empty()) facts->backupCopy = copy;
                    break;
            }
        }
    }
    FinishRun(session, result, showResults);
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
        default: return {};  // a conversion or backup error has its line already
    }
    return Texte(entry, language);
}

void FinishRun(Session& session, RunResult& result, const std::function<void()>& showResults) {
    // Only the card run can get here with a total of 0.
    if (result.counters.total == 0) AddLine(result, text::kNoFilesFound, session.language);
    const std::string_view message = FinalMessage(session.status, session.language);
    if (!message.empty()) result.details.Add(message);
    // An empty std::function throws when called, hence the test. The call comes last so that the
    // callback finds the detail list complete.
    if (showResults) showResults();
}

}  // namespace morvane
