/*
 * Finds the drives a memory card may be in, asking the system anew on each call and keeping no
 * state. On Windows it tests the drive letters one by one; elsewhere it reads the mount table,
 * undoes the escapes in the device and folder fields, and keeps the folder if sysfs shows the
 * device as removable or attached through USB. A device without a sysfs entry is passed over, and
 * the rest of the table is still read.
 */
#include "app/RemovableDrives.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace morvane {
namespace fs = std::filesystem;

namespace {

// Mount tables escape blanks and a few other bytes as backslash and three octal digits.
std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<long>(i) + 1, field.begin() + static_cast<long>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            // The digits are octal: "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash
            // without three such digits after it is copied as it stands.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string ReadFirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// A block device (by its /dev name) whose disk says it is removable, or hangs off USB.
bool IsRemovableDevice(const std::string& device, const DriveProbeRoots& roots) {
    if (device.rfind("/dev/", 0) != 0) return false;
    std::error_code ec;
    // Names such as those below /dev/disk are links, while sysfs lists a device under its kernel
    // name, so the link is followed first.
    fs::path real = fs::weakly_canonical(device, ec);
    const std::string name = (ec ? fs::path(device) : real).filename().string();
    fs::path node = fs::weakly_canonical(roots.sysRoot / "class" / "block" / name, ec);
    if (ec || !fs::exists(node, ec)) return false;
    // A partition's node lies inside its disk's node, and only the disk has the "removable" file:
    // for sdb1 the parent sdb is asked.
    const fs::path disk = fs::exists(node / "partition", ec) ? node.parent_path() : node;
    if (ReadFirstLine(disk / "removable") == "1") return true;
    // USB hard disks often report 0 as removable, so the resolved device path is searched for a
    // USB bus as well.
    return disk.string().find("/usb") != std::string::npos;
}

}  // namespace

std::vector<std::string> ListRemovableDrives(const DriveProbeRoots& roots) {
    std::vector<std::string> drives;
#ifdef _WIN32
    (void)roots;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const wchar_t root[] = {letter, L':', L'\\', 0};
        if (GetDriveTypeW(root) == DRIVE_REMOVABLE) drives.push_back(std::string{static_cast<char>(letter), ':'});
    }
#else
    std::ifstream table(roots.mountTable);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string device, folder;
        if (!(fields >> device >> folder)) continue;
        if (!IsRemovableDevice(UnescapeMountField(device), roots)) continue;
        drives.push_back(UnescapeMountField(folder));
    }
    std::sort(drives.begin(), drives.end());
    // unique drops only neighbouring duplicates, so the sort has to come first.
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
#endif
    return drives;
}

std::vector<std::string> ListRemovableDrives() { return ListRemovableDrives(DriveProbeRoots{}); }

}  // namespace morvane
