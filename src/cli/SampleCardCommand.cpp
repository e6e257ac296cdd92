/*
 * Writes a demo card into a folder named on the command line and then lists its files. Writing
 * comes first and either succeeds or ends the command with its message, so paths are printed only
 * for a card that was written.
 */
#include <iostream>

#include "runs/Runs.h"
#include "runs/SampleCard.h"
#include "cli/Command.h"
#include "cli/Usage.h"

namespace morvane::cli {
namespace {

// Writes the demo card for trying the program without an instrument.
class SampleCardCommand : public Command {
public:
    std::string Name() const override { return "sample-card"; }
    std::string Description() const override {
        return "Write a demo card (a 3.x backup and five parameter sets) into a folder; nothing is replaced";
    }
    void Configure(CLI::App& command) override {
        AddLanguageOption(command, language_);
        // The argument is required and an empty one refused, so Execute doesn't test folder_
        // again.
        RefuseEmpty(command.add_option("DIR", folder_, "Folder that becomes the card's root")->required());
    }
    int Execute() override {
        std::string message;
        const std::filesystem::path root = PathFromText(folder_);
        if (!WriteSampleCard(root, LanguageOfCode(language_), message)) {
            Refuse(message);
            return kExitFailed;
        }
        // Joins each file's relative path to the same root, giving one full path a line.
        for (const auto& file : SampleCardFiles()) std::cout << PathText(SampleCardPath(root, file.relative)) << '\n';
        return kExitOk;
    }

private:
    std::string language_ = "de";
    std::string folder_;
};

}  // namespace

std::unique_ptr<Command> MakeSampleCardCommand() { return std::make_unique<SampleCardCommand>(); }

}  // namespace morvane::cli
