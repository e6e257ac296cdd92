/*
 * Turns the report of an undo into one text and a success flag. A run not found or an undo refused
 * ends early with a single message, because everything after that tells about the run's files.
 * Otherwise the lines about the files are gathered first, and the layout then decides whether the
 * summary goes above or below them.
 */
#include "runs/UndoWording.h"

#include <vector>

#include "platform/PathText.h"
#include "runs/HistoryLines.h"
#include "texts/HistoryTexts.h"

namespace morvane {

namespace {

// The break goes before each line but the first, so an empty entry becomes a blank line: "a", "",
// "b" gives a and b with one blank line between them.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

}  // namespace

UndoWords UndoText(const UndoReport& report, std::string_view askedId, Language language, UndoLayout layout) {
    // Another Morvane may have removed the run since it was listed; the id as
    // typed may hold anything, so it is shown escaped.
    if (!report.found && !report.refused)
        return {std::string(HistoryTexte(HistoryText::RunNotFound, language)) + ShownText(askedId), false};
    if (std::string refusal = UndoRefusal(report, language); !refusal.empty()) return {std::move(refusal), false};

    std::vector<std::string> files;
    for (const RestoredFile& file : report.files) {
        files.push_back(RestoreLine(file, language));
        if (!file.written.empty())
            files.push_back(std::string(HistoryTexte(HistoryText::WrittenAt, language)) + ShownPath(file.written));
        if (std::string reason = RestoreReason(file, language); !reason.empty()) files.push_back(std::move(reason));
    }
    for (const UnreadableLine& line : report.run.unreadable)
        files.push_back(UnreadableLineText(line, report.folder / report.run.id / "run.json", language));
    // Tells how many files of the run have no report: 10 in the run and 7 reported give 3. The
    // subtraction is unsigned, so it relies on there being no more reports than files.
    if (report.stopped)
        files.push_back(Fill(HistoryTexte(HistoryText::UndoStopped, language),
                             {std::to_string(report.run.files.size() - report.files.size())}));
    if (report.recordFailed) {
        const std::filesystem::path record = report.folder / report.run.id;
        // A terminal is driven by what it is sent; a message box is not.
        files.push_back(std::string(HistoryTexte(HistoryText::RecordFailed, language)) +
                        (layout == UndoLayout::Console ? ShownPath(record) : PathText(record)));
    }
    const std::string summary = UndoSummary(report, language);
    std::vector<std::string> lines;
    if (layout == UndoLayout::Console) {
        lines = {report.run.id + "  " + DescribeRun(report.run, language), ""};
        lines.insert(lines.end(), files.begin(), files.end());
        lines.insert(lines.end(), {"", summary});
    } else {
        lines = {summary, ""};
        lines.insert(lines.end(), files.begin(), files.end());
    }
    // A record that could not be written makes the result false even when the report is complete.
    return {Joined(lines), report.Complete() && !report.recordFailed};
}

}  // namespace morvane
