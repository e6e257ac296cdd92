#pragma once

#include <QString>
#include <functional>

#include "runs/HistoryRecord.h"
#include "texts/Texte.h"

class QWidget;

namespace morvane {

// A yes/no question (true: yes) and a message; message boxes unless tests answer.
using AskUser = std::function<bool(QWidget*, const QString& title, const QString& text)>;
using TellUser = std::function<void(QWidget*, const QString& title, const QString& text, bool ok)>;
// Does `work` and returns when it is done; empty: done right here, under the wait cursor.
using DoWork = std::function<void(const std::function<void()>& work)>;

// Asks whether to undo `run` and, on yes, puts back its originals and tells
// what became of each file: how "Undo last" and the History window undo a
// run, so that both ask and answer alike. The undo itself is done by `doWork`;
// when given, a progress window follows it, whose Cancel (or `stop`, asked
// between files) ends it after the files in hand, the run partly undone.
void AskAndUndo(QWidget* parent, const HistoryPlace& place, const RunRecord& run, Language language, const AskUser& ask,
                const TellUser& tell, const DoWork& doWork = {}, const std::function<bool()>& stop = {});

}  // namespace morvane
