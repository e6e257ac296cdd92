#include <iostream>

#include "platform/Drives.h"
#include "cli/Command.h"

namespace morvane::cli {
namespace {

// The drives a memory card may sit in, as the desktop program's drive list shows them.
class DrivesCommand : public Command {
public:
    std::string Name() const override { return "drives"; }
    std::string Description() const override { return "List the removable drives a memory card may sit in, one a line"; }
    // The list is names only; the language is that of the messages.
    void Configure(CLI::App& command) override { AddLanguageOption(command, language_); }
    int Execute() override {
        for (const auto& drive : ListRemovableDrives()) std::cout << drive << '\n';
        return kExitOk;
    }
    bool OnlyReads() const override { return true; }

private:
    std::string language_ = "de";
};

}  // namespace

std::unique_ptr<Command> MakeDrivesCommand() { return std::make_unique<DrivesCommand>(); }

}  // namespace morvane::cli
