#pragma once

#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "runs/HistoryRecord.h"
#include "runs/HistoryUndo.h"
#include "runs/RunHistory.h"
#include "texts/Texte.h"

namespace morvane {

// How the command line and the desktop program tell of runs and undos, in `language`:
// a run by its local start time, what it converted and its number of files;
std::string DescribeRun(const RunRecord& run, Language language);
// what became of one file, naming it;
std::string RestoreLine(const RestoredFile& file, Language language);
// the system's reason that goes with it, as a line of its own; empty when none;
std::string RestoreReason(const RestoredFile& file, Language language);
// why an undo did nothing at all (the run being undone by another, say); empty when it ran.
std::string UndoRefusal(const UndoReport& report, Language language);
// why the history folder was not read; empty when it was.
std::string HistoryRefusal(const HistoryPlace& place, const FileError& refused, Language language);
// the line a run ends with that removed older runs for the size limit, or that
// left the history over it to keep the newest runs not undone; one line, empty when neither.
std::string PrunedNotice(const RunHistory& history, Language language);
// the state of a listed run: "damaged, passed over (why)", "undone", "partly undone (N of M)", or empty.
std::string RunStateText(const RunRecord& run, Language language);
// a line of the record `record` (a run.json) that undo could not read, naming it;
std::string UnreadableLineText(const UnreadableLine& line, const std::filesystem::path& record, Language language);
// how many of the run's files hold their originals now (and how many lines could not be read).
std::string UndoSummary(const UndoReport& report, Language language);

}  // namespace morvane
