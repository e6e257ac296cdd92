#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/Files.h"

namespace morvane {

// The clock a run waits by for files another program holds. Tests pass one
// of their own that counts the waits instead of sleeping them.
class WaitClock {
public:
    using Time = std::chrono::steady_clock::time_point;
    virtual ~WaitClock() = default;
    virtual Time Now() = 0;
    virtual void Sleep(std::chrono::milliseconds pause) = 0;
};

// The system's steady clock, sleeping for real.
WaitClock& SystemWaitClock();

// How a run waits for files another program holds: side by side, not one
// after another. Any process that can read a data file can hold it (the lock
// that keeps two runs off one file is advisory, and data files are usually
// readable by everyone), so a run cannot wait the whole hold wait for each of
// them: a worker that finds a file held sets it aside, goes on with the
// others and comes back to it. A file still held kHoldWait after it was first
// found held fails as held. A worker waits only when it has nothing else to
// do, and the pauses of all workers of a run together last at most
// `budget`: once it is spent, a file found held when a worker has nothing
// else to do fails at once. The whole run then waits at most about `budget`
// more than its work takes, however many files are held.
//
// Shared by the workers of a run; thread-safe.
class HoldWaits {
public:
    using Time = WaitClock::Time;
    explicit HoldWaits(WaitClock* clock = nullptr, std::chrono::milliseconds budget = kHoldWait);

    Time Now() { return clock_.Now(); }
    // Until when a file found held now is waited for.
    Time DeadlineFromNow() { return Now() + wait_; }
    // A worker with nothing to do but files set aside waits a moment, drawing
    // on the run's budget; false once the budget is spent (nothing waited).
    bool Pause();
    bool Spent();
    // How long to go between two tries of the files set aside while there is other work.
    static constexpr std::chrono::milliseconds kRetryEvery{10};

private:
    WaitClock& clock_;
    const std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::chrono::nanoseconds spent_{0};
    const std::chrono::nanoseconds budget_;
    Time countedUntil_{};  // pauses of several workers at once are counted once
};

// A worker's files set aside because another program held them: the job of
// each (what the run's ring knows it by) and until when it is waited for.
template <class Item>
class SetAside {
public:
    struct Entry {
        Item item;
        WaitClock::Time deadline;
    };

    bool Empty() const { return entries_.empty(); }
    std::size_t Size() const { return entries_.size(); }
    void Add(Item item, WaitClock::Time deadline) { entries_.push_back({std::move(item), deadline}); }

    // Whether it is time to try them again while other work waits.
    bool Due(HoldWaits& waits) {
        if (entries_.empty()) return false;
        const auto now = waits.Now();
        if (now < lastTry_ + HoldWaits::kRetryEvery) return false;
        lastTry_ = now;
        return true;
    }

    // Tries each file again, in the order they were set aside: `retry(item,
    // last)` treats it and says whether it was still held; `last` tells it
    // that this is its last chance (its wait is over, or the run's budget
    // spent while `idle`), when it must then be failed as held.
    template <class Retry>
    void TryAgain(HoldWaits& waits, bool idle, Retry&& retry) {
        const auto now = waits.Now();
        const bool spent = idle && waits.Spent();
        std::vector<Entry> still;
        for (Entry& entry : entries_) {
            const bool last = spent || now >= entry.deadline;
            if (retry(entry.item, last) && !last) still.push_back(std::move(entry));
        }
        entries_ = std::move(still);
        lastTry_ = now;
    }

    // Gives each up untreated (the run was asked to end).
    template <class Give>
    void Drop(Give&& give) {
        for (Entry& entry : entries_) give(entry.item);
        entries_.clear();
    }

private:
    std::vector<Entry> entries_;
    WaitClock::Time lastTry_{};
};

}  // namespace morvane
