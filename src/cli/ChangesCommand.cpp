/*
 * Lists field-by-field changes of converted files, as text or as one JSON document, from two
 * sources. Without --run, Execute lets RunBatch check the paths in memory, and ChangesSink
 * receives each result, rereads the files that would convert and lists their changes. With --run,
 * ShowRun goes through the files of a recorded run, and the paths only narrow the choice. Both
 * ways print through ChangesJson and PrintChanges. The sink writes its JSON piece by piece, from
 * its constructor to Finish, so Finish has to follow the batch; ShowRun collects its document and
 * writes it at the end.
 */
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/BatchCommand.h"
#include "cli/Usage.h"
#include "image/DataImage.h"
#include "platform/Console.h"
#include "runs/Changes.h"
#include "runs/HistoryLines.h"
#include "runs/HistoryList.h"
#include "runs/HistoryUndo.h"
#include "runs/RunChanges.h"
#include "runs/RunReport.h"
#include "texts/ChangesTexts.h"
#include "texts/HistoryWindowTexts.h"

namespace morvane::cli {
namespace {

using json = nlohmann::ordered_json;

// File names need not be UTF-8; a stray byte must not end the document.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Decodes the bytes by their kind and picks the JSON type from what comes out: a whole number, a
// string, or a number for a single. The hex members of ChangesJson carry the raw bytes beside it,
// so a value that decodes to nothing printable is still not lost.
json ValueJson(ChangeKind kind, const std::vector<std::uint8_t>& bytes) {
    const FieldValue value = DecodeField(kind, bytes);
    if (const auto* number = std::get_if<std::uint32_t>(&value)) return *number;
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (std::holds_alternative<float>(value)) {
        // The shortest text that reads back as the same single: 59.2, not 59.20000076293945.
        const std::string shown = FieldValueText(kind, bytes);
        char* end = nullptr;
        // The shown text is parsed as a double rather than widening the float, because widening
        // would bring back the digits the text has just dropped. "59.2" becomes the double nearest
        // 59.2, which the document then prints as 59.2.
        const double number = std::strtod(shown.c_str(), &end);
        // The whole text must have been consumed, and the result must be finite: strtod also
        // accepts words such as "nan" and "inf", which would pass the first test alone.
        if (end && *end == '\0' && std::isfinite(number)) return number;
        return shown;  // NaN and the infinities have no JSON number
    }
    // Whatever holds neither a number nor a text becomes null; beforeHex and afterHex still show
    // its bytes.
    return nullptr;
}

// One object per change, in the order given. Each object has the same members: a negative slot, an
// empty step and stage 0 mean "does not apply" and are written as null, so a reader need not test
// whether a member is there.
json ChangesJson(const std::vector<FieldChange>& changes) {
    json list = json::array();
    for (const FieldChange& change : changes) {
        list.push_back({{"block", PlaceCode(change.place)},
                        {"slot", change.slot < 0 ? json(nullptr) : json(change.slot)},
                        {"offset", change.offset},
                        {"size", change.size()},
                        {"kind", KindCode(change.kind)},
                        {"before", ValueJson(change.kind, change.before)},
                        {"after", ValueJson(change.kind, change.after)},
                        {"beforeHex", HexText(change.before)},
                        {"afterHex", HexText(change.after)},
                        {"step", change.step.empty() ? json(nullptr) : json(change.step)},
                        {"stage", change.stage == 0 ? json(nullptr) : json(StageCode(change.stage))}});
    }
    return list;
}

// Characters, not bytes: the kinds' words are padded to one width in a terminal.
std::size_t Width(std::string_view text) {
    std::size_t width = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. "ä" is C3 A4: C3 masked
    // with C0 gives C0 and counts, A4 gives 80 and does not, so the width is 1.
    for (unsigned char c : text) width += (c & 0xC0) != 0x80;
    return width;
}

// Fills up with spaces on the right by characters shown; a text already as wide as asked, or
// wider, comes back uncut.
std::string Padded(std::string_view text, std::size_t width) {
    std::string padded(text);
    for (std::size_t shown = Width(text); shown < width; ++shown) padded += ' ';
    return padded;
}

// The changes of one file, one block after the other, and their count.
void PrintChanges(const std::vector<FieldChange>& changes, Language language, std::ostream& out) {
    // The column is as wide as the widest of the six kind words in this language, whether or not
    // the kind occurs here, so the columns line up across blocks and from file to file.
    std::size_t kindWidth = 0;
    for (ChangeKind kind :
         {ChangeKind::Byte, ChangeKind::U16, ChangeKind::U32, ChangeKind::Single, ChangeKind::Text, ChangeKind::Raw})
        kindWidth = std::max(kindWidth, Width(KindWord(kind, language)));
    for (const ChangeGroup& group : GroupByBlock(changes)) {
        // The group's first change supplies the label for the heading of the whole block. This
        // relies on a group holding at least one change.
        const FieldChange& first = *group.changes.front();
        out << "  " << BlockTitle(group.place, group.slot, first.label, language) << " (" << group.changes.size()
            << ")\n";
        for (const FieldChange* change : group.changes) {
            out << "    " << ImageOffsetText(change->offset) << "  " << BlockOffsetText(*change) << "  "
                << Padded(KindWord(change->kind, language), kindWidth) << "  "
                << FieldValueText(change->kind, change->before) << " \u2192 "
                << FieldValueText(change->kind, change->after);
            if (const std::string step = StepWords(*change, language); !step.empty()) out << "  (" << step << ')';
            out << '\n';
        }
    }
    // Counts all changes of the file, while the number in each heading counts those of its block.
    out << ChangesTexte(ChangesText::FieldsChanged, language) << changes.size() << '\n';
}

// What a conversion would change: the batch checks every file in memory and
// writes nothing; each file it would convert is read once more for its changes.
class ChangesSink : public BatchSink {
public:
    // In JSON the document is opened here, before any file arrives, so even a run over no files
    // needs Finish to close it.
    ChangesSink(std::ostream& out, Language language, bool json) : out_(out), language_(language), json_(json) {
        if (json_) out_ << "{\"files\": [";
    }
    void File(const FileReport& report) override {
        std::vector<FieldChange> changes;
        FileOutcome outcome = report.outcome;
        if (report.outcome == FileOutcome::WouldConvert) {
            // The batch hands on what it found, not what it read: the file is read
            // once more for its bytes, and a file changed in between is listed as it is now.
            ContentChanges found = ChangesOfFileOnDisk(report.path, language_);
            // The second reading decides: if the file no longer would convert, its new outcome
            // replaces the batch's and the list of changes stays empty.
            if (found.treated.outcome == FileOutcome::WouldConvert)
                changes = std::move(found.changes);
            else
                outcome = found.treated.outcome;
        }
        // A file to be converted "needs conversion", as info says.
        if (outcome == FileOutcome::WouldConvert) outcome = FileOutcome::NeedsConversion;
        if (json_) {
            json file = json::object();
            SetPathMember(file, "path", report.path);
            file["outcome"] = RuleFor(outcome).name;
            file["changes"] = ChangesJson(changes);
            // The comma goes before each file except the first, since the sink cannot know which
            // file is the last.
            out_ << (first_ ? "\n" : ",\n") << Dump(file);
            first_ = false;
            return;
        }
        for (const auto& line : report.result.details.Lines()) out_ << line << '\n';
        if (!changes.empty()) PrintChanges(changes, language_, out_);
    }
    void Problem(const PathReport& report) override {
        if (json_) {
            json item = json::object();
            SetPathMember(item, "path", report.path);
            item["message"] = report.message;
            // Problems may turn up between files, while the "files" array is still open in the
            // output, so they are held back until Finish writes them as an array of their own.
            problems_.push_back(std::move(item));
            return;
        }
        out_ << '\n' << report.message << '\n';
    }
    void Finish() {
        if (json_) out_ << "\n],\n\"problems\": " << Dump(problems_) << "}\n";
        out_.flush();
    }

private:
    std::ostream& out_;
    Language language_;
    bool json_;
    bool first_ = true;
    // Starts as an empty array because a default json value is null, and a run without problems
    // should end in [].
    json problems_ = json::array();
};

// What a conversion would change in files, or what a run in the history changed.
class ChangesCommand : public BatchCommand {
public:
    std::string Name() const override { return "changes"; }
    std::string Description() const override {
        return "Show what a conversion would change in files, field by field, or what a RUN of the history changed; "
               "writes nothing";
    }
    // Sets up its options itself instead of through ConfigurePaths, so --quiet and --files-from
    // are not offered here and their members keep their defaults.
    void Configure(CLI::App& command) override {
        AddLanguageOption(command, language_);
        command.add_flag("--json", json_, "Write one JSON document instead of the text report");
        CountFrom(command.add_option("--jobs", jobs_, "Files treated at once (default: one per core, at most 8)"), 1,
                  64);
        RefuseEmpty(command.add_option("--run", run_, "A run's id as history lists it: what that run changed in its files"));
        RefuseEmpty(command.add_option("PATH", paths_,
                                       "Backup or parameter-set files, or folders searched with their subfolders; "
                                       "with --run, the files of the run to show (default: all)"));
    }
    bool OnlyReads() const override { return true; }
    int Execute() override {
        // --run is looked at first, since with it an empty path list is valid and means all files
        // of the run.
        if (!run_.empty()) return ShowRun();
        if (paths_.empty()) {
            Refuse(UsageErrorText(UsageProblem{CliText::MissingArgument, {"PATH"}}, Name(), TheLanguage()));
            return kExitUsage;
        }
        BatchOptions options;
        // Converted in memory only: nothing is written and nothing kept.
        options.treatment = Treatment::Check;
        options.language = TheLanguage();
        options.workers = jobs_ != 0 ? jobs_ : DefaultWorkers();
        options.stop = [] { return InterruptSignal() != 0 || !std::cout; };
        ChangesSink sink(std::cout, options.language, json_);
        const BatchSummary summary = RunBatch(Paths(), options, sink);
        // Text report only: a loose line would land inside the JSON document, which is still open
        // at this point.
        if (!json_ && summary.counters.total == 0) std::cout << Texte(text::kNoFilesFound, options.language) << '\n';
        // Also reached when the batch was stopped early, so that the JSON written so far is still
        // closed.
        sink.Finish();
        return summary.Failed() || summary.stopped ? kExitFailed : kExitOk;
    }

private:
    // The run's files: the kept original against what this program's
    // conversion of it writes, which the record's hash says the run wrote.
    int ShowRun() {
        const Language language = TheLanguage();
        const HistoryPlace place = DefaultHistoryPlace();
        const HistoryListing listing = ReadHistory(place);
        if (listing.refused) {
            Refuse(HistoryRefusal(place, listing.refused, language));
            return kExitFailed;
        }
        const std::optional<RunExamination> examined = ExamineRun(place, run_);
        if (!examined || examined->run.Damaged()) {
            Refuse(std::string(ChangesTexte(ChangesText::RunNotFound, language)) + run_);
            return kExitFailed;
        }
        // The files with their records, beside their states in the same order.
        const std::optional<RunRecord> whole = ReadWholeRun(place, run_);
        // This is a second reading of the history, so the record is tested again before it is
        // used, even though the examination above found the run.
        if (!whole || whole->Damaged()) {
            Refuse(std::string(ChangesTexte(ChangesText::RunNotFound, language)) + run_);
            return kExitFailed;
        }
        const RunRecord& run = *whole;
        bool failed = false;
        json files = json::array();
        json problems = json::array();
        // Runs parallel to paths_: Asked sets the flag of each path that matches a file of the
        // run, and the paths left unset are reported after the loop.
        std::vector<bool> named(paths_.size(), false);
        for (std::size_t i = 0; i < run.files.size(); ++i) {
            const KeptFile& kept = run.files[i];
            if (!Asked(kept.path, named)) continue;
            // Records and states are matched by index. Should the examination hold fewer files
            // than the record, the rest count as not checkable instead of reading past the end.
            const FileState state = i < examined->files.size() ? examined->files[i].state : FileState::CannotCheck;
            FileChanges found = ChangesOfKeptFile(place, run, kept, language);
            const std::string& trouble = found.trouble;
            const std::vector<FieldChange>& changes = found.changes;
            // One file's trouble settles the exit status, but the loop goes on and the other files
            // are still shown.
            failed = failed || !trouble.empty();
            if (json_) {
                json file = json::object();
                SetPathMember(file, "path", kept.path);
                file["outcome"] = trouble.empty() ? "converted" : "failed";
                file["state"] = StateCode(state);
                if (!trouble.empty()) file["message"] = trouble;
                file["changes"] = ChangesJson(changes);
                files.push_back(std::move(file));
                continue;
            }
            std::cout << '\n' << ShownPath(kept.path) << '\n' << "  " << StateWords(state, language) << '\n';
            if (!trouble.empty())
                std::cout << "  " << trouble << '\n';
            else
                PrintChanges(changes, language, std::cout);
        }
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            if (named[i]) continue;
            // A path that names no file of the run fails the command, though the files that did
            // match have been shown.
            failed = true;
            const std::string message = std::string(ChangesTexte(ChangesText::FileNotInRun, language)) + paths_[i];
            if (json_) {
                json item = json::object();
                SetPathMember(item, "path", PathFromText(paths_[i]));
                item["message"] = message;
                problems.push_back(std::move(item));
            } else {
                std::cout << '\n' << message << '\n';
            }
        }
        if (json_) {
            json document = json::object();
            document["run"] = run.id;
            document["files"] = std::move(files);
            document["problems"] = std::move(problems);
            std::cout << Dump(document) << '\n';
        }
        return failed ? kExitFailed : kExitOk;
    }

    // Whether the run's file is one of those asked for (all when none is named).
    bool Asked(const std::filesystem::path& path, std::vector<bool>& named) const {
        if (paths_.empty()) return true;
        bool asked = false;
        std::error_code ec;
        // Both sides are brought to canonical form, so a relative path or one through a symbolic
        // link matches the recorded one. The weak form also accepts a path whose last parts no
        // longer exist, so a missing file can still be asked for.
        const std::filesystem::path file = std::filesystem::weakly_canonical(path, ec);
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            std::error_code ec2;
            if (std::filesystem::weakly_canonical(PathFromText(paths_[i]), ec2) == file) {
                // No early exit on a match: if the same file is given in two spellings, both must
                // be marked, or the second would be reported as not in the run.
                named[i] = true;
                asked = true;
            }
        }
        return asked;
    }

    // Fixed English words for the JSON member "state", the same whatever --lang says; StateWords
    // gives the text report its translated ones.
    static const char* StateCode(FileState state) {
        switch (state) {
            case FileState::CanBeRestored: return "holds what the run wrote";
            case FileState::Restored: return "restored";
            case FileState::ChangedSince: return "changed since";
            case FileState::Missing: return "missing";
            case FileState::CannotCheck: break;
        }
        return "cannot be checked";
    }

    // Without a default label in the switch, a compiler can warn when a new FileState is left out;
    // until then such a state reads as not checkable.
    static std::string StateWords(FileState state, Language language) {
        switch (state) {
            case FileState::CanBeRestored: return std::string(ChangesTexte(ChangesText::StillHolds, language));
            case FileState::Restored: return std::string(HistoryWindowTexte(HistoryWindowText::FileRestored, language));
            case FileState::ChangedSince: return std::string(ChangesTexte(ChangesText::ChangedSince, language));
            case FileState::Missing: return std::string(ChangesTexte(ChangesText::FileGone, language));
            case FileState::CannotCheck: break;
        }
        return std::string(HistoryWindowTexte(HistoryWindowText::FileCannotCheck, language));
    }

    std::string run_;
};

}  // namespace

std::unique_ptr<Command> MakeChangesCommand() { return std::make_unique<ChangesCommand>(); }

}  // namespace morvane::cli
