#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runs/RunHistory.h"
#include "texts/Texte.h"

namespace morvane {

// The history of one run, for as long as the run goes. Every run that
// converts opens it the same way, and ends it the same way: the record
// closed, older runs pruned, and the line that tells of those removed for the
// size limit. Ended at the latest when the guard goes, however the run ended.
class HistoryGuard {
public:
    // No history: the user wants none, or a check writes nothing to keep.
    HistoryGuard() = default;
    // The history of a run of `kind` in the folder `place` names; `named` is
    // what the run was given: the drive text of a card run, the paths of the others.
    HistoryGuard(const HistoryPlace& place, RunKind kind, const std::vector<std::string>& named);
    ~HistoryGuard() = default;  // the history finishes itself as it goes
    HistoryGuard(const HistoryGuard&) = delete;
    HistoryGuard& operator=(const HistoryGuard&) = delete;

    // What the run's files are kept through; null without a history.
    RunHistory* get() const { return history_.get(); }

    // Ends the history (again: nothing more). Closing the record prunes older
    // runs, which takes its time: the desktop does it on the run's thread.
    void Finish();
    // The line that tells of older runs removed for the size limit, once
    // finished; empty when none were, or without a history.
    std::string Notice(Language language) const;
    // Both: ends the history and returns the notice.
    std::string Finish(Language language);

private:
    std::unique_ptr<RunHistory> history_;
};

}  // namespace morvane
