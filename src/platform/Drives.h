#pragma once

#include <filesystem>
#include <string>
#include <string_view>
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

// The card entry `entry` (written with backslashes from the card's root, as
// "\BACKUP\BACKUP01.PAR") below the drive text, as UTF-8. On Windows the drive
// text is a drive ("E:") and the entry is appended as it is; elsewhere the
// drive text is the card's mount folder (the root when empty) and each folder
// and file of the entry is found whatever the case of its name, as a card
// copied to a disk that tells case apart may have it.
std::filesystem::path CardEntryPath(std::string_view driveText, std::string_view entry);

}  // namespace morvane
