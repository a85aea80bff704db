#include "platform/fs/TreeCopy.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/CodePage.h"
#include "platform/fs/File.h"
#include "platform/fs/HostPath.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"
#include "platform/fs/Replacement.h"

namespace plat::fs {
namespace {

// One entry of a host folder, with its code page 1252 name.
struct TreeEntry {
    std::string m_HostName;
    std::string m_Name;
    EntryFacts m_Facts;  // of the link's target for a link
};

bool IsRepresentable(std::string_view in_Name) {
    return std::none_of(in_Name.begin(), in_Name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*\\", c) != nullptr;
    });
}

// The entries of an open host folder in the order of a directory search, without "." and
// "..". Entries that vanish while the folder is read are passed over.
Result<std::vector<TreeEntry>> ReadEntries(const File& in_Folder) {
    Result<std::vector<std::string>> names = in_Folder.ListNames();
    if (!names) {
        return names.GetStatus();
    }
    std::vector<TreeEntry> entries;
    for (std::string& hostName : *names) {
        TreeEntry entry;
        if (!Utf8ToCp1252(hostName, entry.m_Name) || !IsRepresentable(entry.m_Name)) {
            continue;
        }
        Result<EntryFacts> facts = in_Folder.FactsAt(hostName, true);
        if (!facts) {
            continue;
        }
        entry.m_Facts = *facts;
        entry.m_HostName = std::move(hostName);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const TreeEntry& in_A, const TreeEntry& in_B) {
        return CompareNoCase(in_A.m_Name, in_B.m_Name) < 0;
    });
    return entries;
}

// The existing names of a target folder by their case-folded form; the first in byte order
// wins where several fold alike, as path lookups choose.
std::map<std::string, std::string> FoldedNames(const std::vector<TreeEntry>& in_Entries) {
    std::map<std::string, std::string> names;
    for (const TreeEntry& entry : in_Entries) {
        auto [it, bNew] = names.emplace(FoldCase(entry.m_Name), entry.m_HostName);
        if (!bNew && entry.m_HostName < it->second) {
            it->second = entry.m_HostName;
        }
    }
    return names;
}

// Copies the bytes of one open file to another in blocks, reporting each block.
Status CopyBytes(File& io_Source, File& io_Target, const TreeCopyOptions& in_Options,
                 const std::string& in_HostTarget) {
    const CopyProgress& progress = in_Options.m_Progress;
    const std::uint64_t lBlock = in_Options.m_BlockSize == 0 ? 1 << 20 : in_Options.m_BlockSize;
    if (progress && !progress(0)) {
        return Status::Failure(ErrorCode::Cancelled, "copy to " + in_HostTarget + " cancelled");
    }
    std::uint64_t lTotal = 0;
    for (;;) {
        Result<std::uint64_t> lCopied = io_Target.CopyFrom(io_Source, lBlock);
        if (!lCopied) {
            return lCopied.GetStatus();
        }
        lTotal += *lCopied;
        if (progress && !progress(lTotal)) {
            return Status::Failure(ErrorCode::Cancelled, "copy to " + in_HostTarget + " cancelled");
        }
        if (*lCopied < lBlock) {
            return {};
        }
    }
}

class TreeCopier {
public:
    // in_SourceRoot: the Windows form of the copy's source folder, which a copy told to keep
    // inside it checks each link against.
    TreeCopier(const TreeCopyOptions& in_Options, std::string in_SourceRoot)
        : m_Options(in_Options), m_SourceRoot(std::move(in_SourceRoot)) {}

    // Copies the entries of one source folder (in_SourcePath its Windows form) into one target
    // folder; in_bNewTarget when the target was just made by this copy (so it holds nothing
    // yet).
    Status CopyFolder(const File& in_Source, const std::string& in_SourcePath,
                      const File& in_Target, const std::string& in_TargetPath, bool in_bNewTarget) {
        Result<std::vector<TreeEntry>> entries = ReadEntries(in_Source);
        if (!entries) {
            return entries.GetStatus();
        }
        std::map<std::string, std::string> existing;
        if (!in_bNewTarget) {
            Result<std::vector<TreeEntry>> targetEntries = ReadEntries(in_Target);
            if (!targetEntries) {
                return targetEntries.GetStatus();
            }
            existing = FoldedNames(*targetEntries);
        }
        for (const TreeEntry& entry : *entries) {
            const std::string source = in_SourcePath + "\\" + entry.m_Name;
            if (LeadsOutside(in_Source, entry, source)) {
                m_Options.m_OnOutside(source);
                continue;
            }
            const std::string target = in_TargetPath + "\\" + entry.m_Name;
            if (target.size() > kMaxPathLength) {
                return Status::Failure(ErrorCode::TooLong,
                                       "the copy of " +
                                           JoinHostPath(in_Source.HostPath(), entry.m_HostName) +
                                           " would have a path longer than 259 characters");
            }
            const std::string folded = FoldCase(entry.m_Name);
            const auto found = existing.find(folded);
            const std::string targetName =
                found != existing.end() ? found->second : entry.m_HostName;
            const Status copied = entry.m_Facts.m_bFolder
                                      ? CopySubfolder(in_Source, entry, source, in_Target,
                                                      targetName, target, found != existing.end())
                                      : CopyFile(in_Source, entry, in_Target, targetName, target,
                                                 found != existing.end());
            if (!copied) {
                return copied;
            }
            existing.emplace(folded, targetName);
        }
        return {};
    }

private:
    // Whether a copy told to keep inside its source meets an entry that is a symbolic link
    // leading outside it. Only links are checked: every other entry lies in a folder the copy
    // already found inside.
    bool LeadsOutside(const File& in_Source, const TreeEntry& in_Entry,
                      const std::string& in_SourcePath) const {
        if (!m_Options.m_OnOutside) {
            return false;
        }
        Result<EntryFacts> own = in_Source.FactsAt(in_Entry.m_HostName, false);
        return own && own->m_bLink && !CheckInsideFolder(in_SourcePath, m_SourceRoot);
    }

    Status CopySubfolder(const File& in_Source, const TreeEntry& in_Entry,
                         const std::string& in_SourcePath, const File& in_Target,
                         const std::string& in_TargetName, const std::string& in_TargetPath,
                         bool in_bExists) {
        if (!in_bExists) {
            if (Status made = in_Target.MakeFolderAt(in_TargetName); !made) {
                return made;
            }
        }
        Result<File> source = in_Source.OpenFolderAt(in_Entry.m_HostName, true);
        if (!source) {
            return source.GetStatus();
        }
        Result<File> target = in_Target.OpenFolderAt(in_TargetName, true);
        if (!target) {
            return target.GetStatus();
        }
        return CopyFolder(*source, in_SourcePath, *target, in_TargetPath, !in_bExists);
    }

    Status CopyFile(const File& in_Source, const TreeEntry& in_Entry, const File& in_Target,
                    const std::string& in_TargetName, const std::string& in_TargetPath,
                    bool in_bExists) {
        const std::string hostTarget = JoinHostPath(in_Target.HostPath(), in_TargetName);
        Result<File> source = in_Source.OpenAt(in_Entry.m_HostName, Access::Read,
                                               Disposition::OpenExisting, Share::Shared, true);
        if (!source) {
            return source.GetStatus();
        }
        if (in_bExists) {
            Result<EntryFacts> old = in_Target.FactsAt(in_TargetName, false);
            if (old && old->m_bFolder) {
                return Status::Failure(ErrorCode::IsFolder,
                                       "the target " + hostTarget + " is a folder");
            }
            if (old && old->m_bReadOnly) {
                return Status::Failure(ErrorCode::ReadOnly,
                                       "cannot replace " + hostTarget + ": the file is read-only");
            }
            NotifyFileReplaced(in_TargetPath, hostTarget);
        }
        Result<std::unique_ptr<Replacement>> target =
            Replacement::BeginAt(in_Target, in_TargetName);
        if (!target) {
            return target.GetStatus();
        }
        if (Status copied = CopyBytes(*source, (*target)->Data(), m_Options, hostTarget); !copied) {
            return copied;
        }
        (*target)->SetModifiedNs(in_Entry.m_Facts.m_ModifiedNs);
        return (*target)->Commit();
    }

    const TreeCopyOptions& m_Options;
    std::string m_SourceRoot;
};

Result<std::uint64_t> MeasureFolder(const File& in_Folder, std::size_t in_lPathLength) {
    Result<std::vector<TreeEntry>> entries = ReadEntries(in_Folder);
    if (!entries) {
        return entries.GetStatus();
    }
    std::uint64_t lTotal = 0;
    for (const TreeEntry& entry : *entries) {
        const std::size_t lLength = in_lPathLength + 1 + entry.m_Name.size();
        if (lLength > kMaxPathLength) {
            return Status::Failure(ErrorCode::TooLong, "a path below " + in_Folder.HostPath() +
                                                           " is longer than 259 characters");
        }
        if (!entry.m_Facts.m_bFolder) {
            lTotal += entry.m_Facts.m_Size;
            continue;
        }
        Result<File> folder = in_Folder.OpenFolderAt(entry.m_HostName, true);
        if (!folder) {
            return folder.GetStatus();
        }
        Result<std::uint64_t> lSize = MeasureFolder(*folder, lLength);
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
    File m_Folder;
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
    Result<File> folder = File::OpenFolder(*host);
    if (!folder) {
        return folder.GetStatus();
    }
    io_Folder.m_Folder = std::move(folder).Value();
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
    TreeCopier copier(in_Options, source.m_Path);
    return copier.CopyFolder(source.m_Folder, source.m_Path, target.m_Folder, target.m_Path, false);
}

Result<std::uint64_t> MeasureTree(std::string_view in_Folder) {
    OpenedFolder folder;
    if (Status opened = OpenFolder(in_Folder, folder); !opened) {
        return opened;
    }
    return MeasureFolder(folder.m_Folder, folder.m_Path.size());
}

}  // namespace plat::fs
