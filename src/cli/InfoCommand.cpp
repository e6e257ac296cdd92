/*
 * Reports on files without converting them, by running the batch of its base class with the
 * Inspect treatment. The paths are taken first, and the run starts only if that succeeds.
 */
#include "cli/BatchCommand.h"

namespace morvane::cli {
namespace {

// The header report of each file; nothing is converted or written.
class InfoCommand : public BatchCommand {
public:
    std::string Name() const override { return "info"; }
    std::string Description() const override {
        return "Show the header report of files, or of the *.par and *.set files below folders; writes nothing";
    }
    void Configure(CLI::App& command) override {
        ConfigurePaths(command, "Backup or parameter-set files, or folders searched with their subfolders");
    }
    int Execute() override {
        // When TakePaths returns false, the command ends with the status it left here.
        if (int status = kExitOk; !TakePaths(status)) return status;
        BatchOptions options;
        // No backup folder or history is set, since nothing gets replaced.
        options.treatment = Treatment::Inspect;
        return RunAndReport(options, true, true);
    }
    bool OnlyReads() const override { return true; }
};

}  // namespace

std::unique_ptr<Command> MakeInfoCommand() { return std::make_unique<InfoCommand>(); }

}  // namespace morvane::cli
