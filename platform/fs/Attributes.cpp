/*
 * Turns host file data into the attribute word callers test, and back again. A read takes a
 * Windows-form path through the path map to a host entry, then joins three sources: the entry's
 * type, its owner write bit and one extended attribute. A write splits the word again, the
 * read-only bit going to the permission bits and the stored bits to the extended attribute.
 * Nothing is cached between calls, so an answer holds just for the moment of the look. Host
 * failures come back as a status built from errno, except where a function folds them into a plain
 * answer.
 */
#include "platform/fs/Attributes.h"

#include <fcntl.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/HostFailure.h"
#include "platform/fs/HostStat.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {
namespace {

constexpr const char* kDosAttributeName = "user.DOSATTRIB";
// The mask is 0x26 and is applied on reading as well as on writing. A stored text of "0x27"
// therefore reads as 0x26: a read-only bit in it is ignored, because the permission bits decide
// that.
constexpr std::uint32_t kStoredAttributes = kAttributeHidden | kAttributeSystem | kAttributeArchive;

// EPERM counts as unsupported because Linux answers it when a user attribute is set on something
// that is neither a regular file nor a folder.
bool XattrUnsupported(int in_lErrno) {
    return in_lErrno == ENOTSUP || in_lErrno == EPERM;
}

}  // namespace

// Group and other write bits play no part: mode 0464 is read-only here although the group may
// write.
bool IsHostReadOnly(const struct stat& in_Info) {
    return (in_Info.st_mode & S_IWUSR) == 0;
}

// A failed look gives false as well, the opposite of IsReadOnly, which answers true when it cannot
// tell.
bool IsHostPathReadOnly(const std::string& in_HostPath) {
    Result<HostPathState> state = HostPathStateOf(in_HostPath);
    return state && state->m_bReadOnlyFile;
}

namespace {

// The stored attributes from a raw value of the extended attribute ("0x<hex>"); 0 for none,
// an unreadable value or a form we do not read.
std::uint32_t ParseDosAttributes(char* io_pBuffer, ssize_t in_lLength) {
    // A failed read arrives as length -1 and ends here too, so a missing attribute and one too
    // long for the buffer both read as 0. Three bytes are the least that can hold "0x" and one
    // digit.
    if (in_lLength < 3 || io_pBuffer[0] != '0' || (io_pBuffer[1] != 'x' && io_pBuffer[1] != 'X')) {
        return 0;
    }
    // The host returns the value without a terminator, which strtoul needs. Callers must leave one
    // byte of the buffer free for it.
    io_pBuffer[in_lLength] = '\0';
    // Parsing stops at the first character that is no hex digit, and "0x" followed by none gives
    // 0.
    return static_cast<std::uint32_t>(std::strtoul(io_pBuffer + 2, nullptr, 16)) &
           kStoredAttributes;
}

// Writes the stored attributes through a setter and a remover of the extended attribute.
template <class Set, class Remove>
Status StoreDosAttributes(std::uint32_t in_lAttributes, const std::string& in_HostPath, Set in_Set,
                          Remove in_Remove) {
    const std::uint32_t lStored = in_lAttributes & kStoredAttributes;
    // With nothing to store the attribute is removed instead of written as "0x0". ENODATA means it
    // was already absent, which is the wanted result.
    if (lStored == 0) {
        if (in_Remove() != 0 && errno != ENODATA && !XattrUnsupported(errno)) {
            return HostFailure(errno, "cannot clear the attributes of", in_HostPath);
        }
        return {};
    }
    char buffer[16];
    // The masked value prints as four characters at most ("0x26"). The length leaves out the
    // terminator, so the stored value has none.
    const int lLength = std::snprintf(buffer, sizeof buffer, "0x%x", lStored);
    if (in_Set(buffer, static_cast<std::size_t>(lLength)) != 0 && !XattrUnsupported(errno)) {
        return HostFailure(errno, "cannot set the attributes of", in_HostPath);
    }
    return {};
}

}  // namespace

std::uint32_t ReadDosAttributes(const std::string& in_HostPath) {
    char buffer[64];
    // Passing one byte less than the buffer holds, 63 of 64, keeps the terminator's index in
    // range.
    return ParseDosAttributes(
        buffer, getxattr(in_HostPath.c_str(), kDosAttributeName, buffer, sizeof buffer - 1));
}

std::uint32_t ReadDosAttributes(int in_lFd) {
    char buffer[64];
    return ParseDosAttributes(buffer,
                              fgetxattr(in_lFd, kDosAttributeName, buffer, sizeof buffer - 1));
}

Status WriteDosAttributes(const std::string& in_HostPath, std::uint32_t in_lAttributes) {
    const char* pPath = in_HostPath.c_str();
    return StoreDosAttributes(
        in_lAttributes, in_HostPath,
        [&](const char* in_pValue, std::size_t in_lSize) {
            // Flags of 0 let the call create the attribute or replace an existing one.
            return setxattr(pPath, kDosAttributeName, in_pValue, in_lSize, 0);
        },
        [&] { return removexattr(pPath, kDosAttributeName); });
}

Status WriteDosAttributes(int in_lFd, const std::string& in_HostPath,
                          std::uint32_t in_lAttributes) {
    return StoreDosAttributes(
        in_lAttributes, in_HostPath,
        [&](const char* in_pValue, std::size_t in_lSize) {
            return fsetxattr(in_lFd, kDosAttributeName, in_pValue, in_lSize, 0);
        },
        [&] { return fremovexattr(in_lFd, kDosAttributeName); });
}

// Setting and then clearing does not restore the old mode: 0666 becomes 0444, then 0644, since
// clearing gives back the owner's bit alone. Links are followed, so the target's mode changes.
Status SetHostReadOnly(const std::string& in_HostPath, bool in_bReadOnly) {
    struct stat info {};
    if (stat(in_HostPath.c_str(), &info) != 0) {
        return HostFailure(errno, "cannot read the attributes of", in_HostPath);
    }
    // Drops the file type bits but keeps set-user-ID, set-group-ID and sticky, which chmod would
    // otherwise clear.
    mode_t mode = info.st_mode & 07777;
    mode = in_bReadOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                        : (mode | S_IWUSR);
    // Skipping a chmod that changes nothing lets a caller who does not own the file succeed when
    // it is already in the wanted state.
    if (mode != (info.st_mode & 07777) && chmod(in_HostPath.c_str(), mode) != 0) {
        return HostFailure(errno, "cannot change the read-only attribute of", in_HostPath);
    }
    return {};
}

// For a link, in_Info must be the target's data; in_bLink merely adds the reparse bit. The
// extended attribute read follows the link as well, so both describe the target.
FileInfo HostFileInfo(const std::string& in_HostPath, const struct stat& in_Info, bool in_bLink) {
    FileInfo fileInfo;
    const bool bFolder = S_ISDIR(in_Info.st_mode);
    fileInfo.m_lAttributes = ReadDosAttributes(in_HostPath);
    // A folder never gets the read-only bit, whatever its mode, and its size stays 0.
    if (bFolder) {
        fileInfo.m_lAttributes |= kAttributeDirectory;
    } else {
        fileInfo.m_Size = static_cast<std::uint64_t>(in_Info.st_size);
        if (IsHostReadOnly(in_Info)) {
            fileInfo.m_lAttributes |= kAttributeReadOnly;
        }
    }
    if (in_bLink) {
        fileInfo.m_lAttributes |= kAttributeReparsePoint;
    }
    // Normal stands alone: a hidden file gives 0x02, not 0x82.
    if (fileInfo.m_lAttributes == 0) {
        fileInfo.m_lAttributes = kAttributeNormal;
    }
    fileInfo.m_ModifiedNs =
        static_cast<std::int64_t>(in_Info.st_mtim.tv_sec) * 1000000000 + in_Info.st_mtim.tv_nsec;
    return fileInfo;
}

Result<HostPathState> HostPathStateOf(const std::string& in_HostPath) {
    struct stat info {};
    if (stat(in_HostPath.c_str(), &info) == 0) {
        return HostPathState{true, !S_ISDIR(info.st_mode) && IsHostReadOnly(info)};
    }
    // ENOTDIR means that a file stands where the path needs a folder, so nothing can exist below
    // it. A dangling link ends here too, with ENOENT, and counts as absent, whereas HostFileInfo
    // still reports it.
    if (errno == ENOENT || errno == ENOTDIR) {
        return HostPathState{};
    }
    return HostFailure(errno, "cannot find", in_HostPath);
}

Result<bool> HostPathExists(const std::string& in_HostPath) {
    Result<HostPathState> state = HostPathStateOf(in_HostPath);
    if (!state) {
        return state.GetStatus();
    }
    return state->m_bExists;
}

Result<FileIdentity> HostFileIdentity(const std::string& in_HostPath) {
    struct stat info {};
    if (stat(in_HostPath.c_str(), &info) != 0) {
        return HostFailure(errno, "cannot find", in_HostPath);
    }
    // Inode numbers are unique within one file system, so the device belongs to the identity.
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

Result<HostFileFound> FindHostFile(const WindowsPath& in_Path) {
    Result<HostEntry> entry = ResolveHostEntry(in_Path);
    if (!entry) {
        return entry.GetStatus();
    }
    // The path is moved out of the entry, so later steps must use found.m_HostPath; m_Info stays
    // usable.
    HostFileFound found{std::move(entry->m_Path), std::nullopt};
    if (!entry->m_bExists) {
        return found;
    }
    if (!S_ISLNK(entry->m_Info.st_mode)) {
        found.m_Identity = FileIdentity{static_cast<std::uint64_t>(entry->m_Info.st_dev),
                                        static_cast<std::uint64_t>(entry->m_Info.st_ino)};
        return found;
    }
    // A target that cannot be read leaves the identity empty and is no failure, so the caller
    // still gets the path.
    if (Result<FileIdentity> target = HostFileIdentity(found.m_HostPath)) {
        found.m_Identity = *target;
    }
    return found;
}

Result<FileInfo> HostFileInfo(const std::string& in_HostPath) {
    struct stat info {};
    // lstat sees the link itself; a plain stat could not tell a link from its target.
    if (lstat(in_HostPath.c_str(), &info) != 0) {
        return HostFailure(errno, "cannot find", in_HostPath);
    }
    if (!S_ISLNK(info.st_mode)) {
        return HostFileInfo(in_HostPath, info, false);
    }
    struct stat target {};
    // Whatever the reason the target cannot be read, the link answers for itself, with its own
    // modification time.
    if (stat(in_HostPath.c_str(), &target) != 0) {
        FileInfo dangling;
        dangling.m_lAttributes = kAttributeReparsePoint;
        dangling.m_ModifiedNs =
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        return dangling;
    }
    return HostFileInfo(in_HostPath, target, true);
}

Result<FileInfo> GetFileInfo(std::string_view in_Path) {
    Result<HostEntry> entry = ResolveHostEntry(in_Path);
    if (!entry) {
        return entry.GetStatus();
    }
    // The lookup has just read the entry: a file or folder is answered from that, and only a
    // link (whose target answers) or a missing entry (whose failure names the cause) is asked
    // about again.
    if (entry->m_bExists && !S_ISLNK(entry->m_Info.st_mode)) {
        return HostFileInfo(entry->m_Path, entry->m_Info, false);
    }
    return HostFileInfo(entry->m_Path);
}

bool PathExists(std::string_view in_Path) {
    return GetFileInfo(in_Path).IsOk();
}

Result<std::uint32_t> GetAttributes(std::string_view in_Path) {
    Result<FileInfo> info = GetFileInfo(in_Path);
    if (!info) {
        return info.GetStatus();
    }
    return info->m_lAttributes;
}

Status SetAttributes(std::string_view in_Path, std::uint32_t in_lAttributes) {
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    struct stat info {};
    if (stat(host->c_str(), &info) != 0) {
        return HostFailure(errno, "cannot set the attributes of", *host);
    }
    // Read-only belongs to files; a folder keeps its write bit, as on the original platform
    // where the bit on a folder did not stop changes inside it.
    if (!S_ISDIR(info.st_mode)) {
        if (Status changed = SetHostReadOnly(*host, (in_lAttributes & kAttributeReadOnly) != 0);
            !changed) {
            return changed;
        }
    }
    return WriteDosAttributes(*host, in_lAttributes);
}

// A missing path gives true, and an existing folder gives false because HostFileInfo never marks
// one read-only.
bool IsReadOnly(std::string_view in_Path) {
    Result<FileInfo> info = GetFileInfo(in_Path);
    return !info || info->IsReadOnly();
}

Status SetModifiedTime(std::string_view in_Path, std::int64_t in_ModifiedNs) {
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is; tv_sec is ignored with this value.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(in_ModifiedNs / 1000000000);
    times[1].tv_nsec = static_cast<long>(in_ModifiedNs % 1000000000);
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder, which
    // utimensat rejects. For -1 the pair 0 s, -1 ns becomes -1 s, 999999999 ns.
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1000000000;
        times[1].tv_sec -= 1;
    }
    if (utimensat(AT_FDCWD, host->c_str(), times, 0) != 0) {
        return HostFailure(errno, "cannot set the modification time of", *host);
    }
    return {};
}

}  // namespace plat::fs
