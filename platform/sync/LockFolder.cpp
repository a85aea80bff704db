#include "platform/sync/LockFolder.h"

#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace plat::sync {

namespace {

std::string EnvironmentValue(const char* in_pName) {
    const char* pValue = std::getenv(in_pName);
    return pValue == nullptr ? std::string() : std::string(pValue);
}

std::filesystem::path ChooseFolder() {
    std::string runtime = EnvironmentValue("XDG_RUNTIME_DIR");
    if (!runtime.empty()) {
        return std::filesystem::path(runtime) / "quillora-locks";
    }
    std::string prefix = EnvironmentValue("QUILLORA_PREFIX");
    if (prefix.empty()) {
        std::string home = EnvironmentValue("HOME");
        if (home.empty()) {
            throw std::system_error(ENOENT, std::generic_category(),
                                    "no folder for lock files: neither XDG_RUNTIME_DIR, "
                                    "QUILLORA_PREFIX nor HOME is set");
        }
        prefix = home + "/.local/share/quillora";
    }
    return std::filesystem::path(prefix) / "run" / "locks";
}

// Creates the folder and its missing parents, each with mode 0700.
void MakeFolders(const std::filesystem::path& in_Folder) {
    if (in_Folder.empty() || std::filesystem::is_directory(in_Folder)) {
        return;
    }
    if (in_Folder.has_parent_path() && in_Folder.parent_path() != in_Folder) {
        MakeFolders(in_Folder.parent_path());
    }
    if (mkdir(in_Folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot create the lock folder " + in_Folder.string());
    }
}

bool KeepsItsByte(char in_Char, bool in_bFirst) {
    return (in_Char >= 'a' && in_Char <= 'z') || (in_Char >= 'A' && in_Char <= 'Z') ||
           (in_Char >= '0' && in_Char <= '9') || in_Char == '_' || in_Char == '-' ||
           (in_Char == '.' && !in_bFirst);
}

}  // namespace

std::filesystem::path LockFolder() {
    std::filesystem::path folder = ChooseFolder();
    MakeFolders(folder);
    return folder;
}

std::string LockFileName(std::string_view in_Name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string fileName;
    for (std::size_t i = 0; i < in_Name.size(); ++i) {
        char c = in_Name[i];
        if (KeepsItsByte(c, i == 0)) {
            fileName += c;
        } else {
            unsigned char u = static_cast<unsigned char>(c);
            fileName += '%';
            fileName += kHex[u >> 4];
            fileName += kHex[u & 0x0F];
        }
    }
    fileName += ".lock";
    if (fileName.size() > NAME_MAX) {
        throw std::system_error(ENAMETOOLONG, std::generic_category(),
                                "semaphore name too long: " + std::string(in_Name));
    }
    return fileName;
}

}  // namespace plat::sync
