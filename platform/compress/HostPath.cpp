#include "platform/compress/HostPath.h"

#include "platform/fs/PathMap.h"

namespace plat::compress {

namespace {

bool IsWindowsForm(std::string_view in_Path) {
    const bool bDrive =
        in_Path.size() >= 2 && in_Path[1] == ':' &&
        ((in_Path[0] >= 'A' && in_Path[0] <= 'Z') || (in_Path[0] >= 'a' && in_Path[0] <= 'z'));
    return bDrive || in_Path.starts_with("\\\\");
}

}  // namespace

std::string HostPath(std::string_view in_Path) {
    if (!IsWindowsForm(in_Path)) {
        return std::string(in_Path);
    }
    plat::Result<std::string> host = plat::fs::ToHostPath(in_Path);
    return host ? std::move(host).Value() : std::string();
}

}  // namespace plat::compress
