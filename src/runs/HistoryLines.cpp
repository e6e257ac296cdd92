/*
 * Turns the records and reports of the history into text for the user, in the language asked for.
 * The public functions pick a phrase from the history texts and fill in numbers, ids, times and
 * paths; the helpers before them word the parts, such as a run's source, a size or the cause of
 * damage. Nothing is written or changed here, and an empty string means there is nothing to tell.
 * Paths, drive texts and reasons placed inside a line are escaped first.
 */
#include "runs/HistoryLines.h"

#include <cstdio>

#include "platform/PathText.h"
#include "platform/UserData.h"
#include "runs/FileWording.h"
#include "texts/HistoryTexts.h"

namespace morvane {

namespace {

std::string LocalTimeText(std::time_t when) {
    const std::tm local = LocalTime(when);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01. The size given to
    // snprintf cuts the text rather than overrun the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// A drive text and the paths come from what a user typed, and the record from
// a file on disk: shown escaped, so that neither forges a line nor drives the terminal.
std::string RunWhat(const RunRecord& run, Language language) {
    std::string what;
    switch (run.kind) {
        // A card run is told by its drive text and returns here; the other kinds only choose their
        // opening words and go on to the list of paths.
        case RunKind::Card: return std::string(HistoryTexte(HistoryText::KindCard, language)) + ShownText(run.drive);
        case RunKind::SingleFile: what = HistoryTexte(HistoryText::KindSingleFile, language); break;
        case RunKind::Batch: what = HistoryTexte(HistoryText::KindBatch, language); break;
    }
    for (std::size_t i = 0; i < run.paths.size(); ++i) what += (i > 0 ? ", " : "") + ShownText(run.paths[i]);
    return what;
}

// Leaving out a default lets the compiler warn when a new outcome has no line. CannotWrite, and a
// value outside the enum, end at the last return.
HistoryText LineOf(RestoreOutcome outcome) {
    switch (outcome) {
        case RestoreOutcome::Restored: return HistoryText::Restored;
        case RestoreOutcome::AlreadyRestored: return HistoryText::AlreadyRestored;
        case RestoreOutcome::Changed: return HistoryText::Changed;
        case RestoreOutcome::Missing: return HistoryText::Missing;
        case RestoreOutcome::CopyDoesNotVerify: return HistoryText::CopyDoesNotVerify;
        case RestoreOutcome::CannotOpen: return HistoryText::CannotOpen;
        case RestoreOutcome::NotFlushed: return HistoryText::NotFlushed;
        case RestoreOutcome::CannotWrite: break;
    }
    return HistoryText::CannotWrite;
}

// 500,000,000 bytes as "500 MB".
std::string SizeText(std::uintmax_t bytes) {
    char text[32];
    // Only whole millions are shortened, so the text stays exact: 1,500,000 gives "1500000 bytes".
    if (bytes >= 1'000'000 && bytes % 1'000'000 == 0)
        std::snprintf(text, sizeof text, "%ju MB", bytes / 1'000'000);
    else
        std::snprintf(text, sizeof text, "%ju bytes", bytes);
    return text;
}

// Why a damaged run is damaged, in the user's words where this program has them.
std::string DamageText(const RunRecord& run, Language language) {
    // Each known cause has its own phrase; Other falls through to the text the reader left in
    // run.damaged, escaped.
    switch (run.damage) {
        case RunDamage::RecordEmpty: return std::string(HistoryTexte(HistoryText::RecordEmpty, language));
        case RunDamage::HeadCutShort: return std::string(HistoryTexte(HistoryText::RecordHeadCutShort, language));
        case RunDamage::NoDescription: return std::string(HistoryTexte(HistoryText::NoDescription, language));
        case RunDamage::FormatUnknown:
            return Fill(HistoryTexte(HistoryText::FormatUnknown, language), {std::to_string(run.format)});
        case RunDamage::NoKind: return std::string(HistoryTexte(HistoryText::NoKind, language));
        case RunDamage::FormatAsLines:
            return Fill(HistoryTexte(HistoryText::FormatAsLines, language), {std::to_string(run.format)});
        case RunDamage::NoFileList: return std::string(HistoryTexte(HistoryText::NoFileList, language));
        case RunDamage::NotARunRecord: return std::string(HistoryTexte(HistoryText::NotARunRecord, language));
        case RunDamage::FolderUntrusted:
            return Fill(HistoryTexte(HistoryText::FolderUntrusted, language),
                        {ShownText(CauseText(run.damageError, language))});
        // Takes the first of three that has words: the cause, the general reason, then a fixed
        // phrase, so the message does not end without a why.
        case RunDamage::RecordUnreadable: {
            std::string why = CauseText(run.damageError, language);
            if (why.empty()) why = ReasonText(run.damageError, language);
            if (why.empty()) why = HistoryTexte(HistoryText::RecordCannotBeRead, language);
            return Fill(HistoryTexte(HistoryText::RecordUnreadable, language), {ShownText(why)});
        }
        case RunDamage::LineTooLong:
            return Fill(HistoryTexte(HistoryText::LineTooLong, language),
                        {std::to_string(run.damageLine), std::to_string(run.damageError.number)});
        case RunDamage::Other: break;
    }
    return ShownText(run.damaged);
}

// "3, 7, 12", the first few of them: a record spoilt throughout is named, not copied out.
std::string LineNumbers(const std::vector<UnreadableLine>& lines) {
    constexpr std::size_t kShown = 5;
    std::string text;
    // With seven unreadable lines the first five numbers are listed and ", …" follows; with
    // exactly five nothing is added.
    for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) text += (i > 0 ? ", " : "") + std::to_string(lines[i].number);
    if (lines.size() > kShown) text += ", …";
    return text;
}

}  // namespace

std::string DescribeRun(const RunRecord& run, Language language) {
    // FileCount also works on a run read as a summary, so a listing need not load the files.
    const std::string count = Fill(HistoryTexte(HistoryText::FileCount, language), {std::to_string(run.FileCount())});
    return Fill(HistoryTexte(HistoryText::RunLine, language),
                {LocalTimeText(run.StartedAt()), RunWhat(run, language), count});
}

std::string RestoreLine(const RestoredFile& file, Language language) {
    return std::string(HistoryTexte(LineOf(file.outcome), language)) + ShownPath(file.path);
}

// Kept apart from RestoreLine so that a caller can leave the line out when there is no reason,
// instead of printing an empty one.
std::string RestoreReason(const RestoredFile& file, Language language) {
    const std::string reason = ReasonText(file.error, language);
    return reason.empty() ? std::string() : ReasonLine(reason, language);
}

// The order matters: a folder that was refused comes before anything about the run, and damage
// before the locks. Empty means that none of these stopped the undo.
std::string UndoRefusal(const UndoReport& report, Language language) {
    // HistoryRefusal uses only the root of the place, so the other members stay empty.
    if (report.refused) return HistoryRefusal(HistoryPlace{report.folder, {}, {}}, report.refused, language);
    if (report.run.Damaged())
        return Fill(HistoryTexte(HistoryText::RunDamaged, language), {report.run.id}) + DamageText(report.run, language);
    if (report.stillRunning) return Fill(HistoryTexte(HistoryText::RunStillRunning, language), {report.run.id});
    if (!report.lockError) return {};
    // Busy means another holder has the lock, which needs no system reason; any other lock failure
    // gets its reason on a second line when there is one.
    if (report.lockError.kind == FileError::Kind::Busy)
        return Fill(HistoryTexte(HistoryText::RunBusy, language), {report.run.id});
    std::string text = Fill(HistoryTexte(HistoryText::RunNotLocked, language), {report.run.id});
    const std::string reason = ReasonText(report.lockError, language);
    if (!reason.empty()) text += "\n" + ReasonLine(reason, language);
    return text;
}

std::string UnreadableLineText(const UnreadableLine& line, const std::filesystem::path& record, Language language) {
    return Fill(HistoryTexte(HistoryText::LineUnreadable, language), {std::to_string(line.number)}) + ShownPath(record);
}

std::string UndoSummary(const UndoReport& report, Language language) {
    // Unreadable lines are given as a number of their own, beside the files restored and the files
    // counted.
    if (!report.run.unreadable.empty())
        return Fill(HistoryTexte(HistoryText::SummaryUnreadable, language),
                    {std::to_string(report.run.RestoredCount()), std::to_string(report.run.FileCount()),
                     std::to_string(report.run.unreadable.size())});
    return Fill(HistoryTexte(HistoryText::Summary, language),
                {std::to_string(report.run.RestoredCount()), std::to_string(report.run.FileCount())});
}

std::string HistoryRefusal(const HistoryPlace& place, const FileError& refused, Language language) {
    // No error gives no text, so callers need not test first.
    if (!refused) return {};
    return Fill(HistoryTexte(HistoryText::NotTrusted, language), {ShownPath(place.root), ShownText(ReasonText(refused, language))});
}

// Words one of four results: over the limit with or without removals, removals alone, or nothing.
std::string PrunedNotice(const RunHistory& history, Language language) {
    const PruneOutcome pruned = history.Pruned();
    const std::string limit = SizeText(history.Limits().maxBytes);
    if (pruned.keptOverLimit > 0) {
        // Rounded up: a history over its limit never reads as within it.
        const std::uintmax_t held = pruned.bytesLeft;
        // 500,000,001 bytes held against a limit of 500 MB reads "501 MB"; plain division would
        // print 500 MB for both. Below a million the exact bytes are shown.
        const std::string heldText =
            held >= 1'000'000 ? std::to_string((held + 999'999) / 1'000'000) + " MB" : SizeText(held);
        const std::string kept = std::to_string(pruned.keptOverLimit);
        if (pruned.removedForSize == 0) return Fill(HistoryTexte(HistoryText::OverLimit, language), {heldText, limit, kept});
        return Fill(HistoryTexte(HistoryText::PrunedOverLimit, language),
                    {std::to_string(pruned.removedForSize), heldText, limit, kept});
    }
    if (pruned.removedForSize == 0) return {};
    return Fill(HistoryTexte(HistoryText::PrunedForSize, language), {std::to_string(pruned.removedForSize), limit});
}

std::string RunStateText(const RunRecord& run, Language language) {
    // Damage to the whole run hides any other state, since its counts cannot be relied on.
    if (run.Damaged())
        return std::string(HistoryTexte(HistoryText::Damaged, language)) + " (" + DamageText(run, language) + ")";
    std::string state;
    if (run.PartlyDamaged()) state = Fill(HistoryTexte(HistoryText::PartlyDamaged, language), {LineNumbers(run.unreadable)});
    // An undone run with unreadable lines shows only the damage: those lines may name files that
    // were not put back, so "undone" would claim too much.
    if (run.Undone()) return state.empty() ? std::string(HistoryTexte(HistoryText::Undone, language)) : state;
    // Joined to the damage by "; " when both hold. With 3 of 10 files restored the numbers filled
    // in are 3 and 10; with none restored nothing is added.
    if (run.RestoredCount() > 0)
        state += (state.empty() ? "" : "; ") + Fill(HistoryTexte(HistoryText::PartlyUndone, language),
                                                    {std::to_string(run.RestoredCount()), std::to_string(run.FileCount())});
    return state;
}

}  // namespace morvane
