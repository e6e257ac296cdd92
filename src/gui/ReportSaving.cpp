/*
 * Takes a report from the choice of a file to the bytes on disk. The whole text is built in memory
 * first, then written through QSaveFile, whose temporary file replaces the target only at commit.
 */
#include "gui/ReportSaving.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <sstream>

namespace morvane {

SaveChoice ChooseSaveFileWithDialog(QWidget* parent, const QString& folder, const QStringList& filters) {
    QFileDialog dialog(parent, QString(), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // The second filter means JSON; with a single filter the form is Text.
    const bool json = filters.size() > 1 && dialog.selectedNameFilter() == filters[1];
    return {dialog.selectedFiles().constFirst(), json ? ReportForm::Json : ReportForm::Text};
}

QString WithSuffix(const QString& path, ReportForm form) {
    // A suffix already typed wins over the form: "run.log" stays for JSON too, while "run" becomes
    // "run.json".
    if (!QFileInfo(path).suffix().isEmpty()) return path;
    return path + (form == ReportForm::Json ? QStringLiteral(".json") : QStringLiteral(".txt"));
}

bool SaveReport(const RunReport& report, ReportForm form, const QString& path, QString& why) {
    std::ostringstream text;
    if (form == ReportForm::Json)
        WriteJsonReport(report, text);
    else
        WriteTextReport(report, text);
    const std::string bytes = text.str();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        // Read before cancelWriting, which puts its own error text in place of the reason.
        why = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace morvane
