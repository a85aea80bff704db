#include "foundation/files/KruFolderTree.h"

#include <functional>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/files/KruFileFailure.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderSearch.h"
#include "foundation/files/KruPathText.h"
#include "foundation/files/KruSiblingPath.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/DirectorySearch.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"
#include "platform/fs/TreeCopy.h"
#include "platform/fs/Volumes.h"

namespace {

using plat::ErrorCode;
using plat::fs::DirEntry;

constexpr std::size_t kCopyBlock = 4096;
// Tree copies move bytes in the kernel in larger blocks: progress still comes at least every
// MiB, and a large file no longer costs a call (and a callback) per 4 KiB.
constexpr std::size_t kTreeCopyBlock = std::size_t{1} << 20;

std::string WithBackslash(std::string in_Path) {
    if (!in_Path.empty() && in_Path.back() != '\\') {
        in_Path.push_back('\\');
    }
    return in_Path;
}

std::string WithoutBackslash(std::string in_Path) {
    if (!in_Path.empty() && in_Path.back() == '\\') {
        in_Path.pop_back();
    }
    return in_Path;
}

// NarrowPath, with the cause of a path that has no narrow form.
bool Narrowed(const wstring& in_Path, std::string& io_Narrow, plat::Status* io_pCause) {
    if (NarrowPath(in_Path, io_Narrow)) {
        return true;
    }
    const ErrorCode code =
        in_Path.size() > plat::fs::kMaxPathLength ? ErrorCode::TooLong : ErrorCode::NoCodePageForm;
    return KeptFailure(plat::Status::Failure(code, "no file system path: " + NarrowText(in_Path)),
                       io_pCause);
}

// The entries of a folder (ReadFolderEntries) or of a search (SearchFolderEntries), with the
// cause of a folder that cannot be read.
bool ReadEntries(const std::string& in_Folder, std::vector<DirEntry>& io_Entries,
                 plat::Status* io_pCause) {
    ErrorCode code = ErrorCode::Io;
    return ReadFolderEntries(in_Folder, io_Entries, &code) ||
           KeptFailure(plat::Status::Failure(code, "cannot read the folder " + in_Folder),
                       io_pCause);
}

bool SearchEntries(const std::string& in_Pattern, std::vector<DirEntry>& io_Entries,
                   plat::Status* io_pCause) {
    ErrorCode code = ErrorCode::Io;
    return SearchFolderEntries(in_Pattern, io_Entries, &code) ||
           KeptFailure(plat::Status::Failure(code, "cannot search " + in_Pattern), io_pCause);
}

// The failure of an operation whose search found nothing to work on.
bool NothingMatches(const std::string& in_Pattern, plat::Status* io_pCause) {
    return KeptFailure(plat::Status::Failure(ErrorCode::NotFound, "no entry matches " + in_Pattern),
                       io_pCause);
}

// The failure of a copy whose source folder is missing.
bool NoSourceFolder(const wstring& in_Source, plat::Status* io_pCause) {
    return KeptFailure(
        plat::Status::Failure(ErrorCode::PathNotFound, "no such folder: " + NarrowText(in_Source)),
        io_pCause);
}

// Removes a file whatever its attributes (an emptied tree takes read-only files too).
bool ForceRemoveFile(const std::string& in_Path, const DirEntry& in_Entry,
                     plat::Status* io_pCause) {
    if (in_Entry.m_Info.IsReadOnly() && !in_Entry.m_Info.IsLink()) {
        // A failure here shows as the removal's own failure, which is kept.
        plat::fs::SetAttributes(in_Path, plat::fs::kAttributeNormal).IgnoreError();
    }
    return KeptOk(plat::fs::RemoveFile(in_Path), io_pCause);
}

// Removes one entry of a folder being emptied. A symbolic link is removed as a link, never
// followed, so nothing outside the tree is touched.
bool RemoveEntry(const std::string& in_Path, const DirEntry& in_Entry, plat::Status* io_pCause) {
    if (in_Entry.m_Info.IsLink()) {
        return KeptOk(in_Entry.m_Info.IsFolder() ? plat::fs::RemoveFolder(in_Path)
                                                 : plat::fs::RemoveFile(in_Path),
                      io_pCause);
    }
    if (in_Entry.m_Info.IsFolder()) {
        return RemoveFolderTreeA(in_Path, io_pCause);
    }
    return ForceRemoveFile(in_Path, in_Entry, io_pCause);
}

// Creates a folder of the target; one that exists already is fine.
bool EnsureFolder(const std::string& in_Path, plat::Status* io_pCause) {
    const plat::Status created = plat::fs::CreateFolder(in_Path);
    if (created || created.Code() != ErrorCode::Exists) {
        return KeptOk(created, io_pCause);
    }
    plat::Result<plat::fs::FileInfo> info = plat::fs::GetFileInfo(in_Path);
    return (info && info->IsFolder()) || KeptFailure(created, io_pCause);
}

// The progress of one copy feeding the caller's counter and callback.
struct ProgressLink {
    CopyProgressCallback m_pCallback;
    std::int32_t m_lUserData;
    std::int32_t* m_plCounter;
};

// The file layer's progress of one file after another (the bytes of the current file) turned
// into the caller's running counter and callback. Each file's progress starts at 0.
plat::fs::CopyProgress CounterFeed(const ProgressLink& in_Progress) {
    if (in_Progress.m_plCounter == nullptr) {
        return {};
    }
    return [in_Progress, lReported = std::uint64_t{0}](std::uint64_t in_BytesCopied) mutable {
        if (in_BytesCopied < lReported) {
            lReported = 0;  // the next file
        }
        // The counter is signed 32-bit and wraps like the caller's own arithmetic.
        std::int32_t& lCounter = *in_Progress.m_plCounter;
        lCounter =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(lCounter) +
                                      static_cast<std::uint32_t>(in_BytesCopied - lReported));
        lReported = in_BytesCopied;
        return in_Progress.m_pCallback == nullptr ||
               in_Progress.m_pCallback(lCounter, in_Progress.m_lUserData, 0, 0, 0);
    };
}

// Copies one file through a temporary sibling (the file layer renames it over the target
// when complete), in blocks of 4096 bytes. The copy is a new file of the caller's: it takes
// the source's time but not its read-only attribute.
bool CopyOneFile(const std::string& in_Source, const std::string& in_Target,
                 const ProgressLink& in_Progress, bool in_bSourceReadOnly,
                 plat::Status* io_pCause) {
    plat::fs::CopyOptions options;
    options.m_BlockSize = kCopyBlock;
    options.m_Progress = CounterFeed(in_Progress);
    if (!KeptOk(plat::fs::CopyFile(in_Source, in_Target, options), io_pCause)) {
        return false;
    }
    return !in_bSourceReadOnly || KeptOk(ClearReadOnlyA(in_Target), io_pCause);
}

// Makes a target folder the result of in_Fill, which fills a fresh folder: the new content
// is built in a temporary sibling and swapped in only when complete, so a failed or
// cancelled copy leaves the target as it was, and no half-filled folder under its name.
bool ReplaceFolderWith(const std::string& in_Target, plat::Status* io_pCause,
                       const std::function<bool(const std::string&)>& in_Fill) {
    plat::Result<plat::fs::WindowsPath> parsed = plat::fs::ParseWindowsPath(in_Target);
    if (!parsed) {
        return KeptFailure(parsed.GetStatus(), io_pCause);
    }
    if (parsed->IsRoot()) {
        // A drive's root cannot be moved aside and replaced: the copy goes into it.
        return in_Fill(parsed->Text());
    }
    const std::string target = parsed->Text();
    std::string stage;
    if (!MakeSiblingPath(target, ".new", stage) ||
        !KeptOk(plat::fs::CreateFolder(stage), io_pCause)) {
        return false;
    }
    if (!in_Fill(stage)) {
        RemoveFolderTreeA(stage);
        return false;
    }
    std::string aside;
    const bool bHadTarget = plat::fs::PathExists(target);
    if (bHadTarget) {
        plat::fs::NotifyFileReplaced(target);
        if (!MakeSiblingPath(target, ".old", aside) ||
            !KeptOk(plat::fs::MovePath(target, aside, false), io_pCause)) {
            RemoveFolderTreeA(stage);
            return false;
        }
    }
    if (!KeptOk(plat::fs::MovePath(stage, target, false), io_pCause)) {
        if (bHadTarget) {
            // The failed move is the cause kept; putting the old folder back is a best effort.
            plat::fs::MovePath(aside, target, false).IgnoreError();
        }
        RemoveFolderTreeA(stage);
        return false;
    }
    if (bHadTarget) {
        RemoveFolderTreeA(aside);
    }
    return true;
}

// The entries of a folder filter "<*>A<*>B": each runs from just after a "<*>" to the next
// "<*>" (searched from one past the previous one) or the end; an empty entry ends the walk.
std::vector<std::string> FolderFilterEntries(const std::string& in_Filter) {
    std::vector<std::string> entries;
    std::size_t lPosition = 0;
    while (lPosition < in_Filter.size()) {
        const std::size_t lStart = lPosition + 3;
        const std::size_t lNext = in_Filter.find("<*>", lPosition + 1);
        if (lStart >= in_Filter.size() || (lNext != std::string::npos && lNext <= lStart)) {
            break;
        }
        entries.push_back(in_Filter.substr(
            lStart, lNext == std::string::npos ? std::string::npos : lNext - lStart));
        if (lNext == std::string::npos) {
            break;
        }
        lPosition = lNext;
    }
    return entries;
}

bool BeginsWithNoCase(const std::string& in_Name, const std::string& in_Prefix) {
    return in_Name.size() >= in_Prefix.size() &&
           plat::fs::EqualsNoCase(std::string_view(in_Name).substr(0, in_Prefix.size()), in_Prefix);
}

// Copies one folder of a tree copy into the target with its whole tree.
bool CopySubfolder(const std::string& in_Source, const std::string& in_Target,
                   std::uint8_t in_Flags, const ProgressLink& in_Progress,
                   plat::Status* io_pCause) {
    return EnsureFolder(in_Target, io_pCause) &&
           CopyFolderTreeA(in_Source, in_Target, in_Flags, in_Progress.m_pCallback,
                           in_Progress.m_lUserData, in_Progress.m_plCounter, io_pCause);
}

bool CopyTreeFile(const std::string& in_Source, const std::string& in_Target,
                  const DirEntry& in_Entry, std::uint8_t in_Flags, const ProgressLink& in_Progress,
                  plat::Status* io_pCause) {
    const bool bClearReadOnly = in_Entry.m_Info.IsReadOnly() || in_Flags != 0;
    return CopyOneFile(in_Source, in_Target, in_Progress, bClearReadOnly, io_pCause);
}

}  // namespace

// ---- Folders ----

bool CreateFolder(const wstring& in_Path, plat::Status* io_pCause) {
    std::string path;
    return Narrowed(in_Path, path, io_pCause) && KeptOk(plat::fs::CreateFolder(path), io_pCause);
}

bool CreateFolderPath(const wstring& in_Path, plat::Status* io_pCause) {
    if (FolderExists(in_Path, false)) {
        return true;
    }
    const std::size_t lColon = in_Path.find(u':');
    if (lColon == wstring::npos) {
        return CreateFolder(in_Path, io_pCause);
    }
    std::size_t lEnd = in_Path.find(u'\\', lColon + 2);
    while (lEnd != wstring::npos) {
        const wstring level = in_Path.substr(0, lEnd + 1);
        if (!FolderExists(level, false) && !CreateFolder(level, io_pCause)) {
            return false;
        }
        lEnd = in_Path.find(u'\\', lEnd + 1);
    }
    if (!FolderExists(in_Path, false) && !CreateFolder(in_Path, io_pCause)) {
        return false;
    }
    return FolderExists(in_Path, false);
}

bool EmptyFolderTree(wstring& io_Folder, plat::Status* io_pCause) {
    AppendBackslash(io_Folder);
    std::string folder;
    return Narrowed(io_Folder, folder, io_pCause) && EmptyFolderTreeA(folder, io_pCause);
}

bool EmptyFolderTreeA(const std::string& in_Folder, plat::Status* io_pCause) {
    const std::string folder = WithoutBackslash(in_Folder);
    plat::fs::NotifyFileReplaced(folder);
    std::vector<DirEntry> entries;
    if (!ReadEntries(folder, entries, io_pCause)) {
        return false;
    }
    bool bAllGone = true;
    for (const DirEntry& entry : entries) {
        bAllGone = RemoveEntry(folder + "\\" + entry.m_Name, entry, io_pCause) && bAllGone;
    }
    return bAllGone;
}

bool RemoveFolderTree(wstring& io_Folder, plat::Status* io_pCause) {
    AppendBackslash(io_Folder);
    std::string folder;
    return Narrowed(io_Folder, folder, io_pCause) && RemoveFolderTreeA(folder, io_pCause);
}

bool RemoveFolderTreeA(const std::string& in_Folder, plat::Status* io_pCause) {
    const std::string folder = WithoutBackslash(in_Folder);
    plat::Result<plat::fs::FileInfo> info = plat::fs::GetFileInfo(folder);
    if (info && info->IsLink()) {
        return KeptOk(plat::fs::RemoveFolder(folder),
                      io_pCause);  // the link goes, its target stays
    }
    return EmptyFolderTreeA(folder, io_pCause) && KeptOk(plat::fs::RemoveFolder(folder), io_pCause);
}

bool RemoveEmptyFolder(const wstring& in_Folder, plat::Status* io_pCause) {
    std::string folder;
    return Narrowed(in_Folder, folder, io_pCause) &&
           KeptOk(plat::fs::RemoveFolder(folder), io_pCause);
}

bool DeleteFilesInFolder(const wstring& in_Folder, plat::Status* io_pCause) {
    wstring folder = in_Folder;
    AppendBackslash(folder);
    std::string narrow;
    return Narrowed(folder, narrow, io_pCause) && DeleteFilesInFolderA(narrow, io_pCause);
}

bool DeleteFilesInFolderA(const std::string& in_Folder, plat::Status* io_pCause) {
    plat::fs::NotifyFileReplaced(in_Folder);
    std::vector<DirEntry> entries;
    if (!ReadEntries(in_Folder, entries, io_pCause)) {
        return false;
    }
    bool bAllGone = true;
    for (const DirEntry& entry : entries) {
        if (!entry.m_Info.IsFolder()) {
            bAllGone = ForceRemoveFile(in_Folder + entry.m_Name, entry, io_pCause) && bAllGone;
        }
    }
    return bAllGone;
}

// ---- Files ----

bool CopyFileTo(const wstring& in_Source, const wstring& in_Target, bool in_bFailIfExists,
                plat::Status* io_pCause) {
    std::string source, target;
    if (!Narrowed(in_Source, source, io_pCause) || !Narrowed(in_Target, target, io_pCause)) {
        return false;
    }
    // The file layer announces the target itself when it replaces it (and only then: a target
    // that already holds the copy stays, and kept tables on it stay open). A read-only target
    // is replaced too; the copy takes the source's attributes.
    plat::fs::CopyOptions options;
    options.m_bFailIfExists = in_bFailIfExists;
    options.m_bReplaceReadOnly = !in_bFailIfExists;
    return KeptOk(plat::fs::CopyFile(source, target, options), io_pCause);
}

bool CopyFileTo(plat::fs::File& io_Source, const wstring& in_Target, bool in_bFailIfExists,
                plat::Status* io_pCause) {
    std::string target;
    if (!Narrowed(in_Target, target, io_pCause)) {
        return false;
    }
    plat::fs::CopyOptions options;
    options.m_bFailIfExists = in_bFailIfExists;
    options.m_bReplaceReadOnly = !in_bFailIfExists;
    return KeptOk(plat::fs::CopyOpenFile(io_Source, target, options), io_pCause);
}

bool DeleteFileAt(const wstring& in_Path, plat::Status* io_pCause) {
    std::string path;
    if (!Narrowed(in_Path, path, io_pCause)) {
        return false;
    }
    plat::fs::NotifyFileReplaced(path);
    return KeptOk(plat::fs::RemoveFile(path), io_pCause);
}

bool CopyFileWithProgressA(const std::string& in_Source, const std::string& in_Target,
                           CopyProgressCallback in_pCallback, std::int32_t in_lUserData,
                           std::int32_t* io_plCounter, plat::Status* io_pCause) {
    if (in_Source.empty() || in_Target.empty()) {
        return false;
    }
    const ProgressLink progress{in_pCallback, in_lUserData, io_plCounter};
    return CopyOneFile(in_Source, in_Target, progress, plat::fs::IsReadOnly(in_Source), io_pCause);
}

bool MovePath(const wstring& in_Source, const wstring& in_Target, plat::Status* io_pCause) {
    std::string source, target;
    if (!Narrowed(in_Source, source, io_pCause) || !Narrowed(in_Target, target, io_pCause)) {
        return false;
    }
    target = WithoutBackslash(target);
    // A folder at the target is moved aside, and removed only once the move has succeeded.
    std::string aside;
    plat::Result<plat::fs::FileInfo> targetInfo = plat::fs::GetFileInfo(target);
    const bool bFolderTarget = targetInfo && targetInfo->IsFolder() && !targetInfo->IsLink();
    const bool bLinkTarget = targetInfo && targetInfo->IsLink() && targetInfo->IsFolder();
    if ((bFolderTarget || bLinkTarget) && !plat::fs::PathExists(source)) {
        return KeptFailure(
            plat::Status::Failure(ErrorCode::NotFound, "no such file or folder: " + source),
            io_pCause);
    }
    if (bFolderTarget) {
        plat::fs::NotifyFileReplaced(target);
        if (!MakeSiblingPath(target, ".old", aside) ||
            !KeptOk(plat::fs::MovePath(target, aside, false), io_pCause)) {
            return false;
        }
    } else if (bLinkTarget) {
        // A link at the target is replaced as an entry; what it points to stays.
        if (!KeptOk(plat::fs::RemoveFolder(target), io_pCause)) {
            return false;
        }
    }
    plat::fs::NotifyFileReplaced(source);
    if (!KeptOk(plat::fs::MovePath(source, target, true), io_pCause)) {
        if (bFolderTarget) {
            // The move's own failure is the cause kept; putting the folder back is a best effort.
            plat::fs::MovePath(aside, target, false).IgnoreError();
        }
        return false;
    }
    if (bFolderTarget) {
        RemoveFolderTreeA(aside);
    }
    return true;
}

bool MoveFileReplacing(const wstring& in_Source, const wstring& in_Target,
                       plat::Status* io_pCause) {
    std::string source, target;
    if (!Narrowed(in_Source, source, io_pCause) || !Narrowed(in_Target, target, io_pCause)) {
        return false;
    }
    if (FileExists(in_Target, false)) {
        plat::fs::NotifyFileReplaced(target);
    }
    plat::fs::NotifyFileReplaced(source);
    return KeptOk(plat::fs::MovePath(source, target, true), io_pCause);
}

bool DeleteFilesByPattern(const wstring& in_Path, plat::Status* io_pCause) {
    wstring name, folder;
    SplitPath(in_Path, name, &folder);
    return DeleteMatchingFilesA(name, folder, io_pCause);
}

bool DeleteMatchingFilesA(const wstring& in_Name, const wstring& in_Folder,
                          plat::Status* io_pCause) {
    wstring folder = in_Folder;
    AppendBackslash(folder);
    std::string base;
    if (!Narrowed(folder + in_Name, base, io_pCause)) {
        return false;
    }
    plat::fs::NotifyFileReplaced(base);
    std::vector<DirEntry> entries;
    if (!SearchEntries(base + ".*", entries, io_pCause)) {
        return false;
    }
    if (entries.empty()) {
        return NothingMatches(base + ".*", io_pCause);
    }
    std::string narrowFolder;
    NarrowPath(folder, narrowFolder);
    bool bAllGone = true;
    for (const DirEntry& entry : entries) {
        if (!entry.m_Info.IsFolder()) {
            bAllGone = ForceRemoveFile(narrowFolder + entry.m_Name, entry, io_pCause) && bAllGone;
        }
    }
    return bAllGone;
}

bool DeleteFilesWithBaseName(const wstring& in_BaseName, const wstring& in_Folder,
                             plat::Status* io_pCause) {
    return DeleteMatchingFilesA(in_BaseName, in_Folder, io_pCause);
}

bool DeleteFilesMatching(const wstring& in_Folder, const wstring& in_Part, bool in_bAsFolders,
                         plat::Status* io_pCause) {
    std::string folder, part;
    if (!Narrowed(in_Folder, folder, io_pCause) || !Narrowed(in_Part, part, io_pCause)) {
        return false;
    }
    folder = WithBackslash(folder);
    std::vector<DirEntry> entries;
    if (!SearchEntries(folder + "*" + part + "*", entries, io_pCause)) {
        return false;
    }
    if (entries.empty()) {
        return NothingMatches(folder + "*" + part + "*", io_pCause);
    }
    bool bAllGone = true;
    for (const DirEntry& entry : entries) {
        const std::string path = folder + entry.m_Name;
        if (in_bAsFolders && entry.m_Info.IsFolder()) {
            bAllGone = RemoveFolderTreeA(path, io_pCause) && bAllGone;
        } else if (!in_bAsFolders && !entry.m_Info.IsFolder()) {
            if (entry.m_Info.IsReadOnly()) {
                continue;  // read-only files stay, and that is no failure
            }
            plat::fs::NotifyFileReplaced(path);
            bAllGone = KeptOk(plat::fs::RemoveFile(path), io_pCause) && bAllGone;
        }
    }
    return bAllGone;
}

// ---- Copies of several files ----

bool CopyFolderFiles(const wstring& in_Source, const wstring& in_Target, bool in_bFailIfExists,
                     bool in_bPassOverExisting, plat::Status* io_pCause) {
    std::string source, target;
    if (!Narrowed(in_Source, source, io_pCause) || !Narrowed(in_Target, target, io_pCause)) {
        return false;
    }
    source = WithBackslash(source);
    target = WithBackslash(target);
    // What is overwritten lies in the target folder.
    plat::fs::NotifyFileReplaced(target);
    std::vector<DirEntry> entries;
    if (!ReadEntries(source, entries, io_pCause)) {
        return false;
    }
    plat::fs::CopyOptions options;
    options.m_bFailIfExists = in_bFailIfExists;
    for (const DirEntry& entry : entries) {
        const plat::Status copied =
            plat::fs::CopyFile(source + entry.m_Name, target + entry.m_Name, options);
        if (!copied && !(copied.Code() == ErrorCode::Exists && in_bPassOverExisting)) {
            return KeptFailure(copied, io_pCause);
        }
    }
    return true;
}

bool CopyFilesWithBaseName(const wstring& in_BaseName, const wstring& in_Source,
                           const wstring& in_Target, CopyProgressCallback in_pCallback,
                           std::int32_t in_lUserData, std::int32_t* io_plCounter,
                           plat::Status* io_pCause) {
    std::string source, target, base;
    if (!Narrowed(in_Source, source, io_pCause) || !Narrowed(in_Target, target, io_pCause) ||
        !Narrowed(in_BaseName, base, io_pCause)) {
        return false;
    }
    source = WithBackslash(source);
    target = WithBackslash(target);
    std::vector<DirEntry> entries;
    if (!SearchEntries(source + base + ".*", entries, io_pCause)) {
        return false;
    }
    if (entries.empty()) {
        return NothingMatches(source + base + ".*", io_pCause);
    }
    const ProgressLink progress{in_pCallback, in_lUserData, io_plCounter};
    for (const DirEntry& entry : entries) {
        if (!entry.m_Info.IsFolder() && !CopyTreeFile(source + entry.m_Name, target + entry.m_Name,
                                                      entry, 0, progress, io_pCause)) {
            return false;
        }
    }
    return true;
}

bool CopyFolderTree(const wstring& in_Source, const wstring& in_Target, std::uint8_t in_Flags,
                    CopyProgressCallback in_pCallback, std::int32_t in_lUserData,
                    std::int32_t* io_plCounter, plat::Status* io_pCause) {
    std::string source, target;
    if (!FolderExists(in_Source, false)) {
        return NoSourceFolder(in_Source, io_pCause);
    }
    if (!Narrowed(in_Source, source, io_pCause) || !Narrowed(in_Target, target, io_pCause)) {
        return false;
    }
    const std::uint64_t lNeeded = FolderTreeSize(in_Source);
    // The file system that takes the copy is the target folder's (its drive's root may lie on
    // another); a space that cannot be measured fails the copy with its own cause.
    const plat::Result<plat::fs::SpaceInfo> space = plat::fs::GetFreeSpace(target);
    if (!space) {
        return KeptFailure(space.GetStatus(), io_pCause);
    }
    if (space->m_AvailableBytes <= lNeeded) {
        return KeptFailure(NotEnoughSpace(target, lNeeded, space->m_AvailableBytes), io_pCause);
    }
    source = WithoutBackslash(source);
    return ReplaceFolderWith(target, io_pCause, [&](const std::string& in_Stage) {
        return CopyFolderTreeA(source, in_Stage, in_Flags, in_pCallback, in_lUserData, io_plCounter,
                               io_pCause);
    });
}

bool CopyFolderTreeInside(const wstring& in_Boundary, const wstring& in_Source,
                          const wstring& in_Target, std::vector<wstring>& io_Outside,
                          plat::Status* io_pCause) {
    std::string source, target, boundary;
    if (!FolderExists(in_Source, false)) {
        return NoSourceFolder(in_Source, io_pCause);
    }
    if (!Narrowed(in_Source, source, io_pCause) || !Narrowed(in_Target, target, io_pCause) ||
        !Narrowed(in_Boundary, boundary, io_pCause)) {
        return false;
    }
    source = WithoutBackslash(source);
    return ReplaceFolderWith(target, io_pCause, [&](const std::string& in_Stage) {
        plat::fs::TreeCopyOptions options;
        options.m_BlockSize = kTreeCopyBlock;
        options.m_Boundary = boundary;
        options.m_OnOutside = [&io_Outside](const std::string& in_Path) {
            io_Outside.push_back(WidenText(in_Path));
        };
        return KeptOk(plat::fs::CopyTreeInto(source, in_Stage, options), io_pCause);
    });
}

bool CopyFolderTreeA(const std::string& in_Source, const std::string& in_Target,
                     std::uint8_t in_Flags, CopyProgressCallback in_pCallback,
                     std::int32_t in_lUserData, std::int32_t* io_plCounter,
                     plat::Status* io_pCause) {
    // The copies are new writable files, so in_Flags (clear read-only on the copies) holds
    // for every copy already.
    (void)in_Flags;
    const ProgressLink progress{in_pCallback, in_lUserData, io_plCounter};
    plat::fs::TreeCopyOptions options;
    options.m_BlockSize = kTreeCopyBlock;
    options.m_Progress = CounterFeed(progress);
    return KeptOk(plat::fs::CopyTreeInto(in_Source, in_Target, options), io_pCause);
}

bool CopyFolderTreeMatching(const wstring& in_Source, const wstring& in_Target,
                            const wstring& in_Prefix, std::uint8_t in_Flags,
                            CopyProgressCallback in_pCallback, std::int32_t in_lUserData,
                            std::int32_t* io_plCounter, plat::Status* io_pCause) {
    std::string source, target, prefix;
    if (!Narrowed(in_Source, source, io_pCause) || !Narrowed(in_Target, target, io_pCause) ||
        !Narrowed(in_Prefix, prefix, io_pCause)) {
        return false;
    }
    source = WithBackslash(source);
    target = WithBackslash(target);
    std::vector<DirEntry> entries;
    if (!SearchEntries(source + prefix + "*", entries, io_pCause)) {
        return false;
    }
    const ProgressLink progress{in_pCallback, in_lUserData, io_plCounter};
    for (const DirEntry& entry : entries) {
        if (entry.m_Info.IsFolder() && !CopySubfolder(source + entry.m_Name, target + entry.m_Name,
                                                      in_Flags, progress, io_pCause)) {
            return false;
        }
    }
    return true;
}

bool CopyFolderTreeFiltered(const wstring& in_Source, const wstring& in_Target,
                            const wstring* in_pFilePrefix, const wstring* in_pFolderFilter,
                            std::uint8_t in_Flags, CopyProgressCallback in_pCallback,
                            std::int32_t in_lUserData, std::int32_t* io_plCounter,
                            plat::Status* io_pCause) {
    std::string source, target, prefix, filter;
    if (!FolderExists(in_Source, false)) {
        return NoSourceFolder(in_Source, io_pCause);
    }
    if (!Narrowed(in_Source, source, io_pCause) || !Narrowed(in_Target, target, io_pCause)) {
        return false;
    }
    if (in_pFilePrefix != nullptr && !Narrowed(*in_pFilePrefix, prefix, io_pCause)) {
        return false;
    }
    if (in_pFolderFilter != nullptr) {
        filter = NarrowText(*in_pFolderFilter);
    }
    source = WithoutBackslash(source);
    return ReplaceFolderWith(target, io_pCause, [&](const std::string& in_Stage) {
        return CopyFolderTreeFilteredA(source, in_Stage, in_pFilePrefix ? &prefix : nullptr,
                                       in_pFolderFilter ? &filter : nullptr, in_Flags, in_pCallback,
                                       in_lUserData, io_plCounter, io_pCause);
    });
}

bool CopyFolderTreeFilteredA(const std::string& in_Source, const std::string& in_Target,
                             const std::string* in_pFilePrefix, const std::string* in_pFolderFilter,
                             std::uint8_t in_Flags, CopyProgressCallback in_pCallback,
                             std::int32_t in_lUserData, std::int32_t* io_plCounter,
                             plat::Status* io_pCause) {
    std::vector<DirEntry> entries;
    if (!ReadEntries(in_Source, entries, io_pCause)) {
        return false;
    }
    const std::vector<std::string> filter = in_pFolderFilter != nullptr
                                                ? FolderFilterEntries(*in_pFolderFilter)
                                                : std::vector<std::string>();
    const ProgressLink progress{in_pCallback, in_lUserData, io_plCounter};
    for (const DirEntry& entry : entries) {
        const std::string source = in_Source + "\\" + entry.m_Name;
        const std::string target = in_Target + "\\" + entry.m_Name;
        bool bCopied = true;
        if (entry.m_Info.IsFolder()) {
            const bool bFiltered =
                std::any_of(filter.begin(), filter.end(), [&](const std::string& in_Entry) {
                    return BeginsWithNoCase(entry.m_Name, in_Entry);
                });
            bCopied = bFiltered || CopySubfolder(source, target, in_Flags, progress, io_pCause);
        } else {
            // An empty prefix is no prefix: it would otherwise pass over every file.
            const bool bFiltered = in_pFilePrefix != nullptr && !in_pFilePrefix->empty() &&
                                   BeginsWithNoCase(entry.m_Name, *in_pFilePrefix);
            bCopied =
                bFiltered || CopyTreeFile(source, target, entry, in_Flags, progress, io_pCause);
        }
        if (!bCopied) {
            return false;
        }
    }
    return true;
}
