#include <iostream>
#include <system_error>

#include "cli/BatchCommand.h"
#include "cli/Reports.h"

namespace morvane::cli {
namespace {

// Converts files and folders; one file given alone is the single-file run.
class ConvertCommand : public BatchCommand {
public:
    std::string Name() const override { return "convert"; }
    std::string Description() const override {
        return "Convert files, or the *.par and *.set files below folders (one file alone: the single-file run)";
    }
    void Configure(CLI::App& command) override {
        ConfigurePaths(command, "Backup or parameter-set files, or folders searched with their subfolders");
        command.add_flag("--check", check_, "Load, check and convert in memory only; write nothing");
        command.add_option("--backup-dir", backupDir_,
                           "Before a file is replaced, copy the original below this folder (never overwriting a copy)");
    }
    int Execute() override {
        const Treatment treatment = check_ ? Treatment::Check : Treatment::Convert;
        std::error_code ec;
        if (paths_.size() == 1 && !std::filesystem::is_directory(PathFromText(paths_.front()), ec))
            return SingleFile(treatment);
        return RunAndReport(BatchOptions{treatment, Backup(), TheLanguage(), 1}, true);
    }

private:
    std::filesystem::path Backup() const { return backupDir_.empty() ? std::filesystem::path{} : PathFromText(backupDir_); }

    int SingleFile(Treatment treatment) {
        Session session;
        session.language = TheLanguage();
        FileOptions options;
        options.treatment = treatment;
        options.backupDir = Backup();
        options.backupName = PathFromText(paths_.front()).filename();
        const FileReport report = SingleFileReport(session, paths_.front(), options);
        if (json_) {
            JsonSink json(std::cout, session.language);
            json.File(report);
            json.Finish(report.result.counters);
        } else {
            PrintRun(report.result, session.language, std::cout);
        }
        return report.result.counters.failed == 0 ? kExitOk : kExitFailed;
    }

    bool check_ = false;
    std::string backupDir_;
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand() { return std::make_unique<ConvertCommand>(); }

}  // namespace morvane::cli
