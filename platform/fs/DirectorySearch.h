// Directory searches: the entries of one folder that match a wildcard pattern.
//
// A search takes a Windows-form pattern "folder\pattern", where the last component may hold
// the wildcards of Wildcard.h and the folder is found without regard to case like any path.
// The answer is a list, not a cursor, in an order that is the same on every call:
// - "." and ".." come first, for a folder that is not the root of a drive or share, when the
//   pattern matches them (as "*" and "*.*" do);
// - the other entries follow in order of their names without regard to case (CompareNoCase).
// Host names that cannot be given to the system (no code page 1252 form, or a character that
// a Windows-form name cannot hold) are left out of the entries and reported in
// m_Unrepresentable, so a caller can name them in a message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"
#include "platform/fs/Attributes.h"

namespace plat::fs {

struct DirEntry {
    std::string m_Name;  // code page 1252
    FileInfo m_Info;
};

struct SearchResult {
    std::vector<DirEntry> m_Entries;
    std::vector<std::string> m_Unrepresentable;  // host names (UTF-8 or raw bytes) left out
    std::string m_HostFolder;                    // the folder that was searched
};

// Searches a pattern. An empty list when nothing matches; PathNotFound when the folder does
// not exist or is not a folder; InvalidName when the pattern ends with a separator.
Result<SearchResult> FindEntries(std::string_view in_Pattern);

// The same for a folder and a pattern given apart: only the folder must fit the system's
// 259 characters, so a folder whose path is close to that limit can still be listed (its
// "folder\*.*" would not fit).
Result<SearchResult> FindEntriesIn(std::string_view in_Folder, std::string_view in_Pattern);

// True when a search of the pattern finds at least one entry.
bool PatternMatches(std::string_view in_Pattern);

}  // namespace plat::fs
