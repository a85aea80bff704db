#include "platform/fs/InsideFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/HostFailure.h"
#include "platform/fs/BeneathOpen.h"
#include "platform/fs/HostPath.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {

InsideFolder::InsideFolder(std::string in_Folder) : m_Folder(std::move(in_Folder)) {}

Result<std::string> InsideFolder::Below(std::string_view in_Path) {
    if (!m_Open) {
        Result<std::string> host = ToHostPath(m_Folder);
        if (!host) {
            m_Open = host.GetStatus();
        } else {
            Result<File> folder = File::OpenFolder(*host);
            if (!folder && (folder.GetStatus().HostError() == ENOENT ||
                            folder.GetStatus().HostError() == ENOTDIR)) {
                m_Open =
                    Status::Failure(ErrorCode::NotFound, "the folder " + *host + " does not exist",
                                    folder.GetStatus().HostError());
            } else {
                m_Open = std::move(folder);
            }
        }
    }
    if (!*m_Open) {
        return m_Open->GetStatus();
    }
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    std::string root = (*m_Open)->HostPath();
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    if (*host == root) {
        return std::string();
    }
    const std::string prefix = root == "/" ? root : root + "/";
    if (host->compare(0, prefix.size(), prefix) != 0) {
        return Status::Failure(ErrorCode::AccessDenied, *host + " leads outside the folder " + root,
                               EXDEV);
    }
    return host->substr(prefix.size());
}

Result<File> InsideFolder::OpenFile(std::string_view in_Path) {
    Result<std::string> below = Below(in_Path);
    if (!below) {
        return below.GetStatus();
    }
    return (*m_Open)->OpenBeneath(*below);
}

Result<File> InsideFolder::OpenFolder(std::string_view in_Path) {
    Result<std::string> below = Below(in_Path);
    if (!below) {
        return below.GetStatus();
    }
    return (*m_Open)->OpenFolderBeneath(*below);
}

Status InsideFolder::Check(std::string_view in_Path) {
    Result<std::string> below = Below(in_Path);
    if (!below) {
        return below.GetStatus();
    }
    // A look needs no right to read: the entry is only found, not opened for its bytes.
    const int lFd = detail::OpenBeneath((*m_Open)->NativeHandle(), *below, O_PATH);
    if (lFd >= 0) {
        close(lFd);
        return {};
    }
    const int lError = errno;
    if (lError == EXDEV || lError == ELOOP) {
        const std::string host = JoinHostPath((*m_Open)->HostPath(), *below);
        return Status::Failure(ErrorCode::AccessDenied,
                               host + " leads outside the folder " + (*m_Open)->HostPath(), lError);
    }
    return {};
}

bool LeadsOutside(const Status& in_Status) {
    return in_Status.Code() == ErrorCode::AccessDenied &&
           (in_Status.HostError() == EXDEV || in_Status.HostError() == ELOOP);
}

}  // namespace plat::fs
