// Small helpers on host paths (UTF-8, "/" separators), shared by the units of the layer.
#pragma once

#include <string>
#include <string_view>

namespace plat::fs {

// Joins a folder and a name with one "/" between them ("/" + "x" gives "/x").
std::string JoinHostPath(std::string_view in_Folder, std::string_view in_Name);
// The same join in place: io_Path becomes the path of in_Name in the folder io_Path.
void AppendHostName(std::string& io_Path, std::string_view in_Name);

// The absolute, lexically normal form of a host path: relative paths are taken from the
// current folder, "//" and "." vanish, ".." removes the previous component (never above "/").
// Symbolic links are not resolved. Empty when the current folder cannot be read.
std::string NormalHostPath(std::string_view in_Path);

// True when in_Path is in_Root or lies below it (component boundaries respected).
bool IsHostPathUnder(std::string_view in_Path, std::string_view in_Root);

// The host path's parent folder ("/" for "/x" and for "/").
std::string HostParent(std::string_view in_Path);

// The last component of a host path.
std::string HostBaseName(std::string_view in_Path);

}  // namespace plat::fs
