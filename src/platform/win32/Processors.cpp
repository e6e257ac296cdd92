/*
 * Counts the processors open to this process, never giving 0.
 */
#include "platform/Processors.h"

#include <windows.h>

#include <bit>
#include <thread>

namespace morvane {

unsigned UsableProcessors() {
    DWORD_PTR process = 0, system = 0;
    // Each set bit is one processor, so a mask of 0xF gives 4.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
    const unsigned all = std::thread::hardware_concurrency();
    return all != 0 ? all : 1;
}

}  // namespace morvane
