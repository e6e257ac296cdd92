#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "runs/RunReport.h"

class QWidget;

namespace morvane {

// The two forms a report is saved in, in the order of the save dialog's filters.
enum class ReportForm { Text, Json };

// What the save dialog gave: the file, and the form whose filter was selected.
// An empty path: the user cancelled.
struct SaveChoice {
    QString path;
    ReportForm form = ReportForm::Text;
};

// Shows the save dialog: parent window, initial folder, one Qt filter per form.
using SaveChooser = std::function<SaveChoice(QWidget*, const QString& folder, const QStringList& filters)>;

// The dialog of the platform, asking before it replaces a file.
SaveChoice ChooseSaveFileWithDialog(QWidget* parent, const QString& folder, const QStringList& filters);

// `path` with the form's suffix when it has none: the filter chose the form,
// and the name should say it.
QString WithSuffix(const QString& path, ReportForm form);

// Writes the report in `form` to `path`, all or nothing: a file already there
// stays as it was unless the whole report could take its place. False with
// the system's reason when it could not.
bool SaveReport(const RunReport& report, ReportForm form, const QString& path, QString& why);

}  // namespace morvane
