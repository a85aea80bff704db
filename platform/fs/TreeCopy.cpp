/*
 * Copies one folder tree into another, or adds up its file sizes, by walking open host folders
 * recursively. The two public functions at the end map and open the roots; below them, entries are
 * opened through folder handles and no Windows-form path is mapped again. ReadEntries supplies the
 * sorted listing for both walks. In a copy, CopyFolder matches entries to existing target names,
 * then hands folders to CopySubfolder, which calls back into CopyFolder, and files to CopyFile,
 * which fills a Replacement through CopyBytes and commits it last. Windows-form paths are still
 * built alongside, for the length limit and for reports.
 */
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
#include "platform/fs/InsideFolder.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"
#include "platform/fs/Replacement.h"

namespace plat::fs {
namespace {

// One entry of a host folder, with its code page 1252 name.
struct TreeEntry {
    // The name used to open the entry in its parent folder and to create it in the target, so a
    // new target entry keeps the host spelling; m_Name serves the Windows-form paths and the
    // matching without regard to case.
    std::string m_HostName;
    std::string m_Name;
    EntryFacts m_Facts;  // of the link's target for a link
};

// The cast matters where char is signed: é is the byte 0xE9, which would read as -23 and be taken
// for a control character below 0x20. A slash is not in the list, as a host name cannot contain
// one.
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
        // With true, a link yields the facts of what it leads to, so a link to a folder is walked
        // as a folder and a link to a file counts with that file's size. An entry whose facts
        // cannot be read drops out of the listing without failing the caller.
        Result<EntryFacts> facts = in_Folder.FactsAt(hostName, true);
        if (!facts) {
            continue;
        }
        entry.m_Facts = *facts;
        // Moved only here, because FactsAt above still needs the name.
        entry.m_HostName = std::move(hostName);
        entries.push_back(std::move(entry));
    }
    // Both walks follow this order, so it decides the sequence of progress reports and which
    // entries are already in the target when a copy stops early.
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
        // The key is folded from the code page name, the value is the host name that the target
        // folder is opened with. If a.txt and A.TXT both exist they share one key and A.TXT is
        // kept, since 'A' (0x41) sorts before 'a' (0x61).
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
    // A block size of 0 falls back to 1 MiB: with a block of 0 the test for a short block below
    // could not succeed and the loop would not end.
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
        // A short block marks the end of the source. A file of exactly two blocks therefore takes
        // a third pass that copies 0 bytes and reports the same total again: 0, 4096, 8192, 8192
        // for 8192 bytes in blocks of 4096.
        if (*lCopied < lBlock) {
            return {};
        }
    }
}

// One source folder of the copy: open, its Windows form, and its host path below the copy's
// source folder ("" for that folder itself).
struct SourceFolder {
    // The members are references, so the folder and both strings must outlive the CopyFolder call
    // they are passed to; CopyFolder keeps them as locals of its loop while a subfolder is copied.
    const File& m_Folder;
    const std::string& m_Path;
    const std::string& m_Below;
};

// Holds just the options and the root, both fixed for the whole copy; whatever belongs to one
// folder travels in the arguments and locals of the recursion. Each level keeps one source and one
// target folder open until it returns.
class TreeCopier {
public:
    // in_pRoot: the copy's source folder, below which a copy told to keep inside it opens
    // every entry; null for a copy that follows links wherever they lead.
    TreeCopier(const TreeCopyOptions& in_Options, const File* in_pRoot)
        : m_Options(in_Options), m_pRoot(in_pRoot) {}

    // Copies the entries of one source folder into one target folder; in_bNewTarget when the
    // target was just made by this copy (so it holds nothing yet).
    Status CopyFolder(const SourceFolder& in_Source, const File& in_Target,
                      const std::string& in_TargetPath, bool in_bNewTarget) {
        Result<std::vector<TreeEntry>> entries = ReadEntries(in_Source.m_Folder);
        if (!entries) {
            return entries.GetStatus();
        }
        // Maps folded names to host names in the target. A folder just made needs no listing, so
        // the map starts empty there and is filled by the loop alone.
        std::map<std::string, std::string> existing;
        if (!in_bNewTarget) {
            Result<std::vector<TreeEntry>> targetEntries = ReadEntries(in_Target);
            if (!targetEntries) {
                return targetEntries.GetStatus();
            }
            existing = FoldedNames(*targetEntries);
        }
        for (const TreeEntry& entry : *entries) {
            const std::string source = in_Source.m_Path + "\\" + entry.m_Name;
            const std::string target = in_TargetPath + "\\" + entry.m_Name;
            // Checked before the entry is opened or anything is made for it. This also bounds the
            // recursion: each level adds a backslash and a name, so even a link loop reaches the
            // limit.
            if (target.size() > kMaxPathLength) {
                return Status::Failure(
                    ErrorCode::TooLong,
                    "the copy of " + JoinHostPath(in_Source.m_Folder.HostPath(), entry.m_HostName) +
                        " would have a path longer than 259 characters");
            }
            const std::string below = in_Source.m_Below.empty()
                                          ? entry.m_HostName
                                          : in_Source.m_Below + "/" + entry.m_HostName;
            Result<File> opened = OpenEntry(in_Source.m_Folder, entry, below);
            // An entry leading outside is reported and skipped, while other open failures end the
            // copy. CopyTreeInto passes a root only when m_OnOutside is set, so the callback is
            // not empty here.
            if (!opened && m_pRoot != nullptr && LeadsOutside(opened.GetStatus())) {
                m_Options.m_OnOutside(source);
                continue;
            }
            if (!opened) {
                return opened.GetStatus();
            }
            const std::string folded = FoldCase(entry.m_Name);
            const auto found = existing.find(folded);
            // An existing target keeps its own spelling: copying a.txt over A.TXT writes to A.TXT,
            // while the path built above still ends in a.txt.
            const std::string targetName =
                found != existing.end() ? found->second : entry.m_HostName;
            const Status copied = entry.m_Facts.m_bFolder
                                      ? CopySubfolder({*opened, source, below}, in_Target,
                                                      targetName, target, found != existing.end())
                                      : CopyFile(*opened, entry, in_Target, targetName, target,
                                                 found != existing.end());
            if (!copied) {
                return copied;
            }
            // Records what was just written, so that a later source entry differing only in case
            // lands on the same target name and is treated as existing, instead of creating a
            // second file or folder beside it.
            existing.emplace(folded, targetName);
        }
        return {};
    }

private:
    // The source entry opened: below the copy's source folder when the copy keeps inside it
    // (AccessDenied for one that leads outside), else as a path opens it, following links.
    Result<File> OpenEntry(const File& in_Folder, const TreeEntry& in_Entry,
                           const std::string& in_Below) const {
        // Opened from the root by the whole path below it, not from the parent folder, so the root
        // is the limit at any depth. A link from one subfolder to another thus stays allowed.
        if (m_pRoot != nullptr) {
            return in_Entry.m_Facts.m_bFolder ? m_pRoot->OpenFolderBeneath(in_Below)
                                              : m_pRoot->OpenBeneath(in_Below);
        }
        return in_Entry.m_Facts.m_bFolder
                   ? in_Folder.OpenFolderAt(in_Entry.m_HostName, true)
                   : in_Folder.OpenAt(in_Entry.m_HostName, Access::Read, Disposition::OpenExisting,
                                      Share::Shared, true);
    }

    Status CopySubfolder(const SourceFolder& in_Source, const File& in_Target,
                         const std::string& in_TargetName, const std::string& in_TargetPath,
                         bool in_bExists) {
        if (!in_bExists) {
            if (Status made = in_Target.MakeFolderAt(in_TargetName); !made) {
                return made;
            }
        }
        Result<File> target = in_Target.OpenFolderAt(in_TargetName, true);
        if (!target) {
            return target.GetStatus();
        }
        // A folder that was not there before is passed on as new, which spares CopyFolder the
        // listing of an empty folder.
        return CopyFolder(in_Source, *target, in_TargetPath, !in_bExists);
    }

    Status CopyFile(File& io_Source, const TreeEntry& in_Entry, const File& in_Target,
                    const std::string& in_TargetName, const std::string& in_TargetPath,
                    bool in_bExists) {
        const std::string hostTarget = JoinHostPath(in_Target.HostPath(), in_TargetName);
        if (in_bExists) {
            // With false the name itself is examined, not what a link leads to. The folder and
            // read-only refusals come before the notice, so a replacement that is refused here is
            // not announced.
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
        // Returning here leaves the replacement uncommitted, so the target name does not receive a
        // partial file. The modification time is set after the last byte, as writing would change
        // it, and before the commit.
        if (Status copied = CopyBytes(io_Source, (*target)->Data(), m_Options, hostTarget);
            !copied) {
            return copied;
        }
        (*target)->SetModifiedNs(in_Entry.m_Facts.m_ModifiedNs);
        return (*target)->Commit();
    }

    // A reference, so the options must outlive the copier; CopyTreeInto uses both within one call.
    const TreeCopyOptions& m_Options;
    const File* m_pRoot;
};

// in_lPathLength counts the folder's Windows-form path without a final backslash. Files reached by
// two routes, such as a folder and a link to it, are counted once per route.
Result<std::uint64_t> MeasureFolder(const File& in_Folder, std::size_t in_lPathLength) {
    Result<std::vector<TreeEntry>> entries = ReadEntries(in_Folder);
    if (!entries) {
        return entries.GetStatus();
    }
    std::uint64_t lTotal = 0;
    for (const TreeEntry& entry : *entries) {
        // The 1 is the backslash: C:\src has 6 characters, so a.txt in it gives 6 + 1 + 5 = 12.
        // This measures source paths, whereas a copy checks target paths, so a tree that can be
        // measured may still be too long for a deeper target.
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
    // The walks append a backslash before each name. A drive root therefore becomes C: here, and
    // its entries C:\a.txt, with neither a doubled separator nor a length that is one too high.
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

// The folder in_Path opened below the folder in_Boundary (both Windows form), so that
// neither a link on its way nor one swapped in can take it outside.
Status OpenFolderInside(std::string_view in_Boundary, std::string_view in_Path,
                        OpenedFolder& io_Folder) {
    Result<std::string> full = FullWindowsPath(in_Path);
    if (!full) {
        return full.GetStatus();
    }
    InsideFolder boundary{std::string(in_Boundary)};
    Result<File> folder = boundary.OpenFolder(*full);
    if (!folder) {
        return folder.GetStatus();
    }
    io_Folder.m_Path = *full;
    if (!io_Folder.m_Path.empty() && io_Folder.m_Path.back() == '\\') {
        io_Folder.m_Path.pop_back();
    }
    io_Folder.m_Folder = std::move(folder).Value();
    return {};
}

}  // namespace

Status CopyTreeInto(std::string_view in_Source, std::string_view in_Target,
                    const TreeCopyOptions& in_Options) {
    OpenedFolder source, target;
    // The callback alone switches this mode on. With an empty boundary the source folder is opened
    // like any other path, and just the entries below it are confined.
    const bool bKeepInside = static_cast<bool>(in_Options.m_OnOutside);
    const Status opened = bKeepInside && !in_Options.m_Boundary.empty()
                              ? OpenFolderInside(in_Options.m_Boundary, in_Source, source)
                              : OpenFolder(in_Source, source);
    // The source is opened before the target, so a source that leads outside is reported, in the
    // caller's spelling, before the target is touched.
    if (!opened) {
        if (bKeepInside && LeadsOutside(opened)) {
            in_Options.m_OnOutside(std::string(in_Source));
        }
        return opened;
    }
    if (Status targetOpened = OpenFolder(in_Target, target); !targetOpened) {
        return targetOpened;
    }
    TreeCopier copier(in_Options, bKeepInside ? &source.m_Folder : nullptr);
    const std::string below;
    // The target folder existed before, so false makes CopyFolder list it and merge. The empty
    // string gives first-level entries a path below the root without a leading slash.
    return copier.CopyFolder({source.m_Folder, source.m_Path, below}, target.m_Folder,
                             target.m_Path, false);
}

Result<std::uint64_t> MeasureTree(std::string_view in_Folder) {
    OpenedFolder folder;
    if (Status opened = OpenFolder(in_Folder, folder); !opened) {
        return opened;
    }
    return MeasureFolder(folder.m_Folder, folder.m_Path.size());
}

}  // namespace plat::fs
