/*
 * Turns the UTF-8 texts of the tables into Qt strings and unpacks the two kinds that pack several
 * parts with "|": hints and file-dialog filters.
 */
#include "gui/UiText.h"

#include <QStringList>

namespace morvane {

// The size is passed along because a string_view need not end in a zero byte.
QString Qt8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString UiText(int entry, Language language) { return Qt8(Texte(entry, language)); }

QString UiText(DesktopText text, Language language) { return Qt8(DesktopTexte(text, language)); }

QString ProgramName() { return Qt8(kProgramName); }

QString ProgramCaption(int entry, Language language) { return ProgramName() + UiText(entry, language); }

QString LongHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString QtFilter(const QString& tableFilter) {
    QStringList parts = tableFilter.split(u'|');
    // A trailing "|" leaves one empty part at the end.
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    QStringList filters;
    // Parts go in pairs; a last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        if (description.endsWith(u')')) {
            // "Cards (*.par)" with "*.par;*.crd" becomes "Cards (*.par *.crd)"; an earlier group
            // in the description stays.
            const qsizetype open = description.lastIndexOf(u'(');
            if (open >= 0) description = description.left(open).trimmed();
        }
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace morvane
