#include "platform/fs/FileOperations.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/fs/Attributes.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/HostPath.h"
#include "platform/fs/HostStat.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"

namespace plat::fs {
namespace {

// A file descriptor closed on every path out of a scope.
class FdGuard {
public:
    explicit FdGuard(int in_lFd) : m_lFd(in_lFd) {}
    ~FdGuard() {
        if (m_lFd >= 0) {
            close(m_lFd);
        }
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int Get() const { return m_lFd; }
    void Reset(int in_lFd) {
        if (m_lFd >= 0) {
            close(m_lFd);
        }
        m_lFd = in_lFd;
    }
    // Closes now and reports the host's answer (a delayed write error shows here).
    int Release() {
        const int lResult = close(m_lFd);
        m_lFd = -1;
        return lResult;
    }

private:
    int m_lFd;
};

// The process's file creation mask, read once from /proc (-1 when it cannot be read), so that
// a copy can tell whether the mode it was created with needs correcting.
int CreationMask() {
    static const int s_lMask = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Umask:", 0) == 0) {
                return static_cast<int>(std::strtol(line.c_str() + 6, nullptr, 8));
            }
        }
        return -1;
    }();
    return s_lMask;
}

// The next name for a hidden sibling of the target that no other copy uses: named after the
// target, with the process id and a counter so that threads and processes never collide.
std::string NextTempSibling(const std::string& in_HostTarget) {
    static std::atomic<unsigned> s_lCounter{0};
    static const int s_lPid = static_cast<int>(getpid());
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".~%d-%u", s_lPid, s_lCounter++);
    return JoinHostPath(HostParent(in_HostTarget), "." + HostBaseName(in_HostTarget) + suffix);
}

// Creates a hidden sibling of the target. A taken name (a forked child counting from the
// parent's counter) moves on to the next.
int CreateTempSibling(const std::string& in_HostTarget, mode_t in_Mode, std::string& io_Temp) {
    for (;;) {
        io_Temp = NextTempSibling(in_HostTarget);
        const int lFd = open(io_Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, in_Mode);
        if (lFd >= 0 || errno != EEXIST) {
            return lFd;
        }
    }
}

Status ExistsOrHostFailure(int in_lErrno, const std::string& in_Action,
                           const std::string& in_HostTarget) {
    if (in_lErrno == EEXIST) {
        return Status::Failure(ErrorCode::Exists, "the target " + in_HostTarget + " exists");
    }
    return HostFailure(in_lErrno, in_Action, in_HostTarget);
}

// Copies one block of up to in_lBlock bytes, and no more than in_lExpected (the bytes left of
// the source's size when the copy began); answers the bytes copied (fewer only at the end), or
// -1 with errno set. Uses the kernel's copy while it works, plain reads and writes after.
ssize_t CopyBlock(int in_lSource, int in_lTarget, std::size_t in_lBlock, std::uint64_t in_lExpected,
                  bool& io_bKernelCopy, std::vector<char>& io_Buffer) {
    if (in_lExpected < in_lBlock) {
        in_lBlock = static_cast<std::size_t>(in_lExpected);
    }
    std::size_t lDone = 0;
    while (lDone < in_lBlock) {
        if (io_bKernelCopy) {
            const ssize_t lCopied =
                copy_file_range(in_lSource, nullptr, in_lTarget, nullptr, in_lBlock - lDone, 0);
            if (lCopied > 0) {
                lDone += static_cast<std::size_t>(lCopied);
                continue;
            }
            if (lCopied == 0) {
                break;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
                return -1;
            }
            io_bKernelCopy = false;
        }
        io_Buffer.resize(std::min<std::size_t>(in_lBlock, 1 << 16));
        const ssize_t lRead =
            read(in_lSource, io_Buffer.data(), std::min(io_Buffer.size(), in_lBlock - lDone));
        if (lRead < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (lRead == 0) {
            break;
        }
        for (ssize_t lWritten = 0; lWritten < lRead;) {
            const ssize_t lNow = write(in_lTarget, io_Buffer.data() + lWritten,
                                       static_cast<std::size_t>(lRead - lWritten));
            if (lNow < 0 && errno == EINTR) {
                continue;
            }
            if (lNow <= 0) {
                if (lNow == 0) {
                    errno = ENOSPC;
                }
                return -1;
            }
            lWritten += lNow;
        }
        lDone += static_cast<std::size_t>(lRead);
    }
    return static_cast<ssize_t>(lDone);
}

// Renames in_Temp to in_Target; without in_bReplace an existing target answers EEXIST.
int RenameInto(const std::string& in_Temp, const std::string& in_Target, bool in_bReplace) {
    if (in_bReplace) {
        return rename(in_Temp.c_str(), in_Target.c_str());
    }
    if (renameat2(AT_FDCWD, in_Temp.c_str(), AT_FDCWD, in_Target.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    // File systems without the no-replace rename: a hard link fails when the target exists.
    if (link(in_Temp.c_str(), in_Target.c_str()) != 0) {
        return -1;
    }
    unlink(in_Temp.c_str());
    return 0;
}

// Checks that an existing target may be replaced by a file.
Status CheckReplaceable(const std::string& in_HostTarget, const struct stat& in_Target,
                        bool in_bFailIfExists) {
    if (in_bFailIfExists) {
        return Status::Failure(ErrorCode::Exists, "the target " + in_HostTarget + " exists");
    }
    if (S_ISDIR(in_Target.st_mode)) {
        return Status::Failure(ErrorCode::IsFolder, "the target " + in_HostTarget + " is a folder");
    }
    if (!S_ISLNK(in_Target.st_mode) && IsHostReadOnly(in_Target)) {
        return Status::Failure(ErrorCode::ReadOnly,
                               "cannot replace " + in_HostTarget + ": the file is read-only");
    }
    return {};
}

// Opens a file to copy: by its name as written first (the usual case costs one call to the
// host), through the lookup without regard to case when the host does not find that name.
Status OpenSource(std::string_view in_Path, FdGuard& io_Source, std::string& io_Host) {
    Result<WindowsPath> path = ParseWindowsPath(in_Path);
    if (!path) {
        return path.GetStatus();
    }
    Result<std::string> asWritten = AsWrittenHostPath(*path);
    if (!asWritten) {
        return asWritten.GetStatus();
    }
    io_Source.Reset(open(asWritten->c_str(), O_RDONLY | O_CLOEXEC));
    if (io_Source.Get() >= 0) {
        io_Host = std::move(*asWritten);
        return {};
    }
    if (errno != ENOENT && errno != ENOTDIR) {
        return HostFailure(errno, "cannot copy", *asWritten);
    }
    Result<std::string> host = ToHostPath(*path);
    if (!host) {
        return host.GetStatus();
    }
    io_Source.Reset(open(host->c_str(), O_RDONLY | O_CLOEXEC));
    if (io_Source.Get() < 0) {
        return HostFailure(errno, "cannot copy", *host);
    }
    io_Host = std::move(*host);
    return {};
}

// Copies an open host file to the target entry (as its lookup found it).
Status CopyHostFile(FdGuard& source, const std::string& in_HostSource, std::string_view in_Target,
                    const HostEntry& in_TargetEntry, const CopyOptions& in_Options) {
    const std::string& in_HostTarget = in_TargetEntry.m_Path;
    struct stat sourceInfo {};
    if (fstat(source.Get(), &sourceInfo) != 0) {
        return HostFailure(errno, "cannot copy", in_HostSource);
    }
    if (S_ISDIR(sourceInfo.st_mode)) {
        return Status::Failure(ErrorCode::IsFolder,
                               "cannot copy the folder " + in_HostSource + " as a file");
    }
    const struct stat& targetInfo = in_TargetEntry.m_Info;
    const bool bTargetExists = in_TargetEntry.m_bExists;
    if (bTargetExists) {
        if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
            return Status::Failure(ErrorCode::InUse,
                                   "cannot copy " + in_HostSource + " onto itself");
        }
        if (Status ok = CheckReplaceable(in_HostTarget, targetInfo, in_Options.m_bFailIfExists);
            !ok) {
            return ok;
        }
        NotifyFileReplaced(in_Target, in_HostTarget);
    }

    // A new target is created under its name at once (it holds nothing to protect) and is
    // deleted again when the copy fails or is cancelled. An existing target is protected: the
    // copy goes to a hidden sibling that replaces it in one rename only when it is complete.
    // Either is created with the source's permissions, so a read-only source gives a
    // read-only copy (the descriptor stays writable); corrected below only when the creation
    // mask took bits.
    const mode_t mode = sourceInfo.st_mode & 07777;
    std::string temp;
    FdGuard target(-1);
    if (!bTargetExists) {
        target.Reset(open(in_HostTarget.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (target.Get() < 0) {
            if (errno != EEXIST || in_Options.m_bFailIfExists) {
                return ExistsOrHostFailure(errno, "cannot create the copy", in_HostTarget);
            }
            // Made by someone else meanwhile: it may only be replaced like any existing file.
            struct stat appeared {};
            if (lstat(in_HostTarget.c_str(), &appeared) == 0) {
                if (Status ok = CheckReplaceable(in_HostTarget, appeared, false); !ok) {
                    return ok;
                }
            }
        }
    }
    const bool bCreatedTarget = target.Get() >= 0;
    if (!bCreatedTarget) {
        target.Reset(CreateTempSibling(in_HostTarget, mode, temp));
        if (target.Get() < 0) {
            return HostFailure(errno, "cannot create the copy", in_HostTarget);
        }
    }
    const std::string& written = bCreatedTarget ? in_HostTarget : temp;
    const auto fail = [&](Status in_Failure) {
        target.Reset(-1);
        unlink(written.c_str());
        return in_Failure;
    };

    const std::size_t lBlock = in_Options.m_BlockSize == 0 ? (1 << 20) : in_Options.m_BlockSize;
    const CopyProgress& progress = in_Options.m_Progress;
    if (progress && !progress(0)) {
        return fail(
            Status::Failure(ErrorCode::Cancelled, "copy to " + in_HostTarget + " cancelled"));
    }
    // A regular file is copied as long as it was when the copy began; anything else to its end.
    std::uint64_t lLeft =
        S_ISREG(sourceInfo.st_mode) ? static_cast<std::uint64_t>(sourceInfo.st_size) : UINT64_MAX;
    std::uint64_t lTotal = 0;
    bool bKernelCopy = true;
    std::vector<char> buffer;
    for (;;) {
        const ssize_t lCopied =
            CopyBlock(source.Get(), target.Get(), lBlock, lLeft, bKernelCopy, buffer);
        if (lCopied < 0) {
            return fail(HostFailure(errno, "cannot copy " + in_HostSource + " to", in_HostTarget));
        }
        lTotal += static_cast<std::uint64_t>(lCopied);
        lLeft -= static_cast<std::uint64_t>(lCopied);
        if (progress && !progress(lTotal)) {
            return fail(
                Status::Failure(ErrorCode::Cancelled, "copy to " + in_HostTarget + " cancelled"));
        }
        if (static_cast<std::size_t>(lCopied) < lBlock) {
            break;
        }
    }

    // Keep the modification time and the attributes, then put the copy in place.
    const timespec times[2] = {{0, UTIME_NOW}, sourceInfo.st_mtim};
    const int lMask = CreationMask();
    const bool bModeTaken = lMask < 0 || (mode & static_cast<mode_t>(lMask)) != 0;
    if (futimens(target.Get(), times) != 0 || (bModeTaken && fchmod(target.Get(), mode) != 0)) {
        return fail(HostFailure(errno, "cannot set the attributes of", in_HostTarget));
    }
    if (const std::uint32_t lDos = ReadDosAttributes(source.Get()); lDos != 0) {
        if (Status kept = WriteDosAttributes(target.Get(), in_HostTarget, lDos); !kept) {
            return fail(kept);
        }
    }
    if (target.Release() != 0) {
        return fail(HostFailure(errno, "cannot write", in_HostTarget));
    }
    if (bCreatedTarget) {
        return {};
    }
    if (RenameInto(temp, in_HostTarget, !in_Options.m_bFailIfExists) != 0) {
        return fail(ExistsOrHostFailure(errno, "cannot put the copy in place as", in_HostTarget));
    }
    return {};
}

}  // namespace

Status CreateFolder(std::string_view in_Path) {
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    if (mkdir(host->c_str(), 0777) != 0) {
        const int lError = errno;
        if (lError == ENOENT) {
            return Status::Failure(ErrorCode::PathNotFound,
                                   "cannot create the folder " + *host + ": its parent is missing");
        }
        return HostFailure(lError, "cannot create the folder", *host);
    }
    return {};
}

Status RemoveFolder(std::string_view in_Path) {
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    struct stat info {};
    if (lstat(host->c_str(), &info) != 0) {
        return HostFailure(errno, "cannot remove the folder", *host);
    }
    NotifyFileReplaced(in_Path, *host);
    if (S_ISLNK(info.st_mode)) {
        struct stat target {};
        if (stat(host->c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
            return Status::Failure(ErrorCode::NotFolder,
                                   "cannot remove " + *host + ": it is not a folder");
        }
        if (unlink(host->c_str()) != 0) {
            return HostFailure(errno, "cannot remove the link", *host);
        }
        return {};
    }
    if (!S_ISDIR(info.st_mode)) {
        return Status::Failure(ErrorCode::NotFolder,
                               "cannot remove " + *host + ": it is not a folder");
    }
    if (rmdir(host->c_str()) != 0) {
        const int lError = errno;
        if (lError == ENOTEMPTY || lError == EEXIST) {
            return Status::Failure(ErrorCode::NotEmpty,
                                   "cannot remove the folder " + *host + ": it is not empty");
        }
        return HostFailure(lError, "cannot remove the folder", *host);
    }
    return {};
}

Status RemoveFile(std::string_view in_Path) {
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    struct stat info {};
    if (lstat(host->c_str(), &info) != 0) {
        return HostFailure(errno, "cannot delete", *host);
    }
    if (S_ISDIR(info.st_mode)) {
        return Status::Failure(ErrorCode::IsFolder,
                               "cannot delete " + *host + " as a file: it is a folder");
    }
    if (!S_ISLNK(info.st_mode) && IsHostReadOnly(info)) {
        return Status::Failure(ErrorCode::ReadOnly,
                               "cannot delete " + *host + ": the file is read-only");
    }
    NotifyFileReplaced(in_Path, *host);
    if (unlink(host->c_str()) != 0) {
        return HostFailure(errno, "cannot delete", *host);
    }
    return {};
}

Status CopyFile(std::string_view in_Source, std::string_view in_Target,
                const CopyOptions& in_Options) {
    FdGuard source(-1);
    std::string hostSource;
    if (Status opened = OpenSource(in_Source, source, hostSource); !opened) {
        return opened;
    }
    Result<HostEntry> target = ResolveHostEntry(in_Target, Expect::New);
    if (!target) {
        return target.GetStatus();
    }
    return CopyHostFile(source, hostSource, in_Target, *target, in_Options);
}

Status MovePath(std::string_view in_Source, std::string_view in_Target, bool in_bReplace) {
    Result<HostEntry> source = ResolveHostEntry(in_Source);
    if (!source) {
        return source.GetStatus();
    }
    if (!source->m_bExists) {
        return HostFailure(ENOENT, "cannot move", source->m_Path);
    }
    Result<WindowsPath> target = ParseWindowsPath(in_Target);
    if (!target) {
        return target.GetStatus();
    }
    Result<HostEntry> targetEntry = ResolveHostEntry(*target, Expect::New);
    if (!targetEntry) {
        return targetEntry.GetStatus();
    }
    const std::string& hostSource = source->m_Path;
    const struct stat& sourceInfo = source->m_Info;
    std::string hostTarget = targetEntry->m_Path;
    const struct stat& targetInfo = targetEntry->m_Info;
    const bool bTargetExists = targetEntry->m_bExists;
    const bool bSameEntry = bTargetExists && targetInfo.st_dev == sourceInfo.st_dev &&
                            targetInfo.st_ino == sourceInfo.st_ino;
    if (bSameEntry) {
        // A change of letter case only: the target found the source itself. Give the entry
        // the name as written.
        if (target->IsRoot()) {
            return {};
        }
        hostTarget =
            JoinHostPath(HostParent(hostTarget), Cp1252ToUtf8(target->m_Components.back()));
        if (hostTarget == hostSource) {
            return {};
        }
    } else if (bTargetExists) {
        if (!in_bReplace) {
            return Status::Failure(ErrorCode::Exists, "cannot move " + hostSource + " to " +
                                                          hostTarget + ": the target exists");
        }
        if (Status ok = CheckReplaceable(hostTarget, targetInfo, false); !ok) {
            return ok;
        }
        if (S_ISDIR(sourceInfo.st_mode)) {
            return Status::Failure(ErrorCode::Exists, "cannot move the folder " + hostSource +
                                                          " over the file " + hostTarget);
        }
        NotifyFileReplaced(in_Target, hostTarget);
    }
    NotifyFileReplaced(in_Source, hostSource);

    const int lResult = bSameEntry ? rename(hostSource.c_str(), hostTarget.c_str())
                                   : RenameInto(hostSource, hostTarget, in_bReplace);
    if (lResult == 0) {
        return {};
    }
    const int lError = errno;
    if (lError == EEXIST) {
        return Status::Failure(ErrorCode::Exists, "cannot move " + hostSource + " to " +
                                                      hostTarget + ": the target exists");
    }
    if (lError != EXDEV) {
        return HostFailure(lError, "cannot move " + hostSource + " to", hostTarget);
    }
    if (S_ISDIR(sourceInfo.st_mode)) {
        return Status::Failure(
            ErrorCode::NotSameVolume,
            "cannot move the folder " + hostSource + " to another volume (" + hostTarget + ")");
    }
    CopyOptions options;
    options.m_bFailIfExists = !in_bReplace;
    FdGuard sourceFile(open(hostSource.c_str(), O_RDONLY | O_CLOEXEC));
    if (sourceFile.Get() < 0) {
        return HostFailure(errno, "cannot move", hostSource);
    }
    if (Status copied = CopyHostFile(sourceFile, hostSource, in_Target, *targetEntry, options);
        !copied) {
        return copied;
    }
    sourceFile.Reset(-1);
    if (unlink(hostSource.c_str()) != 0) {
        return HostFailure(errno, "moved by a copy, but cannot delete the source", hostSource);
    }
    return {};
}

Result<bool> IsFileInUse(std::string_view in_Path) {
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    FdGuard probe(open(host->c_str(), O_RDONLY | O_CLOEXEC));
    if (probe.Get() < 0) {
        return HostFailure(errno, "cannot open", *host);
    }
    if (flock(probe.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return true;
        }
        return HostFailure(errno, "cannot probe", *host);
    }
    return false;
}

}  // namespace plat::fs
