// The processors a run may use are those of its affinity (taskset, a cgroup's
// cpuset), not every processor of the machine: a run pinned to two cores of a
// large machine starts workers for two.
#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

#include "platform/Processors.h"
#include "runs/Batch.h"

namespace morvane {
namespace {

// Pins the calling thread to its first `count` allowed processors; what the
// affinity calls read there is that thread's mask.
bool PinToFirst(unsigned count) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    unsigned taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &pinned);
            ++taken;
        }
    return taken == count && ::sched_setaffinity(0, sizeof pinned, &pinned) == 0;
}

TEST(Processors, TheAffinityBoundsTheProcessorsAndTheDefaultWorkers) {
    EXPECT_GE(UsableProcessors(), 1u);
    EXPECT_LE(UsableProcessors(), std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(DefaultWorkers(), std::min(UsableProcessors(), kMaxWorkers));
    for (unsigned pinned : {1u, 2u}) {
        if (pinned > UsableProcessors()) continue;
        unsigned seen = 0, workers = 0;
        bool pinnedThere = false;
        std::thread([&] {
            pinnedThere = PinToFirst(pinned);
            seen = UsableProcessors();
            workers = DefaultWorkers();
        }).join();
        ASSERT_TRUE(pinnedThere) << pinned;
        EXPECT_EQ(seen, pinned);
        EXPECT_EQ(workers, pinned);
    }
}

}  // namespace
}  // namespace morvane
