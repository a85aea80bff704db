#include "platform/fs/DirectorySearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/HostFailure.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/FolderNameCache.h"
#include "platform/fs/HostPath.h"
#include "platform/fs/HostStat.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/Wildcard.h"

namespace plat::fs {
namespace {

bool IsRepresentableName(std::string_view in_Name) {
    for (char c : in_Name) {
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*\\", c) != nullptr) {
            return false;
        }
    }
    return true;
}

// Splits "folder\pattern" into the folder text (with its separator) and the pattern.
void SplitPattern(std::string_view in_Pattern, std::string& io_Folder, std::string& io_Name) {
    const std::size_t lSep = in_Pattern.find_last_of("\\/");
    if (lSep != std::string_view::npos) {
        io_Folder = std::string(in_Pattern.substr(0, lSep + 1));
        io_Name = std::string(in_Pattern.substr(lSep + 1));
    } else if (in_Pattern.size() >= 2 && in_Pattern[1] == ':') {
        io_Folder = std::string(in_Pattern.substr(0, 2));
        io_Name = std::string(in_Pattern.substr(2));
    } else {
        io_Folder = ".";
        io_Name = std::string(in_Pattern);
    }
}

bool EntryInfo(int in_lFolderFd, const std::string& in_HostFolder, const char* in_pName,
               FileInfo& io_Info) {
    struct stat info {};
    if (fstatat(in_lFolderFd, in_pName, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;  // gone since the folder was read
    }
    const std::string hostPath = JoinHostPath(in_HostFolder, in_pName);
    if (!S_ISLNK(info.st_mode)) {
        io_Info = HostFileInfo(hostPath, info, false);
        return true;
    }
    Result<FileInfo> linked = HostFileInfo(hostPath);
    if (!linked) {
        return false;
    }
    io_Info = *linked;
    return true;
}

// What a search gathers: every match with its information, or only whether one exists.
enum class Gather { AllEntries, AnyEntry };

// True when the pattern can match one name only, the name itself in any letter case: no
// wildcard, no ending "." (which also matches names without a dot), not "." or "..", and no
// control character (a name holding one is never listed).
bool IsOneName(std::string_view in_Pattern) {
    if (HasWildcards(in_Pattern) || in_Pattern.back() == '.') {
        return false;
    }
    return std::none_of(in_Pattern.begin(), in_Pattern.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Whether the folder holds an entry named in_Name in any letter case (a link: whose target
// exists), answered without listing the folder: the name as written is looked at first, then
// the folder name cache gives the name in another case. Empty when only the listing can
// answer: a match that is a link to nothing may hide another match in another letter case.
std::optional<bool> OneNameExists(const HostEntry& in_Folder, std::string_view in_Name) {
    const std::string asWritten = Cp1252ToUtf8(in_Name);
    std::string hostPath = JoinHostPath(in_Folder.m_Path, asWritten);
    struct stat info {};
    if (stat(hostPath.c_str(), &info) == 0) {
        return true;
    }
    if (lstat(hostPath.c_str(), &info) != 0) {
        const std::string match =
            FindCachedEntryNoCase(in_Folder.m_Path, in_Name, asWritten, &in_Folder.m_Info);
        if (match.empty()) {
            return false;
        }
        hostPath = JoinHostPath(in_Folder.m_Path, match);
        if (stat(hostPath.c_str(), &info) == 0) {
            return true;
        }
    }
    return std::nullopt;
}

Result<SearchResult> SearchFolder(std::string_view in_Folder, std::string_view in_Pattern,
                                  Gather in_Gather);

Result<SearchResult> SearchPattern(std::string_view in_Pattern, Gather in_Gather) {
    std::string folderText;
    std::string pattern;
    SplitPattern(in_Pattern, folderText, pattern);
    if (pattern.empty()) {
        return Status::Failure(ErrorCode::InvalidName,
                               "a search pattern needs a name: " + Cp1252ToUtf8(in_Pattern));
    }
    if (in_Pattern.size() > kMaxPathLength) {
        return Status::Failure(ErrorCode::TooLong, "path longer than " +
                                                       std::to_string(kMaxPathLength) +
                                                       " characters: " + Cp1252ToUtf8(in_Pattern));
    }
    return SearchFolder(folderText, pattern, in_Gather);
}

Result<SearchResult> SearchFolder(std::string_view in_Folder, std::string_view in_Pattern,
                                  Gather in_Gather) {
    const std::string folderText(in_Folder);
    const std::string pattern(in_Pattern);
    if (pattern.empty() || pattern.find_first_of("\\/") != std::string::npos) {
        return Status::Failure(ErrorCode::InvalidName,
                               "a search pattern needs a name: " + Cp1252ToUtf8(in_Pattern));
    }
    if (pattern.find_first_of("<>:\"|") != std::string::npos) {
        return Status::Failure(ErrorCode::InvalidName,
                               "invalid character in the pattern: " + Cp1252ToUtf8(pattern));
    }
    Result<WindowsPath> folder = ParseWindowsPath(folderText);
    if (!folder) {
        return folder.GetStatus();
    }
    Result<HostEntry> folderEntry = ResolveHostEntry(*folder);
    if (!folderEntry) {
        return folderEntry.GetStatus();
    }
    const std::string* hostFolder = &folderEntry->m_Path;

    SearchResult result;
    result.m_HostFolder = *hostFolder;
    if (in_Gather == Gather::AnyEntry && !folderEntry->m_bExists) {
        // The lookup found no folder of that name in any letter case: nothing to list.
        return Status::Failure(ErrorCode::PathNotFound, "cannot search the folder " + *hostFolder +
                                                            ": " + std::strerror(ENOENT));
    }
    if (in_Gather == Gather::AnyEntry && folderEntry->m_bExists &&
        S_ISDIR(folderEntry->m_Info.st_mode) && IsOneName(pattern)) {
        if (const std::optional<bool> bExists = OneNameExists(*folderEntry, pattern)) {
            if (*bExists) {
                result.m_Entries.push_back(DirEntry{pattern, {}});
            }
            return result;
        }
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(hostFolder->c_str()), closedir);
    if (!dir) {
        const int lError = errno;
        if (lError == ENOENT || lError == ENOTDIR) {
            return Status::Failure(
                ErrorCode::PathNotFound,
                "cannot search the folder " + *hostFolder + ": " + std::strerror(lError));
        }
        return HostFailure(lError, "cannot search the folder", *hostFolder);
    }

    const bool bRoot = folder->IsRoot();
    std::vector<DirEntry> dots;
    std::string name;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view hostName(entry->d_name);
        const bool bDot = hostName == "." || hostName == "..";
        if (bDot && bRoot) {
            continue;
        }
        if (!Utf8ToCp1252(hostName, name) || (!bDot && !IsRepresentableName(name))) {
            result.m_Unrepresentable.emplace_back(hostName);
            continue;
        }
        if (!MatchesPattern(pattern, name)) {
            continue;
        }
        if (in_Gather == Gather::AnyEntry) {
            // Existence only: the entry (a link: its target) is still there, and its
            // information is not read.
            struct stat info {};
            if (fstatat(dirfd(dir.get()), entry->d_name, &info, 0) == 0) {
                result.m_Entries.push_back(DirEntry{name, {}});
                return result;
            }
            continue;
        }
        DirEntry found;
        if (!EntryInfo(dirfd(dir.get()), *hostFolder, entry->d_name, found.m_Info)) {
            continue;
        }
        found.m_Name = name;
        (bDot ? dots : result.m_Entries).push_back(std::move(found));
    }
    std::sort(result.m_Entries.begin(), result.m_Entries.end(),
              [](const DirEntry& in_A, const DirEntry& in_B) {
                  return CompareNoCase(in_A.m_Name, in_B.m_Name) < 0;
              });
    std::sort(dots.begin(), dots.end(), [](const DirEntry& in_A, const DirEntry& in_B) {
        return in_A.m_Name.size() < in_B.m_Name.size();
    });
    result.m_Entries.insert(result.m_Entries.begin(), dots.begin(), dots.end());
    return result;
}

}  // namespace

Result<SearchResult> FindEntries(std::string_view in_Pattern) {
    return SearchPattern(in_Pattern, Gather::AllEntries);
}

Result<SearchResult> FindEntriesIn(std::string_view in_Folder, std::string_view in_Pattern) {
    return SearchFolder(in_Folder, in_Pattern, Gather::AllEntries);
}

bool PatternMatches(std::string_view in_Pattern) {
    Result<SearchResult> found = SearchPattern(in_Pattern, Gather::AnyEntry);
    return found && !found->m_Entries.empty();
}

}  // namespace plat::fs
