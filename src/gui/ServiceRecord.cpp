#include "gui/ServiceRecord.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <sstream>

#include "MorvaneVersion.h"
#include "gui/ChangesForm.h"
#include "gui/UiText.h"
#include "image/DataImage.h"
#include "image/HeaderReport.h"
#include "platform/PathText.h"
#include "texts/ChangesTexts.h"
#include "texts/ChangesWindowTexts.h"
#include "texts/HistoryWindowTexts.h"

namespace morvane {
namespace {

QString Escaped(std::string_view text) { return Qt8(text).toHtmlEscaped(); }

class Html {
public:
    explicit Html(Language language) : language_(language) {}
    QString Word(ChangesWindowText text) const { return Escaped(ChangesWindowTexte(text, language_)); }
    void Add(const QString& html) { html_ += html; }
    // One row of a two-column table of facts.
    void Fact(ChangesWindowText caption, const QString& value) {
        html_ += QStringLiteral("<tr><td class=\"c\">") + Word(caption) + QStringLiteral("</td><td>") + value +
                 QStringLiteral("</td></tr>");
    }
    QString Text() const { return html_; }

private:
    Language language_;
    QString html_;
};

QString Version(std::uint8_t major, std::uint8_t minor) {
    return Escaped(Cp1252Char(major)) + u'.' + Escaped(Cp1252Char(minor));
}

QString KindOfRun(RunKind kind, Language language) {
    const HistoryWindowText text = kind == RunKind::Card         ? HistoryWindowText::KindCard
                                   : kind == RunKind::SingleFile ? HistoryWindowText::KindSingleFile
                                                                 : HistoryWindowText::KindBatch;
    return Escaped(HistoryWindowTexte(text, language));
}

// The label of a module code without the tabs that align it in the detail list.
QString ModuleName(std::uint8_t code) { return Escaped(ModuleLabel(code)).trimmed(); }

// The data version after the run: the version digits the conversion wrote, the ones read where it wrote none.
QString VersionAfter(const FileFacts& facts, const std::vector<FieldChange>& changes) {
    std::uint8_t major = facts.majorDigit, minor = facts.minorDigit;
    for (const FieldChange& change : changes) {
        if (change.offset == block::kMajorDigit && change.size() == 1) major = change.after[0];
        if (change.offset == block::kMinorDigit && change.size() == 1) minor = change.after[0];
    }
    return Version(major, minor);
}

QString Document(const RunReport& report, const RunFacts& facts, const RunChangeSource& source, Language language) {
    Html html(language);
    html.Add(QStringLiteral("<html><head><style>"
                            "body { font-size: 10pt; } h1 { font-size: 16pt; } h2 { font-size: 13pt; }"
                            "h3 { font-size: 11pt; margin-top: 10px; } td { padding: 1px 14px 1px 0; }"
                            "td.c { color: #333; font-weight: bold; } table.t td { border-bottom: 1px solid #ccc; padding-right: 6px; font-size: 9pt; }"
                            ".m { font-family: monospace; }"
                            "</style></head><body>"));
    html.Add(QStringLiteral("<h1>") + ProgramName().toHtmlEscaped() + QStringLiteral(" \u2013 ") +
             html.Word(ChangesWindowText::PdfTitle) + QStringLiteral("</h1><table>"));
    html.Fact(ChangesWindowText::PdfKind, KindOfRun(facts.kind, language));
    html.Fact(facts.kind == RunKind::Card ? ChangesWindowText::PdfDrive : ChangesWindowText::PdfPaths,
              Escaped(ShownText(facts.named)));
    html.Fact(ChangesWindowText::PdfStarted, facts.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    html.Fact(ChangesWindowText::PdfMode, html.Word(facts.checkOnly ? ChangesWindowText::PdfCheckOnly
                                                                    : ChangesWindowText::PdfConverted));
    html.Fact(ChangesWindowText::PdfUndone,
              html.Word(source.Undone() ? ChangesWindowText::PdfYes : ChangesWindowText::PdfNo));
    html.Fact(ChangesWindowText::PdfRun, source.RunId().empty() ? html.Word(ChangesWindowText::PdfNotKept)
                                                                : Escaped(source.RunId()));
    html.Fact(ChangesWindowText::PdfVersion, QString::fromLatin1(kMorvaneVersion));
    html.Add(QStringLiteral("</table><h2>") + html.Word(ChangesWindowText::PdfCounters) + QStringLiteral("</h2><table>"));
    std::ostringstream counters;
    PrintCounters(report.result.counters, language, counters);
    std::istringstream lines(counters.str());
    for (std::string line; std::getline(lines, line);) {
        // The figure, a tab, its caption.
        const QString text = Qt8(line);
        const qsizetype tab = text.indexOf(u'\t');
        html.Add(QStringLiteral("<tr><td>") + text.mid(tab + 1).trimmed().toHtmlEscaped() +
                 QStringLiteral("</td><td align=\"right\">") + text.left(tab).trimmed().toHtmlEscaped() +
                 QStringLiteral("</td></tr>"));
    }
    html.Add(QStringLiteral("</table>"));
    if (!report.problems.empty()) {
        html.Add(QStringLiteral("<h2>") + html.Word(ChangesWindowText::PdfProblems) + QStringLiteral("</h2>"));
        for (const PathReport& problem : report.problems)
            html.Add(QStringLiteral("<p>") + Escaped(problem.message) + QStringLiteral("</p>"));
    }

    // The changes of each file, worked out once for its section and the appendix.
    std::vector<FileChanges> changes;
    changes.reserve(report.files.size());
    for (std::size_t i = 0; i < report.files.size(); ++i) changes.push_back(source.ChangesOf(i, language));

    html.Add(QStringLiteral("<h2 style=\"page-break-before: always\">") + html.Word(ChangesWindowText::PdfFiles) +
             QStringLiteral("</h2>"));
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const FileReport& file = report.files[i];
        const FileFacts& read = file.facts;
        html.Add(QStringLiteral("<h3>") + QString::number(i + 1) + QStringLiteral(". ") +
                 Escaped(ShownPath(file.path)) + QStringLiteral("</h3><table>"));
        html.Fact(ChangesWindowText::PdfPath, Escaped(ShownPath(file.path)));
        if (read.reported) {
            if (read.kind == kKindBackup || read.kind == kKindParameterSet)
                html.Fact(ChangesWindowText::PdfFileKind, html.Word(read.kind == kKindBackup
                                                                        ? ChangesWindowText::PdfBackup
                                                                        : ChangesWindowText::PdfParameterSet));
            html.Fact(ChangesWindowText::PdfFrontSerial, Escaped(SerialText(read.frontSerial)));
            html.Fact(ChangesWindowText::PdfDataVersion, Version(read.majorDigit, read.minorDigit) +
                                                             QStringLiteral(" \u2192 ") +
                                                             VersionAfter(read, changes[i].changes));
            QStringList modules;
            for (std::size_t slot = 0; slot < read.header.modules.size(); ++slot) {
                const auto& module = read.header.modules[slot];
                if (module.type == 0) continue;
                modules << html.Word(ChangesWindowText::PdfSlot) + QString::number(slot) + QStringLiteral(": ") +
                               ModuleName(module.code) + QStringLiteral(", ") + Escaped(Texte(text::kSerialNo, language)) +
                               Escaped(SerialText(module.serial));
            }
            html.Fact(ChangesWindowText::PdfModules,
                      modules.isEmpty() ? html.Word(ChangesWindowText::PdfNoModules) : modules.join(QStringLiteral("<br>")));
        }
        QString outcome = Escaped(file.message);
        if (!file.reason.empty()) outcome += QStringLiteral("<br>") + Escaped(file.reason);
        if (!file.error.empty()) outcome += QStringLiteral("<br>") + Escaped(file.error);
        html.Fact(ChangesWindowText::PdfOutcome, outcome);
        QString perBlock;
        if (!changes[i].trouble.empty()) {
            perBlock = Escaped(changes[i].trouble);
        } else if (changes[i].changes.empty()) {
            perBlock = html.Word(ChangesWindowText::PdfNoChanges);
        } else {
            QStringList blocks;
            for (const ChangeGroup& group : GroupByBlock(changes[i].changes))
                blocks << Escaped(BlockTitle(group.place, group.slot, group.changes.front()->label, language)) +
                              QStringLiteral(": ") + QString::number(group.changes.size());
            perBlock = blocks.join(QStringLiteral("<br>"));
        }
        html.Fact(ChangesWindowText::PdfChangesPerBlock, perBlock);
        html.Add(QStringLiteral("</table>"));
    }

    html.Add(QStringLiteral("<h2 style=\"page-break-before: always\">") + html.Word(ChangesWindowText::PdfAppendix) +
             QStringLiteral("</h2>"));
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        if (changes[i].changes.empty()) continue;
        html.Add(QStringLiteral("<h3>") + QString::number(i + 1) + QStringLiteral(". ") +
                 Escaped(ShownPath(report.files[i].path)) + QStringLiteral("</h3>"));
        // One table per file: its columns line up from block to block.
        html.Add(QStringLiteral("<table class=\"t\" width=\"100%\">"));
        for (const ChangeGroup& group : GroupByBlock(changes[i].changes)) {
            html.Add(QStringLiteral("<tr><td colspan=\"5\" style=\"padding-top: 6px\"><b>") +
                     Escaped(BlockTitle(group.place, group.slot, group.changes.front()->label, language)) +
                     QStringLiteral(" (") + QString::number(group.changes.size()) + QStringLiteral(")</b></td></tr>"));
            for (const FieldChange* change : group.changes)
                html.Add(QStringLiteral("<tr><td class=\"m\" width=\"12%\">") + Escaped(ImageOffsetText(change->offset)) +
                         QStringLiteral("</td><td class=\"m\" width=\"9%\">") + Escaped(BlockOffsetText(*change)) +
                         QStringLiteral("</td><td width=\"20%\">") + Escaped(KindWord(change->kind, language)) +
                         QStringLiteral("</td><td width=\"31%\">") + Escaped(FieldValueText(change->kind, change->before)) +
                         QStringLiteral(" \u2192 ") + Escaped(FieldValueText(change->kind, change->after)) +
                         QStringLiteral("</td><td>") + Escaped(StepWords(*change, language)) +
                         QStringLiteral("</td></tr>"));
        }
        html.Add(QStringLiteral("</table>"));
    }
    html.Add(QStringLiteral("</body></html>"));
    return html.Text();
}

}  // namespace

QByteArray ServiceRecordPdf(const RunReport& report, const RunFacts& facts, Language language) {
    const RunChangeSource source = RunChangeSource::OfReport(report, facts.checkOnly, facts.history);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(18, 15, 18, 15), QPageLayout::Millimeter));
        writer.setTitle(ProgramName() + QStringLiteral(" \u2013 ") +
                        Qt8(ChangesWindowTexte(ChangesWindowText::PdfTitle, language)));
        writer.setCreator(ProgramName() + u' ' + QString::fromLatin1(kMorvaneVersion));

        QTextDocument document;
        document.documentLayout()->setPaintDevice(&writer);
        document.setHtml(Document(report, facts, source, language));
        const QRectF body = writer.pageLayout().paintRectPixels(writer.resolution());
        QFont footerFont = document.defaultFont();
        footerFont.setPointSizeF(8);
        const qreal footerHeight = QFontMetricsF(footerFont, &writer).height() * 2;
        const QSizeF page(body.width(), body.height() - footerHeight);
        document.setPageSize(page);
        const int pages = document.pageCount();
        const QString runText = Qt8(ChangesWindowTexte(ChangesWindowText::PdfRun, language)) +
                                (source.RunId().empty() ? Qt8(ChangesWindowTexte(ChangesWindowText::PdfNotKept, language))
                                                        : Qt8(source.RunId()));
        QPainter painter;
        if (!painter.begin(&writer)) return {};
        for (int number = 0; number < pages; ++number) {
            if (number > 0) writer.newPage();
            painter.save();
            painter.translate(0, -number * page.height());
            document.drawContents(&painter, QRectF(QPointF(0, number * page.height()), page));
            painter.restore();
            painter.setFont(footerFont);
            const QRectF footer(0, page.height(), page.width(), footerHeight);
            painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, runText);
            painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                             Qt8(ChangesWindowTexte(ChangesWindowText::PdfPage, language))
                                 .arg(number + 1)
                                 .arg(pages));
        }
        if (!painter.end()) return {};
    }
    return bytes;
}

}  // namespace morvane
