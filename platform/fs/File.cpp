#include "platform/fs/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/Attributes.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"

namespace plat::fs {
namespace {

int OpenFlags(Access in_Access, Disposition in_Disposition) {
    int lFlags = O_CLOEXEC;
    switch (in_Access) {
        case Access::Read:
            lFlags |= O_RDONLY;
            break;
        case Access::Write:
            lFlags |= O_WRONLY;
            break;
        case Access::ReadWrite:
            lFlags |= O_RDWR;
            break;
    }
    switch (in_Disposition) {
        case Disposition::OpenExisting:
        case Disposition::TruncateExisting:
            break;
        case Disposition::OpenAlways:
        case Disposition::CreateAlways:
            lFlags |= O_CREAT;
            break;
        case Disposition::CreateNew:
            lFlags |= O_CREAT | O_EXCL;
            break;
    }
    return lFlags;
}

bool Truncates(Disposition in_Disposition) {
    return in_Disposition == Disposition::CreateAlways ||
           in_Disposition == Disposition::TruncateExisting;
}

}  // namespace

File::~File() {
    Close();
}

File::File(File&& io_Other) noexcept
    : m_lFd(io_Other.m_lFd), m_HostPath(std::move(io_Other.m_HostPath)) {
    io_Other.m_lFd = -1;
}

File& File::operator=(File&& io_Other) noexcept {
    if (this != &io_Other) {
        Close();
        m_lFd = io_Other.m_lFd;
        m_HostPath = std::move(io_Other.m_HostPath);
        io_Other.m_lFd = -1;
    }
    return *this;
}

Result<File> File::Open(std::string_view in_Path, Access in_Access, Disposition in_Disposition,
                        Share in_Share) {
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    return OpenHost(*host, in_Path, in_Access, in_Disposition, in_Share);
}

Result<File> File::OpenHost(const std::string& in_HostPath, std::string_view in_Path,
                            Access in_Access, Disposition in_Disposition, Share in_Share) {
    const bool bWrites = in_Access != Access::Read || Truncates(in_Disposition);
    struct stat before {};
    const bool bExisted = stat(in_HostPath.c_str(), &before) == 0;
    if (bExisted && S_ISDIR(before.st_mode)) {
        return Status::Failure(ErrorCode::IsFolder,
                               "cannot open the folder " + in_HostPath + " as a file");
    }
    if (bExisted && bWrites && in_Disposition != Disposition::CreateNew && IsHostReadOnly(before)) {
        return Status::Failure(ErrorCode::ReadOnly,
                               "cannot write " + in_HostPath + ": the file is read-only");
    }

    File file;
    file.m_HostPath = in_HostPath;
    file.m_lFd = open(in_HostPath.c_str(), OpenFlags(in_Access, in_Disposition), 0666);
    if (file.m_lFd < 0) {
        return HostFailure(errno, "cannot open", in_HostPath);
    }
    const int lLock = (in_Share == Share::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (flock(file.m_lFd, lLock) != 0) {
        const int lError = errno;
        if (lError == EWOULDBLOCK) {
            return Status::Failure(ErrorCode::InUse,
                                   "cannot open " + in_HostPath + ": the file is in use");
        }
        return HostFailure(lError, "cannot lock", in_HostPath);
    }
    if (Truncates(in_Disposition)) {
        struct stat opened {};
        if (fstat(file.m_lFd, &opened) == 0 && opened.st_size > 0) {
            NotifyFileReplaced(in_Path, in_HostPath);
        }
        if (ftruncate(file.m_lFd, 0) != 0) {
            return HostFailure(errno, "cannot empty", in_HostPath);
        }
    }
    return file;
}

void File::CheckOpen() const {
    if (m_lFd < 0) {
        throw Error("a file operation on a File that is not open" +
                    (m_HostPath.empty() ? std::string() : " (" + m_HostPath + ")"));
    }
}

namespace {

// Moves all in_Size bytes through in_Step (a read or write of the rest at an offset from the
// start), retrying after signals. Reads stop early at the end of the file; a write that makes
// no progress means a full disk. Answers the bytes moved, or -1 with errno set.
template <class Step>
ssize_t TransferAll(std::size_t in_Size, bool in_bWriting, Step in_Step) {
    std::size_t lDone = 0;
    while (lDone < in_Size) {
        const ssize_t lMoved = in_Step(lDone);
        if (lMoved < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (lMoved == 0) {
            if (in_bWriting) {
                errno = ENOSPC;
                return -1;
            }
            break;
        }
        lDone += static_cast<std::size_t>(lMoved);
    }
    return static_cast<ssize_t>(lDone);
}

}  // namespace

Result<std::size_t> File::Read(void* io_pBuffer, std::size_t in_Size) {
    CheckOpen();
    auto* pBytes = static_cast<char*>(io_pBuffer);
    const ssize_t lDone = TransferAll(in_Size, false, [&](std::size_t in_lDone) {
        return read(m_lFd, pBytes + in_lDone, in_Size - in_lDone);
    });
    if (lDone < 0) {
        return HostFailure(errno, "cannot read", m_HostPath);
    }
    return static_cast<std::size_t>(lDone);
}

Status File::Write(const void* in_pData, std::size_t in_Size) {
    CheckOpen();
    const auto* pBytes = static_cast<const char*>(in_pData);
    if (TransferAll(in_Size, true, [&](std::size_t in_lDone) {
            return write(m_lFd, pBytes + in_lDone, in_Size - in_lDone);
        }) < 0) {
        return HostFailure(errno, "cannot write", m_HostPath);
    }
    return {};
}

Result<std::size_t> File::ReadAt(std::uint64_t in_Offset, void* io_pBuffer, std::size_t in_Size) {
    CheckOpen();
    auto* pBytes = static_cast<char*>(io_pBuffer);
    const ssize_t lDone = TransferAll(in_Size, false, [&](std::size_t in_lDone) {
        return pread(m_lFd, pBytes + in_lDone, in_Size - in_lDone,
                     static_cast<off_t>(in_Offset + in_lDone));
    });
    if (lDone < 0) {
        return HostFailure(errno, "cannot read", m_HostPath);
    }
    return static_cast<std::size_t>(lDone);
}

Status File::WriteAt(std::uint64_t in_Offset, const void* in_pData, std::size_t in_Size) {
    CheckOpen();
    const auto* pBytes = static_cast<const char*>(in_pData);
    if (TransferAll(in_Size, true, [&](std::size_t in_lDone) {
            return pwrite(m_lFd, pBytes + in_lDone, in_Size - in_lDone,
                          static_cast<off_t>(in_Offset + in_lDone));
        }) < 0) {
        return HostFailure(errno, "cannot write", m_HostPath);
    }
    return {};
}

Result<std::uint64_t> File::Seek(std::int64_t in_Offset, SeekFrom in_From) {
    CheckOpen();
    const int lWhence = in_From == SeekFrom::Begin     ? SEEK_SET
                        : in_From == SeekFrom::Current ? SEEK_CUR
                                                       : SEEK_END;
    const off_t lPosition = lseek(m_lFd, static_cast<off_t>(in_Offset), lWhence);
    if (lPosition < 0) {
        return HostFailure(errno, "cannot seek in", m_HostPath);
    }
    return static_cast<std::uint64_t>(lPosition);
}

Result<std::uint64_t> File::Size() const {
    CheckOpen();
    struct stat info {};
    if (fstat(m_lFd, &info) != 0) {
        return HostFailure(errno, "cannot measure", m_HostPath);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

Status File::SetSize(std::uint64_t in_Size) {
    CheckOpen();
    if (ftruncate(m_lFd, static_cast<off_t>(in_Size)) != 0) {
        return HostFailure(errno, "cannot set the size of", m_HostPath);
    }
    return {};
}

Status File::Flush() {
    CheckOpen();
    if (fsync(m_lFd) != 0) {
        return HostFailure(errno, "cannot flush", m_HostPath);
    }
    return {};
}

Status File::Close() {
    if (m_lFd < 0) {
        return {};
    }
    const int lFd = m_lFd;
    m_lFd = -1;
    if (close(lFd) != 0 && errno != EINTR) {
        return HostFailure(errno, "cannot close", m_HostPath);
    }
    return {};
}

int File::NativeHandle() const {
    CheckOpen();
    return m_lFd;
}

}  // namespace plat::fs
