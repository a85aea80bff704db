// Wildcard patterns of directory searches, with the rules of the DOS-family file systems.
#pragma once

#include <string_view>

namespace plat::fs {

// True when a code page 1252 name matches a pattern:
// - "*" matches any run of characters (also none, also dots); "?" matches one character;
// - letters match without regard to case (ASCII and the code page 1252 letters);
// - a pattern ending in ".*" also matches the name without that ending: "x.*" matches "x",
//   and "*.*" matches every name, also one without a dot;
// - a pattern ending in a single "." matches names without a dot: "*." matches "readme".
bool MatchesPattern(std::string_view in_Pattern, std::string_view in_Name);

// True when the text holds "*" or "?".
bool HasWildcards(std::string_view in_Text);

}  // namespace plat::fs
