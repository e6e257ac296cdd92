// The desktop program's pure functions: paths, dialog filters, window places.
#include <gtest/gtest.h>

#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

#include "gui/DetailListView.h"
#include "gui/MorvaneForm.h"
#include "gui/PathInput.h"
#include "gui/ScreenPlace.h"
#include "gui/Settings.h"
#include "gui/StartOptions.h"
#include "MorvaneVersion.h"
#include "gui/UiText.h"

// Feeds each of the desktop program's functions that need no window with a table of named cases
// and compares what comes back with the value written beside each case. The test code creates no
// widget and no application object, and the tests share no state, so they can run in any order. A
// loop covers a whole table with one EXPECT, so the case's name or arguments are streamed into the
// message; without them a failure would not tell its row. The two PrintTo functions make Qt's
// values readable in such messages.
QT_BEGIN_NAMESPACE
// Qt's strings and places in GoogleTest's messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads must live in the
// namespace of QString and QPoint. The macros around them open that namespace where Qt was built
// in one, and expand to nothing otherwise.
void PrintTo(const QPoint& point, std::ostream* out) { *out << '(' << point.x() << ", " << point.y() << ')'; }
QT_END_NAMESPACE

namespace morvane {
namespace {

struct TextCase {
    const char* name;
    // Both texts are UTF-8 and go through QString::fromUtf8 in the loops.
    const char* given;
    const char* expected;
};

// A path pasted from a file manager or a shell, or typed, as the fields take it.
TEST(CleanPath, TakesThePathWithoutQuotesAndBlanks) {
    const TextCase cases[] = {
        {"Explorer's copy as path", "\"E:\\PARASET\\1.SET\"", "E:\\PARASET\\1.SET"},
        {"blanks and a line break", "  /media/card/x.par \r\n", "/media/card/x.par"},
        {"quoted, with blanks inside", " \"C:\\My Cards\\a b.par\"\n", "C:\\My Cards\\a b.par"},
        {"shell quotes", "'/media/user/SMART MEDIA'", "/media/user/SMART MEDIA"},
        {"empty first line", "\n\n  E:\n", "E:"},
        {"plain path unchanged", "E:\\a b.set", "E:\\a b.set"},
        {"one quote is kept", "\"E:\\x.par", "\"E:\\x.par"},
        {"nothing", " \n ", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(CleanPath(QString::fromUtf8(c.given)), QString::fromUtf8(c.expected)) << c.name;
}

// The separator is dropped except at a root: "E:\BACKUP\BACKUP01.PAR" gives "E:\BACKUP", but
// "E:\1.SET" keeps "E:\", since "E:" alone means the drive's current folder on Windows.
TEST(FolderPart, IsTheFolderOfAChosenFile) {
    const TextCase cases[] = {
        {"folder", "E:\\BACKUP\\BACKUP01.PAR", "E:\\BACKUP"},
        {"drive root keeps its separator", "E:\\1.SET", "E:\\"},
        {"unix folder", "/media/card/x.par", "/media/card"},
        {"unix root", "/x.par", "/"},
        {"no separator", "x.par", ""},
        {"nothing chosen", "", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(FolderPart(QString::fromUtf8(c.given)), QString::fromUtf8(c.expected)) << c.name;
}

TEST(QtFilter, TurnsTheTablesFilterIntoQtsInEachLanguage) {
    // English and French end in one more "|": no empty filter may come of it.
    EXPECT_EQ(QtFilter(UiText(text::kOpenFilter, Language::English)),
              QStringLiteral("Ardune data record (*.par *.set);;Backup (*.par);;Parameter set (*.set);;"
                             "All files (*.*)"));
    EXPECT_EQ(QtFilter(UiText(text::kOpenFilter, Language::French)),
              QStringLiteral("Ardune bloc de donn\u00E9es (*.par *.set);;Backup (*.par);;Jeu de param\u00E8tres "
                             "(*.set);;Tous les fichiers (*.*)"));
    // Caption and patterns are parted by "|", patterns by ";". Qt wants the patterns in brackets
    // after the caption, parted by blanks, and ";;" between filters; a single pair therefore gives
    // no ";;" at all.
    EXPECT_EQ(QtFilter(QStringLiteral("Plain|*.a;*.b")), QStringLiteral("Plain (*.a *.b)"));
}

TEST(StartPath, IsThePathTheProgramIsStartedWith) {
    struct Case {
        const char* name;
        QStringList arguments;
        const char* path;
    };
    const Case cases[] = {
        {"none", {"morvane"}, ""},
        {"a file", {"morvane", "/media/card/BACKUP/BACKUP01.PAR"}, "/media/card/BACKUP/BACKUP01.PAR"},
        {"a Windows path with blanks", {"morvane.exe", "C:\\Karten\\Kunde 1\\1.SET"}, "C:\\Karten\\Kunde 1\\1.SET"},
        {"a file URL", {"morvane", "file:///media/card/PARASET/2%20a.SET"}, "/media/card/PARASET/2 a.SET"},
        {"a relative name", {"morvane", "1.SET"}, "1.SET"},
    };
    for (const Case& c : cases) EXPECT_EQ(StartPath(c.arguments), QString::fromUtf8(c.path)) << c.name;
}

TEST(StartOptions, HelpVersionAndUnknownOptionsOpenNoWindow) {
    using Kind = StartRequest::Kind;
    struct Case {
        QStringList arguments;
        Kind kind;
        // Holds the option for a WrongOption row and the path for the others; the loop picks the
        // member of the request to match.
        const char* pathOrOption;
    };
    const Case cases[] = {
        {{"morvane", "--help"}, Kind::Help, ""},
        {{"morvane", "-h", "/media/card"}, Kind::Help, ""},
        {{"morvane", "--version"}, Kind::Version, ""},
        {{"morvane", "-v"}, Kind::Version, ""},
        {{"morvane", "--lang", "de"}, Kind::WrongOption, "--lang"},
        {{"morvane", "-x"}, Kind::WrongOption, "-x"},
        {{"morvane", "/media/card", "--help"}, Kind::Help, ""},
        {{"morvane", "--", "--help"}, Kind::Window, "--help"},  // a file of that name
    };
    for (const Case& c : cases) {
        const StartRequest request = ReadStart(c.arguments);
        EXPECT_EQ(request.kind, c.kind) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(c.kind == Kind::WrongOption ? request.option : request.path, QString::fromUtf8(c.pathOrOption))
            << c.arguments.join(u' ').toStdString();
        // Exit status 2 for an option the program does not know, 0 for the rest.
        EXPECT_EQ(StartAnswerStatus(request), c.kind == Kind::WrongOption ? 2 : 0);
    }
    EXPECT_EQ(StartAnswer(ReadStart({"morvane", "-v"}), Language::English),
              QStringLiteral("Morvane version ") + QLatin1String(kMorvaneVersion));
    EXPECT_TRUE(StartAnswer(ReadStart({"morvane", "-h"}), Language::French).startsWith(QStringLiteral("Usage : morvane")));
}

TEST(ClosingLinesStart, IsWhereTheLinesAboutTheWholeRunBegin) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::size_t start;
    };
    const std::vector<std::string> file{"", "Backup: ", "== /c/B.PAR ==", "FRONT V3.2\tSerien Nr 1", "done"};
    const auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> lines = file;
        lines.insert(lines.end(), tail.begin(), tail.end());
        return lines;
    };
    // A closing line is a blank line plus one line of text, and the result is the index of the
    // first such blank. With four pairs after the five file lines there are 13 lines; three pairs
    // count, so 13 - 6 = 7. A result equal to the number of lines means that there is no closing
    // line.
    const Case cases[] = {
        {"none", file, 5},
        {"interrupted", with({"", "Interrupted"}), 5},
        {"interrupted and pruned", with({"", "Interrupted", "", "2 older runs removed"}), 5},
        {"at most three", with({"", "a", "", "b", "", "c", "", "d"}), 7},
        {"a line with a tab is a file's", with({"", "x\ty"}), 7},
        {"two lines after the blank are a file's", {"", "Backup: ", "== x =="}, 3},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        DetailList list;
        for (const std::string& line : c.lines) list.Add(line);
        EXPECT_EQ(ClosingLinesStart(list), c.start) << c.name;
    }
}

TEST(PlaceOnScreens, KeepsAWindowReachable) {
    struct Case {
        const char* name;
        QRect frame;
        QPoint place;
    };
    // A window whose title bar can be reached is moved in whole: 1180, 900 with a size of 442 x
    // 249 becomes 1280 - 442 = 838 and 1024 - 249 = 775. One on the second screen is held there:
    // 2304 - 442 = 1862 and 768 - 249 = 519. The rest go back to the designed place 349, 120.
    const Case cases[] = {
        {"on the primary screen", QRect(349, 120, 442, 249), QPoint(349, 120)},
        {"on the second screen", QRect(1500, 300, 442, 249), QPoint(1500, 300)},
        {"partly off, title bar reachable: moved in whole", QRect(1180, 900, 442, 249), QPoint(838, 775)},
        {"mostly on the second screen", QRect(1900, 600, 442, 249), QPoint(1862, 519)},
        {"across both screens, mostly the first", QRect(1000, 100, 442, 249), QPoint(838, 100)},
        {"screen removed", QRect(3000, 200, 442, 249), QPoint(349, 120)},
        {"above every screen", QRect(349, -400, 442, 249), QPoint(349, 120)},
        {"only the bottom edge shows", QRect(349, -240, 442, 249), QPoint(349, 120)},
        {"left of every screen", QRect(-430, 120, 442, 249), QPoint(349, 120)},
    };
    // The primary screen 1280 x 1024 and a second one to its right.
    const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)};
    for (const Case& c : cases)
        EXPECT_EQ(PlaceOnScreens(c.frame, screens, screens.first(), QPoint(349, 120)), c.place) << c.name;
    // A primary screen too small for the designed place keeps the window whole on it.
    EXPECT_EQ(PlaceOnScreens(QRect(5000, 5000, 442, 249), {QRect(0, 0, 640, 300)}, QRect(0, 0, 640, 300),
                             QPoint(349, 120)),
              QPoint(198, 51));
}

}  // namespace
}  // namespace morvane
