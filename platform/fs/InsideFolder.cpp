#include "platform/fs/InsideFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/HostFailure.h"
#include "platform/fs/BeneathOpen.h"
#include "platform/fs/HostPath.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {
namespace {

// The refusal of a host path that leads outside the folder (LeadsOutside tells it).
Status OutsideFailure(const std::string& in_Host, const std::string& in_Folder, int in_lError) {
    return Status::Failure(ErrorCode::AccessDenied,
                           in_Host + " leads outside the folder " + in_Folder, in_lError);
}

}  // namespace

InsideFolder::InsideFolder(std::string in_Folder) : m_Folder(std::move(in_Folder)) {}

const Result<File>& InsideFolder::Folder() {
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
    return *m_Open;
}

Result<std::string> InsideFolder::Below(std::string_view in_Path) {
    if (!Folder()) {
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
        return OutsideFailure(*host, root, EXDEV);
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

Result<File> InsideFolder::OpenFileByHostName(std::string_view in_HostName) {
    if (!Folder()) {
        return m_Open->GetStatus();
    }
    const File& folder = **m_Open;
    // A name that is rooted or climbs is refused by its text, as a Windows-form path that
    // leaves the folder is, before any look at the host.
    bool bLeaves = in_HostName.starts_with('/');
    for (std::size_t lStart = 0; !bLeaves && lStart <= in_HostName.size();) {
        const std::size_t lEnd = std::min(in_HostName.find('/', lStart), in_HostName.size());
        bLeaves = in_HostName.substr(lStart, lEnd - lStart) == "..";
        lStart = lEnd + 1;
    }
    if (bLeaves) {
        return OutsideFailure(JoinHostPath(folder.HostPath(), in_HostName), folder.HostPath(),
                              EXDEV);
    }
    return folder.OpenBeneath(FindHostPathNoCase(folder.HostPath(), in_HostName));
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
        return OutsideFailure(host, (*m_Open)->HostPath(), lError);
    }
    return {};
}

bool LeadsOutside(const Status& in_Status) {
    return in_Status.Code() == ErrorCode::AccessDenied &&
           (in_Status.HostError() == EXDEV || in_Status.HostError() == ELOOP);
}

}  // namespace plat::fs
