/*
 * Touches no file and asks the system nothing: the file calls set errno and return -1, and the
 * processor count is 0, which makes UsableProcessors fall back to hardware_concurrency.
 */
#include <cerrno>

#include "platform/posix/LinuxCalls.h"

namespace morvane::platform {

int RenameWithoutReplacing(const char*, const char*) {
    errno = ENOSYS;
    return -1;
}

ssize_t ListAttributes(int, char*, std::size_t) {
    errno = ENOTSUP;
    return -1;
}

ssize_t GetAttribute(int, const char*, void*, std::size_t) {
    errno = ENOTSUP;
    return -1;
}

int SetAttribute(int, const char*, const void*, std::size_t) {
    errno = ENOTSUP;
    return -1;
}

unsigned AffinityProcessorCount() { return 0; }

}  // namespace morvane::platform
