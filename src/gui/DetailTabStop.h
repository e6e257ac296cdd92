#pragma once

#include <QFont>
#include <QStringList>

namespace morvane {

// The tab stop of the results window's detail list. Each module label ends in
// one or two tabs so that its serial number starts two stops in: the long
// labels take one tab, the short ones two. That holds for the classic dialog
// face with the standard edit box's stop of 8 dialog base units; the stop
// starts there and moves only as far as this font needs for every serial
// number of `lines` (those holding `serialNo` after their tabs) to start in
// one column.
qreal DetailTabStop(const QFont& font, const QStringList& lines, const QString& serialNo);

}  // namespace morvane
