/*
 * Chooses the folder for lock files and turns semaphore names and host paths into names usable
 * there. ChooseFolder reads the remembered product folder and the environment afresh on each call
 * and creates nothing; LockFolder adds the creation step through MakeFolders. The product folder
 * is the one piece of shared state, guarded by a mutex and copied out under it.
 */
#include "platform/sync/LockFolder.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/HostFailure.h"

namespace plat::sync {

namespace {

std::string EnvironmentValue(const char* in_pName) {
    const char* pValue = std::getenv(in_pName);
    // Building a std::string from a null pointer is undefined, so an unset variable becomes an
    // empty string; callers therefore treat unset and empty alike.
    return pValue == nullptr ? std::string() : std::string(pValue);
}

std::mutex g_ProductMutex;
std::filesystem::path g_ProductFolder;  // KeepLocksWith's, empty when none

std::filesystem::path ProductFolder() {
    std::lock_guard<std::mutex> lock(g_ProductMutex);
    return g_ProductFolder;
}

Result<std::filesystem::path> ChooseFolder() {
    // Creating a lock file needs both write and search permission on the folder. The test runs on
    // a copy, so the mutex is not held during the system call.
    if (std::filesystem::path product = ProductFolder();
        !product.empty() && access(product.c_str(), W_OK | X_OK) == 0) {
        return product;
    }
    std::string runtime = EnvironmentValue("XDG_RUNTIME_DIR");
    if (!runtime.empty()) {
        return std::filesystem::path(runtime) / "quillora-locks";
    }
    std::string prefix = EnvironmentValue("QUILLORA_PREFIX");
    if (prefix.empty()) {
        std::string home = EnvironmentValue("HOME");
        if (home.empty()) {
            return Status::Failure(ErrorCode::PathNotFound,
                                   "no folder for lock files: neither XDG_RUNTIME_DIR, "
                                   "QUILLORA_PREFIX nor HOME is set",
                                   ENOENT);
        }
        prefix = home + "/.local/share/quillora";
    }
    return std::filesystem::path(prefix) / "run" / "locks";
}

// Creates the folder and its missing parents, each with mode 0700.
Status MakeFolders(const std::filesystem::path& in_Folder) {
    if (in_Folder.empty() || std::filesystem::is_directory(in_Folder)) {
        return {};
    }
    if (in_Folder.has_parent_path() && in_Folder.parent_path() != in_Folder) {
        if (Status parent = MakeFolders(in_Folder.parent_path()); !parent) {
            return parent;
        }
    }
    // Another process may create the same folder after the look above, so EEXIST counts as
    // success.
    if (mkdir(in_Folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return HostFailure(errno, "cannot create the lock folder", in_Folder.string());
    }
    return {};
}

// Plain ASCII ranges keep the result independent of the locale. '%' is not kept, so an escape
// can't be mistaken for literal text: "a b" gives "a%20b", while "a%20b" gives "a%2520b".
bool KeepsItsByte(char in_Char, bool in_bFirst) {
    return (in_Char >= 'a' && in_Char <= 'z') || (in_Char >= 'A' && in_Char <= 'Z') ||
           (in_Char >= '0' && in_Char <= '9') || in_Char == '_' || in_Char == '-' ||
           (in_Char == '.' && !in_bFirst);
}

}  // namespace

void KeepLocksWith(const std::filesystem::path& in_Folder) {
    std::lock_guard<std::mutex> lock(g_ProductMutex);
    g_ProductFolder = in_Folder;
}

Result<std::filesystem::path> ChosenLockFolder() {
    return ChooseFolder();
}

Result<std::filesystem::path> LockFolder() {
    Result<std::filesystem::path> folder = ChooseFolder();
    if (!folder) {
        return folder;
    }
    if (Status made = MakeFolders(*folder); !made) {
        return made;
    }
    return folder;
}

Result<std::string> LockFileName(std::string_view in_Name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string fileName;
    for (std::size_t i = 0; i < in_Name.size(); ++i) {
        char c = in_Name[i];
        if (KeepsItsByte(c, i == 0)) {
            fileName += c;
        } else {
            // Where char is signed, 0xE9 would be negative and index before kHex; as unsigned it
            // splits into 14 and 9, giving "%E9".
            unsigned char u = static_cast<unsigned char>(c);
            fileName += '%';
            fileName += kHex[u >> 4];
            fileName += kHex[u & 0x0F];
        }
    }
    fileName += ".lock";
    // The suffix counts too: with a NAME_MAX of 255, 83 escaped bytes fit (249 + 5 = 254) and 84
    // don't (257).
    if (fileName.size() > NAME_MAX) {
        return Status::Failure(ErrorCode::TooLong,
                               "semaphore name too long: " + std::string(in_Name), ENAMETOOLONG);
    }
    return fileName;
}

std::string LockNameForPath(std::string_view in_Kind, std::string_view in_HostPath) {
    std::uint64_t lHash = 0xcbf29ce484222325ull;
    for (const char c : in_HostPath) {
        lHash = (lHash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string name(in_Kind);
    name += '-';
    // Goes from the highest four bits to the lowest and keeps leading zeros, so there are always
    // 16 digits.
    for (int lShift = 60; lShift >= 0; lShift -= 4) {
        name += kHex[(lHash >> lShift) & 0xF];
    }
    return name;
}

}  // namespace plat::sync
