#include "platform/fs/FreeSpace.h"

#include <sys/statvfs.h>

#include <cerrno>

#include "platform/fs/PathMap.h"

namespace plat::fs {

Result<std::uint64_t> GetFreeBytes(std::string_view in_Path) {
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    struct statvfs info {};
    if (statvfs(host->c_str(), &info) != 0) {
        return HostFailure(errno, "cannot read the free space of", *host);
    }
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace plat::fs
