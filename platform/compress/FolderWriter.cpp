#include "platform/compress/FolderWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat::compress {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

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
        const char* pName = in_Parts[lIndex].c_str();
        if (in_bMake && ::mkdirat(lCurrent, pName, 0777) != 0 && errno != EEXIST) {
            ::close(lCurrent);
            return -1;
        }
        const int lNext = ::openat(lCurrent, pName, kFolderFlags | O_NOFOLLOW);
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
    const char* pName = in_Parts.back().c_str();
    if (::unlinkat(lParent, pName, 0) != 0 && errno != ENOENT) {
        ::close(lParent);
        return -1;
    }
    const int lFile =
        ::openat(lParent, pName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    ::close(lParent);
    return lFile;
}

void FolderWriter::RemoveFile(const std::vector<std::string>& in_Parts) {
    const int lParent = OpenParent(in_Parts, false);
    if (lParent >= 0) {
        ::unlinkat(lParent, in_Parts.back().c_str(), 0);
        ::close(lParent);
    }
}

}  // namespace plat::compress
