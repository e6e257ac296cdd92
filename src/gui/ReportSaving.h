#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "gui/ServiceRecord.h"
#include "runs/RunReport.h"
#include "runs/Runs.h"

class QWidget;

namespace morvane {

// The forms a report is saved in, in the order of the save dialog's filters.
enum class ReportForm { Text, Json, Pdf };

// A form's suffix and its filter text in `language`. A new form is one more
// row of ReportForms and a writer in SaveReport.
struct ReportFormat {
    ReportForm form;
    const char* suffix;  // without the dot
};
const std::vector<ReportFormat>& ReportForms();
QStringList ReportFilters(Language language);

// What the save dialog gave: the file, and the form whose filter was selected.
// An empty path: the user cancelled.
struct SaveChoice {
    QString path;
    ReportForm form = ReportForm::Text;
};

// Shows the save dialog: parent window, the file proposed (its folder and
// name), one Qt filter per form.
using SaveChooser = std::function<SaveChoice(QWidget*, const QString& proposed, const QStringList& filters)>;

// The dialog of the platform, asking before it replaces a file.
SaveChoice ChooseSaveFileWithDialog(QWidget* parent, const QString& proposed, const QStringList& filters);

// The form a typed suffix names ("x.json" is JSON whatever filter was
// selected); the selected one where the suffix names none.
ReportForm FormOf(const QString& path, ReportForm selected);

// `path` with the form's suffix when it has none: the filter chose the form,
// and the name should say it.
QString WithSuffix(const QString& path, ReportForm form);

// The name proposed for a run's report: the program, the kind of run, the
// date and time it started, e.g. "Morvane-Speicherkarte-2026-12-19-173005.txt".
QString ProposedReportName(RunKind kind, const QDateTime& started, Language language, ReportForm form);

// Writes the report in `form` to `path`, all or nothing, as a data file is
// converted: a file already there stays as it was unless the whole report
// could take its place, keeps its owner, permissions and ACL, and a link is
// written through to its target. False with the system's reason, in
// `language`, when it could not. The PDF form is the run's service record,
// in `language`, with what `facts` says of the run.
bool SaveReport(const RunReport& report, ReportForm form, const QString& path, Language language, QString& why,
                const RunFacts& facts = {});

}  // namespace morvane
