/*
 * Passes requests on to Linux's own calls and leaves errno as they set it.
 */
#include "platform/posix/LinuxCalls.h"

#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <sys/xattr.h>

namespace morvane::platform {

int RenameWithoutReplacing(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

ssize_t ListAttributes(int fd, char* names, std::size_t size) { return ::flistxattr(fd, names, size); }

ssize_t GetAttribute(int fd, const char* name, void* value, std::size_t size) {
    return ::fgetxattr(fd, name, value, size);
}

int SetAttribute(int fd, const char* name, const void* value, std::size_t size) {
    // Flags of 0 create the attribute or replace its value, whichever applies.
    return ::fsetxattr(fd, name, value, size, 0);
}

unsigned AffinityProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Also fails where the kernel's processor mask is larger than cpu_set_t; 0 then means unknown.
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return static_cast<unsigned>(CPU_COUNT(&set));
}

}  // namespace morvane::platform
