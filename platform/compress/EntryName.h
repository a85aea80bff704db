// Names inside an archive: the file patterns of the C interface, the patterns that
// choose entries, and the check that an entry name stays inside the destination folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::compress {

// A file pattern "<folder><sep><pattern>", split at its last '\' or '/'. Without a
// separator the folder is empty and the whole text is the pattern.
struct FileSpec {
    std::string m_Folder;
    std::string m_Pattern;
};
FileSpec SplitFileSpec(std::string_view in_Spec);

// True when the pattern chooses every entry ("*" or "*.*").
bool IsMatchAll(std::string_view in_Pattern);

// True when the entry name matches the pattern: '*' matches any run of characters within one
// path component, '?' one character, ASCII letters match without regard to case, and a
// pattern "name.*" also matches "name" without an extension. Match-all patterns match every
// name, whatever its folders.
bool MatchesPattern(std::string_view in_Pattern, std::string_view in_Name);

// An entry name taken apart into the components of a path below the destination folder.
struct SafeEntryName {
    std::vector<std::string> m_Parts;  // never empty, no "", "." or ".."
    bool m_bFolder = false;            // the name ends with a separator
};

// Splits a stored entry name (UTF-8) at '/' and '\'. Answers false for a name that would land
// outside the destination folder or names nothing: empty, absolute ('/' or '\' first), with a
// drive letter or any ':', with a ".." component, or with no component left; and for a name the
// file layer could not list or remove again: a component holding < > " | ? * or a control
// character, ending in a dot or a blank, or without a code page 1252 form. Empty and "."
// components are dropped.
bool SplitSafeEntryName(std::string_view in_Name, SafeEntryName& io_Result);

}  // namespace plat::compress
