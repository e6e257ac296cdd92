#pragma once

namespace morvane {

// How many processors this process may run on: its CPU affinity where the
// system has one (what `nproc` reports under `taskset`), at least 1. A run
// pinned to two cores of a large machine then starts workers for two.
unsigned UsableProcessors();

}  // namespace morvane
