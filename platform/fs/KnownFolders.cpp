#include "platform/fs/KnownFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/fs/CodePage.h"
#include "platform/fs/HostPath.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {
namespace {

// Creates the host folder of a Windows-form path and its missing parents.
Result<std::string> EnsureFolder(std::string_view in_Path) {
    Result<WindowsPath> path = ParseWindowsPath(in_Path);
    if (!path) {
        return path.GetStatus();
    }
    WindowsPath level = *path;
    level.m_Components.clear();
    for (const std::string& component : path->m_Components) {
        level.m_Components.push_back(component);
        Result<std::string> host = ToHostPath(level);
        if (!host) {
            return host.GetStatus();
        }
        if (mkdir(host->c_str(), 0777) != 0 && errno != EEXIST) {
            return HostFailure(errno, "cannot create the folder", *host);
        }
    }
    return path->Text();
}

}  // namespace

Result<std::string> WindowsFolder() {
    return EnsureFolder("C:\\Windows");
}
Result<std::string> FontsFolder() {
    return EnsureFolder("C:\\Windows\\Fonts");
}
Result<std::string> SystemFolder() {
    return EnsureFolder("C:\\Windows\\System32");
}
Result<std::string> TempFolder() {
    return EnsureFolder("C:\\Windows\\Temp");
}

Result<std::string> MakeTempFile(std::string_view in_Folder, std::string_view in_Prefix) {
    for (char c : in_Prefix) {
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("\\/<>:\"|?*").find(c) != std::string_view::npos) {
            return Status::Failure(ErrorCode::InvalidName,
                                   "invalid temporary name prefix: " + Cp1252ToUtf8(in_Prefix));
        }
    }
    Result<std::string> folder = in_Folder.empty() ? TempFolder() : FullWindowsPath(in_Folder);
    if (!folder) {
        return folder.GetStatus();
    }
    Result<std::string> hostFolder = ToHostPath(*folder);
    if (!hostFolder) {
        return hostFolder.GetStatus();
    }
    std::string hostTemplate = JoinHostPath(*hostFolder, Cp1252ToUtf8(in_Prefix) + "XXXXXX");
    const int lFd = mkstemp(hostTemplate.data());
    if (lFd < 0) {
        return HostFailure(errno, "cannot create a temporary file in", *hostFolder);
    }
    close(lFd);
    std::string path = *folder;
    if (path.back() != '\\') {
        path.push_back('\\');
    }
    path +=
        std::string(in_Prefix) + HostBaseName(hostTemplate).substr(Cp1252ToUtf8(in_Prefix).size());
    if (path.size() > kMaxPathLength) {
        unlink(hostTemplate.c_str());
        return Status::Failure(
            ErrorCode::TooLong,
            "the temporary file " + hostTemplate + " would have a path too long for the system");
    }
    return path;
}

}  // namespace plat::fs
