#include <iostream>

#include "runs/Runs.h"
#include "cli/Command.h"
#include "cli/HistoryOption.h"
#include "cli/Reports.h"

namespace morvane::cli {
namespace {

// The card run over the six files of a memory card.
class CardCommand : public Command {
public:
    std::string Name() const override { return "card"; }
    std::string Description() const override { return "Convert the six files of a memory card (the card run)"; }
    void Configure(CLI::App& command) override {
        AddLanguageOption(command, language_);
        command.add_option("DRIVE", drive_, "The card's drive (E:) or mount folder")->required();
        AddNoHistoryFlag(command, noHistory_);
    }
    int Execute() override {
        Session session;
        session.language = LanguageOfCode(language_);
        RunResult result;
        HistoryGuard history = CommandHistory(noHistory_, RunKind::Card, {drive_});
        FileOptions options;
        options.history = history.get();
        CardConvert(session, drive_, options, result);
        const std::string notice = history.Finish(session.language);
        PrintRun(result, session.language, std::cout);
        if (!notice.empty()) std::cout << notice << '\n';
        // A card not there, or a folder of backup copies, is named and fails the run.
        return result.Failed() ? kExitFailed : kExitOk;
    }

private:
    std::string language_ = "de";
    std::string drive_;
    bool noHistory_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeCardCommand() { return std::make_unique<CardCommand>(); }

}  // namespace morvane::cli
