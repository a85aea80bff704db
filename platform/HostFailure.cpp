/*
 * Turns errno values into the platform's error codes and builds failed statuses that carry the
 * code, a readable message and the original number.
 */
#include "platform/HostFailure.h"

#include <cerrno>
#include <cstring>

namespace plat {

ErrorCode CodeForErrno(int in_lErrno) {
    switch (in_lErrno) {
        case ENOENT:
            return ErrorCode::NotFound;
        case ENOTDIR:
            return ErrorCode::PathNotFound;
        case EEXIST:
            return ErrorCode::Exists;
        case EACCES:
        case EPERM:
            return ErrorCode::AccessDenied;
        case EROFS:
            return ErrorCode::ReadOnly;
        case EBUSY:
        case ETXTBSY:
        // EWOULDBLOCK equals EAGAIN on Linux, so adding a case for EAGAIN would be a duplicate
        // label there.
        case EWOULDBLOCK:
            return ErrorCode::InUse;
        case ENOTEMPTY:
            return ErrorCode::NotEmpty;
        case ENAMETOOLONG:
            return ErrorCode::TooLong;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ErrorCode::DiskFull;
        case EXDEV:
            return ErrorCode::NotSameVolume;
        case EISDIR:
            return ErrorCode::IsFolder;
        default:
            return ErrorCode::Io;
    }
}

Status HostFailure(int in_lErrno, const std::string& in_Action, const std::string& in_Path) {
    // Keeping the number lets callers tell apart errors that share a code, such as EACCES and
    // EPERM.
    return Status::Failure(CodeForErrno(in_lErrno),
                           in_Action + " " + in_Path + ": " + std::strerror(in_lErrno), in_lErrno);
}

}  // namespace plat
