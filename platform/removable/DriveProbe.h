// What the machine says about one drive letter: the mount that holds its root, the kind of the
// drive, whether its medium is removable and present, its label and its maker.
//
// A drive letter maps to a host folder through the drive map (platform/fs/DriveMap.h); the
// mount table entry that holds that folder deepest describes the drive. The facts come from
// three sources of the host, which tests replace with files of their own (no real device
// needed): the mount table (/proc/self/mountinfo), sysfs (/sys: a block device's "removable"
// flag, its "size" in sectors and its maker's "device/vendor") and the folder of volume label
// links (/dev/disk/by-label).
#pragma once

#include <cstdint>
#include <string>

#include "platform/Status.h"
#include "platform/fs/Volumes.h"

namespace plat::removable {

struct Sources {
    std::string m_MountTable = "/proc/self/mountinfo";
    std::string m_SysRoot = "/sys";
    std::string m_LabelFolder = "/dev/disk/by-label";
};

// The sources every probe of the process reads.
const Sources& CurrentSources();
// True once a test has replaced the sources.
bool SourcesReplaced();
// Replaces the sources for the rest of the process (tests only).
void UseSourcesForTesting(const Sources& in_Sources);

struct DriveFacts {
    char m_cLetter = 0;      // upper case
    std::string m_HostRoot;  // the host folder of the drive's root, links resolved
    fs::MountEntry m_Mount;  // the mount that holds the root
    fs::DriveType m_Type = fs::DriveType::Unknown;
    bool m_bRemovableMedium = false;  // sysfs marks the block device (or its disk) removable
    bool m_bMediumPresent = false;    // a block device reports a size above 0; other mounts: true
    bool m_bReadOnly = false;         // the mount is read-only or the root has no write bit
    std::string m_Label;              // the volume's label, empty when none
    std::string m_Vendor;             // the block device's maker as sysfs names it, trimmed
};

// The facts of a drive letter (either case). PathNotFound when the letter is not mapped or
// its root is not a folder; NotFound when no mount holds it; the mount table's own failure.
Result<DriveFacts> ProbeDrive(char in_cLetter);

// The bytes free to this user on the drive's volume.
Result<std::uint64_t> FreeBytes(const DriveFacts& in_Drive);

}  // namespace plat::removable
