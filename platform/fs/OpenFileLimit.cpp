#include "platform/fs/OpenFileLimit.h"

#include <sys/resource.h>

#include <cstdint>

namespace plat::fs {

namespace {

// The soft limit after raising it to the hard one where it was lower.
std::size_t RaiseAndReadLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 1024;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > SIZE_MAX) {
        return SIZE_MAX;
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

std::size_t OpenFileLimit() {
    static const std::size_t s_lLimit = RaiseAndReadLimit();
    return s_lLimit;
}

}  // namespace plat::fs
