#pragma once

// Sinks of a batch run for the tests: one that drops the reports, one that keeps them.
#include <vector>

#include "runs/Batch.h"

namespace morvane::testing {

struct NullSink : BatchSink {
    void File(const FileReport&) override {}
    void Problem(const PathReport&) override {}
};

struct CollectSink : BatchSink {
    std::vector<FileReport> files;
    void File(const FileReport& report) override { files.push_back(report); }
    void Problem(const PathReport&) override {}
};

}  // namespace morvane::testing
