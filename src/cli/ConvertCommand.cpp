#include <iostream>
#include <system_error>

#include "cli/BatchCommand.h"
#include "cli/HistoryOption.h"
#include "cli/Reports.h"
#include "cli/Usage.h"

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
        command.add_flag("--check", check_,
                         "Load, check and convert in memory only; write nothing (exit status 3: a file would be converted)");
        RefuseEmpty(command.add_option("--backup-dir", backupDir_,
                           "Before a file is replaced, copy the original below this folder (never overwriting a copy)"));
        AddNoHistoryFlag(command, noHistory_);
    }
    int Execute() override {
        if (int status = kExitOk; !TakePaths(status)) return status;
        if (const int status = CheckBackupFolder(); status != kExitOk) return status;
        const Treatment treatment = check_ ? Treatment::Check : Treatment::Convert;
        std::error_code ec;
        // A copy of an original given alone is named as the batch names it, and never converted.
        const std::filesystem::path single = PathFromText(paths_.front());
        if (paths_.size() == 1 && !std::filesystem::is_directory(single, ec) && !WithinBackupFolder(single))
            return SingleFile(treatment);
        // A check writes nothing, so it has nothing to keep.
        HistoryGuard history = CommandHistory(noHistory_ || check_, RunKind::Batch, paths_);
        BatchOptions options;
        options.treatment = treatment;
        options.backupDir = Backup();
        options.history = history.get();
        const int exit = RunAndReport(options, true);
        // Older runs removed for this one are told after its report, never inside a JSON document.
        if (const std::string notice = history.Finish(TheLanguage()); !notice.empty())
            (json_ || quiet_ ? std::cerr : std::cout) << notice << '\n';
        return exit == kExitOk && check_ && summary_.counters.converted != 0 ? kExitWouldConvert : exit;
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
        HistoryGuard history = CommandHistory(noHistory_ || check_, RunKind::SingleFile, paths_);
        options.history = history.get();
        const FileReport report = SingleFileReport(session, paths_.front(), options);
        const std::string notice = history.Finish(session.language);
        if (json_) {
            JsonSink json(std::cout, session.language);
            json.File(report);
            json.Finish(report.result.counters);
        } else if (quiet_ && !report.result.Failed()) {
            PrintCounters(report.result.counters, session.language, std::cout);
        } else {
            PrintRun(report.result, session.language, std::cout);
        }
        if (!notice.empty()) (json_ || quiet_ ? std::cerr : std::cout) << notice << '\n';
        if (report.result.Failed()) return kExitFailed;
        return report.outcome == FileOutcome::WouldConvert ? kExitWouldConvert : kExitOk;
    }

    // An empty folder name (an unset variable in a script) would silently keep
    // no copies, and copies kept inside a folder being converted would be
    // converted next time: both are mistakes of the command line.
    int CheckBackupFolder() const {
        if (backupDir_.empty()) return kExitOk;  // an empty name is refused by the parser
        const std::filesystem::path backup = std::filesystem::weakly_canonical(PathFromText(backupDir_));
        for (const std::filesystem::path& path : Paths()) {
            std::error_code ec;
            if (std::filesystem::weakly_canonical(path, ec) == backup) {
                Refuse(UsageErrorText(UsageProblem{CliText::BackupDirIsPath, {backupDir_}}, Name(), TheLanguage()));
                return kExitUsage;
            }
        }
        return kExitOk;
    }

    bool check_ = false;
    bool noHistory_ = false;
    std::string backupDir_;
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand() { return std::make_unique<ConvertCommand>(); }

}  // namespace morvane::cli
