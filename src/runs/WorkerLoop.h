#pragma once

#include <cstddef>
#include <optional>

#include "runs/HoldWaits.h"

namespace morvane {

// The loop of one worker of a run, between the run's ReportRing (what is left
// to do, and where the reports go) and the worker's own runner (what it has
// in hand: a group in the making and one being replaced). It takes the jobs
// waiting while its group has room, replaces the group when it is full or no
// job waits, and ends once the ring is closed and nothing is left in hand.
// A file another program holds is set aside and tried again between the
// other files (HoldWaits); the worker waits for it only with nothing else in
// hand, so that the reports of the files before it (the progress a window
// shows) do not wait with it. An end asked for leaves the files set aside
// untreated, as the jobs only queued are.
//
// A Runner has:
//   bool Empty(), Full(), Flushing();  // its group in the making, and the one being replaced
//   void Commit(), FinishFlush();
//   bool Try(std::size_t seq, bool last);  // treats job `seq`; true when another program held
//                                          // its file and it was set aside; never when `last`
template <class Ring, class Runner>
void RunWorker(Ring& ring, Runner& runner, HoldWaits& waits) {
    SetAside<std::size_t> aside;
    const auto retry = [&](std::size_t seq, bool last) { return runner.Try(seq, last); };
    for (;;) {
        if (!aside.Empty() && ring.Stopped()) aside.Drop([&](std::size_t seq) { ring.Skip(seq); });
        if (aside.Due(waits)) aside.TryAgain(waits, false, retry);
        std::optional<std::size_t> seq;
        if (!runner.Full()) seq = ring.Next(runner.Empty() && !runner.Flushing() && aside.Empty());
        if (seq) {
            if (runner.Try(*seq, false)) aside.Add(*seq, waits.DeadlineFromNow());
            continue;
        }
        // No job waiting (or the group is full): what is in hand is replaced.
        if (!runner.Empty()) {
            runner.Commit();
            continue;
        }
        if (runner.Flushing()) {
            runner.FinishFlush();
            continue;
        }
        // Nothing else in hand: the held files are waited for.
        if (!aside.Empty()) {
            waits.Pause();
            aside.TryAgain(waits, true, retry);
            continue;
        }
        if (ring.Ended()) return;
    }
}

}  // namespace morvane
