// The prefix and the drive map.
//
// All state that stands in for the machine lives under one folder, the prefix:
// $QUILLORA_PREFIX, or ~/.local/share/quillora when that is unset. The prefix is read on every
// call, so a test that sets QUILLORA_PREFIX sees its own prefix at once.
//
// The drive map is the folder "drives" of the prefix, holding one symbolic link per drive,
// named by the lower-case letter and a colon ("c:", "d:", ...) and pointing at the host folder
// that is the drive's root. When the folder does not exist it is made with the defaults:
// "c:" -> "../drive_c" (the folder "drive_c" of the prefix, created with it) and "z:" -> "/".
// A user maps a drive (a CD-ROM mount point as "d:") by adding a link. The links read are kept
// while the map folder is unchanged (watched with inotify), so a change made by hand or by
// another process is seen on the next lookup.
//
// Network paths "\\server\share\..." map below the folder "unc" of the prefix:
// "<prefix>/unc/<server>/<share>/...", where "<share>" is usually a link to the mount point of
// the share.
#pragma once

#include <string>
#include <vector>

#include "platform/Status.h"

namespace plat::fs {

// Host path of the prefix (no trailing "/"). The folder is not created here.
std::string PrefixFolder();

// Host path of the drive map folder; makes the default map when the folder is missing.
Result<std::string> DriveMapFolder();

// Host path of the root of the network paths ("<prefix>/unc"), not created.
std::string NetworkRootFolder();

// Host folder that is the root of a drive (letter in either case), lexically normal, without
// a trailing "/" except for "/" itself. PathNotFound when the drive is not mapped.
Result<std::string> DriveRoot(char in_Letter);

// The mapped drive letters, in upper case and in order.
std::vector<char> MappedDrives();

// A mapped drive's root (DriveRoot) and the same folder with every symbolic link on its way
// resolved (realpath), so that a host path reached through either is known to lie on the drive.
struct MappedRoot {
    char m_Letter = 0;       // upper case
    std::string m_Root;      // as DriveRoot gives it
    std::string m_Resolved;  // empty when the root does not exist
};

// Every mapped drive that has a root, in the order of MappedDrives. The roots and their
// resolved forms are kept while the map folder is unchanged, as the links are: a drive mapped,
// unmapped or mapped elsewhere (by any process) is seen on the next call. A root that could
// not be resolved is tried again on every call, so a root made later is found at once; a
// link further down a resolved root's own path changed meanwhile is not seen until the map
// changes.
std::vector<MappedRoot> MappedDriveRoots();

// The drive's link as written in the map (a host path, absolute or relative to the map
// folder), so that a mapping can be put back exactly. PathNotFound when the drive has no link.
Result<std::string> DriveLink(char in_Letter);

// Whether a disk can be put into the drive: not C: (the system's drive) and not a drive whose
// root is the host's "/" (Z: by default), whose link stands for the whole host rather than a
// disk drive.
bool CanHoldDisks(char in_Letter);

// Maps a drive letter to a host folder, replacing an earlier mapping of that letter.
Status MapDrive(char in_Letter, const std::string& in_HostFolder);

// Removes the mapping of a drive letter (nothing when it was not mapped).
Status UnmapDrive(char in_Letter);

}  // namespace plat::fs
