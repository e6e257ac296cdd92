/*
 * Writes file reports as text and shows a progress line on standard error. ProgressSink wraps
 * another sink, handing each report on before counting it.
 */
#include "cli/Reports.h"

#include <cstdio>
#include <iostream>
#include <string>


namespace morvane::cli {

bool FileFailed(FileOutcome outcome) {
    switch (outcome) {
    case FileOutcome::UpToDate:
    case FileOutcome::NeedsConversion:
    case FileOutcome::WouldConvert:
    case FileOutcome::Converted: return false;
    // An outcome not listed above counts as failed, so a new successful one must be added there.
    default: return true;
    }
}

void TextSink::File(const FileReport& report) {
    const bool failed = FileFailed(report.outcome);
    if (shown_ == Shown::Failures && !failed) return;
    for (const auto& line : report.result.details.Lines()) out_ << line << '\n';
    if (verdicts_ && !failed && !report.message.empty()) out_ << report.message << '\n';
}

void TextSink::Problem(const PathReport& report) { out_ << '\n' << report.message << '\n'; }

ProgressSink::ProgressSink(BatchSink& next, std::size_t total)
    : next_(next), total_(total), start_(std::chrono::steady_clock::now()), shown_(start_) {}

ProgressSink::~ProgressSink() {
    // Blanks 60 columns and returns to the line's start; skipped if no progress was ever drawn.
    if (visible_) std::fprintf(stderr, "\r%60s\r", "");
}

void ProgressSink::File(const FileReport& report) {
    next_.File(report);
    Step();
}

void ProgressSink::Problem(const PathReport& report) {
    next_.Problem(report);
    Step();
}

void ProgressSink::Step() {
    ++done_;
    const auto now = std::chrono::steady_clock::now();
    // The last item is drawn even within the 200 ms, so the count ends complete.
    if (now - shown_ < std::chrono::milliseconds(200) && done_ != total_) return;
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0.0;
    // Should more items come than announced, the total grows along: the 11th of 10 shows 11/11.
    std::fprintf(stderr, "\r%zu/%zu files, %.0f files/s   ", done_, std::max(total_, done_), rate);
    std::fflush(stderr);
    visible_ = true;
}

}  // namespace morvane::cli
