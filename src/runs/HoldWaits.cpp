/*
 * Charges the pauses of a run's workers to one shared budget, measured by the clock given.
 */
#include "runs/HoldWaits.h"

#include <algorithm>
#include <thread>

namespace morvane {

namespace {

class SystemClock final : public WaitClock {
public:
    Time Now() override { return std::chrono::steady_clock::now(); }
    void Sleep(std::chrono::milliseconds pause) override { std::this_thread::sleep_for(pause); }
};

}  // namespace

WaitClock& SystemWaitClock() {
    static SystemClock clock;
    return clock;
}

// `budget` serves twice: as the wait for each held file and as the limit on all pauses together.
HoldWaits::HoldWaits(WaitClock* clock, std::chrono::milliseconds budget)
    : clock_(clock ? *clock : SystemWaitClock()), wait_(budget), budget_(budget) {}

bool HoldWaits::Spent() {
    std::lock_guard lock(mutex_);
    return spent_ >= budget_;
}

bool HoldWaits::Pause() {
    if (Spent()) return false;
    const Time from = clock_.Now();
    clock_.Sleep(kRetryEvery);
    const Time to = clock_.Now();
    std::lock_guard lock(mutex_);
    // Counts only the part not yet counted: after a pause counted up to 110 ms, one from 105 to
    // 115 adds 5.
    const Time start = std::max(from, countedUntil_);
    if (to > start) spent_ += to - start;
    countedUntil_ = std::max(countedUntil_, to);
    return true;
}

}  // namespace morvane
