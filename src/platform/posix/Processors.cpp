/*
 * Yields a count that is at least 1, even when neither the affinity nor hardware_concurrency can
 * give one.
 */
#include "platform/Processors.h"

#include <thread>

#include "platform/posix/LinuxCalls.h"

namespace morvane {

unsigned UsableProcessors() {
    const unsigned allowed = platform::AffinityProcessorCount();
    if (allowed != 0) return allowed;
    const unsigned all = std::thread::hardware_concurrency();
    return all != 0 ? all : 1;
}

}  // namespace morvane
