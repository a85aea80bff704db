#include "platform/fs/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/PathMap.h"

namespace plat::fs {
namespace {

constexpr mode_t kPrivateMode = 0700;

// Checks the folder through a descriptor opened without following a link, so the entry that
// is checked is the entry that is changed.
Status CheckOwnedFolder(const std::string& in_HostPath) {
    const int lFd = open(in_HostPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lFd < 0) {
        const int lErrno = errno;
        struct stat info {};
        if (lstat(in_HostPath.c_str(), &info) == 0) {
            if (S_ISLNK(info.st_mode)) {
                return Status::Failure(
                    ErrorCode::AccessDenied,
                    "the work folder " + in_HostPath + " is a symbolic link; it is not used");
            }
            if (!S_ISDIR(info.st_mode)) {
                return Status::Failure(ErrorCode::NotFolder,
                                       "the work folder " + in_HostPath + " is not a folder");
            }
        }
        return HostFailure(lErrno, "cannot open the work folder", in_HostPath);
    }
    struct stat info {};
    Status result;
    if (fstat(lFd, &info) != 0) {
        result = HostFailure(errno, "cannot examine the work folder", in_HostPath);
    } else if (info.st_uid != geteuid()) {
        result = Status::Failure(
            ErrorCode::AccessDenied,
            "the work folder " + in_HostPath + " belongs to another user; it is not used");
    } else if ((info.st_mode & 077) != 0 && fchmod(lFd, kPrivateMode) != 0) {
        result = HostFailure(errno, "cannot make the work folder private", in_HostPath);
    }
    close(lFd);
    return result;
}

}  // namespace

Status MakePrivateFolder(std::string_view in_Path) {
    Result<HostEntry> entry = ResolveHostEntry(in_Path, Expect::Existing);
    if (!entry) {
        return entry.GetStatus();
    }
    if (!entry->m_bExists && mkdir(entry->m_Path.c_str(), kPrivateMode) != 0 && errno != EEXIST) {
        return HostFailure(errno, "cannot create the work folder", entry->m_Path);
    }
    return CheckOwnedFolder(entry->m_Path);
}

}  // namespace plat::fs
