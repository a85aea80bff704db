// File attributes and file facts.
//
// Attributes carry the values of the original platform so that callers can test and combine
// them as they always did:
// - read-only is the owner's write permission bit of the host file: a read-only file has no
//   write bit at all, clearing read-only gives the owner the write bit back. Because the host
//   lets root write anything, the layer itself refuses to write, truncate, replace or delete a
//   read-only file (File.h, FileOperations.h), so the rule holds for every user;
// - hidden, system and archive are kept in the extended attribute "user.DOSATTRIB" as the text
//   "0x<hex>" (the form Samba also reads); where the file system keeps no extended attributes
//   they read as clear and setting them is passed over;
// - directory and reparse point (a symbolic link) come from the host entry itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Status.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {

inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kAttributeSystem = 0x04;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeNormal = 0x80;         // a file with no other attribute
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;  // the entry is a symbolic link

// Facts about one file or folder. A symbolic link reports its target's facts with
// kAttributeReparsePoint added (a dangling link reports itself as a file of size 0).
struct FileInfo {
    std::uint32_t m_lAttributes = 0;
    std::uint64_t m_Size = 0;       // bytes; 0 for a folder
    std::int64_t m_ModifiedNs = 0;  // modification time, nanoseconds since 1970-01-01 UTC

    bool IsFolder() const { return (m_lAttributes & kAttributeDirectory) != 0; }
    bool IsReadOnly() const { return (m_lAttributes & kAttributeReadOnly) != 0; }
    bool IsLink() const { return (m_lAttributes & kAttributeReparsePoint) != 0; }
};

// Facts of a Windows-form path; NotFound / PathNotFound when it does not exist.
Result<FileInfo> GetFileInfo(std::string_view in_Path);

// True when the path names an existing file or folder.
bool PathExists(std::string_view in_Path);

// The attributes of a path (FileInfo::m_lAttributes).
Result<std::uint32_t> GetAttributes(std::string_view in_Path);

// Sets read-only, hidden, system and archive to the given values; other bits are ignored, so
// kAttributeNormal (or 0) clears them all.
Status SetAttributes(std::string_view in_Path, std::uint32_t in_lAttributes);

// True when the path is read-only (see above); also true when its attributes cannot be read.
bool IsReadOnly(std::string_view in_Path);

// Sets the modification time of a file or folder.
Status SetModifiedTime(std::string_view in_Path, std::int64_t in_ModifiedNs);

// Host-level forms, for the other platform layers, which speak host paths.
// Facts of a host path (a link reports its target's, as above).
Result<FileInfo> HostFileInfo(const std::string& in_HostPath);
// True when the host file is read-only (as above); false when it does not exist.
bool IsHostPathReadOnly(const std::string& in_HostPath);
// Whether something is at a host path (a link counts by its target): false when nothing is,
// a failure naming the path when the host cannot tell (a folder on the way that cannot be
// searched, an I/O error).
Result<bool> HostPathExists(const std::string& in_HostPath);
// Both of the above from one look at the host: whether something is at the path, and whether
// it is a read-only file. Fails as HostPathExists does.
struct HostPathState {
    bool m_bExists = false;
    bool m_bReadOnlyFile = false;
};
Result<HostPathState> HostPathStateOf(const std::string& in_HostPath);
// Which file a path names: two paths name the same file exactly when their identities are
// equal. While a file is open its identity is not given to another file, so a file deleted
// and made anew at the same path while one of ours holds the old one open has another.
struct FileIdentity {
    std::uint64_t m_lDevice = 0;
    std::uint64_t m_lInode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at a host path (a link: its target's); NotFound / PathNotFound
// when nothing is there.
Result<FileIdentity> HostFileIdentity(const std::string& in_HostPath);
// The host path of a Windows-form path in full form (ToHostPath) with the identity of the
// file there (as HostFileIdentity gives it; none when nothing is there), both from the
// lookup's one look at the entry: only a link is looked at again, for its target. Fails as
// ToHostPath fails.
struct HostFileFound {
    std::string m_HostPath;
    std::optional<FileIdentity> m_Identity;
};
Result<HostFileFound> FindHostFile(const WindowsPath& in_Path);
std::uint32_t ReadDosAttributes(const std::string& in_HostPath);
std::uint32_t ReadDosAttributes(int in_lFd);
Status WriteDosAttributes(const std::string& in_HostPath, std::uint32_t in_lAttributes);
// The same on an open file; in_HostPath only names it in a message.
Status WriteDosAttributes(int in_lFd, const std::string& in_HostPath, std::uint32_t in_lAttributes);
Status SetHostReadOnly(const std::string& in_HostPath, bool in_bReadOnly);

}  // namespace plat::fs
