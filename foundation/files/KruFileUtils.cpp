#include "foundation/files/KruFileUtils.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>

#include "foundation/KruText.h"
#include "foundation/files/KruFolderSearch.h"
#include "foundation/files/KruPathText.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/DirectorySearch.h"
#include "platform/fs/File.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/HostPath.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/MappedFile.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"
#include "platform/fs/TreeCopy.h"
#include "platform/fs/Volumes.h"
#include "platform/ui/FolderBrowser.h"

namespace {

constexpr std::uint32_t kMaxSize = std::numeric_limits<std::uint32_t>::max();

// Sizes are 32-bit: a total that does not fit answers the largest value rather than wrapping
// round to a small one.
std::uint32_t AddSize(std::uint32_t in_lTotal, std::uint64_t in_Size) {
    const std::uint64_t lSum = static_cast<std::uint64_t>(in_lTotal) + in_Size;
    return lSum > kMaxSize ? kMaxSize : static_cast<std::uint32_t>(lSum);
}

bool SearchEntries(const wstring& in_Pattern, std::vector<plat::fs::DirEntry>& io_Entries,
                   plat::ErrorCode* io_pCode = nullptr) {
    std::string pattern;
    return NarrowPath(in_Pattern, pattern) && SearchFolderEntries(pattern, io_Entries, io_pCode);
}

// The pattern FileExists searches: a name without "." matches any extension.
wstring AnyExtensionPattern(const wstring& in_Path) {
    wstring name;
    SplitPath(in_Path, name);
    wstring pattern = in_Path;
    if (name.find(u'.') == wstring::npos) {
        AppendAnyExtensionPattern(pattern);
    }
    return pattern;
}

plat::Result<plat::fs::FileInfo> InfoOf(const wstring& in_Path) {
    std::string path;
    if (!NarrowPath(in_Path, path)) {
        return plat::Status::Failure(plat::ErrorCode::TooLong, "path cannot be narrowed");
    }
    return plat::fs::GetFileInfo(path);
}

// The volume root of a path: "C:\" for a drive path, "\\server\share\" for a network path;
// empty when the path has neither.
wstring VolumeRoot(const wstring& in_Path) {
    if (in_Path.size() >= 2 && in_Path[0] == u'\\') {
        const size_t lServerEnd = in_Path.find(u'\\', 2);
        if (lServerEnd == wstring::npos) {
            return {};
        }
        const size_t lShareEnd = in_Path.find(u'\\', lServerEnd + 1);
        wstring root = in_Path.substr(0, lShareEnd);
        root.push_back(u'\\');
        return root;
    }
    return in_Path.substr(0, 3);
}

// The failure of a path that NarrowPath refuses: too long, or a character with no code page
// 1252 byte.
plat::Status UnusablePath(const wstring& in_Path) {
    return plat::Status::Failure(plat::ErrorCode::InvalidName,
                                 "the path \"" + NarrowText(in_Path) +
                                     "\" is longer than 259 characters or holds a character "
                                     "that cannot be stored");
}

}  // namespace

bool NarrowPath(const wstring& in_Path, std::string& io_Narrow) {
    if (in_Path.size() > plat::fs::kMaxPathLength) {
        return false;
    }
    const bool bBadUnit = std::any_of(in_Path.begin(), in_Path.end(), [](char16_t in_Unit) {
        return in_Unit == 0 || in_Unit > 255;
    });
    if (bBadUnit) {
        return false;
    }
    io_Narrow = NarrowText(in_Path);
    return true;
}

// ---- Existence and attributes ----

bool PatternMatchesA(const std::string& in_Pattern) {
    return in_Pattern.size() <= plat::fs::kMaxPathLength && plat::fs::PatternMatches(in_Pattern);
}

namespace {

wstring WithBackslash(wstring in_Folder) {
    AppendBackslash(in_Folder);
    return in_Folder;
}

}  // namespace

KruEntryCheck::KruEntryCheck(const wstring& in_Folder)
    : m_Folder(WithBackslash(in_Folder)),
      m_bNarrowFolder(NarrowPath(m_Folder, m_NarrowFolder)),
      m_Inside(m_NarrowFolder) {}

plat::Result<std::string> KruEntryCheck::PathOf(const wstring& in_Name) const {
    std::string path;
    if (!m_bNarrowFolder || !NarrowPath(m_Folder + in_Name, path)) {
        return plat::Status::Failure(plat::ErrorCode::InvalidName,
                                     "cannot open " +
                                         plat::fs::Cp1252ToUtf8(NarrowText(m_Folder + in_Name)) +
                                         ": not a path of the file layer");
    }
    if (!IsNameInsideFolder(in_Name)) {
        return plat::Status::Failure(plat::ErrorCode::AccessDenied,
                                     plat::fs::DisplayPath(path) + " leads outside the folder " +
                                         plat::fs::DisplayPath(m_NarrowFolder),
                                     EXDEV);
    }
    return path;
}

bool KruEntryCheck::IsEntryInside(const wstring& in_Name) {
    plat::Result<std::string> path = PathOf(in_Name);
    return path && m_Inside.Check(*path).IsOk();
}

plat::Result<plat::fs::File> KruEntryCheck::Open(const wstring& in_Name) {
    plat::Result<std::string> path = PathOf(in_Name);
    if (!path) {
        return path.GetStatus();
    }
    return m_Inside.OpenFile(*path);
}

plat::Result<plat::fs::File> KruEntryCheck::OpenUnicode(std::string_view in_Name) {
    std::string narrow;
    if (plat::fs::Utf8ToCp1252(in_Name, narrow)) {
        return Open(WidenText(narrow));
    }
    if (!m_bNarrowFolder) {
        return PathOf(WidenText(in_Name)).GetStatus();
    }
    return m_Inside.OpenFileByHostName(in_Name);
}

wstring KruEntryCheck::ShownName(std::string_view in_Name, bool in_bInFolder) const {
    std::string narrow;
    if (plat::fs::Utf8ToCp1252(in_Name, narrow)) {
        return in_bInFolder ? m_Folder + WidenText(narrow) : WidenText(narrow);
    }
    return WidenText(in_bInFolder
                         ? plat::fs::JoinHostPath(plat::fs::DisplayPath(m_NarrowFolder), in_Name)
                         : std::string(in_Name));
}

plat::Result<plat::fs::File> OpenEntryInsideFolder(const wstring& in_Folder,
                                                   const wstring& in_Name) {
    return KruEntryCheck(in_Folder).Open(in_Name);
}

bool IsEntryInsideFolder(const wstring& in_Folder, const wstring& in_Name) {
    return KruEntryCheck(in_Folder).IsEntryInside(in_Name);
}

bool FileExists(const wstring& in_Path, bool in_bExactName) {
    std::string pattern;
    return NarrowPath(in_bExactName ? in_Path : AnyExtensionPattern(in_Path), pattern) &&
           PatternMatchesA(pattern);
}

bool FindFileAnyExtension(const wstring& in_Path, wstring& io_Name) {
    std::vector<plat::fs::DirEntry> entries;
    if (!SearchEntries(AnyExtensionPattern(in_Path), entries) || entries.empty()) {
        return false;
    }
    io_Name = WidenText(entries.front().m_Name);
    return true;
}

wstring FirstMatchingName(const wstring& in_Pattern) {
    std::vector<plat::fs::DirEntry> entries;
    if (!SearchEntries(in_Pattern, entries) || entries.empty()) {
        return {};
    }
    return WidenText(entries.front().m_Name);
}

bool FolderExists(const wstring& in_Path, bool in_bStrict) {
    if (in_Path.empty()) {
        return false;
    }
    wstring folder = in_Path;
    AppendBackslash(folder);
    if (in_bStrict && folder.size() > 3) {
        plat::Result<plat::fs::FileInfo> info = InfoOf(folder);
        if (!info || !info->IsFolder()) {
            return false;
        }
    }
    AppendAllFilesPattern(folder);
    std::string pattern;
    return NarrowPath(folder, pattern) && plat::fs::PatternMatches(pattern);
}

bool TableFileExists(const wstring& in_Name, bool in_bNameIsExact) {
    wstring path = in_Name;
    wstring name;
    SplitPath(in_Name, name);
    if (!in_bNameIsExact && name.find(u'.') == wstring::npos) {
        path += u".dbf";
    }
    return FileExists(path, true);
}

bool SearchFileInFolder(const wstring& in_Folder, const wstring& in_FileName) {
    wstring path = in_Folder;
    AppendBackslash(path);
    path += in_FileName;
    plat::Result<plat::fs::FileInfo> info = InfoOf(path);
    return info && !info->IsFolder();
}

bool IsValidFolderPath(const wstring& in_Path) {
    return FolderExists(in_Path, false) || IsWellFormedFolderPath(in_Path);
}

bool IsReadOnly(const wstring& in_Path) {
    std::string path;
    return !NarrowPath(in_Path, path) || IsReadOnlyA(path);
}

bool IsReadOnlyA(const std::string& in_Path) {
    return plat::fs::IsReadOnly(in_Path);
}

plat::Status ClearReadOnly(const wstring& in_Path) {
    std::string path;
    if (!NarrowPath(in_Path, path)) {
        return UnusablePath(in_Path);
    }
    return ClearReadOnlyA(path);
}

plat::Status ClearReadOnlyA(const std::string& in_Path) {
    plat::Result<std::uint32_t> attributes = plat::fs::GetAttributes(in_Path);
    if (!attributes) {
        return attributes.GetStatus();
    }
    return plat::fs::SetAttributes(in_Path, *attributes & ~plat::fs::kAttributeReadOnly);
}

bool IsFileInUse(const wstring& in_Path) {
    std::string path;
    return NarrowPath(in_Path, path) && IsFileInUseA(path);
}

bool IsFileInUseA(const std::string& in_Path) {
    plat::Result<bool> bInUse = plat::fs::IsFileInUse(in_Path);
    return bInUse && *bInUse;
}

// ---- Sizes, times and space ----

std::uint32_t GetFileSizeOf(const wstring& in_Path) {
    std::string path;
    return NarrowPath(in_Path, path) ? GetFileSizeOfA(path) : 0;
}

std::uint32_t GetFileSizeOfA(const std::string& in_Path) {
    plat::Result<plat::fs::File> file =
        plat::fs::File::Open(in_Path, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
    if (!file) {
        return 0;
    }
    plat::Result<std::uint64_t> size = file->Size();
    return size ? AddSize(0, *size) : 0;
}

std::uint32_t QueryFileSize(const wstring& in_Path) {
    plat::Result<plat::fs::FileInfo> info = InfoOf(in_Path);
    return info && !info->IsFolder() ? AddSize(0, info->m_Size) : 0;
}

bool FilesIdentical(const wstring& in_PathA, const wstring& in_PathB) {
    std::string pathA, pathB;
    if (!NarrowPath(in_PathA, pathA) || !NarrowPath(in_PathB, pathB)) {
        return false;
    }
    using plat::fs::File;
    plat::Result<File> fileA =
        File::Open(pathA, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
    plat::Result<File> fileB =
        File::Open(pathB, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
    if (!fileA || !fileB) {
        return false;
    }
    plat::Result<std::uint64_t> sizeA = fileA->Size(), sizeB = fileB->Size();
    if (!sizeA || !sizeB || *sizeA != *sizeB) {
        return false;
    }
    constexpr std::size_t kBlock = 64 * 1024;
    std::vector<char> blockA(kBlock), blockB(kBlock);
    for (;;) {
        plat::Result<std::size_t> readA = fileA->Read(blockA.data(), kBlock);
        plat::Result<std::size_t> readB = fileB->Read(blockB.data(), kBlock);
        if (!readA || !readB || *readA != *readB) {
            return false;
        }
        if (*readA == 0) {
            return true;
        }
        if (!std::equal(blockA.begin(), blockA.begin() + *readA, blockB.begin())) {
            return false;
        }
    }
}

std::int16_t CompareFileTimes(const wstring& in_PathA, const wstring& in_PathB) {
    std::string pathA, pathB;
    if (!NarrowPath(in_PathA, pathA) || !NarrowPath(in_PathB, pathB)) {
        return 0;
    }
    return CompareFileTimesA(pathA, pathB);
}

std::int16_t CompareFileTimesA(const std::string& in_PathA, const std::string& in_PathB) {
    plat::Result<plat::fs::FileInfo> infoA = plat::fs::GetFileInfo(in_PathA);
    plat::Result<plat::fs::FileInfo> infoB = plat::fs::GetFileInfo(in_PathB);
    if (!infoA || !infoB || infoA->m_ModifiedNs == infoB->m_ModifiedNs) {
        return 0;
    }
    return infoA->m_ModifiedNs < infoB->m_ModifiedNs ? 1 : -1;
}

std::uint32_t FolderTreeSize(const wstring& in_Folder) {
    std::string folder;
    return NarrowPath(in_Folder, folder) ? FolderTreeSizeA(folder) : 0;
}

std::uint32_t FolderTreeSizeA(const std::string& in_Folder) {
    plat::Result<std::uint64_t> lSize = plat::fs::MeasureTree(in_Folder);
    return lSize ? AddSize(0, *lSize) : 0;
}

std::uint32_t FolderTreeSizeMatching(const wstring& in_Prefix, const wstring& in_Folder) {
    std::string folder;
    std::vector<plat::fs::DirEntry> entries;
    if (!NarrowPath(in_Folder, folder) ||
        !SearchEntries(in_Folder + u"\\" + in_Prefix + u"*", entries)) {
        return 0;
    }
    std::uint32_t lTotal = 0;
    for (const plat::fs::DirEntry& entry : entries) {
        if (entry.m_Info.IsFolder()) {
            lTotal = AddSize(lTotal, FolderTreeSizeA(folder + "\\" + entry.m_Name));
        }
    }
    return lTotal;
}

std::uint32_t SizeOfFilesWithBaseName(const wstring& in_BaseName, const wstring& in_Folder) {
    std::vector<plat::fs::DirEntry> entries;
    if (!SearchEntries(in_Folder + u"\\" + in_BaseName + u".*", entries)) {
        return 0;
    }
    std::uint32_t lTotal = 0;
    for (const plat::fs::DirEntry& entry : entries) {
        if (!entry.m_Info.IsFolder()) {
            lTotal = AddSize(lTotal, entry.m_Info.m_Size);
        }
    }
    return lTotal;
}

plat::Result<std::uint64_t> GetFreeSpaceBytes(const wstring& in_Path) {
    const std::string shown = plat::fs::Cp1252ToUtf8(NarrowText(in_Path));
    std::string root;
    if (in_Path.empty() || !NarrowPath(VolumeRoot(in_Path), root) || root.empty()) {
        return plat::Status::Failure(
            plat::ErrorCode::InvalidName,
            "cannot tell the free space of \"" + shown + "\": it names no drive or share");
    }
    // The volume's free bytes, not the part of them this user may take.
    plat::Result<plat::fs::SpaceInfo> space = plat::fs::GetFreeSpace(root);
    if (!space) {
        return plat::Status::Failure(
            space.Code(), "cannot tell the free space of \"" + shown + "\": " + space.Message(),
            space.GetStatus().HostError());
    }
    return space->m_FreeBytes;
}

plat::Result<bool> HasFreeSpace(const wstring& in_Path, std::uint64_t in_lBytes) {
    plat::Result<std::uint64_t> free = GetFreeSpaceBytes(in_Path);
    if (!free) {
        return free.GetStatus();
    }
    return *free > in_lBytes;
}

plat::Result<float> GetFreeSpaceValue(const wstring& in_Path) {
    plat::Result<std::uint64_t> free = GetFreeSpaceBytes(in_Path);
    if (!free) {
        return free.GetStatus();
    }
    return static_cast<float>(*free >> 20);
}

// ---- Listing ----

bool FindFilesByExtension(const wstring& in_Folder, std::vector<wstring>& io_Paths,
                          const wstring* in_pExtension) {
    io_Paths.clear();
    const wstring pattern =
        in_Folder + u"\\" + (in_pExtension != nullptr ? u"*." + *in_pExtension : u"*.*");
    std::vector<plat::fs::DirEntry> entries;
    if (!SearchEntries(pattern, entries)) {
        return false;
    }
    for (const plat::fs::DirEntry& entry : entries) {
        if (!entry.m_Info.IsFolder()) {
            io_Paths.push_back(in_Folder + u"\\" + WidenText(entry.m_Name));
        }
    }
    return true;
}

bool ListFolderEntries(std::vector<wstring>& io_Names, const wstring& in_Folder,
                       const wstring& in_Suffix, bool in_bNamesAsTheyAre) {
    std::vector<plat::fs::DirEntry> entries;
    plat::ErrorCode code = plat::ErrorCode::None;
    if (!SearchEntries(in_Folder + u"\\*" + in_Suffix, entries, &code)) {
        // A folder that does not exist lists nothing; that is no failure.
        return code == plat::ErrorCode::PathNotFound || code == plat::ErrorCode::NotFound;
    }
    for (const plat::fs::DirEntry& entry : entries) {
        wstring name = WidenText(entry.m_Name);
        if (!in_bNamesAsTheyAre) {
            RemoveExtension(name, name);
        }
        io_Names.push_back(std::move(name));
    }
    return true;
}

bool ListSubfolders(std::vector<wstring>& io_Names, const wstring& in_Folder) {
    std::vector<plat::fs::DirEntry> entries;
    if (!SearchEntries(in_Folder + u"\\*.*", entries)) {
        return false;
    }
    for (const plat::fs::DirEntry& entry : entries) {
        if (entry.m_Info.IsFolder()) {
            io_Names.push_back(WidenText(entry.m_Name));
        }
    }
    return true;
}

// ---- Other ----

std::uint32_t MapFileView(const wstring& in_PathOrUrl, wstring& io_Text,
                          std::uint32_t in_lMaximum) {
    wstring path = in_PathOrUrl;
    ReplaceAll(path, u"file:///", u"", false);
    std::replace(path.begin(), path.end(), u'|', u':');
    std::string narrow;
    if (!NarrowPath(path, narrow)) {
        return 0;
    }
    plat::Result<plat::fs::MappedFile> mapping = plat::fs::MappedFile::Open(narrow);
    if (!mapping || mapping->Size() == 0) {
        return 0;
    }
    std::size_t lCount = mapping->Size();
    if (in_lMaximum != 0 && in_lMaximum < lCount) {
        lCount = in_lMaximum;
    }
    lCount = std::min<std::size_t>(lCount, kMaxSize);
    WidenText(io_Text, mapping->View().substr(0, lCount));
    return static_cast<std::uint32_t>(lCount);
}

void GetShortPath(wstring& io_Short, const wstring& in_Path) {
    std::string path;
    if (NarrowPath(in_Path, path) && plat::fs::PathExists(path)) {
        io_Short = in_Path;
    } else {
        io_Short.clear();
    }
}

bool BrowseForFolder(const wstring& in_Title, wstring& io_Folder) {
    const std::optional<std::filesystem::path> chosen =
        plat::ui::ActiveFolderBrowser()->ChooseFolder(NarrowText(in_Title));
    if (!chosen) {
        return false;
    }
    // A folder whose path the system cannot hold counts as no choice.
    plat::Result<std::string> folder = plat::fs::ToWindowsPath(chosen->string());
    if (!folder) {
        return false;
    }
    io_Folder = WidenText(*folder);
    return true;
}

bool MakeTempName(wstring& io_Name) {
    plat::Result<std::string> name = plat::fs::MakeTempFile();
    if (!name) {
        return false;
    }
    io_Name = WidenText(*name);
    return true;
}

wstring CurrentTimeText() {
    // std::localtime shares one result buffer within the process.
    static std::mutex s_Lock;
    const std::time_t now = std::time(nullptr);
    char text[16] = "00:00:00";
    {
        std::lock_guard<std::mutex> guard(s_Lock);
        if (const std::tm* local = std::localtime(&now)) {
            std::strftime(text, sizeof text, "%H:%M:%S", local);
        }
    }
    return WidenText(std::string_view(text));
}

plat::Status RenameFileTo(const wstring& in_Source, const wstring& in_Target) {
    std::string source, target;
    if (!NarrowPath(in_Source, source)) {
        return UnusablePath(in_Source);
    }
    if (!NarrowPath(in_Target, target)) {
        return UnusablePath(in_Target);
    }
    plat::fs::NotifyFileReplaced(source);
    return plat::fs::MovePath(source, target, false);
}

plat::Status RenameFilesWithBaseName(const wstring& in_SourceBase, const wstring& in_TargetBase) {
    std::string sourceBase;
    if (!NarrowPath(in_SourceBase, sourceBase)) {
        return UnusablePath(in_SourceBase);
    }
    plat::fs::NotifyFileReplaced(sourceBase);
    std::vector<plat::fs::DirEntry> entries;
    if (!SearchEntries(in_SourceBase + u".*", entries) || entries.empty()) {
        return plat::Status::Failure(
            plat::ErrorCode::NotFound,
            "no file is named " + plat::fs::Cp1252ToUtf8(sourceBase) + ".*");
    }
    wstring baseName;
    SplitPath(in_SourceBase, baseName);
    // Each match keeps what follows the base name ("" or ".ext"); "x.*" matches "x" too.
    std::vector<wstring> endings;
    for (const plat::fs::DirEntry& entry : entries) {
        endings.push_back(
            WidenText(entry.m_Name).substr(std::min(baseName.size(), entry.m_Name.size())));
    }
    for (std::size_t i = 0; i < endings.size(); ++i) {
        if (plat::Status renamed =
                RenameFileTo(in_SourceBase + endings[i], in_TargetBase + endings[i]);
            !renamed) {
            // Put back the files already renamed, so the table stays whole under one name; the
            // failed rename is the cause reported.
            while (i-- > 0) {
                RenameFileTo(in_TargetBase + endings[i], in_SourceBase + endings[i]).IgnoreError();
            }
            return renamed;
        }
    }
    return {};
}
