#include "platform/fs/DriveMap.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/fs/HostPath.h"

namespace plat::fs {
namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

std::string LinkName(char in_Letter) {
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(in_Letter)))) +
           ":";
}

bool IsDriveLetter(char in_Letter) {
    return std::isalpha(static_cast<unsigned char>(in_Letter)) != 0 &&
           static_cast<unsigned char>(in_Letter) < 0x80;
}

// Creates a folder and its missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& in_Path) {
    struct stat info {};
    if (stat(in_Path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    if (in_Path != "/" && !MakeFolders(HostParent(in_Path))) {
        return false;
    }
    return mkdir(in_Path.c_str(), 0777) == 0 || errno == EEXIST;
}

Status MakeDefaultMap(const std::string& in_Prefix, const std::string& in_MapFolder) {
    const std::string driveC = JoinHostPath(in_Prefix, "drive_c");
    if (!MakeFolders(driveC)) {
        return HostFailure(errno, "cannot create the default C: folder", driveC);
    }
    // Build the map beside its final place and rename it in, so that two processes making
    // the defaults at once never see half a map.
    std::string staging = in_MapFolder + ".new-XXXXXX";
    if (mkdtemp(staging.data()) == nullptr) {
        return HostFailure(errno, "cannot create the drive map", in_MapFolder);
    }
    if (symlink("../drive_c", JoinHostPath(staging, "c:").c_str()) != 0 ||
        symlink("/", JoinHostPath(staging, "z:").c_str()) != 0) {
        const int lError = errno;
        unlink(JoinHostPath(staging, "c:").c_str());
        rmdir(staging.c_str());
        return HostFailure(lError, "cannot create the drive map", in_MapFolder);
    }
    if (rename(staging.c_str(), in_MapFolder.c_str()) != 0) {
        const int lError = errno;
        unlink(JoinHostPath(staging, "c:").c_str());
        unlink(JoinHostPath(staging, "z:").c_str());
        rmdir(staging.c_str());
        // Another process made the map first: use theirs.
        if (lError != EEXIST && lError != ENOTEMPTY) {
            return HostFailure(lError, "cannot create the drive map", in_MapFolder);
        }
    }
    return {};
}

// The path of a drive's link in the drive map (the map is made when missing).
Result<std::string> DriveLinkPath(char in_Letter) {
    if (!IsDriveLetter(in_Letter)) {
        return Status::Failure(ErrorCode::InvalidName,
                               "'" + std::string(1, in_Letter) + "' is not a drive letter");
    }
    Result<std::string> mapFolder = DriveMapFolder();
    if (!mapFolder) {
        return mapFolder.GetStatus();
    }
    return JoinHostPath(*mapFolder, LinkName(in_Letter));
}

}  // namespace

std::string PrefixFolder() {
    if (const char* prefix = std::getenv("QUILLORA_PREFIX"); prefix != nullptr && *prefix != '\0') {
        return NormalHostPath(prefix);
    }
    return JoinHostPath(HomeFolder(), ".local/share/quillora");
}

Result<std::string> DriveMapFolder() {
    const std::string prefix = PrefixFolder();
    const std::string mapFolder = JoinHostPath(prefix, "drives");
    struct stat info {};
    if (stat(mapFolder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            return Status::Failure(ErrorCode::NotFolder,
                                   "the drive map " + mapFolder + " is not a folder");
        }
        return mapFolder;
    }
    if (!MakeFolders(prefix)) {
        return HostFailure(errno, "cannot create the prefix folder", prefix);
    }
    if (Status made = MakeDefaultMap(prefix, mapFolder); !made) {
        return made;
    }
    return mapFolder;
}

std::string NetworkRootFolder() {
    return JoinHostPath(PrefixFolder(), "unc");
}

Result<std::string> DriveRoot(char in_Letter) {
    Result<std::string> linkPath = DriveLinkPath(in_Letter);
    if (!linkPath) {
        return linkPath.GetStatus();
    }
    const std::string& link = *linkPath;
    std::vector<char> buffer(4096);
    const ssize_t lLength = readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    if (lLength < 0) {
        struct stat info {};
        if (errno == EINVAL && stat(link.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            return link;  // a plain folder in the map serves as the drive itself
        }
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(in_Letter)));
        return Status::Failure(
            ErrorCode::PathNotFound,
            std::string("drive ") + upper + ": is not mapped (no link " + link + ")");
    }
    const std::string target(buffer.data(), static_cast<std::size_t>(lLength));
    return NormalHostPath(target.front() == '/' ? target : JoinHostPath(HostParent(link), target));
}

std::vector<char> MappedDrives() {
    std::vector<char> letters;
    Result<std::string> mapFolder = DriveMapFolder();
    if (!mapFolder) {
        return letters;
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        struct stat info {};
        if (lstat(JoinHostPath(*mapFolder, LinkName(letter)).c_str(), &info) == 0) {
            letters.push_back(static_cast<char>(std::toupper(letter)));
        }
    }
    return letters;
}

Status MapDrive(char in_Letter, const std::string& in_HostFolder) {
    Result<std::string> linkPath = DriveLinkPath(in_Letter);
    if (!linkPath) {
        return linkPath.GetStatus();
    }
    const std::string& link = *linkPath;
    const std::string staging = link + ".new";
    unlink(staging.c_str());
    if (symlink(in_HostFolder.c_str(), staging.c_str()) != 0) {
        return HostFailure(errno, "cannot map a drive with the link", staging);
    }
    if (rename(staging.c_str(), link.c_str()) != 0) {
        const int lError = errno;
        unlink(staging.c_str());
        return HostFailure(lError, "cannot map a drive with the link", link);
    }
    return {};
}

Status UnmapDrive(char in_Letter) {
    Result<std::string> linkPath = DriveLinkPath(in_Letter);
    if (!linkPath) {
        return linkPath.GetStatus();
    }
    const std::string& link = *linkPath;
    if (unlink(link.c_str()) != 0 && errno != ENOENT) {
        return HostFailure(errno, "cannot remove the drive link", link);
    }
    return {};
}

}  // namespace plat::fs
