// The one place where the paths the library is given become host paths.
#pragma once

#include <string>
#include <string_view>

namespace plat::compress {

// The host path for a path given to the library. A Windows-form path (a drive letter "X:" or
// a network path "\\server\share") is mapped through the file-system layer's drive map, each
// existing component found without regard to case; an empty text when it cannot be mapped,
// which every later use then fails on. Any other path is a host path and passes unchanged.
std::string HostPath(std::string_view in_Path);

}  // namespace plat::compress
