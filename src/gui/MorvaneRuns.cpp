// The runs started from the main window: card, single file, folder and undo,
// each on a thread of its own while the window goes on.
#include "gui/MorvaneForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QToolButton>
#include <exception>

#include "gui/BackgroundRun.h"
#include "gui/ChangesForm.h"
#include "gui/ErgebnisForm.h"
#include "gui/FolderProgress.h"
#include "gui/FolderRun.h"
#include "gui/HistoryForm.h"
#include "gui/PathInput.h"
#include "gui/UiText.h"
#include "runs/HistoryGuard.h"
#include "runs/HistoryList.h"
#include "texts/ReportTexts.h"

namespace morvane {

// The run goes on a thread of its own while the window goes on: it repaints,
// shows the busy cursor and keeps the controls that would start another run
// disabled. The results window opens, modal, when the run is over.
bool MorvaneForm::Run(RunKind kind, const std::string& named, const RunWork& work,
                      const std::function<std::unique_ptr<QWidget>()>& showProgress) {
    if (running_) return false;
    const bool check = checkOnly_->isChecked();
    // For the name Save report proposes.
    reportKind_ = kind;
    reportStarted_ = QDateTime::currentDateTime();
    reportCheckOnly_ = check;
    reportNamed_ = named;
    // A check writes nothing, so it has nothing to keep.
    HistoryGuard history =
        keepHistory_ && !check ? HistoryGuard(services_.historyPlace(), kind, {named}) : HistoryGuard();
    FileOptions options;
    options.history = history.get();
    options.treatment = check ? Treatment::Check : Treatment::Convert;
    options.holdWait = services_.holdWait;
    // The run works on copies: the window may switch its language meanwhile.
    Session runSession = session_;
    RunResult result;
    stopRequested_ = false;
    const std::function<bool()> stop = [this] { return stopRequested_.load(); };
    SetRunning(true);
    std::unique_ptr<QWidget> progress = showProgress ? showProgress() : nullptr;
    QString failure;
    try {
        RunInBackground([&] {
            // The run is over once its results show: it can be undone from then
            // on. Closing the record prunes older runs, which takes its time too.
            try {
                work(runSession, options, result, stop);
            } catch (...) {
                history.Finish();
                throw;
            }
            history.Finish();
        });
    } catch (const std::exception& error) {
        // The run ends where the error arose; the user is told, the program goes on.
        failure = QString::fromLocal8Bit(error.what());
    }
    progress.reset();
    const Language language = session_.language;
    session_ = std::move(runSession);
    session_.language = language;
    if (check) {
        // Said first, before any line that could be read as a conversion.
        DetailList lines;
        lines.Add(UiText(DesktopText::NothingWritten, language).toStdString());
        for (const std::string& line : result.details.Lines()) lines.Add(line);
        result.details = std::move(lines);
    }
    // Without the history nothing can bring the originals back: said first, as a check's notice is.
    const bool notUndoable = !check && !keepHistory_;
    if (notUndoable) {
        DetailList lines;
        lines.Add(UiText(DesktopText::NotUndoable, language).toStdString());
        for (const std::string& line : result.details.Lines()) lines.Add(line);
        result.details = std::move(lines);
    }
    // Older runs removed for the size limit are told with the results.
    // A line of its own after a blank one, as every line about the whole run.
    if (const std::string notice = history.Notice(language); !notice.empty()) {
        result.details.Add("");
        result.details.Add(notice);
    }
    result_ = std::move(result);
    SetRunning(false);
    if (closeRequested_) {
        close();
        return false;
    }
    if (!failure.isEmpty()) {
        QMessageBox::critical(this, ProgramName(), failure);
        return false;
    }
    if (results_) {
        results_->SetNothingWritten(check);
        results_->SetNotUndoable(notUndoable);
    }
    if (showResults_) showResults_();
    return true;
}

void MorvaneForm::SetRunning(bool running) {
    running_ = running;
    for (QAction* action : {speicherkarte_, einzelneDatei_, folder_, history_, showChanges_}) action->setEnabled(!running);
    // The report of the run before is not saved while another goes.
    saveReport_->setEnabled(!running && reportKept_);
    speedButton1_->setEnabled(!running);
    speedButton2_->setEnabled(!running);
    if (running)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
    UpdateUndoItem();
}

void MorvaneForm::CardConvert() {
    if (running_) return;
    const std::string drive = driveText_->TakePath().toStdString();
    // An empty field would name the file system's root (or the current folder).
    if (drive.empty()) {
        services_.tell(this, ProgramName(), UiText(DesktopText::NoCardDrive, session_.language), false);
        driveComboBox_->setFocus();
        return;
    }
    // The report is kept as the run goes, for File > Save report.
    auto kept = std::make_shared<RunReport>();
    const bool done = Run(RunKind::Card, drive,
        [drive, kept](Session& session, const FileOptions& options, RunResult& result, const std::function<bool()>& stop) {
            kept->language = session.language;
            for (const CardRunFile& file : morvane::CardConvert(session, drive, options, result, stop))
                // As the detail list, which names no card file that is not there.
                if (file.result.outcome != FileOutcome::NotThere)
                    kept->files.push_back(ListedFileReport(file.result, file.path, file.shown, kept->language));
        });
    kept->result = result_;  // as the results window showed it
    KeepReport(done ? std::optional<RunReport>(std::move(*kept)) : std::nullopt);
}

void MorvaneForm::DateiConvert() {
    if (running_) return;
    const std::string file = dateiNameEdit_->TakePath().toStdString();
    auto kept = std::make_shared<RunReport>();
    const bool done = Run(RunKind::SingleFile, file,
        [file, kept](Session& session, const FileOptions& options, RunResult& result, const std::function<bool()>&) {
            kept->language = session.language;
            FileResult treated = morvane::DateiConvert(session, file, options, result);
            // The lines as `convert FILE` gives them, with the system's reason as a line of its own.
            kept->files.push_back(SingleFileReportOf(std::move(treated), session.language, file, result));
        });
    kept->result = result_;
    KeepReport(done ? std::optional<RunReport>(std::move(*kept)) : std::nullopt);
}

// A run that ended in an error leaves no report: saving an earlier run's
// instead would pass it off as this one's.
void MorvaneForm::KeepReport(std::optional<RunReport> report) {
    reportKept_ = report.has_value();
    saveReport_->setEnabled(reportKept_);
    report_ = report ? std::move(*report) : RunReport{};
}

void MorvaneForm::FolderConvert() {
    if (running_) return;
    const Language language = session_.language;
    const QString chosen = services_.chooseFolder(this, UiText(DesktopText::FolderTitle, language), openDir_);
    if (chosen.isEmpty()) return;
    const std::string folder = QDir::toNativeSeparators(chosen).toStdString();
    RunProgress progress;
    auto kept = std::make_shared<RunReport>();
    const bool done = Run(
        RunKind::Batch, folder,
        [folder, &progress, kept](Session& session, const FileOptions& options, RunResult& result,
                                  const std::function<bool()>& stop) {
            ConvertFolder(PathFromText(folder), options, session.language, result, progress, stop, kept.get());
        },
        [this, &progress, language]() -> std::unique_ptr<QWidget> {
            auto window = std::make_unique<FolderProgress>(
                progress, language, [this] { stopRequested_ = true; }, this);
            window->show();
            return window;
        });
    kept->result = result_;
    KeepReport(done ? std::optional<RunReport>(std::move(*kept)) : std::nullopt);
}

void MorvaneForm::UndoLastRun() {
    if (running_) return;
    const HistoryPlace place = services_.historyPlace();
    stopRequested_ = false;
    // Closing the window ends the undo after the files in hand, as it ends a run.
    if (const auto run = NewestUndoable(place))
        AskAndUndo(this, place, *run, session_.language, services_.confirm, services_.tell, BackgroundWork(),
                   [this] { return stopRequested_.load(); });
    UpdateUndoItem();
    if (closeRequested_) close();
}

// Putting back the files of a large run takes a while: the window goes on meanwhile.
DoWork MorvaneForm::BackgroundWork() {
    return [this](const std::function<void()>& work) {
        SetRunning(true);
        try {
            RunInBackground(work);
        } catch (...) {
            SetRunning(false);
            throw;
        }
        SetRunning(false);
    };
}

void MorvaneForm::ShowHistory() {
    if (running_) return;
    HistoryForm window(session_.language, services_.historyPlace(), services_.confirm, services_.tell, this,
                       BackgroundWork());
    window.exec();
    UpdateUndoItem();
}

// The last run's files as its report has them; before any run, the history's newest.
void MorvaneForm::ShowChanges() {
    if (running_) return;
    const HistoryPlace place = services_.historyPlace();
    RunChangeSource source;
    if (reportKept_) {
        source = RunChangeSource::OfReport(report_, reportCheckOnly_, place);
    } else {
        for (RunRecord& run : ListRuns(place))
            if (!run.Damaged()) {
                source = RunChangeSource::OfHistoryRun(place, std::move(run));
                break;
            }
    }
    ChangesForm window(session_.language, std::move(source), this);
    window.exec();
}

// A run going is ended after the file in hand, and the window closes then:
// a file is never left half-treated, and the run's history is kept.
void MorvaneForm::closeEvent(QCloseEvent* event) {
    if (running_) {
        closeRequested_ = true;
        stopRequested_ = true;
        event->ignore();
        return;
    }
    SaveSettings();
    event->accept();
}

}  // namespace morvane
