#include "gui/UndoQuestion.h"

#include <QApplication>
#include <atomic>

#include "gui/FolderProgress.h"
#include "platform/PathText.h"
#include "runs/HistoryUndo.h"

#include "gui/UiText.h"
#include "runs/HistoryLines.h"
#include "runs/UndoWording.h"
#include "texts/HistoryTexts.h"

namespace morvane {

void AskAndUndo(QWidget* parent, const HistoryPlace& place, const RunRecord& run, Language language, const AskUser& ask,
                const TellUser& tell, const DoWork& doWork, const std::function<bool()>& stop) {
    const QString title = Qt8(HistoryTexte(HistoryText::UndoTitle, language));
    if (!ask(parent, title, Qt8(Fill(HistoryTexte(HistoryText::UndoQuestion, language), {DescribeRun(run, language)}))))
        return;
    UndoReport report;
    RunProgress progress;
    std::atomic<bool> cancelled{false};
    UndoOptions options;
    options.stop = [&] { return cancelled.load() || (stop && stop()); };
    options.progress = [&](const RestoredFile& file, std::size_t done, std::size_t total) {
        if (done == 1)
            for (std::size_t i = 0; i < total; ++i) progress.FileFound();
        progress.FileDone(ShownPath(file.path));
    };
    const auto undo = [&] { report = UndoRun(place, run.id, options); };
    if (doWork) {
        // On the run's thread; the window goes on and shows how far it has come.
        FolderProgress window(progress, language, [&] { cancelled = true; }, parent, DesktopText::UndoCounts);
        window.setWindowTitle(title);
        window.show();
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
