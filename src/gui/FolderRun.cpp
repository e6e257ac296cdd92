#include "gui/FolderRun.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "gui/FolderProgress.h"
#include "runs/Batch.h"
#include "runs/RunReport.h"
#include "texts/BatchTexts.h"

namespace morvane {
namespace {

// Files are independent; more workers than cores only wait for the disk together.

// Gathers the batch's reports as the command line prints them.
class GatheringSink : public BatchSink {
public:
    GatheringSink(RunResult& result, RunProgress& progress, RunReport* report)
        : result_(result), progress_(progress), report_(report) {}
    void File(const FileReport& report) override {
        for (const std::string& line : report.result.details.Lines()) result_.details.Add(line);
        progress_.FileDone(ShownPath(report.path));
        if (report_) {
            // What the JSON report takes of a file; its lines are in the run's result already.
            FileReport kept = report;
            kept.result.details.Clear();
            report_->files.push_back(std::move(kept));
        }
    }
    void Problem(const PathReport& report) override {
        result_.details.Add("");
        result_.details.Add(report.message);
        if (report_) report_->problems.push_back(report);
    }

private:
    RunResult& result_;
    RunProgress& progress_;
    RunReport* report_;
};

}  // namespace

void ConvertFolder(const std::filesystem::path& folder, const FileOptions& fileOptions, Language language,
                   RunResult& result, RunProgress& progress, const std::function<bool()>& stop, RunReport* report) {
    result.details.Clear();
    result.counters = {};
    BatchOptions options;
    options.treatment = fileOptions.treatment;
    options.language = language;
    options.history = fileOptions.history;
    options.workers = DefaultWorkers();
    options.stop = stop;

    // A second, lighter search counts the files found so far while the run
    // goes; it ends with the run at the latest.
    std::atomic<bool> over{false};
    std::thread counter([&] {
        try {
            DataFileWalker(options.backupDir, [&] { return over.load() || (stop && stop()); })
                .Walk(
                    {folder}, [&](FoundFile&&) { progress.FileFound(); },
                    [](PathProblem, const std::filesystem::path&, const EntryState&) {});
        } catch (...) {
            // Only the count is lost; the run reports every problem itself.
        }
    });
    if (report) report->language = language;
    GatheringSink sink(result, progress, report);
    BatchSummary summary;
    try {
        summary = RunBatch({folder}, options, sink);
    } catch (...) {
        over = true;
        counter.join();
        throw;
    }
    over = true;
    counter.join();

    result.counters = summary.counters;
    if (summary.counters.total == 0) result.details.Add(Texte(text::kNoFilesFound, language));
    if (summary.stopped) {
        result.details.Add("");
        result.details.Add(BatchTexte(BatchText::Interrupted, language));
    }
}

}  // namespace morvane
