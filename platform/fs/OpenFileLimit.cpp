#include "platform/fs/OpenFileLimit.h"

#include <sys/resource.h>

#include <cstdint>

namespace plat::fs {

std::size_t OpenFileLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 1024;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > SIZE_MAX) {
        return SIZE_MAX;
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace plat::fs
