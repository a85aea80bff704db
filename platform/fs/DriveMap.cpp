#include "platform/fs/DriveMap.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/HostFailure.h"
#include "platform/fs/FolderNameCache.h"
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

namespace {

// Drive roots read from the links of the drive map, kept while the map folder is unchanged.
struct RootCache {
    std::mutex m_Mutex;
    std::string m_MapFolder;
    std::uint64_t m_Generation = 0;
    std::array<std::string, 26> m_Roots;  // empty: not read yet
    // The letters with an entry in the map, while m_bLettersRead.
    std::vector<char> m_Letters;
    bool m_bLettersRead = false;
    // The mapped roots and their resolved forms, while m_bMappedRootsRead.
    std::vector<MappedRoot> m_MappedRoots;
    bool m_bMappedRootsRead = false;
};

// Forgets what was read of another map folder or of this one before a change (under the
// cache's mutex).
void RenewRootCache(RootCache& io_Cache, const std::string& in_MapFolder,
                    std::uint64_t in_lGeneration) {
    if (io_Cache.m_MapFolder != in_MapFolder || io_Cache.m_Generation != in_lGeneration) {
        io_Cache.m_MapFolder = in_MapFolder;
        io_Cache.m_Generation = in_lGeneration;
        io_Cache.m_Roots.fill({});
        io_Cache.m_Letters.clear();
        io_Cache.m_bLettersRead = false;
        io_Cache.m_MappedRoots.clear();
        io_Cache.m_bMappedRootsRead = false;
    }
}

// The host folder with every symbolic link on its way resolved; empty when it does not exist.
std::string ResolvedFolder(const std::string& in_Folder) {
    std::string resolved;
    if (char* pReal = realpath(in_Folder.c_str(), nullptr)) {
        resolved = pReal;
        std::free(pReal);
    }
    return resolved;
}

RootCache& TheRootCache() {
    static RootCache* cache = new RootCache;  // lives until the process ends
    return *cache;
}

Result<std::string> ReadDriveRoot(const std::string& in_MapFolder, char in_Letter) {
    // Read the link straight away; only when it is missing is the map itself checked, and
    // made with the defaults when it does not exist.
    const std::string link = JoinHostPath(in_MapFolder, LinkName(in_Letter));
    char buffer[4096];
    ssize_t lLength = readlink(link.c_str(), buffer, sizeof buffer);
    if (lLength < 0 && errno == ENOENT) {
        if (Result<std::string> mapFolder = DriveMapFolder(); !mapFolder) {
            return mapFolder.GetStatus();
        }
        lLength = readlink(link.c_str(), buffer, sizeof buffer);
    }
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
    const std::string target(buffer, static_cast<std::size_t>(lLength));
    return NormalHostPath(target.front() == '/' ? target : JoinHostPath(in_MapFolder, target));
}

}  // namespace

Result<std::string> DriveRoot(char in_Letter) {
    if (!IsDriveLetter(in_Letter)) {
        return Status::Failure(ErrorCode::InvalidName,
                               "'" + std::string(1, in_Letter) + "' is not a drive letter");
    }
    const std::string mapFolder = JoinHostPath(PrefixFolder(), "drives");
    const std::size_t lIndex =
        static_cast<std::size_t>(std::tolower(static_cast<unsigned char>(in_Letter)) - 'a');
    // This runs for every path: answer from the cache while the map folder has not changed.
    const std::uint64_t lGeneration = FolderGeneration(mapFolder);
    RootCache& cache = TheRootCache();
    if (lGeneration != 0) {
        std::lock_guard lock(cache.m_Mutex);
        RenewRootCache(cache, mapFolder, lGeneration);
        if (!cache.m_Roots[lIndex].empty()) {
            return cache.m_Roots[lIndex];
        }
    }
    Result<std::string> root = ReadDriveRoot(mapFolder, in_Letter);
    if (root && lGeneration != 0) {
        std::lock_guard lock(cache.m_Mutex);
        if (cache.m_MapFolder == mapFolder && cache.m_Generation == lGeneration) {
            cache.m_Roots[lIndex] = *root;
        }
    }
    return root;
}

std::vector<char> MappedDrives() {
    std::vector<char> letters;
    Result<std::string> mapFolder = DriveMapFolder();
    if (!mapFolder) {
        return letters;
    }
    // Every host path put in Windows form asks this: answer from the cache while no entry of
    // the map folder has been made, removed or renamed.
    const std::uint64_t lGeneration = FolderGeneration(*mapFolder);
    RootCache& cache = TheRootCache();
    if (lGeneration != 0) {
        std::lock_guard lock(cache.m_Mutex);
        RenewRootCache(cache, *mapFolder, lGeneration);
        if (cache.m_bLettersRead) {
            return cache.m_Letters;
        }
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        struct stat info {};
        if (lstat(JoinHostPath(*mapFolder, LinkName(letter)).c_str(), &info) == 0) {
            letters.push_back(static_cast<char>(std::toupper(letter)));
        }
    }
    if (lGeneration != 0) {
        std::lock_guard lock(cache.m_Mutex);
        if (cache.m_MapFolder == *mapFolder && cache.m_Generation == lGeneration) {
            cache.m_Letters = letters;
            cache.m_bLettersRead = true;
        }
    }
    return letters;
}

std::vector<MappedRoot> MappedDriveRoots() {
    // Every host path put in Windows form asks this: answer from the cache while no entry of
    // the map folder has been made, removed or renamed (a map folder that is not there, or not
    // a folder, cannot be watched and is looked at below).
    const std::string mapFolder = JoinHostPath(PrefixFolder(), "drives");
    const std::uint64_t lGeneration = FolderGeneration(mapFolder);
    RootCache& cache = TheRootCache();
    std::vector<MappedRoot> roots;
    bool bKept = false;
    if (lGeneration != 0) {
        std::lock_guard lock(cache.m_Mutex);
        RenewRootCache(cache, mapFolder, lGeneration);
        if (cache.m_bMappedRootsRead) {
            roots = cache.m_MappedRoots;
            bKept = true;
        }
    }
    if (bKept) {
        for (MappedRoot& root : roots) {
            if (root.m_Resolved.empty()) {
                root.m_Resolved = ResolvedFolder(root.m_Root);
            }
        }
        return roots;
    }
    if (!DriveMapFolder()) {
        return {};
    }
    for (char letter : MappedDrives()) {
        Result<std::string> root = DriveRoot(letter);
        if (!root) {
            continue;
        }
        roots.push_back(MappedRoot{letter, *root, ResolvedFolder(*root)});
    }
    if (lGeneration != 0) {
        std::lock_guard lock(cache.m_Mutex);
        if (cache.m_MapFolder == mapFolder && cache.m_Generation == lGeneration) {
            // A root kept unresolved is resolved again by every later call.
            cache.m_MappedRoots = roots;
            cache.m_bMappedRootsRead = true;
        }
    }
    return roots;
}

Result<std::string> DriveLink(char in_Letter) {
    Result<std::string> linkPath = DriveLinkPath(in_Letter);
    if (!linkPath) {
        return linkPath.GetStatus();
    }
    char buffer[4096];
    const ssize_t lLength = readlink(linkPath->c_str(), buffer, sizeof buffer);
    if (lLength < 0) {
        if (errno == ENOENT || errno == EINVAL) {
            const char upper =
                static_cast<char>(std::toupper(static_cast<unsigned char>(in_Letter)));
            return Status::Failure(ErrorCode::PathNotFound,
                                   std::string("drive ") + upper + ": has no link " + *linkPath);
        }
        return HostFailure(errno, "cannot read the drive link", *linkPath);
    }
    return std::string(buffer, static_cast<std::size_t>(lLength));
}

bool CanHoldDisks(char in_Letter) {
    const char cDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(in_Letter)));
    if (cDrive == 'C') {
        return false;
    }
    const Result<std::string> root = DriveRoot(cDrive);
    return !root || *root != "/";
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
