#include "platform/fs/TreeCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/Attributes.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/HostPath.h"
#include "platform/fs/HostStat.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"

namespace plat::fs {
namespace {

// A descriptor closed when the guard dies.
class Fd {
public:
    explicit Fd(int in_lFd = -1) : m_lFd(in_lFd) {}
    ~Fd() {
        if (m_lFd >= 0) {
            close(m_lFd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& io_Other) noexcept {
        std::swap(m_lFd, io_Other.m_lFd);
        return *this;
    }
    int Get() const { return m_lFd; }
    // Closes now and reports the host's answer (a late write error shows here).
    int Close() {
        const int lResult = close(m_lFd);
        m_lFd = -1;
        return lResult;
    }

private:
    int m_lFd;
};

// One entry of a host folder, with its code page 1252 name.
struct HostEntry {
    std::string m_HostName;
    std::string m_Name;
    struct stat m_Info {};  // of the link's target for a link
};

bool IsRepresentable(std::string_view in_Name) {
    return std::none_of(in_Name.begin(), in_Name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*\\", c) != nullptr;
    });
}

// The entries of an open host folder in the order of a directory search, without "." and
// "..". Entries that vanish while the folder is read are passed over.
Result<std::vector<HostEntry>> ReadEntries(int in_lFolder, const std::string& in_HostFolder) {
    const int lDup = dup(in_lFolder);
    DIR* pFolder = lDup >= 0 ? fdopendir(lDup) : nullptr;
    if (pFolder == nullptr) {
        if (lDup >= 0) {
            close(lDup);
        }
        return HostFailure(errno, "cannot read the folder", in_HostFolder);
    }
    std::vector<HostEntry> entries;
    while (const dirent* pEntry = readdir(pFolder)) {
        const std::string_view hostName(pEntry->d_name);
        if (hostName == "." || hostName == "..") {
            continue;
        }
        HostEntry entry;
        entry.m_HostName = hostName;
        if (!Utf8ToCp1252(hostName, entry.m_Name) || !IsRepresentable(entry.m_Name) ||
            fstatat(in_lFolder, pEntry->d_name, &entry.m_Info, 0) != 0) {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    closedir(pFolder);
    std::sort(entries.begin(), entries.end(), [](const HostEntry& in_A, const HostEntry& in_B) {
        return CompareNoCase(in_A.m_Name, in_B.m_Name) < 0;
    });
    return entries;
}

// The existing names of a target folder by their case-folded form; the first in byte order
// wins where several fold alike, as path lookups choose.
std::map<std::string, std::string> FoldedNames(const std::vector<HostEntry>& in_Entries) {
    std::map<std::string, std::string> names;
    for (const HostEntry& entry : in_Entries) {
        auto [it, bNew] = names.emplace(FoldCase(entry.m_Name), entry.m_HostName);
        if (!bNew && entry.m_HostName < it->second) {
            it->second = entry.m_HostName;
        }
    }
    return names;
}

Fd OpenFolderAt(int in_lParent, const std::string& in_HostName) {
    return Fd(openat(in_lParent, in_HostName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Copies the bytes of one open file to another in blocks, reporting each block.
Status CopyBytes(int in_lSource, int in_lTarget, const TreeCopyOptions& in_Options,
                 const std::string& in_HostTarget, std::vector<char>& io_Buffer) {
    const CopyProgress& progress = in_Options.m_Progress;
    if (progress && !progress(0)) {
        return Status::Failure(ErrorCode::Cancelled, "copy to " + in_HostTarget + " cancelled");
    }
    std::uint64_t lTotal = 0;
    for (;;) {
        std::size_t lBlock = 0;
        while (lBlock < io_Buffer.size()) {
            const ssize_t lRead =
                read(in_lSource, io_Buffer.data() + lBlock, io_Buffer.size() - lBlock);
            if (lRead < 0 && errno == EINTR) {
                continue;
            }
            if (lRead < 0) {
                return HostFailure(errno, "cannot read the source of", in_HostTarget);
            }
            if (lRead == 0) {
                break;
            }
            lBlock += static_cast<std::size_t>(lRead);
        }
        for (std::size_t lWritten = 0; lWritten < lBlock;) {
            const ssize_t lNow = write(in_lTarget, io_Buffer.data() + lWritten, lBlock - lWritten);
            if (lNow < 0 && errno == EINTR) {
                continue;
            }
            if (lNow <= 0) {
                return HostFailure(lNow == 0 ? ENOSPC : errno, "cannot write", in_HostTarget);
            }
            lWritten += static_cast<std::size_t>(lNow);
        }
        lTotal += lBlock;
        if (progress && !progress(lTotal)) {
            return Status::Failure(ErrorCode::Cancelled, "copy to " + in_HostTarget + " cancelled");
        }
        if (lBlock < io_Buffer.size()) {
            return {};
        }
    }
}

class TreeCopier {
public:
    explicit TreeCopier(const TreeCopyOptions& in_Options)
        : m_Options(in_Options),
          m_Buffer(in_Options.m_BlockSize == 0 ? std::size_t{1} << 20 : in_Options.m_BlockSize) {}

    // Copies the entries of one source folder into one target folder; in_bNewTarget when the
    // target was just made by this copy (so it holds nothing yet).
    Status CopyFolder(int in_lSource, const std::string& in_HostSource, int in_lTarget,
                      const std::string& in_HostTarget, const std::string& in_Target,
                      bool in_bNewTarget) {
        Result<std::vector<HostEntry>> entries = ReadEntries(in_lSource, in_HostSource);
        if (!entries) {
            return entries.GetStatus();
        }
        std::map<std::string, std::string> existing;
        if (!in_bNewTarget) {
            Result<std::vector<HostEntry>> targetEntries = ReadEntries(in_lTarget, in_HostTarget);
            if (!targetEntries) {
                return targetEntries.GetStatus();
            }
            existing = FoldedNames(*targetEntries);
        }
        for (const HostEntry& entry : *entries) {
            const std::string target = in_Target + "\\" + entry.m_Name;
            if (target.size() > kMaxPathLength) {
                return Status::Failure(ErrorCode::TooLong,
                                       "the copy of " +
                                           JoinHostPath(in_HostSource, entry.m_HostName) +
                                           " would have a path longer than 259 characters");
            }
            const std::string folded = FoldCase(entry.m_Name);
            const auto found = existing.find(folded);
            const std::string targetName =
                found != existing.end() ? found->second : entry.m_HostName;
            const Status copied =
                S_ISDIR(entry.m_Info.st_mode)
                    ? CopySubfolder(in_lSource, in_HostSource, entry, in_lTarget, in_HostTarget,
                                    targetName, target, found != existing.end())
                    : CopyFile(in_lSource, in_HostSource, entry, in_lTarget, in_HostTarget,
                               targetName, target, found != existing.end());
            if (!copied) {
                return copied;
            }
            existing.emplace(folded, targetName);
        }
        return {};
    }

private:
    Status CopySubfolder(int in_lSource, const std::string& in_HostSource,
                         const HostEntry& in_Entry, int in_lTarget,
                         const std::string& in_HostTarget, const std::string& in_TargetName,
                         const std::string& in_Target, bool in_bExists) {
        const std::string hostSource = JoinHostPath(in_HostSource, in_Entry.m_HostName);
        const std::string hostTarget = JoinHostPath(in_HostTarget, in_TargetName);
        if (!in_bExists && mkdirat(in_lTarget, in_TargetName.c_str(), 0777) != 0) {
            return HostFailure(errno, "cannot create the folder", hostTarget);
        }
        Fd source = OpenFolderAt(in_lSource, in_Entry.m_HostName);
        if (source.Get() < 0) {
            return HostFailure(errno, "cannot open the folder", hostSource);
        }
        Fd target = OpenFolderAt(in_lTarget, in_TargetName);
        if (target.Get() < 0) {
            return HostFailure(errno, "cannot open the folder", hostTarget);
        }
        return CopyFolder(source.Get(), hostSource, target.Get(), hostTarget, in_Target,
                          !in_bExists);
    }

    Status CopyFile(int in_lSource, const std::string& in_HostSource, const HostEntry& in_Entry,
                    int in_lTarget, const std::string& in_HostTarget,
                    const std::string& in_TargetName, const std::string& in_Target,
                    bool in_bExists) {
        const std::string hostTarget = JoinHostPath(in_HostTarget, in_TargetName);
        std::string writeName = in_TargetName;
        if (in_bExists) {
            struct stat info {};
            if (fstatat(in_lTarget, in_TargetName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                return HostFailure(errno, "cannot replace", hostTarget);
            }
            if (S_ISDIR(info.st_mode)) {
                return Status::Failure(ErrorCode::IsFolder,
                                       "the target " + hostTarget + " is a folder");
            }
            if (!S_ISLNK(info.st_mode) && IsHostReadOnly(info)) {
                return Status::Failure(ErrorCode::ReadOnly,
                                       "cannot replace " + hostTarget + ": the file is read-only");
            }
            NotifyFileReplaced(in_Target, hostTarget);
            writeName = TempName(in_TargetName);
        }
        Fd source(openat(in_lSource, in_Entry.m_HostName.c_str(), O_RDONLY | O_CLOEXEC));
        if (source.Get() < 0) {
            return HostFailure(errno, "cannot copy",
                               JoinHostPath(in_HostSource, in_Entry.m_HostName));
        }
        Fd target(
            openat(in_lTarget, writeName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (target.Get() < 0) {
            return HostFailure(errno, "cannot create the copy", hostTarget);
        }
        const auto fail = [&](Status in_Failure) {
            unlinkat(in_lTarget, writeName.c_str(), 0);
            return in_Failure;
        };
        if (Status copied = CopyBytes(source.Get(), target.Get(), m_Options, hostTarget, m_Buffer);
            !copied) {
            return fail(copied);
        }
        const timespec times[2] = {{0, UTIME_NOW}, in_Entry.m_Info.st_mtim};
        if (futimens(target.Get(), times) != 0 || target.Close() != 0) {
            return fail(HostFailure(errno, "cannot write", hostTarget));
        }
        if (in_bExists &&
            renameat(in_lTarget, writeName.c_str(), in_lTarget, in_TargetName.c_str()) != 0) {
            return fail(HostFailure(errno, "cannot put the copy in place as", hostTarget));
        }
        return {};
    }

    // A hidden sibling name that no other copy of this or another process uses.
    static std::string TempName(const std::string& in_Name) {
        static std::atomic<unsigned> s_lCounter{0};
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".~%d-%u", static_cast<int>(getpid()), s_lCounter++);
        return "." + in_Name + suffix;
    }

    const TreeCopyOptions& m_Options;
    std::vector<char> m_Buffer;
};

Result<std::uint64_t> MeasureFolder(int in_lFolder, const std::string& in_HostFolder,
                                    std::size_t in_lPathLength) {
    Result<std::vector<HostEntry>> entries = ReadEntries(in_lFolder, in_HostFolder);
    if (!entries) {
        return entries.GetStatus();
    }
    std::uint64_t lTotal = 0;
    for (const HostEntry& entry : *entries) {
        const std::size_t lLength = in_lPathLength + 1 + entry.m_Name.size();
        if (lLength > kMaxPathLength) {
            return Status::Failure(ErrorCode::TooLong, "a path below " + in_HostFolder +
                                                           " is longer than 259 characters");
        }
        if (!S_ISDIR(entry.m_Info.st_mode)) {
            lTotal += static_cast<std::uint64_t>(entry.m_Info.st_size);
            continue;
        }
        Fd folder = OpenFolderAt(in_lFolder, entry.m_HostName);
        const std::string hostFolder = JoinHostPath(in_HostFolder, entry.m_HostName);
        if (folder.Get() < 0) {
            return HostFailure(errno, "cannot open the folder", hostFolder);
        }
        Result<std::uint64_t> lSize = MeasureFolder(folder.Get(), hostFolder, lLength);
        if (!lSize) {
            return lSize;
        }
        lTotal += *lSize;
    }
    return lTotal;
}

// A Windows-form folder path mapped and opened.
struct OpenedFolder {
    std::string m_Path;  // Windows form, full, without a final "\"
    std::string m_Host;
    Fd m_Fd;
};

Status OpenFolder(std::string_view in_Path, OpenedFolder& io_Folder) {
    Result<std::string> full = FullWindowsPath(in_Path);
    if (!full) {
        return full.GetStatus();
    }
    Result<std::string> host = ToHostPath(*full);
    if (!host) {
        return host.GetStatus();
    }
    io_Folder.m_Path = *full;
    if (!io_Folder.m_Path.empty() && io_Folder.m_Path.back() == '\\') {
        io_Folder.m_Path.pop_back();
    }
    io_Folder.m_Host = *host;
    io_Folder.m_Fd = Fd(open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (io_Folder.m_Fd.Get() < 0) {
        return HostFailure(errno, "cannot open the folder", *host);
    }
    return {};
}

}  // namespace

Status CopyTreeInto(std::string_view in_Source, std::string_view in_Target,
                    const TreeCopyOptions& in_Options) {
    OpenedFolder source, target;
    if (Status opened = OpenFolder(in_Source, source); !opened) {
        return opened;
    }
    if (Status opened = OpenFolder(in_Target, target); !opened) {
        return opened;
    }
    TreeCopier copier(in_Options);
    return copier.CopyFolder(source.m_Fd.Get(), source.m_Host, target.m_Fd.Get(), target.m_Host,
                             target.m_Path, false);
}

Result<std::uint64_t> MeasureTree(std::string_view in_Folder) {
    OpenedFolder folder;
    if (Status opened = OpenFolder(in_Folder, folder); !opened) {
        return opened;
    }
    return MeasureFolder(folder.m_Fd.Get(), folder.m_Host, folder.m_Path.size());
}

}  // namespace plat::fs
