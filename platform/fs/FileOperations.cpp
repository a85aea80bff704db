#include "platform/fs/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/HostFailure.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/File.h"
#include "platform/fs/HostPath.h"
#include "platform/fs/HostStat.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"
#include "platform/fs/Replacement.h"

namespace plat::fs {
namespace {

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
Status OpenSource(std::string_view in_Path, File& io_Source, EntryFacts& io_Facts) {
    Result<WindowsPath> path = ParseWindowsPath(in_Path);
    if (!path) {
        return path.GetStatus();
    }
    Result<std::string> asWritten = AsWrittenHostPath(*path);
    if (!asWritten) {
        return asWritten.GetStatus();
    }
    Result<File> source =
        File::OpenHostWithFacts(*asWritten, Access::Read, Disposition::OpenExisting, io_Facts);
    if (!source && source.Code() != ErrorCode::NotFound &&
        source.Code() != ErrorCode::PathNotFound) {
        return source.GetStatus();
    }
    if (!source) {
        Result<std::string> host = ToHostPath(*path);
        if (!host) {
            return host.GetStatus();
        }
        source = File::OpenHostWithFacts(*host, Access::Read, Disposition::OpenExisting, io_Facts);
        if (!source) {
            return source.GetStatus();
        }
    }
    io_Source = std::move(source).Value();
    return {};
}

// The largest target compared with its source before a copy (TargetHoldsCopy): reading both
// costs less than writing and renaming a new file, and a copy of a larger file is rare enough
// to be written anew.
constexpr std::uint64_t kLargestComparedCopy = std::uint64_t{1} << 20;
// The bytes compared at a time.
constexpr std::size_t kCompareBlock = std::size_t{1} << 16;

// True when both files hold the same in_lSize bytes.
bool HoldsSameBytes(const File& in_Source, const File& in_Target, std::uint64_t in_lSize) {
    const auto lBlock = static_cast<std::size_t>(std::min<std::uint64_t>(kCompareBlock, in_lSize));
    std::vector<std::uint8_t> source(lBlock), target(lBlock);
    for (std::uint64_t lOffset = 0; lOffset < in_lSize;) {
        const auto lWanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(lBlock, in_lSize - lOffset));
        Result<std::size_t> lSource = in_Source.ReadAt(lOffset, source.data(), lWanted);
        Result<std::size_t> lTarget = in_Target.ReadAt(lOffset, target.data(), lWanted);
        if (!lSource || !lTarget || *lSource != lWanted || *lTarget != lWanted ||
            std::memcmp(source.data(), target.data(), lWanted) != 0) {
            return false;
        }
        lOffset += lWanted;
    }
    return true;
}

// True when the existing target is already what the copy would make of it: a plain file of
// ours with the source's length, modification time, permissions and hidden, system and
// archive attributes, holding the same bytes. Such a target is left as it is: a reader never
// sees it change, and the copy costs no new file and no rename (which also makes the file
// system write the new file out at once). Anything unsure answers false, and the copy is made.
bool TargetHoldsCopy(const File& in_Source, const EntryFacts& in_SourceFacts,
                     const std::string& in_HostTarget) {
    if (!in_SourceFacts.m_bRegular || in_SourceFacts.m_Size > kLargestComparedCopy) {
        return false;
    }
    EntryFacts facts;
    Result<File> target =
        File::OpenHostWithFacts(in_HostTarget, Access::Read, Disposition::OpenExisting, facts);
    if (!target) {
        return false;
    }
    return facts.m_bRegular && facts.m_bOwnedByUs && facts.m_Size == in_SourceFacts.m_Size &&
           facts.m_ModifiedNs == in_SourceFacts.m_ModifiedNs &&
           facts.m_lMode == in_SourceFacts.m_lMode &&
           ReadDosAttributes(target->NativeHandle()) ==
               ReadDosAttributes(in_Source.NativeHandle()) &&
           HoldsSameBytes(in_Source, *target, in_SourceFacts.m_Size);
}

// Copies an open host file (with the facts its open learned) to the target entry (as its
// lookup found it).
Status CopyHostFile(File& io_Source, const EntryFacts& in_SourceFacts, std::string_view in_Target,
                    const HostEntry& in_TargetEntry, const CopyOptions& in_Options) {
    const std::string& hostTarget = in_TargetEntry.m_Path;
    const std::string& hostSource = io_Source.HostPath();
    if (in_SourceFacts.m_bFolder) {
        return Status::Failure(ErrorCode::IsFolder,
                               "cannot copy the folder " + hostSource + " as a file");
    }
    const struct stat& targetInfo = in_TargetEntry.m_Info;
    if (in_TargetEntry.m_bExists) {
        if (static_cast<std::uint64_t>(targetInfo.st_dev) == in_SourceFacts.m_lDevice &&
            static_cast<std::uint64_t>(targetInfo.st_ino) == in_SourceFacts.m_lInode) {
            return Status::Failure(ErrorCode::InUse, "cannot copy " + hostSource + " onto itself");
        }
        struct stat replaced = targetInfo;
        if (in_Options.m_bReplaceReadOnly && !in_Options.m_bFailIfExists &&
            S_ISREG(replaced.st_mode) && IsHostReadOnly(replaced)) {
            if (Status cleared = SetHostReadOnly(hostTarget, false); !cleared) {
                return cleared;
            }
            replaced.st_mode |= S_IWUSR;
        }
        if (Status ok = CheckReplaceable(hostTarget, replaced, in_Options.m_bFailIfExists); !ok) {
            return ok;
        }
        if (S_ISREG(replaced.st_mode) && TargetHoldsCopy(io_Source, in_SourceFacts, hostTarget)) {
            const CopyProgress& progress = in_Options.m_Progress;
            if (progress && (!progress(0) || !progress(in_SourceFacts.m_Size))) {
                return Status::Failure(ErrorCode::Cancelled,
                                       "copy to " + hostTarget + " cancelled");
            }
            return {};
        }
        NotifyFileReplaced(in_Target, hostTarget);
    }

    // A new target is written under its name at once (it holds nothing to protect) and is
    // removed again when the copy fails or is cancelled; an existing target is replaced only by
    // a complete copy (Replacement.h). The copy takes the source's permissions, so a read-only
    // source gives a read-only copy, and its hidden, system and archive attributes.
    Result<std::unique_ptr<Replacement>> target = Replacement::Begin(hostTarget);
    if (!target) {
        return target.Code() == ErrorCode::Exists && !in_Options.m_bFailIfExists
                   ? Status::Failure(ErrorCode::Exists, "the target " + hostTarget + " exists")
                   : target.GetStatus();
    }
    if (in_Options.m_bFailIfExists && (*target)->ReplacesAFile()) {
        return Status::Failure(ErrorCode::Exists, "the target " + hostTarget + " exists");
    }
    File& data = (*target)->Data();
    const std::size_t lBlock = in_Options.m_BlockSize == 0 ? (1 << 20) : in_Options.m_BlockSize;
    const CopyProgress& progress = in_Options.m_Progress;
    if (progress && !progress(0)) {
        return Status::Failure(ErrorCode::Cancelled, "copy to " + hostTarget + " cancelled");
    }
    // A regular file is copied as long as it was when the copy began; anything else to its end.
    std::uint64_t lLeft = in_SourceFacts.m_bRegular ? in_SourceFacts.m_Size : UINT64_MAX;
    std::uint64_t lTotal = 0;
    for (;;) {
        Result<std::uint64_t> lCopied =
            data.CopyFrom(io_Source, std::min<std::uint64_t>(lBlock, lLeft));
        if (!lCopied) {
            return lCopied.GetStatus();
        }
        lTotal += *lCopied;
        lLeft -= *lCopied;
        if (progress && !progress(lTotal)) {
            return Status::Failure(ErrorCode::Cancelled, "copy to " + hostTarget + " cancelled");
        }
        if (*lCopied < lBlock) {
            break;
        }
    }
    (*target)->SetModifiedNs(in_SourceFacts.m_ModifiedNs);
    (*target)->UseAttributes(in_SourceFacts.m_lMode, ReadDosAttributes(io_Source.NativeHandle()));
    return (*target)->Commit();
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

Status RemoveHostFile(const std::string& in_HostPath) {
    const std::string parent = HostParent(in_HostPath);
    const std::string name = HostBaseName(in_HostPath);
    Result<File> folder = File::OpenFolder(parent.empty() ? "." : parent);
    if (!folder) {
        return Status::Failure(
            folder.Code() == ErrorCode::NotFound ? ErrorCode::PathNotFound : folder.Code(),
            "cannot delete " + in_HostPath + ": " + folder.Message(),
            folder.GetStatus().HostError());
    }
    Result<EntryFacts> facts = folder->FactsAt(name, false);
    if (!facts) {
        return facts.GetStatus();
    }
    // A file is deleted only while this call holds it exclusively: no open of ours can be
    // reading or writing it, and none can start until it is gone.
    File held;
    if (facts->m_bRegular) {
        Result<File> opened =
            folder->OpenAt(name, Access::Read, Disposition::OpenExisting, Share::Exclusive);
        if (!opened) {
            if (opened.Code() == ErrorCode::InUse) {
                return Status::Failure(ErrorCode::InUse,
                                       "cannot delete " + in_HostPath + ": the file is in use",
                                       opened.GetStatus().HostError());
            }
            return opened.GetStatus();
        }
        held = std::move(opened).Value();
    }
    return folder->RemoveFileAt(name);
}

Status CopyFile(std::string_view in_Source, std::string_view in_Target,
                const CopyOptions& in_Options) {
    File source;
    EntryFacts sourceFacts;
    if (Status opened = OpenSource(in_Source, source, sourceFacts); !opened) {
        return opened;
    }
    // The target is looked up as one that exists: a copy replaces a file as often as it makes
    // one (exports run again at every load), and a target found as written costs one question
    // to the host, a new one a question more than a lookup of a new name would ask.
    Result<HostEntry> target = ResolveHostEntry(in_Target);
    if (!target) {
        return target.GetStatus();
    }
    return CopyHostFile(source, sourceFacts, in_Target, *target, in_Options);
}

Status CopyOpenFile(File& io_Source, std::string_view in_Target, const CopyOptions& in_Options) {
    Result<EntryFacts> sourceFacts = io_Source.Facts();
    if (!sourceFacts) {
        return sourceFacts.GetStatus();
    }
    Result<HostEntry> target = ResolveHostEntry(in_Target);
    if (!target) {
        return target.GetStatus();
    }
    return CopyHostFile(io_Source, *sourceFacts, in_Target, *target, in_Options);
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
    EntryFacts sourceFacts;
    Result<File> sourceFile =
        File::OpenHostWithFacts(hostSource, Access::Read, Disposition::OpenExisting, sourceFacts);
    if (!sourceFile) {
        return sourceFile.GetStatus();
    }
    if (Status copied = CopyHostFile(*sourceFile, sourceFacts, in_Target, *targetEntry, options);
        !copied) {
        return copied;
    }
    sourceFile->Close().IgnoreError();  // read only: nothing is lost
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
    // The probe is an exclusive open: it fails with InUse exactly while another open holds
    // the file's sharing lock.
    Result<File> probe =
        File::OpenHost(*host, Access::Read, Disposition::OpenExisting, Share::Exclusive);
    if (!probe) {
        if (probe.Code() == ErrorCode::InUse) {
            return true;
        }
        return probe.GetStatus();
    }
    return false;
}

}  // namespace plat::fs
