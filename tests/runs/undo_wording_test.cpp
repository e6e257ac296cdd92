// What an undo did, as the command line prints it and the desktop's message
// box shows it: the same lines, laid out for each.
#include <gtest/gtest.h>

#include <string>

#include "runs/HistoryLines.h"
#include "runs/Runs.h"
#include "runs/UndoWording.h"

namespace morvane {
namespace {

// Builds by hand the report of an undo that restored the first of two files, failed on the second
// and then could not update its record. `report.files` and `run.files` pair up by index, so only
// `run.files[0]` carries a restored time.
UndoReport PartlyUndone(const std::filesystem::path& folder) {
    UndoReport report;
    report.found = true;
    report.folder = folder;
    report.run.id = "20260101-120000";
    report.run.kind = RunKind::SingleFile;
    report.run.started = "2026-01-01T12:00:00Z";
    report.run.paths = {"/data/a"};
    report.run.files.resize(2);
    report.run.files[0].restored = "2026-01-02T12:00:00Z";
    report.files = {{PathFromText("/data/a"), RestoreOutcome::Restored, {}, {}},
                    {PathFromText("/data/b"), RestoreOutcome::CannotWrite, {.kind = FileError::Kind::System, .detail = "disk full"}, {}}};
    report.recordFailed = true;
    return report;
}

TEST(UndoText, EachLayoutTellsEveryFileItsReasonTheRecordAndTheSummary) {
    // The folder's name ends in a line break to tell the layouts apart: the console text shows it
    // as a backslash and an n, keeping the entry on one line, while the window text keeps the real
    // break.
    const UndoReport report = PartlyUndone(PathFromText("/history\n"));
    // The run's folder is named below the history folder as the system joins names.
    const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
    // The description comes from `DescribeRun` itself, so this test fixes where the heading
    // stands, not how it is worded.
    const std::string run = "20260101-120000  " + DescribeRun(report.run, Language::English);
    const UndoWords console = UndoText(report, report.run.id, Language::English, UndoLayout::Console);
    EXPECT_EQ(console.text, run +
                                "\n\n"
                                "Restored: /data/a\n"
                                "File cannot be written, not restored: /data/b\n"
                                "Reason: disk full\n"
                                "The history could not be updated: /history\\n" +
                                separator +
                                "20260101-120000\n"
                                "\n"
                                "1 of 2 file(s) restored");
    EXPECT_FALSE(console.ok);
    const UndoWords window = UndoText(report, report.run.id, Language::English, UndoLayout::Window);
    // The window text opens with the summary, which the console puts last, and leaves out the
    // run's heading.
    EXPECT_EQ(window.text,
              "1 of 2 file(s) restored\n"
              "\n"
              "Restored: /data/a\n"
              "File cannot be written, not restored: /data/b\n"
              "Reason: disk full\n"
              "The history could not be updated: /history\n" + separator + "20260101-120000");
    EXPECT_FALSE(window.ok);

    // The failed file must leave both lists to keep them paired; the summary then counts 1 of 1.
    // With the record failure cleared too, `ok` turns true.
    UndoReport complete = report;
    complete.files.pop_back();
    complete.run.files.pop_back();
    complete.run.undone = "2026-01-02T12:00:00Z";
    complete.recordFailed = false;
    EXPECT_EQ(UndoText(complete, complete.run.id, Language::German, UndoLayout::Window).text,
              "1 von 1 Datei(en) wiederhergestellt\n\nWiederhergestellt: /data/a");
    EXPECT_TRUE(UndoText(complete, complete.run.id, Language::German, UndoLayout::Window).ok);
    EXPECT_TRUE(UndoText(complete, complete.run.id, Language::German, UndoLayout::Console).ok);
}

TEST(UndoText, AnUndoThatDidNothingSaysWhyAloneInEitherLayout) {
    UndoReport notFound;
    // `found` stays true here, so the refusal comes from the busy lock and not from a missing run.
    // `recordFailed` also stays set, yet the text must not mention it.
    UndoReport busy = PartlyUndone("/history");
    busy.files.clear();
    busy.lockError.kind = FileError::Kind::Busy;
    // The cases hold references, so both reports have to outlive the loop.
    const struct {
        const UndoReport& report;
        std::string said;
    } cases[] = {
        {notFound, "Run not found in the history: 2026\\n"},
        {busy, UndoRefusal(busy, Language::English)},
    };
    for (const auto& c : cases)
        for (const UndoLayout layout : {UndoLayout::Console, UndoLayout::Window}) {
            // The line break in the requested id is escaped in both layouts, unlike the one in the
            // folder's name above.
            const UndoWords words = UndoText(c.report, "2026\n", Language::English, layout);
            EXPECT_EQ(words.text, c.said);
            EXPECT_FALSE(words.ok);
        }
    // The busy case compares with `UndoRefusal`'s own answer, so two empty texts would match; this
    // rules that out.
    EXPECT_NE(UndoRefusal(busy, Language::English), "");
}

}  // namespace
}  // namespace morvane
