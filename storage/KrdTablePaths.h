// How the table layer names a table's files.
//
// The system names a table by its base path: a Windows-form path without extension, whose
// files are base + ".dbf", base + ".cdx" and base + ".fpt". Paths are narrowed to code page
// 1252 into buffers of 260 bytes, so a path holds at most 259 characters.
#pragma once

#include <string>

#include "foundation/WideString.h"

// The longest path a table path buffer holds, terminator included.
inline constexpr std::size_t kTablePathBufferSize = 260;

// The narrow form of a path, or false when it does not fit a path buffer.
bool NarrowTablePath(wstring_view in_Path, std::string& io_Narrow);

// The form under which open-table managers keep and find tables: the full Windows form of the
// path, lower-cased, so that "C:/Lib/Base", "c:\lib\.\BASE" and "C:\Lib\Base" are one table.
// A trailing separator is kept (it marks a folder). A path that cannot be put in full form
// is lower-cased as it stands.
wstring TableKeyPath(wstring_view in_Path);
// The same of a path whose narrow form (NarrowTablePath) the caller has made already.
wstring NarrowTableKeyPath(wstring_view in_Path, const std::string& in_Narrow);
