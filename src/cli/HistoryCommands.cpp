/*
 * Lists the runs kept in the history, puts the originals of one back, and gives the converting
 * commands the guard that keeps their runs. All three work on the folder DefaultHistoryPlace()
 * names, so what the guard keeps is what history lists and undo takes back. The ids link the two
 * commands: history prints them, and undo takes one as RUN or looks up the newest run that can be
 * undone. Results go to standard output and refusals through Refuse to standard error, so a script
 * can read the list or the JSON document unmixed.
 */
#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>

#include "cli/Command.h"
#include "cli/HistoryOption.h"
#include "cli/Reports.h"
#include "cli/Usage.h"
#include "platform/Console.h"
#include "runs/HistoryLines.h"
#include "runs/HistoryList.h"
#include "runs/HistoryUndo.h"
#include "runs/Runs.h"
#include "runs/UndoWording.h"
#include "texts/HistoryTexts.h"

namespace morvane::cli {

// Callers use get() and Finish() on the result in either case, so a history that is off is a
// default-constructed guard rather than a special case at each call.
HistoryGuard CommandHistory(bool off, RunKind kind, const std::vector<std::string>& named) {
    if (off) return HistoryGuard();
    return HistoryGuard(DefaultHistoryPlace(), kind, named);
}

void AddNoHistoryFlag(CLI::App& command, bool& off) {
    command.add_flag("--no-history", off, "Keep no copy of the originals in the history of runs (no undo)");
}

namespace {

// Lists the runs of the history, newest first.
class HistoryCommand : public Command {
public:
    std::string Name() const override { return "history"; }
    std::string Description() const override {
        return "List the conversions kept in the history, newest first (see undo)";
    }
    void Configure(CLI::App& command) override {
        AddLanguageOption(command, language_);
        command.add_flag("--json", json_, "Write one JSON document instead of the text list");
        command.add_flag("--ids", ids_, "Write only the runs' ids, one a line, newest first (for scripts and completion)");
    }
    bool OnlyReads() const override { return true; }
    int Execute() override {
        const Language language = LanguageOfCode(language_);
        const HistoryPlace place = DefaultHistoryPlace();
        const HistoryListing listing = ReadHistory(place);
        // Tested before any output form is chosen: with --ids or --json, too, a refused history
        // ends with exit status 1 and can't be mistaken for an empty list.
        if (listing.refused) {
            Refuse(HistoryRefusal(place, listing.refused, language));
            return kExitFailed;
        }
        const std::vector<RunRecord>& runs = listing.runs;
        // Comes before the JSON branch, so --ids wins when both flags are given. Damaged runs are
        // listed as well, and an empty history prints nothing at all.
        if (ids_) {
            for (const RunRecord& run : runs) std::cout << run.id << '\n';
            return kExitOk;
        }
        if (json_) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const RunRecord& run : runs) {
                nlohmann::ordered_json item = {{"id", run.id}};
                // A damaged run gets only "id" and "damaged". Readers of the document have to
                // expect the other members to be absent.
                if (run.Damaged()) {
                    item["damaged"] = run.damaged;
                    list.push_back(std::move(item));
                    continue;
                }
                item["started"] = run.started;
                item["kind"] = RunKindName(run.kind);
                // Each undamaged run has one of two members: "drive" for a card, "paths" for the
                // other kinds.
                if (run.kind == RunKind::Card)
                    SetPathTextMember(item, "drive", run.drive);
                else
                    SetPathsMember(item, "paths", run.paths);
                item["files"] = run.FileCount();
                item["restored"] = run.RestoredCount();
                item["undone"] = run.Undone();
                if (run.PartlyDamaged()) {
                    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
                    for (const UnreadableLine& line : run.unreadable) lines.push_back(line.number);
                    item["unreadableLines"] = std::move(lines);
                }
                list.push_back(std::move(item));
            }
            nlohmann::ordered_json document = nlohmann::ordered_json::object();
            SetPathMember(document, "folder", place.root);
            document["runs"] = std::move(list);
            // By default dump() throws on text that is not valid UTF-8; with replace, one odd file
            // name can't cost the whole list. An empty history still gives a full document, with
            // "runs" as an empty array.
            std::cout << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
            return kExitOk;
        }
        if (runs.empty()) {
            std::cout << HistoryTexte(HistoryText::NoRuns, language) << ShownPath(place.root) << '\n';
            return kExitOk;
        }
        std::cout << HistoryTexte(HistoryText::Folder, language) << ShownPath(place.root) << "\n\n";
        for (const RunRecord& run : runs) {
            std::cout << run.id;
            // A damaged run has nothing else worth showing that can be trusted.
            if (!run.Damaged()) std::cout << "  " << DescribeRun(run, language);
            // Outside the damage test above, so a damaged run still shows its state after its id.
            if (const std::string state = RunStateText(run, language); !state.empty()) std::cout << "  [" << state << ']';
            std::cout << '\n';
        }
        return kExitOk;
    }

private:
    std::string language_ = "de";
    bool json_ = false;
    bool ids_ = false;
};

// Fewer files than this are put back before a progress line could be read.
constexpr std::size_t kUndoProgressFrom = 8;

// Undo tells its files in its own report, at its end.
struct NoReports : BatchSink {
    // ProgressSink can't be built without a next sink. Undo calls only its Step(), which passes
    // nothing on, so these two stay empty.
    void File(const FileReport&) override {}
    void Problem(const PathReport&) override {}
};

// Puts back the originals of a run.
class UndoCommand : public Command {
public:
    std::string Name() const override { return "undo"; }
    std::string Description() const override {
        return "Put back the originals of the newest conversion not yet undone, or of RUN (see history)";
    }
    void Configure(CLI::App& command) override {
        AddLanguageOption(command, language_);
        RefuseEmpty(command.add_option("RUN", run_, "The run's id as history lists it"));
        CountFrom(command.add_option("--jobs", jobs_, "Files put back at once (default: one per core, at most 8)"), 1, 64);
    }
    int Execute() override {
        const Language language = LanguageOfCode(language_);
        const HistoryPlace place = DefaultHistoryPlace();
        // A RUN given on the command line goes to UndoRun unchecked; an unknown id comes back as a
        // report with found unset and is refused below.
        std::string id = run_;
        if (id.empty()) {
            const auto newest = NewestUndoable(place);
            // Only when there is nothing to undo is the history read again, to say why.
            if (const HistoryListing listing = newest ? HistoryListing{} : ReadHistory(place); listing.refused) {
                Refuse(HistoryRefusal(place, listing.refused, language));
                return kExitFailed;
            }
            // Reached only after the refusal test, so a history that was refused is not told as
            // one with nothing to undo.
            if (!newest) {
                Refuse(HistoryTexte(HistoryText::NothingToUndo, language));
                return kExitFailed;
            }
            id = newest->id;
        }
        UndoOptions options;
        options.workers = jobs_;
        // An interrupt, or a report nobody can read any more, ends the undo
        // after the files in hand; undoing the run again finishes it.
        options.stop = [] { return InterruptSignal() != 0 || !std::cout; };
        std::optional<ProgressSink> progress;
        NoReports none;
        // The sink is built in here because the total is first known when a file is done. With 7
        // files every call returns early; with 8 on a terminal the first call builds it and then
        // counts that same file. The lambda holds progress and none by reference, so both must
        // live until UndoRun returns.
        options.progress = [&](const RestoredFile&, std::size_t, std::size_t total) {
            if (!progress) {
                if (total < kUndoProgressFrom || !StandardErrorIsTerminal()) return;
                progress.emplace(none, total);
            }
            progress->Step();
        };
        const UndoReport report = UndoRun(place, id, options);
        // Destroying the sink wipes its line. This has to come before the report is printed, or
        // the text would start behind the leftover progress line on a terminal.
        progress.reset();
        const UndoWords words = UndoText(report, id, language, UndoLayout::Console);
        // An undo that did nothing (no such run, the history not trusted, the
        // run busy or damaged) is a refusal; one that went over the files is
        // the report, whatever became of each.
        const bool refused = !report.found || report.refused || report.lockError || report.stillRunning ||
                             report.run.Damaged();
        if (refused)
            Refuse(words.text);
        else
            std::cout << words.text << '\n';
        // The status follows words.ok, not refused: a report printed on standard output can still
        // end with exit status 1.
        return words.ok ? kExitOk : kExitFailed;
    }

private:
    std::string language_ = "de";
    std::string run_;
    // Stays 0 when --jobs is not given, a value outside the 1 to 64 named for the option.
    unsigned jobs_ = 0;
};

}  // namespace

std::unique_ptr<Command> MakeHistoryCommand() { return std::make_unique<HistoryCommand>(); }
std::unique_ptr<Command> MakeUndoCommand() { return std::make_unique<UndoCommand>(); }

}  // namespace morvane::cli
