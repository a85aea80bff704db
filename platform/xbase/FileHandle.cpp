#include "platform/xbase/FileHandle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace plat::xbase {

FileHandle::~FileHandle() {
    Close();
}

FileHandle::FileHandle(FileHandle&& io_Other) noexcept
    : m_lFd(std::exchange(io_Other.m_lFd, -1)),
      m_bWritable(io_Other.m_bWritable),
      m_Path(std::move(io_Other.m_Path)),
      m_View(std::move(io_Other.m_View)) {}

FileHandle& FileHandle::operator=(FileHandle&& io_Other) noexcept {
    if (this != &io_Other) {
        Close();
        m_lFd = std::exchange(io_Other.m_lFd, -1);
        m_bWritable = io_Other.m_bWritable;
        m_Path = std::move(io_Other.m_Path);
        m_View = std::move(io_Other.m_View);
    }
    return *this;
}

std::string FileHandle::SystemError(const char* in_Action) const {
    return std::string("cannot ") + in_Action + " " + Name() + ": " + std::strerror(errno);
}

bool FileHandle::Open(const std::filesystem::path& in_Path, Mode in_Mode, std::string& io_Error) {
    Close();
    m_Path = in_Path;
    int lFlags = O_CLOEXEC;
    switch (in_Mode) {
        case Mode::kReadOnly:
            lFlags |= O_RDONLY;
            break;
        case Mode::kReadWrite:
            lFlags |= O_RDWR;
            break;
        case Mode::kCreate:
            lFlags |= O_RDWR | O_CREAT;
            break;
    }
    int lFd;
    do {
        lFd = ::open(in_Path.c_str(), lFlags, 0666);
    } while (lFd < 0 && errno == EINTR);
    if (lFd < 0) {
        io_Error = SystemError(in_Mode == Mode::kCreate ? "create" : "open");
        return false;
    }
    struct stat info {};
    if (::fstat(lFd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(lFd);
        io_Error = Name() + " is not a regular file";
        return false;
    }
    // The file layer's sharing lock, held for the life of the open, so that a table the engine
    // holds open is "in use" to plat::fs::IsFileInUse in any process.
    while (::flock(lFd, LOCK_SH | LOCK_NB) != 0 && errno == EINTR) {
    }
    m_lFd = lFd;
    m_bWritable = in_Mode != Mode::kReadOnly;
    return true;
}

void FileHandle::MapForReading(std::uint64_t in_lLength) {
    if (m_lFd >= 0) {
        m_View.Map(m_lFd, in_lLength);
    }
}

void FileHandle::Close() {
    m_View.Unmap();
    if (m_lFd >= 0) {
        ::close(m_lFd);  // releases every lock of this open file
        m_lFd = -1;
    }
}

bool FileHandle::ReadAt(std::uint64_t in_Offset, std::span<std::uint8_t> io_Bytes,
                        std::string& io_Error) const {
    if (m_View.Read(in_Offset, io_Bytes)) {
        return true;
    }
    std::size_t lDone = 0;
    while (lDone < io_Bytes.size()) {
        ssize_t lRead = ::pread(m_lFd, io_Bytes.data() + lDone, io_Bytes.size() - lDone,
                                static_cast<off_t>(in_Offset + lDone));
        if (lRead < 0 && errno == EINTR) {
            continue;
        }
        if (lRead < 0) {
            io_Error = SystemError("read");
            return false;
        }
        if (lRead == 0) {
            io_Error =
                Name() + " ends before offset " + std::to_string(in_Offset + io_Bytes.size());
            return false;
        }
        lDone += static_cast<std::size_t>(lRead);
    }
    return true;
}

bool FileHandle::WriteAt(std::uint64_t in_Offset, std::span<const std::uint8_t> in_Bytes,
                         std::string& io_Error) {
    std::size_t lDone = 0;
    while (lDone < in_Bytes.size()) {
        ssize_t lWritten = ::pwrite(m_lFd, in_Bytes.data() + lDone, in_Bytes.size() - lDone,
                                    static_cast<off_t>(in_Offset + lDone));
        if (lWritten < 0 && errno == EINTR) {
            continue;
        }
        if (lWritten <= 0) {
            io_Error = SystemError("write");
            return false;
        }
        lDone += static_cast<std::size_t>(lWritten);
    }
    return true;
}

bool FileHandle::Size(std::uint64_t& io_Size, std::string& io_Error) const {
    struct stat info {};
    if (::fstat(m_lFd, &info) != 0) {
        io_Error = SystemError("examine");
        return false;
    }
    io_Size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool FileHandle::Truncate(std::uint64_t in_Size, std::string& io_Error) {
    if (::ftruncate(m_lFd, static_cast<off_t>(in_Size)) != 0) {
        io_Error = SystemError("truncate");
        return false;
    }
    return true;
}

bool FileHandle::Sync(std::string& io_Error) {
    if (::fsync(m_lFd) != 0) {
        io_Error = SystemError("flush to disk");
        return false;
    }
    return true;
}

namespace {
struct flock RangeOf(short in_Type, std::uint64_t in_Offset, std::uint64_t in_Length) {
    struct flock range {};
    range.l_type = in_Type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(in_Offset);
    range.l_len = static_cast<off_t>(in_Length);
    return range;
}

short LockType(FileHandle::LockKind in_Kind) {
    return in_Kind == FileHandle::LockKind::kShared ? F_RDLCK : F_WRLCK;
}
}  // namespace

bool FileHandle::TryLock(std::uint64_t in_Offset, std::uint64_t in_Length, LockKind in_Kind,
                         bool& io_bBusy, std::string& io_Error) {
    io_bBusy = false;
    struct flock range = RangeOf(LockType(in_Kind), in_Offset, in_Length);
    if (::fcntl(m_lFd, F_OFD_SETLK, &range) == 0) {
        return true;
    }
    if (errno == EAGAIN || errno == EACCES) {
        io_bBusy = true;
        io_Error = Name() + " is locked by another user";
    } else {
        io_Error = SystemError("lock");
    }
    return false;
}

bool FileHandle::Lock(std::uint64_t in_Offset, std::uint64_t in_Length, LockKind in_Kind,
                      std::string& io_Error) {
    struct flock range = RangeOf(LockType(in_Kind), in_Offset, in_Length);
    while (::fcntl(m_lFd, F_OFD_SETLKW, &range) != 0) {
        if (errno != EINTR) {
            io_Error = SystemError("lock");
            return false;
        }
    }
    return true;
}

bool FileHandle::Unlock(std::uint64_t in_Offset, std::uint64_t in_Length, std::string& io_Error) {
    struct flock range = RangeOf(F_UNLCK, in_Offset, in_Length);
    if (::fcntl(m_lFd, F_OFD_SETLK, &range) != 0) {
        io_Error = SystemError("unlock");
        return false;
    }
    return true;
}

bool FileHandle::IsLockedByOthers(std::uint64_t in_Offset, std::uint64_t in_Length,
                                  LockKind in_Kind, bool& io_bLocked, std::string& io_Error) const {
    struct flock range = RangeOf(LockType(in_Kind), in_Offset, in_Length);
    if (::fcntl(m_lFd, F_OFD_GETLK, &range) != 0) {
        io_Error = SystemError("test the locks of");
        return false;
    }
    io_bLocked = range.l_type != F_UNLCK;
    return true;
}

ScopedRangeLock::~ScopedRangeLock() {
    if (m_bHeld) {
        std::string sIgnored;
        m_File.Unlock(m_Offset, 1, sIgnored);
    }
}

bool ScopedRangeLock::Acquire(std::string& io_Error) {
    m_bHeld = m_File.Lock(m_Offset, 1, FileHandle::LockKind::kExclusive, io_Error);
    return m_bHeld;
}

}  // namespace plat::xbase
