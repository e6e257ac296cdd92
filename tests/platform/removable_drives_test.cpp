/*
 * Builds a small copy of Linux's block-device tree and mount table in a temporary folder and
 * checks which mount points ListRemovableDrives gives for them. WriteText makes the single files,
 * AddDisk lays out a disk with its partitions and links, and the tests hand over the mounts file
 * and the sysfs root as paths. On Windows the whole body is left out.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Drives.h"
#include "support/TestImages.h"

#ifndef _WIN32
namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A fake sysfs: disks under devices/, linked from class/block like the kernel does.
void AddDisk(const fs::path& sys, const std::string& devicePath, const std::string& disk, const std::string& removable,
             const std::vector<std::string>& partitions) {
    const fs::path diskDir = sys / "devices" / devicePath / "block" / disk;
    WriteText(diskDir / "removable", removable + "\n");
    fs::create_directories(sys / "class" / "block");
    fs::create_directory_symlink(diskDir, sys / "class" / "block" / disk);
    for (const auto& part : partitions) {
        // The partition's folder lies inside the disk's, so following its link leads below the
        // folder that holds the removable flag.
        WriteText(diskDir / part / "partition", "1\n");
        fs::create_directory_symlink(diskDir / part, sys / "class" / "block" / part);
    }
}

TEST(RemovableDrives, ListsMountsOfRemovableOrUsbDisksInNameOrder) {
    TempDir dir;
    const fs::path sys = dir / "sys";
    AddDisk(sys, "pci0/ata1", "sda", "0", {"sda1", "sda2"});    // fixed disk
    AddDisk(sys, "pci0/mmc0", "mmcblk0", "1", {"mmcblk0p1"});   // card reader, removable flag
    AddDisk(sys, "pci0/usb2/2-1", "sdb", "0", {"sdb1"});        // USB stick that says "not removable"
    // CARD is mounted twice, the stick comes before it, and \040 is the table's octal escape for a
    // space.
    WriteText(dir / "mounts",
              "/dev/sda1 / ext4 rw 0 0\n"
              "proc /proc proc rw 0 0\n"
              "/dev/sdb1 /media/user/Z\\040STICK vfat rw 0 0\n"
              "/dev/mmcblk0p1 /media/user/CARD vfat rw 0 0\n"
              "/dev/sda2 /home ext4 rw 0 0\n"
              "/dev/mmcblk0p1 /media/user/CARD vfat rw 0 0\n");

    const auto drives = ListRemovableDrives({dir / "mounts", sys});
    EXPECT_EQ(drives, (std::vector<std::string>{"/media/user/CARD", "/media/user/Z STICK"}));
}

TEST(RemovableDrives, MissingTablesGiveAnEmptyList) {
    TempDir dir;
    EXPECT_TRUE(ListRemovableDrives({dir / "none", dir / "nosys"}).empty());
}

}  // namespace
}  // namespace morvane
#endif
