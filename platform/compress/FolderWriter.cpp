#include "platform/compress/FolderWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fs/CodePage.h"
#include "platform/fs/PathMap.h"

namespace plat::compress {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The name under which a component already exists in the folder: as written when it does,
// else an entry that matches it without regard to case (so that an entry replaces the file it
// names, as on the original platform), else the name as written, for a new entry.
std::string ExistingName(int in_lFolder, const std::string& in_Name) {
    struct stat info;
    if (::fstatat(in_lFolder, in_Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return in_Name;
    }
    std::string windowsName;
    if (!plat::fs::Utf8ToCp1252(in_Name, windowsName)) {
        return in_Name;
    }
    const std::string match =
        plat::fs::FindEntryNoCase("/proc/self/fd/" + std::to_string(in_lFolder), windowsName);
    return match.empty() ? in_Name : match;
}

}  // namespace

FolderWriter::FolderWriter(const std::string& in_Folder)
    : m_lRoot(::open(in_Folder.c_str(), kFolderFlags)) {}

FolderWriter::~FolderWriter() {
    if (m_lRoot >= 0) {
        ::close(m_lRoot);
    }
}

int FolderWriter::OpenFolder(const std::vector<std::string>& in_Parts, size_t in_lCount,
                             bool in_bMake) {
    if (m_lRoot < 0) {
        return -1;
    }
    int lCurrent = ::dup(m_lRoot);
    for (size_t lIndex = 0; lIndex < in_lCount && lCurrent >= 0; ++lIndex) {
        const std::string name = ExistingName(lCurrent, in_Parts[lIndex]);
        if (in_bMake && ::mkdirat(lCurrent, name.c_str(), 0777) != 0 && errno != EEXIST) {
            ::close(lCurrent);
            return -1;
        }
        const int lNext = ::openat(lCurrent, name.c_str(), kFolderFlags | O_NOFOLLOW);
        ::close(lCurrent);
        lCurrent = lNext;
    }
    return lCurrent;
}

int FolderWriter::OpenParent(const std::vector<std::string>& in_Parts, bool in_bMake) {
    if (in_Parts.empty()) {
        return -1;
    }
    return OpenFolder(in_Parts, in_Parts.size() - 1, in_bMake);
}

bool FolderWriter::MakeFolders(const std::vector<std::string>& in_Parts) {
    const int lFolder = OpenFolder(in_Parts, in_Parts.size(), true);
    if (lFolder < 0) {
        return false;
    }
    ::close(lFolder);
    return true;
}

int FolderWriter::CreateFile(const std::vector<std::string>& in_Parts) {
    const int lParent = OpenParent(in_Parts, true);
    if (lParent < 0) {
        return -1;
    }
    // A fresh file: never write through an existing link, nor into another name of a file
    // that is hard-linked elsewhere.
    const std::string name = ExistingName(lParent, in_Parts.back());
    if (::unlinkat(lParent, name.c_str(), 0) != 0 && errno != ENOENT) {
        ::close(lParent);
        return -1;
    }
    const int lFile =
        ::openat(lParent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    ::close(lParent);
    return lFile;
}

void FolderWriter::RemoveFile(const std::vector<std::string>& in_Parts) {
    const int lParent = OpenParent(in_Parts, false);
    if (lParent >= 0) {
        ::unlinkat(lParent, ExistingName(lParent, in_Parts.back()).c_str(), 0);
        ::close(lParent);
    }
}

}  // namespace plat::compress
