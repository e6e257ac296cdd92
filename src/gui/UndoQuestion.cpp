#include "gui/UndoQuestion.h"

#include <QApplication>

#include "gui/UiText.h"
#include "runs/HistoryLines.h"
#include "runs/UndoWording.h"
#include "texts/HistoryTexts.h"

namespace morvane {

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
    const UndoWords words = UndoText(report, run.id, language, UndoLayout::Window);
    tell(parent, title, Qt8(words.text), words.ok);
}

}  // namespace morvane
