/*
 * Finds the folders where removable drives are mounted, and builds paths to entries on a drive
 * whatever the case of their names. The listing reads the mount table line by line, undoes the
 * escapes, asks sysfs about each device and returns the folders sorted without repeats. The entry
 * lookup resolves a backslash-separated path one component at a time, each in the folder found
 * before it. Failures are not reported: an unreadable table gives no drives, and a component
 * without a match keeps the name asked for.
 */
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Drives.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

// Mount tables escape blanks and a few other bytes as backslash and three octal digits.
std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // All three digits must lie inside the field; a backslash without them is copied as it
        // stands.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<long>(i) + 1, field.begin() + static_cast<long>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// A file that cannot be opened gives an empty line.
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
    // The device may be named through a link, as under /dev/disk, but sysfs lists it by its real
    // name.
    fs::path real = fs::weakly_canonical(device, ec);
    const std::string name = (ec ? fs::path(device) : real).filename().string();
    fs::path node = fs::weakly_canonical(roots.sysRoot / "class" / "block" / name, ec);
    if (ec || !fs::exists(node, ec)) return false;
    // The removable flag belongs to the disk, whose node contains those of its partitions: for
    // sdb1, sdb is asked.
    const fs::path disk = fs::exists(node / "partition", ec) ? node.parent_path() : node;
    if (ReadFirstLine(disk / "removable") == "1") return true;
    // USB hard disks often report themselves as not removable, but their resolved sysfs path runs
    // through the bus they hang on.
    return disk.string().find("/usb") != std::string::npos;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of `folder` named `name`, found whatever its case. The exact name
// wins; otherwise the first match in name order, so that the choice is stable.
std::string FindEntry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::exists(folder / name, ec)) return name;
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (EqualsIgnoringCase(candidate, name)) matches.push_back(std::move(candidate));
    }
    // An entry that does not exist yet keeps the given name, so a path for a new file can be built
    // too.
    if (matches.empty()) return name;
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::vector<std::string> ListRemovableDrives(const DriveProbeRoots& roots) {
    std::vector<std::string> drives;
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
    // Only neighbours are compared, so the sort has to come first.
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
    return drives;
}

std::vector<std::string> ListRemovableDrives() { return ListRemovableDrives(DriveProbeRoots{}); }

fs::path CardEntryPath(std::string_view driveText, std::string_view entry) {
    std::string text(driveText);
    // Empty drive text means the root: the search starts in "/" and the text grows from nothing to
    // "/NAME".
    fs::path folder = text.empty() ? fs::path("/") : fs::path(std::u8string(text.begin(), text.end()));
    std::size_t start = 1;  // past the leading separator
    while (start <= entry.size()) {
        std::size_t end = entry.find('\\', start);
        // For "\A\B" the first pass takes A from 1 to 2, the second B from 3 to the end at 4;
        // start is then 5 and the loop ends.
        if (end == std::string_view::npos) end = entry.size();
        const std::string found = FindEntry(folder, std::string(entry.substr(start, end - start)));
        text.append("/").append(found);
        folder /= found;
        start = end + 1;
    }
    return fs::path(std::u8string(text.begin(), text.end()));
}

}  // namespace morvane
