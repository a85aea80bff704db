// Drives and volumes: the mount table, drive types, volume facts and free space.
//
// The host's mount table (/proc/self/mountinfo) says which file system holds a drive's root;
// the type of the drive follows from it as the original platform would have answered:
// CD-ROM for iso9660 and udf (and anything on an sr device), remote for network file systems,
// RAM disk for tmpfs and ramfs, removable for a block device that sysfs marks removable,
// fixed for everything else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"

namespace plat::fs {

// One line of the mount table (octal escapes such as "\040" already decoded).
struct MountEntry {
    std::string m_Device;      // "major:minor"
    std::string m_Root;        // the folder of the file system mounted here
    std::string m_MountPoint;  // where it is mounted
    std::string m_FileSystem;  // "ext4", "iso9660", "nfs4", ...
    std::string m_Source;      // "/dev/sr0", "server:/export", ...
    std::string m_Options;     // the mount's own options: "rw,relatime", "ro,nosuid", ...

    // The mount's options say "ro".
    bool IsReadOnlyMount() const;
};

// Parses the text of /proc/self/mountinfo; lines that do not parse are passed over.
std::vector<MountEntry> ParseMountInfo(std::string_view in_Text);

// Reads the mount table of this process.
Result<std::vector<MountEntry>> ReadMountTable();

// The entry whose mount point holds the host path deepest (the last mounted of equals wins);
// null when none does.
const MountEntry* FindMount(const std::vector<MountEntry>& in_Table, std::string_view in_HostPath);

// The values of the original platform.
enum class DriveType {
    Unknown = 0,
    NoRootFolder = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

// The label of the volume on a device ("/dev/sdb1"): the name of the link in in_LabelFolder
// that leads to the same device; empty when there is none.
std::string FindVolumeLabel(const std::string& in_Source,
                            const std::string& in_LabelFolder = "/dev/disk/by-label");

// The type of a mount, looking up removable block devices under in_SysRoot ("/sys").
DriveType ClassifyMount(const MountEntry& in_Mount, const std::string& in_SysRoot = "/sys");

// The type of the drive (or share) of a Windows-form path: NoRootFolder when the drive is not
// mapped or its root does not exist.
DriveType GetDriveType(std::string_view in_Path);

// The facts of the volume that holds a path.
struct VolumeInfo {
    std::string m_Label;                // from /dev/disk/by-label; empty when there is none
    std::uint32_t m_lSerialNumber = 0;  // from the file system id
    std::string m_FileSystem;           // the host's name of the file system
    std::uint32_t m_lMaxComponentLength = 0;
    std::string m_MountPoint;  // host path
    std::string m_Source;
};
Result<VolumeInfo> GetVolumeInfo(std::string_view in_Path);

// Space on the volume that holds a path, in bytes.
struct SpaceInfo {
    std::uint64_t m_TotalBytes = 0;
    std::uint64_t m_FreeBytes = 0;       // all free bytes of the volume
    std::uint64_t m_AvailableBytes = 0;  // the free bytes this user may take
};
Result<SpaceInfo> GetFreeSpace(std::string_view in_Path);

}  // namespace plat::fs
