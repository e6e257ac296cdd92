#pragma once

#include <QByteArray>
#include <QDateTime>
#include <string>

#include "runs/HistoryRecord.h"
#include "runs/RunReport.h"
#include "texts/Texte.h"

namespace morvane {

// What the service record says of a run beyond its report.
struct RunFacts {
    RunKind kind = RunKind::Card;
    std::string named;  // the card's drive, or the path the run was given
    QDateTime started;
    bool checkOnly = false;
    HistoryPlace history;  // where the run's originals were kept
};

// The service record of a run as a PDF document, in `language`: on page one
// what was done and the counters; a section per file with its header, outcome
// and the number of fields changed per block; an appendix with every change.
// Every page names its number and the run. Empty when it could not be made.
QByteArray ServiceRecordPdf(const RunReport& report, const RunFacts& facts, Language language);

}  // namespace morvane
