// The one place where the paths the library is given become host paths.
#pragma once

#include <string>
#include <string_view>

namespace plat::compress {

// The host path for a path given to the library. Host paths pass unchanged. Windows-form paths
// (drive letters, backslash separators) are to be mapped by the file-system layer's drive map;
// until that layer is linked here they pass unchanged too, so callers give host paths.
std::string HostPath(std::string_view in_Path);

}  // namespace plat::compress
