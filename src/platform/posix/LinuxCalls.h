#pragma once

// The few calls beyond POSIX that make a save safer where the system has
// them. LinuxCalls.cpp gives Linux's own; on any other POSIX system
// PlainPosixCalls.cpp stands in for them, answering as a file system that
// lacks the feature would, which the file code already takes in its stride.
// Everything else in posix/ is POSIX.1-2008, with BSD's flock, which every
// Unix has; the drive list reads Linux's mount table and /sys and, where
// those are missing, simply lists no drives.
#include <sys/types.h>

#include <cstddef>

namespace morvane::platform {

// Gives `from` the name `to` unless a file already has it (then -1, EEXIST):
// Linux's renameat2 with RENAME_NOREPLACE. Where that does not exist: -1 and
// ENOSYS, and the caller gives the name by a hard link, which never replaces
// either but leaves two names for a moment.
int RenameWithoutReplacing(const char* from, const char* to);

// The extended attributes of an open file, POSIX ACLs among them, as
// Linux's flistxattr, fgetxattr and fsetxattr. Where there are none: -1 and
// ENOTSUP, a file system that keeps no such attributes. A system that has
// them under other calls (the BSDs, macOS) needs a file of its own here, or
// a replaced file would lose them.
ssize_t ListAttributes(int fd, char* names, std::size_t size);
ssize_t GetAttribute(int fd, const char* name, void* value, std::size_t size);
int SetAttribute(int fd, const char* name, const void* value, std::size_t size);

// The processors in this process's CPU affinity (Linux's sched_getaffinity);
// 0 where the system keeps no affinity, and every processor counts.
unsigned AffinityProcessorCount();

}  // namespace morvane::platform
