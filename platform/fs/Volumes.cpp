/*
 * Answers questions about the volume behind a Windows-form path: its drive type, its identity and
 * label, and its space. Type and identity start from ExistingRoot, which yields the resolved host
 * folder of the path's root; FindMount then picks the entry for it from the mount table, and
 * ClassifyMount or FindVolumeLabel interprets that entry. GetFreeSpace goes another way and asks
 * the file system at the path itself. The table is read anew on each request, so no state is kept
 * between calls.
 */
#include "platform/fs/Volumes.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>

#include "platform/HostFailure.h"
#include "platform/fs/HostPath.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {
namespace {

// Decodes the octal escapes ("\040" for a blank) of mount table fields and udev link names
// ("\x20").
std::string Unescape(std::string_view in_Field) {
    std::string out;
    for (std::size_t i = 0; i < in_Field.size(); ++i) {
        // Both escape forms have three characters after the backslash; with fewer left, or with
        // other characters, the backslash is copied as it stands. The first octal digit stops at 3
        // to keep the value within a byte: \377 is 3*64 + 7*8 + 7 = 255, and \040 is 4*8 = 32.
        if (in_Field[i] == '\\' && i + 3 < in_Field.size()) {
            const std::string_view code = in_Field.substr(i + 1, 3);
            if (code[0] >= '0' && code[0] <= '3' && code[1] >= '0' && code[1] <= '7' &&
                code[2] >= '0' && code[2] <= '7') {
                out.push_back(static_cast<char>((code[0] - '0') * 64 + (code[1] - '0') * 8 +
                                                (code[2] - '0')));
                i += 3;
                continue;
            }
            if (code[0] == 'x' && std::isxdigit(static_cast<unsigned char>(code[1])) &&
                std::isxdigit(static_cast<unsigned char>(code[2]))) {
                out.push_back(static_cast<char>(
                    std::strtol(std::string(code.substr(1)).c_str(), nullptr, 16)));
                i += 3;
                continue;
            }
        }
        out.push_back(in_Field[i]);
    }
    return out;
}

bool IsOneOf(std::string_view in_Value, std::initializer_list<std::string_view> in_Set) {
    for (std::string_view candidate : in_Set) {
        if (in_Value == candidate) {
            return true;
        }
    }
    return false;
}

// A file that is missing or holds no number counts as false, which lets ClassifyMount probe paths
// that may not exist.
bool ReadFlag(const std::string& in_Path) {
    std::ifstream in(in_Path);
    int lValue = 0;
    return in >> lValue && lValue != 0;
}

// The realpath of a host path, or the path itself when it cannot be resolved.
std::string RealHostPath(const std::string& in_Path) {
    // With a null buffer realpath allocates the result by malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(in_Path.c_str(), nullptr),
                                                     &std::free);
    return real ? std::string(real.get()) : in_Path;
}

// Just the root has to exist as a folder, not the rest of the path. The result is resolved because
// it is compared with the mount points of the table, which a path through a link would not match.
Result<std::string> ExistingRoot(std::string_view in_Path) {
    Result<WindowsPath> path = ParseWindowsPath(in_Path);
    if (!path) {
        return path.GetStatus();
    }
    Result<std::string> root = HostRootOf(*path);
    if (!root) {
        return root.GetStatus();
    }
    struct stat info {};
    if (stat(root->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return Status::Failure(
            ErrorCode::PathNotFound,
            "the root " + *root + " of " + DisplayPath(in_Path) + " is not a folder");
    }
    return RealHostPath(*root);
}

}  // namespace

std::string FindVolumeLabel(const std::string& in_Source, const std::string& in_LabelFolder) {
    // Sources such as tmpfs name no device node and so have no label.
    if (in_Source.empty() || in_Source.front() != '/') {
        return {};
    }
    const std::string device = RealHostPath(in_Source);
    const std::string& folder = in_LabelFolder;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        return {};
    }
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        // Both sides are resolved, since the label entries are links to device nodes and the
        // mount's source may be a link too. The label is the link's own name, unescaped.
        if (RealHostPath(JoinHostPath(folder, entry->d_name)) == device) {
            return Unescape(entry->d_name);
        }
    }
    return {};
}

bool MountEntry::IsReadOnlyMount() const {
    std::istringstream options(m_Options);
    std::string option;
    // Compares whole options between commas, so errors=remount-ro does not count as ro.
    while (std::getline(options, option, ',')) {
        if (option == "ro") {
            return true;
        }
    }
    return false;
}

std::vector<MountEntry> ParseMountInfo(std::string_view in_Text) {
    std::vector<MountEntry> table;
    std::istringstream lines{std::string(in_Text)};
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mount-point options [optional...] - type source super
        std::istringstream fields(line);
        std::vector<std::string> before;
        std::string field;
        // The number of optional fields varies, so the lone "-" is searched for instead of a fixed
        // position. For "25 1 8:2 / /home rw shared:1 - ext4 /dev/sda2 rw", before[2] is 8:2,
        // before[4] is /home and the type is ext4.
        while (fields >> field && field != "-") {
            before.push_back(field);
        }
        std::string type;
        std::string source;
        if (field != "-" || before.size() < 6 || !(fields >> type)) {
            continue;
        }
        fields >> source;
        // Unescaped only after the split: a blank in a mount point is written \040, and decoding
        // it earlier would break the field in two.
        table.push_back({before[2], Unescape(before[3]), Unescape(before[4]), Unescape(type),
                         Unescape(source), before[5]});
    }
    return table;
}

Result<std::vector<MountEntry>> ReadMountTable() {
    std::ifstream in("/proc/self/mountinfo");
    if (!in) {
        return HostFailure(errno, "cannot read the mount table", "/proc/self/mountinfo");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseMountInfo(text.str());
}

// The longest mount point above the path wins: /home/u lies under / and /home, and /home is taken.
// For equal lengths >= prefers the later entry, as a later mount on the same point covers the
// earlier. The pointer leads into in_Table and is valid no longer than that table; null means no
// match.
const MountEntry* FindMount(const std::vector<MountEntry>& in_Table, std::string_view in_HostPath) {
    const MountEntry* pBest = nullptr;
    for (const MountEntry& entry : in_Table) {
        if (IsHostPathUnder(in_HostPath, entry.m_MountPoint) &&
            (pBest == nullptr || entry.m_MountPoint.size() >= pBest->m_MountPoint.size())) {
            pBest = &entry;
        }
    }
    return pBest;
}

// The file system type is judged before the device, so a disc image counts as CdRom whatever it is
// mounted from. What matches no test ends as Fixed, including mounts without an entry under
// dev/block.
DriveType ClassifyMount(const MountEntry& in_Mount, const std::string& in_SysRoot) {
    const std::string& type = in_Mount.m_FileSystem;
    if (IsOneOf(type, {"iso9660", "udf"}) || in_Mount.m_Source.rfind("/dev/sr", 0) == 0) {
        return DriveType::CdRom;
    }
    if (IsOneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph",
                       "glusterfs", "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2"})) {
        return DriveType::Remote;
    }
    if (IsOneOf(type, {"tmpfs", "ramfs"})) {
        return DriveType::RamDisk;
    }
    // A block device: removable when sysfs says so, for the device or (a partition) its disk.
    const std::string device = JoinHostPath(in_SysRoot, "dev/block/" + in_Mount.m_Device);
    struct stat info {};
    if (stat(device.c_str(), &info) == 0) {
        // Resolved first, because the parent of the link is just dev/block. For a partition it
        // becomes a path ending in sdb/sdb1, whose parent sdb is the disk that holds the removable
        // flag.
        const std::string real = RealHostPath(device);
        if (ReadFlag(JoinHostPath(real, "removable")) ||
            ReadFlag(JoinHostPath(HostParent(real), "removable"))) {
            return DriveType::Removable;
        }
    }
    return DriveType::Fixed;
}

DriveType GetDriveType(std::string_view in_Path) {
    Result<std::string> root = ExistingRoot(in_Path);
    if (!root) {
        return DriveType::NoRootFolder;
    }
    Result<std::vector<MountEntry>> table = ReadMountTable();
    if (!table) {
        return DriveType::Unknown;
    }
    const MountEntry* pMount = FindMount(*table, *root);
    return pMount == nullptr ? DriveType::Unknown : ClassifyMount(*pMount);
}

Result<VolumeInfo> GetVolumeInfo(std::string_view in_Path) {
    Result<std::string> root = ExistingRoot(in_Path);
    if (!root) {
        return root.GetStatus();
    }
    struct statvfs space {};
    if (statvfs(root->c_str(), &space) != 0) {
        return HostFailure(errno, "cannot read the volume of", *root);
    }
    VolumeInfo info;
    // Folds a 64-bit id into 32 bits so that both halves count: 0x1234567800000001 gives
    // 0x00000001 ^ 0x12345678 = 0x12345679.
    info.m_lSerialNumber = static_cast<std::uint32_t>(space.f_fsid ^ (space.f_fsid >> 32));
    info.m_lMaxComponentLength = static_cast<std::uint32_t>(space.f_namemax);
    // The mount table is optional here: if it cannot be read or has no match, the call still
    // succeeds with the number and length from statvfs.
    if (Result<std::vector<MountEntry>> table = ReadMountTable(); table) {
        if (const MountEntry* pMount = FindMount(*table, *root)) {
            info.m_FileSystem = pMount->m_FileSystem;
            info.m_MountPoint = pMount->m_MountPoint;
            info.m_Source = pMount->m_Source;
            info.m_Label = FindVolumeLabel(pMount->m_Source);
        }
    }
    return info;
}

Result<SpaceInfo> GetFreeSpace(std::string_view in_Path) {
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    // Measure the deepest folder of the path that exists (a target folder may not exist yet).
    std::string folder = *host;
    struct statvfs space {};
    while (statvfs(folder.c_str(), &space) != 0) {
        // Climbs only while the path is missing or runs through a non-folder, for instance from
        // /data/new/sub to /data. Other errors fail at once, and the stop at / keeps the loop from
        // repeating there.
        if ((errno != ENOENT && errno != ENOTDIR) || folder == "/") {
            return HostFailure(errno, "cannot measure the free space of", *host);
        }
        folder = HostParent(folder);
    }
    SpaceInfo info;
    // The block counts are in units of f_frsize, with f_bsize as the fallback when that is 0. They
    // are widened before multiplying so that large volumes do not overflow.
    const std::uint64_t lUnit = space.f_frsize != 0 ? space.f_frsize : space.f_bsize;
    info.m_TotalBytes = static_cast<std::uint64_t>(space.f_blocks) * lUnit;
    info.m_FreeBytes = static_cast<std::uint64_t>(space.f_bfree) * lUnit;
    // f_bavail leaves out the blocks reserved for privileged users, so this can be less than
    // m_FreeBytes.
    info.m_AvailableBytes = static_cast<std::uint64_t>(space.f_bavail) * lUnit;
    return info;
}

}  // namespace plat::fs
