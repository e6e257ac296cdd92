// Compiled against one layer's include roots to show that a header of a layer
// above it is out of reach (see CMakeLists.txt beside it).
#include MORVANE_PROBE_HEADER
