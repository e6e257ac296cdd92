// The pieces a batch (and an undo) runs on, each on its own: the ordered
// report ring, the waits for held files, the worker loop and one worker's
// group commit; then eight held files in a whole batch.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "runs/Batch.h"
#include "runs/GroupCommit.h"
#include "runs/RunHistory.h"
#include "runs/HoldWaits.h"
#include "runs/ReportRing.h"
#include "runs/WorkerLoop.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;
using namespace std::chrono_literals;

// Time passes only when someone sleeps; every sleep is counted.
class CountingClock final : public WaitClock {
public:
    Time Now() override { return Time{} + 1h + std::chrono::milliseconds{slept_.load()}; }
    void Sleep(std::chrono::milliseconds pause) override {
        slept_ += pause.count();
        if (onSleep) onSleep();
    }
    std::chrono::milliseconds Slept() const { return std::chrono::milliseconds{slept_.load()}; }
    std::function<void()> onSleep;  // set before the run starts

private:
    std::atomic<long long> slept_{0};
};

using IntRing = ReportRing<int, int>;

// Workers that finish in any order still hand the reports on in list order,
// and never more than the ring's capacity is in flight.
TEST(ReportRing, HandsOnInListOrderWithNoMoreThanItsCapacityInFlight) {
    constexpr std::size_t kCapacity = 4;
    std::vector<int> emitted;
    std::atomic<int> added{0};
    std::atomic<std::size_t> most{0};
    IntRing ring(kCapacity, {}, [&](int& report) { emitted.push_back(report); });
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&, w] {
            while (auto seq = ring.Next(true)) {
                const std::size_t inFlight = static_cast<std::size_t>(added.load()) - emitted.size();
                most = std::max<std::size_t>(most, inFlight);
                if ((*seq + w) % 3 == 0) std::this_thread::sleep_for(1ms);
                ring.Done(*seq, ring.JobOf(*seq) * 10);
            }
        });
    for (int i = 0; i < 40; ++i) {
        if (i % 7 == 3) {
            ++added;
            ring.AddDone(i * 10);
        } else {
            ++added;
            ring.Add(i, {});
        }
    }
    ring.Close();
    for (auto& worker : workers) worker.join();
    ASSERT_EQ(emitted.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(emitted[i], i * 10);
    // `emitted` is read unlocked above: only a rough bound, but one that a ring without limit breaks.
    EXPECT_LE(most.load(), kCapacity + 1);
}

// The same key twice in flight: the second is queued only once the first is done.
TEST(ReportRing, TheSameKeyIsNeverInFlightTwice) {
    std::vector<int> emitted;
    IntRing ring(8, {}, [&](int& report) { emitted.push_back(report); });
    ring.Add(1, "a");
    std::atomic<bool> secondAdded{false};
    std::thread walk([&] {
        ring.Add(2, "a");
        secondAdded = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(secondAdded.load());
    auto first = ring.Next(true);
    ASSERT_TRUE(first);
    EXPECT_FALSE(ring.Next(false)) << "the second is not queued while the first is in hand";
    ring.Done(*first, 1);
    walk.join();
    auto second = ring.Next(true);
    ASSERT_TRUE(second);
    ring.Done(*second, 2);
    ring.Close();
    EXPECT_EQ(emitted, (std::vector<int>{1, 2}));
}

// An end asked for: what is in hand is finished and told, what is only
// queued and what comes later is skipped untold.
TEST(ReportRing, AnEndAskedForSkipsTheQueuedAndFinishesTheJobsInHand) {
    std::atomic<bool> stop{false};
    std::vector<int> emitted;
    IntRing ring(16, [&] { return stop.load(); }, [&](int& report) { emitted.push_back(report); });
    for (int i = 0; i < 4; ++i) ring.Add(i, {});
    auto inHand = ring.Next(true);
    ASSERT_TRUE(inHand);
    stop = true;
    std::thread worker([&] {
        std::this_thread::sleep_for(20ms);
        ring.Done(*inHand, 100);
        while (auto seq = ring.Next(true)) ring.Done(*seq, 1);
    });
    ring.Close();
    worker.join();
    EXPECT_TRUE(ring.Stopped());
    EXPECT_EQ(emitted, (std::vector<int>{100}));
}

// The pauses of a run add up to its budget at most, pauses of several
// workers at once counted once; a spent budget pauses no more.
TEST(HoldWaits, PausesDrawOnOneBudgetForTheRun) {
    CountingClock clock;
    HoldWaits waits(&clock, 100ms);
    int pauses = 0;
    while (waits.Pause()) ++pauses;
    EXPECT_EQ(pauses, 10);
    EXPECT_TRUE(waits.Spent());
    EXPECT_EQ(clock.Slept(), 100ms);
    EXPECT_FALSE(waits.Pause());
    EXPECT_EQ(clock.Slept(), 100ms);
}

// Files set aside are tried again in their order; one whose wait is over,
// or any once the budget is spent while the worker is idle, gets its last try.
TEST(HoldWaits, FilesSetAsideGetTheirLastTryAtTheirDeadlineOrOnceTheBudgetIsSpent) {
    CountingClock clock;
    HoldWaits waits(&clock, 50ms);
    SetAside<int> aside;
    aside.Add(1, waits.Now() + 20ms);
    aside.Add(2, waits.Now() + 1h);
    std::vector<std::pair<int, bool>> tries;
    const auto stillHeld = [&](int item, bool last) {
        tries.emplace_back(item, last);
        return true;
    };
    aside.TryAgain(waits, false, stillHeld);
    EXPECT_EQ(tries, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}}));
    EXPECT_FALSE(aside.Due(waits)) << "not again before a retry's interval";
    clock.Sleep(20ms);
    EXPECT_TRUE(aside.Due(waits));
    tries.clear();
    aside.TryAgain(waits, false, stillHeld);
    EXPECT_EQ(tries, (std::vector<std::pair<int, bool>>{{1, true}, {2, false}}));
    ASSERT_EQ(aside.Size(), 1u);
    while (waits.Pause()) {
    }
    tries.clear();
    aside.TryAgain(waits, false, stillHeld);
    EXPECT_EQ(tries, (std::vector<std::pair<int, bool>>{{2, false}})) << "a busy worker is not idle";
    tries.clear();
    aside.TryAgain(waits, true, stillHeld);
    EXPECT_EQ(tries, (std::vector<std::pair<int, bool>>{{2, true}}));
    EXPECT_TRUE(aside.Empty());
}

// A runner that records what the loop asks of it. Jobs listed in `held` are
// held until `freedAfter` pauses have passed (never, when negative).
struct ScriptedRunner {
    IntRing& ring;
    std::set<int> held;
    CountingClock& clock;
    std::chrono::milliseconds freedAt{-1};
    std::vector<int> group;
    std::vector<std::string> log;
    std::size_t size = 3;

    bool Empty() const { return group.empty(); }
    bool Full() const { return group.size() >= size; }
    bool Flushing() const { return false; }
    void Commit() {
        log.push_back("commit " + std::to_string(group.size()));
        for (int seq : group) ring.Done(seq, ring.JobOf(seq));
        group.clear();
    }
    void FinishFlush() {}
    bool Try(std::size_t seq, bool last) {
        const int job = ring.JobOf(seq);
        const bool stillHeld = held.count(job) && (freedAt < 0ms || clock.Slept() < freedAt);
        if (stillHeld && !last) return true;
        log.push_back((stillHeld ? "failed " : "took ") + std::to_string(job));
        if (stillHeld) {
            ring.Done(seq, -job);
        } else {
            group.push_back(static_cast<int>(seq));
        }
        return false;
    }
};

// The loop: groups no larger than the runner's, replaced when full or when
// no job waits; a held job set aside without holding back the others, waited
// for only once everything else is replaced, and failed when its wait is over.
TEST(WorkerLoop, SetsHeldFilesAsideAndWaitsForThemOnlyWithNothingElseInHand) {
    for (const bool freed : {true, false}) {
        SCOPED_TRACE(freed ? "let go after 200 ms" : "held for good");
        CountingClock clock;
        HoldWaits waits(&clock);
        std::vector<int> emitted;
        IntRing ring(64, {}, [&](int& report) { emitted.push_back(report); });
        ScriptedRunner runner{ring, {2, 5}, clock, freed ? 200ms : -1ms, {}, {}};
        for (int i = 1; i <= 7; ++i) ring.Add(i, {});
        std::thread worker([&] { RunWorker(ring, runner, waits); });
        ring.Close();
        worker.join();
        if (freed) {
            EXPECT_EQ(emitted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
            EXPECT_LE(clock.Slept(), 210ms);
        } else {
            EXPECT_EQ(emitted, (std::vector<int>{1, -2, 3, 4, -5, 6, 7}));
            EXPECT_LE(clock.Slept(), kHoldWait + 10ms);
            EXPECT_GE(clock.Slept(), kHoldWait - 10ms);
        }
        // The five free files in groups of three at most, before any wait.
        ASSERT_GE(runner.log.size(), 7u);
        EXPECT_EQ(std::vector<std::string>(runner.log.begin(), runner.log.begin() + 7),
                  (std::vector<std::string>{"took 1", "took 3", "took 4", "commit 3", "took 6", "took 7", "commit 2"}));
    }
}

// One worker's group: with a history, no file is renamed before the group's
// flush, the results come back for every file, and a file of the group (or
// of the one being replaced) is known as held by another name.
TEST(GroupCommit, ReplacesAGroupAfterItsHistoryFlushAndKnowsTheFilesItHolds) {
    TempDir dir;
    TempDir home;
    RunHistory history({home / "history", {}, {}}, RunKind::Batch, {}, {PathText(dir.path())});
    FileOptions options;
    options.history = &history;
    options.holdWait = 0ms;
    const DataImage old = MakeImage('5', '1', kKindParameterSet);
    std::vector<fs::path> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(dir / ("f" + std::to_string(i) + ".set"));
        WriteImage(files.back(), old);
    }
    // Its time, not its bytes: a file held without sharing (Windows) cannot be read meanwhile.
    const fs::file_time_type written = fs::last_write_time(files[0]);
    std::mutex mutex;
    std::vector<std::pair<std::size_t, FileOutcome>> results;
    {
        GroupCommit group(options, 3, [&](std::size_t seq, FileResult&& result, const std::string&) {
            std::lock_guard lock(mutex);
            results.emplace_back(seq, result.outcome);
        });
        Session session;
        for (std::size_t i = 0; i < 3; ++i)
            group.Add(i, PathText(files[i]), PrepareFile(session, files[i], PathText(files[i]), options));
        EXPECT_TRUE(group.Full());
        EXPECT_TRUE(group.Holds(files[1]));
        EXPECT_FALSE(group.Holds(files[3]));
        EXPECT_EQ(fs::last_write_time(files[0]), written) << "nothing renamed before the commit";
        group.Commit();
        EXPECT_TRUE(group.Empty());
        EXPECT_TRUE(group.Flushing());
        EXPECT_TRUE(group.Holds(files[2])) << "held while its group is being replaced";
        group.Add(3, PathText(files[3]), PrepareFile(session, files[3], PathText(files[3]), options));
        group.Commit();  // after the first group's flush
        group.FinishFlush();
        EXPECT_FALSE(group.Holds(files[2]));
        group.Add(4, PathText(files[4]), PrepareFile(session, files[4], PathText(files[4]), options));
    }  // the last group is replaced as the worker ends
    ASSERT_EQ(results.size(), 5u);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].first, i);
        EXPECT_EQ(results[i].second, FileOutcome::Converted);
        EXPECT_NE(ReadBytes(files[i]), ImageBytes(old));
    }
    EXPECT_EQ(history.FilesKept(), 5u);
}

// Eight files another program holds for good, among others, with one worker
// and with several: the run waits for them side by side, about one hold wait
// in all (counted through the clock), and fails each as in use by another
// program; every other file is converted, and the reports come in list order.
TEST(Batch, EightHeldFilesCostOneHoldWaitInAll) {
    for (const unsigned workers : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(workers) + " worker(s)");
        TempDir dir;
        const std::vector<std::uint8_t> old = ImageBytes(MakeImage('5', '1', kKindParameterSet));
        std::vector<fs::path> files;
        std::vector<HeldFile> held;
        for (int i = 0; i < 24; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%02d.set", i);
            files.push_back(dir / name);
            WriteBytes(files.back(), old);
            if (i % 3 == 1) {
                FileError error;
                held.push_back(HeldFile::Open(files.back(), error, 0ms));
                ASSERT_TRUE(held.back().IsOpen());
            }
        }
        ASSERT_EQ(held.size(), 8u);
        struct Collect : BatchSink {
            std::vector<FileReport> reports;
            void File(const FileReport& report) override { reports.push_back(report); }
            void Problem(const PathReport&) override {}
        } sink;
        CountingClock clock;
        BatchOptions options;
        options.workers = workers;
        options.group = 4;
        options.clock = &clock;
        options.language = Language::English;
        RunBatch({dir.path()}, options, sink);
        EXPECT_LE(clock.Slept(), kHoldWait + 10ms * workers);
        ASSERT_EQ(sink.reports.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const FileReport& report = sink.reports[i];
            EXPECT_EQ(report.path, files[i]);
            if (i % 3 == 1) {
                EXPECT_EQ(report.outcome, FileOutcome::CannotOpen) << i;
                EXPECT_EQ(report.reason, "File is in use by another program") << i;
            } else {
                EXPECT_EQ(report.outcome, FileOutcome::Converted) << i << ": " << report.reason;
            }
        }
        // Let go (Windows lets nobody read a file held without sharing): the held ones are as they were.
        held.clear();
        for (std::size_t i = 1; i < files.size(); i += 3) EXPECT_EQ(ReadBytes(files[i]), old) << i;
    }
}

// A held file let go while the run waits is converted, with the files after it.
TEST(Batch, AHeldFileLetGoWhileTheRunWaitsIsConverted) {
    TempDir dir;
    const std::vector<std::uint8_t> old = ImageBytes(MakeImage('5', '1', kKindParameterSet));
    const std::vector<fs::path> files{dir / "a.set", dir / "b.set", dir / "c.set"};
    for (const fs::path& file : files) WriteBytes(file, old);
    FileError error;
    HeldFile other = HeldFile::Open(files[0], error, 0ms);
    ASSERT_TRUE(other.IsOpen());
    CountingClock clock;
    std::mutex mutex;
    clock.onSleep = [&] {
        std::lock_guard lock(mutex);
        if (clock.Slept() >= 1s) other.Release();
    };
    struct Collect : BatchSink {
        std::vector<FileReport> reports;
        void File(const FileReport& report) override { reports.push_back(report); }
        void Problem(const PathReport&) override {}
    } sink;
    BatchOptions options;
    options.workers = 2;
    options.clock = &clock;
    RunBatch(files, options, sink);
    ASSERT_EQ(sink.reports.size(), 3u);
    for (const FileReport& report : sink.reports) EXPECT_EQ(report.outcome, FileOutcome::Converted) << report.reason;
    EXPECT_GE(clock.Slept(), 1s);
    EXPECT_LT(clock.Slept(), 1s + 50ms);
}

}  // namespace
}  // namespace morvane
