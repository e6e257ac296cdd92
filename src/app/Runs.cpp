#include "app/Runs.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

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

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

#ifndef _WIN32
// The entry of `folder` named `name`, found whatever its case (a card copied to
// a disk that tells case apart). The exact name wins; otherwise the first match
// in name order, so that the choice is stable.
std::string FindEntry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::exists(folder / name, ec)) return name;
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (EqualsIgnoringCase(candidate, name)) matches.push_back(std::move(candidate));
    }
    if (matches.empty()) return name;
    return *std::min_element(matches.begin(), matches.end());
}
#endif

}  // namespace

std::string PathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path PathFromText(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

fs::path CardPath(std::string_view driveText, std::size_t index) {
    const std::string_view entry = CardFiles.at(index);
#ifdef _WIN32
    std::string text(driveText);
    text.append(entry);
    return PathFromText(text);
#else
    std::string text(driveText);
    fs::path folder = text.empty() ? fs::path("/") : PathFromText(text);
    std::size_t start = 1;  // past the leading separator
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
    RunCounters& counters = result.counters;
    const std::string shown = PathText(path);
    LoadImage(session, path);
    if (session.status == status::kCannotOpen && !PathExists(path)) return FileOutcome::NotThere;

    result.details.Add("");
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
    if (!Migrate(session)) {
        ++counters.failed;
        AddLine(result, text::kErrorConverting, session.language, shown);
        return FileOutcome::ConversionFailed;
    }
    SaveImage(session, path);
    if (session.status != status::kOk) {
        ++counters.failed;
        AddLine(result, text::kErrorSaving, session.language, shown);
        return FileOutcome::SaveFailed;
    }
    ++counters.converted;
    AddLine(result, text::kConversionOk, session.language);
    return FileOutcome::Converted;
}

void CardConvert(Session& session, std::string_view driveText, RunResult& result,
                 const std::function<void()>& showResults) {
    result.details.Clear();
    result.counters = {};
    session.status = status::kOk;
    for (std::size_t i = 0; i < CardFiles.size(); ++i) ConvertListedFile(session, CardPath(driveText, i), result);
    // The per-file lines say what happened; a card run has no final message.
    session.status = status::kOk;
    FinishRun(session, result, showResults);
}

void DateiConvert(Session& session, std::string_view fileText, RunResult& result,
                  const std::function<void()>& showResults) {
    RunCounters& counters = result.counters;
    result.details.Clear();
    result.details.Add("");
    counters = {};
    session.status = status::kOk;

    const fs::path path = PathFromText(fileText);
    LoadImage(session, path);
    ++counters.total;
    if (session.status == status::kCannotOpen) {
        ++counters.failed;
    } else {
        if (session.status != status::kShortFile) {
            CountKind(session, counters);
            ReportHeader(session, fileText, result.details);
        }
        if (session.status != status::kOk) {
            ++counters.failed;
        } else if (session.header.versionCode >= kStage60) {
            session.status = status::kUpToDate;
            ++counters.upToDate;
        } else if (!Migrate(session)) {
            ++counters.failed;
            AddLine(result, text::kErrorConverting, session.language, fileText);
        } else {
            SaveImage(session, path);
            if (session.status == status::kOk) {
                session.status = status::kConverted;
                ++counters.converted;
            } else {
                ++counters.failed;
            }
        }
    }
    FinishRun(session, result, showResults);
}

void FinishRun(Session& session, RunResult& result, const std::function<void()>& showResults) {
    if (result.counters.total == 0) AddLine(result, text::kNoFilesFound, session.language);
    int entry = -1;
    switch (session.status) {
        case status::kUpToDate: entry = text::kAlreadyCurrent; break;
        case status::kConverted: entry = text::kConversionSuccessful; break;
        case status::kShortFile: entry = text::kWrongLength; break;
        case status::kChecksumError: entry = text::kChecksumError; break;
        case status::kUnknownKind: entry = text::kFormatError; break;
        case status::kCannotOpen: entry = text::kFileNotFound; break;
        case status::kCannotSave: entry = text::kWriteError; break;
        default: break;  // a conversion error has its line already
    }
    if (entry >= 0) AddLine(result, entry, session.language);
    if (showResults) showResults();
}

}  // namespace morvane
