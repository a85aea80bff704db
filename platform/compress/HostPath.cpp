#include "platform/compress/HostPath.h"

namespace plat::compress {

std::string HostPath(std::string_view in_Path) {
    // The file-system layer's mapping of Windows-form paths plugs in here.
    return std::string(in_Path);
}

}  // namespace plat::compress
