#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace morvane {

// Where the removable-drive query looks on Linux; tests point it at a fake tree.
struct DriveProbeRoots {
    std::filesystem::path mountTable = "/proc/self/mounts";
    std::filesystem::path sysRoot = "/sys";
};

// The drives a memory card may sit in, as the drive list offers them: on
// Windows the letters A: to Z: that the system reports as removable, in letter
// order; on Linux the mount folders of file systems on a removable or USB
// block device, in name order.
std::vector<std::string> ListRemovableDrives();
std::vector<std::string> ListRemovableDrives(const DriveProbeRoots& roots);

}  // namespace morvane
