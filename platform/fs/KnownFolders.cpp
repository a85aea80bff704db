#include "platform/fs/KnownFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/HostFailure.h"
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

// Creates a host folder and its missing parents.
Status EnsureHostFolder(const std::string& in_HostFolder) {
    std::string level;
    std::size_t lFrom = 1;
    while (lFrom <= in_HostFolder.size()) {
        std::size_t lSlash = in_HostFolder.find('/', lFrom);
        if (lSlash == std::string::npos) {
            lSlash = in_HostFolder.size();
        }
        level = in_HostFolder.substr(0, lSlash);
        if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
            return HostFailure(errno, "cannot create the folder", level);
        }
        lFrom = lSlash + 1;
    }
    return {};
}

// The user's font folder that fontconfig reads: $XDG_DATA_HOME/fonts, or
// ~/.local/share/fonts when that is unset or not absolute. Created when missing.
Result<std::string> UserFontsFolder() {
    std::string data;
    const char* pData = std::getenv("XDG_DATA_HOME");
    if (pData != nullptr && pData[0] == '/') {
        data = pData;
    } else {
        const char* pHome = std::getenv("HOME");
        if (pHome == nullptr || pHome[0] != '/') {
            return Status::Failure(ErrorCode::PathNotFound,
                                   "the user's font folder is unknown: HOME is not set");
        }
        data = JoinHostPath(pHome, ".local/share");
    }
    const std::string folder = JoinHostPath(data, "fonts");
    Status made = EnsureHostFolder(folder);
    if (!made) {
        return made;
    }
    return folder;
}

}  // namespace

Result<std::string> WindowsFolder() {
    return EnsureFolder("C:\\Windows");
}
Result<std::string> FontsFolder() {
    Result<std::string> windows = WindowsFolder();
    if (!windows) {
        return windows.GetStatus();
    }
    Result<std::string> hostWindows = ToHostPath(*windows);
    if (!hostWindows) {
        return hostWindows.GetStatus();
    }
    // Whatever the prefix holds under that name (a folder, a link made by the user) is kept:
    // that is how a prefix maps its fonts elsewhere.
    if (FindEntryNoCase(*hostWindows, "Fonts").empty()) {
        Result<std::string> user = UserFontsFolder();
        if (!user) {
            return user.GetStatus();
        }
        const std::string link = JoinHostPath(*hostWindows, "Fonts");
        if (symlink(user->c_str(), link.c_str()) != 0 && errno != EEXIST) {
            return HostFailure(errno, "cannot link the fonts folder", link);
        }
    }
    return *windows + "\\Fonts";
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
