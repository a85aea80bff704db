#include "platform/fs/InsideFolderCheck.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/fs/HostPath.h"
#include "platform/fs/HostStat.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {

namespace {

// The host path with every symbolic link resolved; empty when it cannot be resolved.
std::string RealHostPath(const std::string& in_HostPath) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(in_HostPath.c_str(), nullptr),
                                                     &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

InsideFolderCheck::InsideFolderCheck(std::string in_Folder) : m_Folder(std::move(in_Folder)) {}

Status InsideFolderCheck::Check(std::string_view in_Path) {
    if (!m_HostFolder) {
        m_HostFolder = ToHostPath(m_Folder);
        if (*m_HostFolder) {
            m_RealFolder = RealHostPath(**m_HostFolder);
        }
    }
    if (!*m_HostFolder) {
        return m_HostFolder->GetStatus();
    }
    Result<HostEntry> entry = ResolveHostEntry(in_Path);
    if (!entry) {
        return entry.GetStatus();
    }
    if (m_RealFolder.empty()) {
        return Status::Failure(ErrorCode::NotFound,
                               "the folder " + **m_HostFolder + " does not exist");
    }
    if (!entry->m_bExists) {
        return Status();
    }
    // The entry's own name joins its resolved folder unless the name may lead elsewhere: a
    // link, or a name that steps out of the folder itself.
    const std::string name = HostBaseName(entry->m_Path);
    std::string realPath;
    if (S_ISLNK(entry->m_Info.st_mode) || name.empty() || name == "." || name == ".." ||
        entry->m_Path == "/") {
        realPath = RealHostPath(entry->m_Path);
    } else {
        const std::string parent = HostParent(entry->m_Path);
        auto found = m_RealFolders.find(parent);
        if (found == m_RealFolders.end()) {
            found = m_RealFolders.emplace(parent, RealHostPath(parent)).first;
        }
        if (!found->second.empty()) {
            realPath = JoinHostPath(found->second, name);
        }
    }
    if (realPath.empty() || !IsHostPathUnder(realPath, m_RealFolder)) {
        return Status::Failure(ErrorCode::AccessDenied,
                               entry->m_Path + " leads outside the folder " + m_RealFolder +
                                   (realPath.empty() ? " (a link to nothing)" : " to " + realPath));
    }
    return Status();
}

}  // namespace plat::fs
