#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvane {

// The items of a run in list order, from the thread that lists them to the
// workers and back: what is left to do, and the reports handed on in the
// order of the list whatever order the workers finish in. A ring of slots,
// one per item in flight, keeps the order; the listing thread waits while
// the ring is full, so memory does not grow with the number of items.
//
// The listing thread adds items and hands on reports (Add, AddDone, Close);
// the workers take jobs and give back reports (Next, Done). An end asked for
// (`stop`, asked while the listing thread waits and when it closes) leaves
// the jobs only queued untreated: their items are handed on as skipped (no
// report), those in the workers' hands are finished.
template <class Job, class Report>
class ReportRing {
public:
    // Receives each report in list order, on the listing thread.
    using Emit = std::function<void(Report&)>;

    ReportRing(std::size_t capacity, std::function<bool()> stop, Emit emit)
        : slots_(std::max<std::size_t>(capacity, 1)), stop_(std::move(stop)), emit_(std::move(emit)) {}
    ReportRing(const ReportRing&) = delete;
    ReportRing& operator=(const ReportRing&) = delete;

    // ---- The listing thread ----

    // Queues a job. The same thing twice in flight (`key`: a file given by
    // two names) would be read twice before it is written: the second waits
    // for the first to be done. An empty key is never waited for.
    void Add(Job job, std::string key) {
        if (!key.empty()) {
            std::unique_lock lock(mutex_);
            slotDone_.wait(lock, [&] { return !InFlight(key); });
        }
        Slot& slot = TakeSlot();
        slot.job = std::move(job);
        slot.key = std::move(key);
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                slot.done = true;  // found after the end was asked for: left as it is
            else
                jobs_.push_back(next_);
            ++next_;
        }
        workReady_.notify_one();
        EmitReady(false);
    }

    // An item that needs no worker, its report ready.
    void AddDone(Report report) {
        Slot& slot = TakeSlot();
        {
            std::lock_guard lock(mutex_);
            slot.report = std::move(report);
            slot.done = true;
            ++next_;
        }
        EmitReady(false);
    }

    // No more items: hands on the rest as the workers finish them.
    void Close() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            stopping_ = stopping_ || (stop_ && stop_());
        }
        workReady_.notify_all();
        EmitReady(true);
    }

    // Whether an end was asked for while the ring waited or closed.
    bool Stopped() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    // ---- The workers ----

    // The next job waiting; with `wait`, waits for one or for the end. None
    // when none is waiting, or when the ring is closed and empty (Ended).
    std::optional<std::size_t> Next(bool wait) {
        std::unique_lock lock(mutex_);
        if (wait) workReady_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
        bool skipped = false;
        while (stopping_ && !jobs_.empty()) {
            SlotOf(jobs_.front()).done = true;
            jobs_.pop_front();
            skipped = true;
        }
        if (skipped) slotDone_.notify_all();
        if (jobs_.empty()) return std::nullopt;
        const std::size_t seq = jobs_.front();
        jobs_.pop_front();
        return seq;
    }

    // Closed, and no job waiting: a worker with nothing in hand may end.
    bool Ended() {
        std::lock_guard lock(mutex_);
        return closing_ && jobs_.empty();
    }

    // The job of a slot taken by Next; the worker's until it gives it back by Done.
    const Job& JobOf(std::size_t seq) { return SlotOf(seq).job; }

    void Done(std::size_t seq, Report report) {
        {
            std::lock_guard lock(mutex_);
            Slot& slot = SlotOf(seq);
            slot.report = std::move(report);
            slot.done = true;
        }
        slotDone_.notify_all();
    }

    // A job given up untreated: handed on as skipped.
    void Skip(std::size_t seq) {
        {
            std::lock_guard lock(mutex_);
            Slot& slot = SlotOf(seq);
            slot.report.reset();
            slot.done = true;
        }
        slotDone_.notify_all();
    }

private:
    struct Slot {
        bool done = false;
        Job job{};
        std::string key;
        std::optional<Report> report;  // none: skipped, or an item added done without one
    };

    Slot& SlotOf(std::size_t seq) { return slots_[seq % slots_.size()]; }

    // With the lock held: whether a worker has a job of `key` in hand or still to do.
    bool InFlight(const std::string& key) {
        for (std::size_t seq = emitted_; seq < next_; ++seq) {
            const Slot& slot = SlotOf(seq);
            if (!slot.done && slot.key == key) return true;
        }
        return false;
    }

    // The slot for the next item; waits for the oldest to be handed on when all are in use.
    Slot& TakeSlot() {
        if (next_ - emitted_ == slots_.size()) EmitOne(true);
        return SlotOf(next_);
    }

    // Hands on the oldest item if it is done (or once it is, when `wait`);
    // false when there was none.
    bool EmitOne(bool wait) {
        if (emitted_ == next_) return false;
        Slot& slot = SlotOf(emitted_);
        {
            std::unique_lock lock(mutex_);
            if (wait) {
                // Asked between waits, on this thread alone: an end asked for
                // meanwhile leaves the jobs only queued as they are.
                while (!slot.done) {
                    if (!stopping_ && stop_ && stop_()) {
                        stopping_ = true;
                        workReady_.notify_all();
                    }
                    slotDone_.wait_for(lock, std::chrono::milliseconds{50}, [&] { return slot.done; });
                }
            } else if (!slot.done) {
                return false;
            }
        }
        if (slot.report) emit_(*slot.report);
        slot = Slot{};
        ++emitted_;
        return true;
    }

    void EmitReady(bool wait) {
        while (EmitOne(wait)) {
        }
    }

    std::vector<Slot> slots_;
    const std::function<bool()> stop_;
    const Emit emit_;
    std::size_t next_ = 0;     // sequence number of the next item added
    std::size_t emitted_ = 0;  // items handed on so far; only the listing thread touches these two

    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable slotDone_;
    std::deque<std::size_t> jobs_;
    bool closing_ = false;
    bool stopping_ = false;
};

}  // namespace morvane
