#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <vector>

#include "runs/Batch.h"
#include "runs/RunReport.h"

namespace morvane::cli {

// A file that counts as failed: defective, not readable, not written...
bool FileFailed(FileOutcome outcome);

// Writes each file's detail lines as it comes, and a line for each path problem.
class TextSink : public BatchSink {
public:
    enum class Shown { All, Failures };
    // `verdicts`: a file that did not fail gets its outcome as a last line
    // (the header report alone does not say whether it needs converting).
    explicit TextSink(std::ostream& out, Shown shown = Shown::All, bool verdicts = false)
        : out_(out), shown_(shown), verdicts_(verdicts) {}
    void File(const FileReport& report) override;
    void Problem(const PathReport& report) override;

private:
    std::ostream& out_;
    Shown shown_;
    bool verdicts_;
};

// Passes the reports on and shows "done/total files, rate" on standard error,
// a few times a second at most; the line is removed at the end.
class ProgressSink : public BatchSink {
public:
    ProgressSink(BatchSink& next, std::size_t total);
    ~ProgressSink() override;
    void File(const FileReport& report) override;
    void Problem(const PathReport& report) override;
    // One more done, for a run that hands on no reports of its own (undo).
    void Step();

private:
    BatchSink& next_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point shown_;
    bool visible_ = false;
};


}  // namespace morvane::cli
