/*
 * Offers the forms a run report can be saved in and writes the report in the chosen one. The table
 * from ReportForms ties each form to its suffix, and its order also links the dialog's filters to
 * the forms. A save dialog gives a path and a form, FormOf and WithSuffix bring suffix and form
 * into agreement, and SaveReport builds the whole content in memory before it replaces the file.
 */
#include "gui/ReportSaving.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <sstream>

#include "gui/UiText.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "runs/FileWording.h"
#include "texts/ChangesWindowTexts.h"
#include "texts/ReportTexts.h"

namespace morvane {
namespace {

QString FilterText(ReportForm form, Language language) {
    if (form == ReportForm::Pdf) return Qt8(ChangesWindowTexte(ChangesWindowText::PdfFilter, language));
    return Qt8(ReportTexte(form == ReportForm::Json ? ReportText::JsonFilter : ReportText::TextFilter, language));
}

// The text report with the line ends of the platform's text files.
std::string WithLineEnds(const std::string& text) {
    const std::string_view end = TextLineEnd();
    if (end == "\n") return text;
    std::string out;
    // Room for one line break in 16 characters is set aside, so 1600 characters reserve 1700; a
    // text with more breaks still fits, as the string grows.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out.append(end);
        else out.push_back(c);
    }
    return out;
}

}  // namespace

// The order matters: ReportFilters lists its filters in it, and ChooseSaveFileWithDialog turns a
// filter's position back into a form.
const std::vector<ReportFormat>& ReportForms() {
    static const std::vector<ReportFormat> forms{{ReportForm::Text, "txt"}, {ReportForm::Json, "json"}, {ReportForm::Pdf, "pdf"}};
    return forms;
}

QStringList ReportFilters(Language language) {
    QStringList filters;
    for (const ReportFormat& format : ReportForms()) filters << FilterText(format.form, language);
    return filters;
}

SaveChoice ChooseSaveFileWithDialog(QWidget* parent, const QString& proposed, const QStringList& filters) {
    const QFileInfo place(proposed);
    QFileDialog dialog(parent, QString(), place.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setSizeGripEnabled(true);
    dialog.selectFile(place.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // The position counts only if `filters` has the order of ReportForms. A filter that is not
    // found gives -1 and falls back to Text.
    const qsizetype selected = filters.indexOf(dialog.selectedNameFilter());
    const auto& forms = ReportForms();
    const ReportForm form = selected >= 0 && std::size_t(selected) < forms.size() ? forms[std::size_t(selected)].form
                                                                                    : ReportForm::Text;
    return {dialog.selectedFiles().constFirst(), form};
}

// A known suffix wins over the selected filter, in any case of letters: "run.JSON" gives Json even
// with Text selected, while "run.log" keeps the selection.
ReportForm FormOf(const QString& path, ReportForm selected) {
    const QString suffix = QFileInfo(path).suffix();
    for (const ReportFormat& format : ReportForms())
        if (suffix.compare(QLatin1String(format.suffix), Qt::CaseInsensitive) == 0) return format.form;
    return selected;
}

// Whatever follows the last dot counts as a suffix: "run" becomes "run.pdf" for Pdf, but "run.v2"
// stays as it is.
QString WithSuffix(const QString& path, ReportForm form) {
    if (!QFileInfo(path).suffix().isEmpty()) return path;
    for (const ReportFormat& format : ReportForms())
        if (format.form == form) return path + u'.' + QLatin1String(format.suffix);
    return path;
}

QString ProposedReportName(RunKind kind, const QDateTime& started, Language language, ReportForm form) {
    const ReportText word = kind == RunKind::Card         ? ReportText::NameCard
                            : kind == RunKind::SingleFile ? ReportText::NameSingleFile
                                                          : ReportText::NameFolder;
    // The time is written without dots, since WithSuffix would take what follows one for a suffix
    // and add none.
    return WithSuffix(ProgramName() + u'-' + Qt8(ReportTexte(word, language)) + u'-' +
                          started.toString(QStringLiteral("yyyy-MM-dd-HHmmss")),
                      form);
}

// `path` is used as given, with no suffix added; `why` is set only on failure, and `facts` matters
// only for Pdf.
bool SaveReport(const RunReport& report, ReportForm form, const QString& path, Language language, QString& why,
                const RunFacts& facts) {
    std::ostringstream text;
    std::string bytes;
    if (form == ReportForm::Pdf) {
        // Made whole in memory first: a half-made document never reaches the disk.
        const QByteArray pdf = ServiceRecordPdf(report, facts, language);
        if (pdf.isEmpty()) {
            why = Qt8(ReasonText(FileError{.kind = FileError::Kind::System, .detail = "PDF"}, language));
            return false;
        }
        bytes.assign(pdf.constData(), std::size_t(pdf.size()));
    } else if (form == ReportForm::Json) {
        WriteJsonReport(report, text);
        bytes = text.str();
    } else {
        WriteTextReport(report, text);
        bytes = WithLineEnds(text.str());
    }
    FileError error;
    // Points into `bytes`, which must stay unchanged until the write has returned.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (ReplaceExclusive(PathFromText(QDir::toNativeSeparators(path).toStdString()), {data, bytes.size()}, {}, &error))
        return true;
    why = Qt8(ReasonText(error, language));
    return false;
}

}  // namespace morvane
