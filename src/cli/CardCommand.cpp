#include <iostream>

#include "runs/Runs.h"
#include "cli/BatchCommand.h"
#include "cli/Command.h"
#include "cli/HistoryOption.h"
#include "cli/Reports.h"
#include "cli/Usage.h"

namespace morvane::cli {
namespace {

// The card run over the six files of a memory card.
class CardCommand : public Command {
public:
    std::string Name() const override { return "card"; }
    std::string Description() const override { return "Convert the six files of a memory card (the card run)"; }
    void Configure(CLI::App& command) override {
        AddLanguageOption(command, language_);
        command.add_flag("--json", json_,
                         "Write the JSON document the desktop program saves for a card run instead of the text report");
        AddQuietFlag(command, quiet_);
        RefuseEmpty(command.add_option("DRIVE", drive_, "The card's drive (E:) or mount folder")->required());
        AddNoHistoryFlag(command, noHistory_);
    }
    int Execute() override {
        Session session;
        session.language = LanguageOfCode(language_);
        RunResult result;
        HistoryGuard history = CommandHistory(noHistory_, RunKind::Card, {drive_});
        FileOptions options;
        options.history = history.get();
        // The report as the desktop program keeps it for File > Save report.
        RunReport report;
        report.language = session.language;
        for (const CardRunFile& file : CardConvert(session, drive_, options, result))
            if (file.result.outcome != FileOutcome::NotThere)
                report.files.push_back(ListedFileReport(file.result, file.path, file.shown, report.language));
        report.result = result;
        const std::string notice = history.Finish(session.language);
        if (json_)
            WriteCardJson(report);
        else
            WriteCardText(report);
        if (!notice.empty()) (json_ || quiet_ ? std::cerr : std::cout) << notice << '\n';
        // A card not there, or a folder of backup copies, is named and fails the run.
        return result.Failed() ? kExitFailed : kExitOk;
    }

private:
    // A card refused before any file was treated leaves only its detail
    // lines, which name it and say why: they are its problem.
    void WriteCardJson(RunReport& report) const {
        if (report.result.problems != 0 && report.files.empty()) {
            PathReport problem;
            problem.path = PathFromText(drive_);
            // The closing "no file(s) found" says nothing of the card itself.
            const std::string_view noFiles = Texte(text::kNoFilesFound, report.language);
            for (const std::string& line : report.result.details.Lines())
                if (!line.empty() && line != noFiles) problem.message += (problem.message.empty() ? "" : " ") + line;
            report.problems.push_back(std::move(problem));
        }
        WriteJsonReport(report, std::cout);
    }

    void WriteCardText(const RunReport& report) const {
        if (!quiet_) {
            WriteTextReport(report, std::cout);
            return;
        }
        if (report.result.problems != 0 && report.files.empty()) {
            for (const std::string& line : report.result.details.Lines()) std::cout << line << '\n';
        } else {
            TextSink failures(std::cout, TextSink::Shown::Failures);
            for (const FileReport& file : report.files) failures.File(file);
        }
        std::cout << '\n';
        PrintCounters(report.result.counters, report.language, std::cout);
    }

    std::string language_ = "de";
    std::string drive_;
    bool json_ = false;
    bool quiet_ = false;
    bool noHistory_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeCardCommand() { return std::make_unique<CardCommand>(); }

}  // namespace morvane::cli
