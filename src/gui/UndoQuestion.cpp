#include "gui/UndoQuestion.h"

#include <QApplication>
#include <QStringList>

#include "runs/Runs.h"
#include "texts/HistoryTexts.h"

namespace morvane {
namespace {

QString Qt8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

void AskAndUndo(QWidget* parent, const HistoryPlace& place, const RunRecord& run, Language language, const AskUser& ask,
                const TellUser& tell, const DoWork& doWork) {
    const QString title = Qt8(HistoryTexte(HistoryText::UndoTitle, language));
    if (!ask(parent, title, Qt8(Fill(HistoryTexte(HistoryText::UndoQuestion, language), {DescribeRun(run, language)}))))
        return;
    UndoReport report;
    const auto undo = [&] { report = UndoRun(place, run.id); };
    if (doWork) {
        doWork(undo);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        undo();
        QApplication::restoreOverrideCursor();
    }
    // Another Morvane may have removed the run since it was listed.
    if (!report.found && !report.refused) {
        tell(parent, title, Qt8(std::string(HistoryTexte(HistoryText::RunNotFound, language)) + run.id), false);
        return;
    }
    if (const std::string refusal = UndoRefusal(report, language); !refusal.empty()) {
        tell(parent, title, Qt8(refusal), false);
        return;
    }
    QStringList lines{Qt8(UndoSummary(report, language)), QString()};
    for (const RestoredFile& file : report.files) {
        lines << Qt8(RestoreLine(file, language));
        if (const std::string reason = RestoreReason(file, language); !reason.empty()) lines << Qt8(reason);
    }
    if (report.recordFailed)
        lines << Qt8(HistoryTexte(HistoryText::RecordFailed, language)) + Qt8(PathText(place.root / run.id));
    tell(parent, title, lines.join(u'\n'), report.Complete() && !report.recordFailed);
}

}  // namespace morvane
