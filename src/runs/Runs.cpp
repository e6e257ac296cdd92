#include "runs/Runs.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/Drives.h"
#include "runs/DataFileWalker.h"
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

fs::path CardPath(std::string_view driveText, std::size_t index) {
    return CardEntryPath(driveText, CardFiles.at(index));
}

namespace {

// A path a run names and passes over before treating anything, in the words
// the batch has for it.
void AddProblemLine(BatchText text, std::string_view shown, Language language, RunResult& result,
                    const std::string& detail = {}) {
    std::string line = std::string(BatchTexte(text, language)) + std::string(shown);
    if (!detail.empty()) line += " (" + ShownText(detail) + ")";
    result.details.Add("");
    result.details.Add(line);
    ++result.problems;
}

// Copies of originals are never converted: with the history off they may be
// the only originals left, and a folder of them has a card's exact layout.
bool RefusedAsBackupCopies(const fs::path& path, std::string_view shown, Language language, RunResult& result) {
    if (!WithinBackupFolder(path)) return false;
    AddProblemLine(BatchText::BackupFolderSkipped, shown, language, result);
    return true;
}

// The folder the card's files are below: the drive's root, or the mount folder.
fs::path CardRoot(std::string_view driveText) { return CardPath(driveText, 0).parent_path().parent_path(); }

// A card that is not there (a drive without its medium, a mount folder that
// is gone) is named as a batch names a path not found, not taken for an empty
// card; a card that is, or holds, a folder of backup copies is refused whole.
bool CardRefused(std::string_view driveText, Language language, RunResult& result) {
    const std::string shown = ShownText(driveText);
    const fs::path root = CardRoot(driveText);
    std::error_code ec;
    const fs::file_status st = fs::status(root, ec);
    if (!fs::exists(st) && ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        AddProblemLine(BatchText::CannotExamine, shown, language, result, SystemCodeText(ec.value(), language));
        return true;
    }
    if (!fs::is_directory(st)) {
        AddProblemLine(BatchText::NotFound, shown, language, result);
        return true;
    }
    if (RefusedAsBackupCopies(root, shown, language, result)) return true;
    for (std::size_t i = 0; i < CardFiles.size(); ++i) {
        const fs::path path = CardPath(driveText, i);
        if (fs::exists(fs::symlink_status(path, ec))) RefusedAsBackupCopies(path, ShownPath(path), language, result);
    }
    return result.problems != 0;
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
    for (const std::string& line : CardFileWords(file, shown, language).lines) result.details.Add(line);
}

std::vector<CardRunFile> CardConvert(Session& session, std::string_view driveText, const FileOptions& options,
                                     RunResult& result, const std::function<bool()>& stop) {
    result.details.Clear();
    result.counters = {};
    result.problems = 0;
    if (CardRefused(driveText, session.language, result)) {
        FinishRun(status::kOk, session.language, result);
        return {};
    }
    // The six files are replaced together: one flush of the history for the
    // card, and one of each of its two folders.
    std::vector<PendingFile> files;
    std::vector<std::string> shown;
    files.reserve(CardFiles.size());
    for (std::size_t i = 0; i < CardFiles.size(); ++i) {
        if (i > 0 && stop && stop()) break;
        const fs::path path = CardPath(driveText, i);
        shown.push_back(ShownPath(path));
        if (HeldInGroup(files, path)) CommitFiles(files, options);
        files.push_back(PrepareFile(session, path, shown.back(), options));
    }
    CommitFiles(files, options);
    std::vector<CardRunFile> done;
    done.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        AddListedFile(files[i].result, shown[i], session.language, result);
        done.push_back({std::move(files[i].result), CardPath(driveText, i), std::move(shown[i])});
    }
    // The per-file lines say what happened; a card run has no final message.
    FinishRun(status::kOk, session.language, result);
    return done;
}

std::vector<CardRunFile> CardConvert(Session& session, std::string_view driveText, RunResult& result) {
    return CardConvert(session, driveText, FileOptions{}, result);
}

FileResult DateiConvert(Session& session, std::string_view fileText, const FileOptions& options, RunResult& result) {
    result.details.Clear();
    result.counters = {};
    result.problems = 0;
    const fs::path path = PathFromText(fileText);
    const std::string shown = ShownText(fileText);
    if (RefusedAsBackupCopies(path, shown, session.language, result)) {
        FinishRun(status::kOk, session.language, result);
        return FileResult{};
    }
    FileResult file = TreatFile(session, path, shown, options);
    // Here a file that is not there ends as one that cannot be opened: "file not found".
    if (file.outcome == FileOutcome::NotThere) file.outcome = FileOutcome::CannotOpen;
    CountFile(file, result.counters);
    for (const std::string& line : SingleFileWords(file, shown, session.language).lines) result.details.Add(line);
    return file;
}

FileResult DateiConvert(Session& session, std::string_view fileText, RunResult& result) {
    return DateiConvert(session, fileText, FileOptions{}, result);
}

void FinishRun(RunStatus finalStatus, Language language, RunResult& result) {
    if (result.counters.total == 0) result.details.Add(Texte(text::kNoFilesFound, language));
    const std::string_view message = FinalMessage(finalStatus, language);
    if (!message.empty()) result.details.Add(message);
}

}  // namespace morvane
