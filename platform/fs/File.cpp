/*
 * Opens host files and folders as File objects, each owning one descriptor, and turns host errors
 * into Status values. An open of a file refuses folders and takes a flock for the requested share
 * mode, which lasts as long as the open file; a disposition that empties does so after that lock
 * is held. Reads and writes run through one transfer loop that finishes short transfers and
 * retries after signals. A folder opened as a File serves as the base for the calls that take a
 * name or relative path. Using a File that is not open throws UsageError, whereas a host failure
 * is returned.
 */
#include "platform/fs/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/HostFailure.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/BeneathOpen.h"
#include "platform/fs/HostPath.h"
#include "platform/fs/HostStat.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"

namespace plat::fs {
namespace {

// Translates access and disposition into open flags. O_TRUNC is left out even for the emptying
// dispositions: the callers empty with ftruncate once the share lock is held, so a file that
// another user holds keeps its content. CreateAlways with Write, for instance, gives O_CLOEXEC |
// O_WRONLY | O_CREAT.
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

// True for the dispositions that discard old content. Callers use it twice: to count the open as a
// write even when only Read access is asked, and to decide on the ftruncate after locking.
bool Truncates(Disposition in_Disposition) {
    return in_Disposition == Disposition::CreateAlways ||
           in_Disposition == Disposition::TruncateExisting;
}

}  // namespace

File::~File() {
    Close().IgnoreError();  // a caller that needs the answer closes first
}

// The source's descriptor becomes -1, so its destructor closes nothing and the descriptor keeps a
// single owner.
File::File(File&& io_Other) noexcept
    : m_lFd(io_Other.m_lFd),
      m_HostPath(std::move(io_Other.m_HostPath)),
      m_bKernelCopy(io_Other.m_bKernelCopy) {
    io_Other.m_lFd = -1;
}

// The file held so far is closed first, which also gives up its locks. Without the self-check,
// assigning a File to itself would close its descriptor and leave it not open.
File& File::operator=(File&& io_Other) noexcept {
    if (this != &io_Other) {
        Close().IgnoreError();  // a caller that needs the answer closes first
        m_lFd = io_Other.m_lFd;
        m_HostPath = std::move(io_Other.m_HostPath);
        m_bKernelCopy = io_Other.m_bKernelCopy;
        io_Other.m_lFd = -1;
    }
    return *this;
}

// Maps the path to the host and passes the original path along as well, because the replacement
// notice in OpenHost needs both.
Result<File> File::Open(std::string_view in_Path, Access in_Access, Disposition in_Disposition,
                        Share in_Share) {
    Result<std::string> host = ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    return OpenHost(*host, in_Path, in_Access, in_Disposition, in_Share);
}

// With no program path to report, an empty one is passed on, and that suppresses the replacement
// notice.
Result<File> File::OpenHost(const std::string& in_HostPath, Access in_Access,
                            Disposition in_Disposition, Share in_Share) {
    return OpenHost(in_HostPath, std::string_view(), in_Access, in_Disposition, in_Share);
}

namespace {

// Declared ahead of its definition because OpenHostWithFacts needs it before the helpers further
// down.
EntryFacts FactsOf(const struct stat& in_Info);

// Why an existing entry may not be opened so: a folder is no file, and a read-only file is
// not written (the host would let root write it). Success when it may.
Status RefusalToOpen(const std::string& in_HostPath, const struct stat& in_Info, bool in_bWrites) {
    if (S_ISDIR(in_Info.st_mode)) {
        return Status::Failure(ErrorCode::IsFolder,
                               "cannot open the folder " + in_HostPath + " as a file");
    }
    if (in_bWrites && IsHostReadOnly(in_Info)) {
        return Status::Failure(ErrorCode::ReadOnly,
                               "cannot write " + in_HostPath + ": the file is read-only");
    }
    return {};
}

}  // namespace

// Looks at the entry, opens it, locks it and then empties it, in that order. Each early return
// after the open lets the destructor of the local File close the descriptor, which drops the lock
// too.
Result<File> File::OpenHost(const std::string& in_HostPath, std::string_view in_Path,
                            Access in_Access, Disposition in_Disposition, Share in_Share) {
    const bool bWrites = in_Access != Access::Read || Truncates(in_Disposition);
    struct stat before {};
    // A failed look is not an error here: the entry may be about to be created, and otherwise the
    // open reports the reason itself.
    if (stat(in_HostPath.c_str(), &before) == 0) {
        const bool bNew = in_Disposition == Disposition::CreateNew;
        // With CreateNew the read-only test is skipped, so an existing read-only file fails in the
        // open as already existing rather than as read-only. An existing folder is still refused
        // here.
        if (Status refused = RefusalToOpen(in_HostPath, before, bWrites && !bNew); !refused) {
            return refused;
        }
    }

    File file;
    file.m_HostPath = in_HostPath;
    file.m_lFd = open(in_HostPath.c_str(), OpenFlags(in_Access, in_Disposition), 0666);
    if (file.m_lFd < 0) {
        return HostFailure(errno, "cannot open", in_HostPath);
    }
    // Must come before the emptying: when the file is in use, the open fails with its content
    // untouched.
    if (Status locked = file.TakeShareLock(in_Share); !locked) {
        return locked;
    }
    if (Truncates(in_Disposition)) {
        struct stat opened {};
        // The notice goes out while the old bytes are still in the file, and only for an open that
        // came with a program path and finds something to lose. A file just created has size 0 and
        // causes none.
        if (!in_Path.empty() && fstat(file.m_lFd, &opened) == 0 && opened.st_size > 0) {
            NotifyFileReplaced(in_Path, in_HostPath);
        }
        if (ftruncate(file.m_lFd, 0) != 0) {
            return HostFailure(errno, "cannot empty", in_HostPath);
        }
    }
    return file;
}

// Opens a file and reports its facts, saving a separate look where it can. Only OpenExisting and
// OpenAlways take the short way; the other dispositions go through OpenHost and then Facts.
// io_Facts is written only on success.
Result<File> File::OpenHostWithFacts(const std::string& in_HostPath, Access in_Access,
                                     Disposition in_Disposition, EntryFacts& io_Facts) {
    if (in_Disposition != Disposition::OpenExisting && in_Disposition != Disposition::OpenAlways) {
        // A disposition that empties or must create the file looks before it opens.
        Result<File> file = OpenHost(in_HostPath, in_Access, in_Disposition);
        if (!file) {
            return file;
        }
        Result<EntryFacts> facts = file->Facts();
        if (!facts) {
            return facts.GetStatus();
        }
        io_Facts = *facts;
        return file;
    }
    // Nothing is changed by the open itself, so the open file is examined after it: one look
    // at the host serves the refusals and the caller.
    const bool bWrites = in_Access != Access::Read;
    File file;
    file.m_HostPath = in_HostPath;
    file.m_lFd = open(in_HostPath.c_str(), OpenFlags(in_Access, in_Disposition), 0666);
    if (file.m_lFd < 0) {
        // Kept because the stat below may overwrite errno, and the final failure must name the
        // error of the open.
        const int lError = errno;
        // The host's own refusal of a folder or of a file without write permission is named
        // as the look before the open names it.
        struct stat info {};
        // EISDIR comes from opening a folder for writing or with O_CREAT; a plain read open of a
        // folder succeeds and is caught after the fstat below. If the look finds no refusal, for
        // example when a parent folder denied access, the host's error is reported.
        if ((lError == EISDIR || lError == EACCES) && stat(in_HostPath.c_str(), &info) == 0) {
            if (Status refused = RefusalToOpen(in_HostPath, info, bWrites); !refused) {
                return refused;
            }
        }
        return HostFailure(lError, "cannot open", in_HostPath);
    }
    struct stat info {};
    if (fstat(file.m_lFd, &info) != 0) {
        return HostFailure(errno, "cannot examine", in_HostPath);
    }
    // Needed although the open succeeded: the host opens folders for reading, and lets root open a
    // read-only file for writing.
    if (Status refused = RefusalToOpen(in_HostPath, info, bWrites); !refused) {
        return refused;
    }
    if (Status locked = file.TakeShareLock(Share::Shared); !locked) {
        return locked;
    }
    io_Facts = FactsOf(info);
    return file;
}

// Separates a caller's mistake from a host failure by throwing. Close leaves the path in place, so
// the message can still name a file that was closed earlier.
void File::CheckOpen() const {
    if (m_lFd < 0) {
        throw UsageError("a file operation on a File that is not open" +
                         (m_HostPath.empty() ? std::string() : " (" + m_HostPath + ")"));
    }
}

namespace {

// Moves all in_Size bytes through in_Step (a read or write of the rest at an offset from the
// start), retrying after signals. Reads stop early at the end of the file; a write that makes
// no progress means a full disk. Answers the bytes moved, or -1 with errno set.
// Bytes that may still be written before the test hook fails writes with ENOSPC; negative
// while no test asked for it.
std::atomic<std::int64_t> s_lWritesLeft{-1};

// Shortens a write to what the test hook still allows; false when it allows nothing.
bool AllowWrite(std::size_t& io_Size) {
    // Reserves bytes from the shared budget before they are written, so that concurrent writers
    // cannot spend the same bytes twice. With 10 bytes left, a write of 25 is first cut to 10; the
    // next round finds 0 and fails with ENOSPC, so a partly written file results, as on a disk
    // that fills up.
    std::int64_t lLeft = s_lWritesLeft.load(std::memory_order_relaxed);
    if (lLeft < 0) {
        return true;
    }
    for (;;) {
        if (lLeft == 0) {
            errno = ENOSPC;
            return false;
        }
        const auto lNow = static_cast<std::int64_t>(
            std::min<std::size_t>(io_Size, static_cast<std::size_t>(lLeft)));
        // When the exchange fails, lLeft is loaded with the current value and the share is worked
        // out anew.
        if (s_lWritesLeft.compare_exchange_weak(lLeft, lLeft - lNow)) {
            io_Size = static_cast<std::size_t>(lNow);
            return true;
        }
        // Another thread switched the limit off in the meantime, so the write goes ahead at full
        // size.
        if (lLeft < 0) {
            return true;
        }
    }
}

// in_Step gets the bytes already done and the bytes still to ask for. If 100 bytes are wanted and
// the first step moves 60, the second is called with 60 and 40. A size of 0 answers 0 without
// calling the step. An error answers -1 even when earlier steps moved bytes, so the caller does
// not learn how many.
template <class Step>
ssize_t TransferAll(std::size_t in_Size, bool in_bWriting, Step in_Step) {
    std::size_t lDone = 0;
    while (lDone < in_Size) {
        std::size_t lAsk = in_Size - lDone;
        if (in_bWriting && !AllowWrite(lAsk)) {
            return -1;
        }
        const ssize_t lMoved = in_Step(lDone, lAsk);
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

// Reads from the current file position and advances it. A count below in_Size means the end of the
// file was reached, since short reads in between are continued by TransferAll.
Result<std::size_t> File::Read(void* io_pBuffer, std::size_t in_Size) {
    CheckOpen();
    auto* pBytes = static_cast<char*>(io_pBuffer);
    const ssize_t lDone =
        TransferAll(in_Size, false, [&](std::size_t in_lDone, std::size_t in_lAsk) {
            return read(m_lFd, pBytes + in_lDone, in_lAsk);
        });
    if (lDone < 0) {
        return HostFailure(errno, "cannot read", m_HostPath);
    }
    return static_cast<std::size_t>(lDone);
}

// Reads from the current position, growing the buffer by up to 64 KiB a round, until a round
// brings nothing.
Result<std::string> File::ReadToEnd(std::size_t in_lLimit) {
    std::string text;
    std::size_t lRead = 0;
    for (;;) {
        // One byte beyond the limit is asked for, to tell a file of exactly that size from a
        // larger one. With a limit of 100000 the buffer is 65536, then 100001 bytes. If the second
        // round fills it, the file is too long; if it stops at 100000, a third round reads 0 and
        // the text is cut back to 100000.
        text.resize(std::min(lRead + 65536, in_lLimit + 1));
        Result<std::size_t> lNow = Read(text.data() + lRead, text.size() - lRead);
        if (!lNow) {
            return lNow.GetStatus();
        }
        lRead += *lNow;
        if (lRead > in_lLimit) {
            return Status::Failure(ErrorCode::TooLong, "the file " + m_HostPath +
                                                           " is larger than " +
                                                           std::to_string(in_lLimit) + " bytes");
        }
        if (*lNow == 0) {
            text.resize(lRead);
            return text;
        }
    }
}

// Writes at the current position and advances it. Success means that every byte was taken by the
// host; on failure a leading part may already be in the file.
Status File::Write(const void* in_pData, std::size_t in_Size) {
    CheckOpen();
    const auto* pBytes = static_cast<const char*>(in_pData);
    if (TransferAll(in_Size, true, [&](std::size_t in_lDone, std::size_t in_lAsk) {
            return write(m_lFd, pBytes + in_lDone, in_lAsk);
        }) < 0) {
        return HostFailure(errno, "cannot write", m_HostPath);
    }
    return {};
}

// Uses pread, which leaves the file position alone, so it can be mixed with Read and Seek. The
// offset moves along with the bytes done, so that a continued short read fetches the following
// bytes.
Result<std::size_t> File::ReadAt(std::uint64_t in_Offset, void* io_pBuffer,
                                 std::size_t in_Size) const {
    CheckOpen();
    auto* pBytes = static_cast<char*>(io_pBuffer);
    const ssize_t lDone =
        TransferAll(in_Size, false, [&](std::size_t in_lDone, std::size_t in_lAsk) {
            return pread(m_lFd, pBytes + in_lDone, in_lAsk,
                         static_cast<off_t>(in_Offset + in_lDone));
        });
    if (lDone < 0) {
        return HostFailure(errno, "cannot read", m_HostPath);
    }
    return static_cast<std::size_t>(lDone);
}

// The counterpart of ReadAt: pwrite does not move the file position. As with Write, a failure can
// leave a leading part written.
Status File::WriteAt(std::uint64_t in_Offset, const void* in_pData, std::size_t in_Size) {
    CheckOpen();
    const auto* pBytes = static_cast<const char*>(in_pData);
    if (TransferAll(in_Size, true, [&](std::size_t in_lDone, std::size_t in_lAsk) {
            return pwrite(m_lFd, pBytes + in_lDone, in_lAsk,
                          static_cast<off_t>(in_Offset + in_lDone));
        }) < 0) {
        return HostFailure(errno, "cannot write", m_HostPath);
    }
    return {};
}

// Answers the new position counted from the start of the file, whichever origin was given; an
// offset of 0 from Current therefore just asks for the position.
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

// Growing fills the new part with zero bytes and shrinking drops the tail. The file position stays
// where it was, even when it now lies beyond the end.
Status File::SetSize(std::uint64_t in_Size) {
    CheckOpen();
    if (ftruncate(m_lFd, static_cast<off_t>(in_Size)) != 0) {
        return HostFailure(errno, "cannot set the size of", m_HostPath);
    }
    return {};
}

// Waits until the host has passed the file's data to the storage device; Write alone leaves it in
// the host's cache.
Status File::Flush() {
    CheckOpen();
    if (fsync(m_lFd) != 0) {
        return HostFailure(errno, "cannot flush", m_HostPath);
    }
    return {};
}

// Closing a File that is not open succeeds, so the destructor may follow an explicit Close.
Status File::Close() {
    if (m_lFd < 0) {
        return {};
    }
    const int lFd = m_lFd;
    // Cleared before the close because Linux releases the descriptor even when close reports an
    // error. A second attempt could hit an unrelated file that has since been given the same
    // number. EINTR counts as closed for the same reason.
    m_lFd = -1;
    if (close(lFd) != 0 && errno != EINTR) {
        return HostFailure(errno, "cannot close", m_HostPath);
    }
    return {};
}

namespace {

// The process's effective user, asked of the host once: the program never changes it, and
// every open asks for the facts of its file.
uid_t EffectiveUser() {
    static const uid_t s_lUser = geteuid();
    return s_lUser;
}

// Shared by all calls that report facts, whether the stat came from an open file or from a name.
// m_bLink can be true only when the look did not follow links. The read-only mark is kept to
// entries that are neither folder nor link.
EntryFacts FactsOf(const struct stat& in_Info) {
    EntryFacts facts;
    facts.m_bFolder = S_ISDIR(in_Info.st_mode);
    facts.m_bLink = S_ISLNK(in_Info.st_mode);
    facts.m_bRegular = S_ISREG(in_Info.st_mode);
    facts.m_bReadOnly = !facts.m_bFolder && !facts.m_bLink && IsHostReadOnly(in_Info);
    facts.m_Size = static_cast<std::uint64_t>(in_Info.st_size);
    // Seconds and nanoseconds are joined into one count since the epoch: 2 s and 5 ns become
    // 2000000005. SetModifiedNs takes the same form back.
    facts.m_ModifiedNs =
        static_cast<std::int64_t>(in_Info.st_mtim.tv_sec) * 1000000000 + in_Info.st_mtim.tv_nsec;
    // Keeps the permission, set-user, set-group and sticky bits and drops the file type, which the
    // flags above carry.
    facts.m_lMode = static_cast<std::uint32_t>(in_Info.st_mode & 07777);
    facts.m_lDevice = static_cast<std::uint64_t>(in_Info.st_dev);
    facts.m_lInode = static_cast<std::uint64_t>(in_Info.st_ino);
    facts.m_bOwnedByUs = in_Info.st_uid == EffectiveUser();
    return facts;
}

}  // namespace

// The result is a base for the calls ending in At or Beneath and for ListNames. O_DIRECTORY makes
// the open fail on anything but a folder, and no share lock is taken.
Result<File> File::OpenFolder(const std::string& in_HostPath) {
    File folder;
    folder.m_HostPath = in_HostPath;
    folder.m_lFd = open(in_HostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.m_lFd < 0) {
        return HostFailure(errno, "cannot open the folder", in_HostPath);
    }
    return folder;
}

// Opens a name relative to this open folder, so the entry is found in the same folder even if that
// folder is renamed meanwhile. m_HostPath is used only to build the path for messages and for the
// new File. The order of look, open, lock and empty is that of OpenHost, but no replacement notice
// is sent.
Result<File> File::OpenAt(const std::string& in_Name, Access in_Access, Disposition in_Disposition,
                          Share in_Share, bool in_bFollowLink) const {
    CheckOpen();
    const std::string host = JoinHostPath(m_HostPath, in_Name);
    const bool bWrites = in_Access != Access::Read || Truncates(in_Disposition);
    const bool bNew = in_Disposition == Disposition::CreateNew;
    const int lFollow = in_bFollowLink ? 0 : AT_SYMLINK_NOFOLLOW;
    struct stat before {};
    // Reads "before" by reference, so it judges whichever look filled it last: the one ahead of
    // the open or the one after EEXIST.
    auto isFolder = [&] {
        return S_ISDIR(before.st_mode)
                   ? Status::Failure(ErrorCode::IsFolder,
                                     "cannot open the folder " + host + " as a file", EISDIR)
                   : Status();
    };
    // A new file needs no look first: its open fails when anything is there, and only then
    // is it asked what is.
    const bool bExisted = !bNew && fstatat(m_lFd, in_Name.c_str(), &before, lFollow) == 0;
    if (bExisted) {
        if (Status folder = isFolder(); !folder) {
            return folder;
        }
    }
    // A link's own mode bits say nothing about the file behind it, so they are not tested; a link
    // that is not to be followed is turned down by O_NOFOLLOW in the open.
    if (bExisted && bWrites && !S_ISLNK(before.st_mode) && IsHostReadOnly(before)) {
        return Status::Failure(ErrorCode::ReadOnly,
                               "cannot write " + host + ": the file is read-only");
    }
    File file;
    file.m_HostPath = host;
    file.m_lFd =
        openat(m_lFd, in_Name.c_str(),
               OpenFlags(in_Access, in_Disposition) | (in_bFollowLink ? 0 : O_NOFOLLOW), 0666);
    if (file.m_lFd < 0) {
        const int lError = errno;
        if (lError == EEXIST && fstatat(m_lFd, in_Name.c_str(), &before, lFollow) == 0) {
            if (Status folder = isFolder(); !folder) {
                return folder;
            }
        }
        // ELOOP is how O_NOFOLLOW reports a link in the last place, and it is passed on as a
        // denied access.
        return HostFailure(lError == ELOOP ? EACCES : lError, "cannot open", host);
    }
    if (Status locked = file.TakeShareLock(in_Share); !locked) {
        return locked;
    }
    if (Truncates(in_Disposition) && ftruncate(file.m_lFd, 0) != 0) {
        return HostFailure(errno, "cannot empty", host);
    }
    return file;
}

// Lets a caller walk down folder by folder, each step based on an open descriptor. With
// in_bFollowLink false, a link in the last place is refused, and ELOOP is reported as "not a
// folder".
Result<File> File::OpenFolderAt(const std::string& in_Name, bool in_bFollowLink) const {
    CheckOpen();
    File folder;
    folder.m_HostPath = JoinHostPath(m_HostPath, in_Name);
    folder.m_lFd = openat(m_lFd, in_Name.c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | (in_bFollowLink ? 0 : O_NOFOLLOW));
    if (folder.m_lFd < 0) {
        return HostFailure(errno == ELOOP ? ENOTDIR : errno, "cannot open the folder",
                           folder.m_HostPath);
    }
    return folder;
}

namespace {

// The failure of an open below a folder: a path that leads outside names the folder.
Status BeneathFailure(int in_lError, const std::string& in_Folder,
                      const std::string& in_RelativePath) {
    const std::string host = JoinHostPath(in_Folder, in_RelativePath);
    if (in_lError == EXDEV || in_lError == ELOOP) {
        return Status::Failure(ErrorCode::AccessDenied,
                               host + " leads outside the folder " + in_Folder, in_lError);
    }
    return HostFailure(in_lError, "cannot open", host);
}

}  // namespace

// Opens for reading a path of possibly several parts below this folder; one that leads outside
// becomes AccessDenied in BeneathFailure.
Result<File> File::OpenBeneath(const std::string& in_RelativePath, Share in_Share) const {
    CheckOpen();
    File file;
    file.m_HostPath = JoinHostPath(m_HostPath, in_RelativePath);
    file.m_lFd = detail::OpenBeneath(m_lFd, in_RelativePath, O_RDONLY);
    if (file.m_lFd < 0) {
        return BeneathFailure(errno, m_HostPath, in_RelativePath);
    }
    struct stat info {};
    if (fstat(file.m_lFd, &info) != 0) {
        return HostFailure(errno, "cannot open", file.m_HostPath);
    }
    // A read-only open succeeds on a folder too, so the kind is checked on the open descriptor,
    // before the share lock is tried.
    if (S_ISDIR(info.st_mode)) {
        return Status::Failure(ErrorCode::IsFolder,
                               "cannot open the folder " + file.m_HostPath + " as a file", EISDIR);
    }
    if (Status locked = file.TakeShareLock(in_Share); !locked) {
        return locked;
    }
    return file;
}

Result<File> File::OpenFolderBeneath(const std::string& in_RelativePath) const {
    CheckOpen();
    File folder;
    folder.m_HostPath = JoinHostPath(m_HostPath, in_RelativePath);
    folder.m_lFd = detail::OpenBeneath(m_lFd, in_RelativePath, O_RDONLY | O_DIRECTORY);
    if (folder.m_lFd < 0) {
        return BeneathFailure(errno, m_HostPath, in_RelativePath);
    }
    return folder;
}

void File::UseBeneathWalkForTesting(bool in_bWalk) {
    detail::UseBeneathWalkForTesting(in_bWalk);
}

Status File::MakeFolderAt(const std::string& in_Name) const {
    CheckOpen();
    if (mkdirat(m_lFd, in_Name.c_str(), 0777) != 0) {
        return HostFailure(errno, "cannot create the folder", JoinHostPath(m_HostPath, in_Name));
    }
    return {};
}

// Removes a file or a link, the link itself and not its target.
Status File::RemoveFileAt(const std::string& in_Name) const {
    CheckOpen();
    const std::string host = JoinHostPath(m_HostPath, in_Name);
    struct stat info {};
    if (fstatat(m_lFd, in_Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return HostFailure(errno, "cannot delete", host);
    }
    if (S_ISDIR(info.st_mode)) {
        return Status::Failure(ErrorCode::IsFolder,
                               "cannot delete " + host + " as a file: it is a folder");
    }
    // The host decides a deletion by the permissions of the containing folder and would delete a
    // read-only file, so the refusal has to be made here. Links are exempt, as their mode bits
    // carry no such meaning.
    if (!S_ISLNK(info.st_mode) && IsHostReadOnly(info)) {
        return Status::Failure(ErrorCode::ReadOnly,
                               "cannot delete " + host + ": the file is read-only");
    }
    if (unlinkat(m_lFd, in_Name.c_str(), 0) != 0) {
        return HostFailure(errno, "cannot delete", host);
    }
    return {};
}

// Both names lie in this folder. An existing file under in_To is replaced in one step, so other
// processes see either the old or the new one, which suits putting a finished temporary file in
// place.
Status File::RenameAt(const std::string& in_From, const std::string& in_To) const {
    CheckOpen();
    if (renameat(m_lFd, in_From.c_str(), m_lFd, in_To.c_str()) != 0) {
        return HostFailure(errno,
                           "cannot put " + JoinHostPath(m_HostPath, in_From) + " in place as",
                           JoinHostPath(m_HostPath, in_To));
    }
    return {};
}

Result<EntryFacts> File::FactsAt(const std::string& in_Name, bool in_bFollow) const {
    CheckOpen();
    struct stat info {};
    if (fstatat(m_lFd, in_Name.c_str(), &info, in_bFollow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return HostFailure(errno, "cannot find", JoinHostPath(m_HostPath, in_Name));
    }
    return FactsOf(info);
}

// Names come in the order the host gives them, unsorted and without "." and "..".
Result<std::vector<std::string>> File::ListNames() const {
    CheckOpen();
    // closedir closes the descriptor it was given, so the stream gets a duplicate and this File
    // stays open. Until fdopendir succeeds the duplicate is still ours to close.
    const int lDup = dup(m_lFd);
    DIR* pFolder = lDup >= 0 ? fdopendir(lDup) : nullptr;
    if (pFolder == nullptr) {
        const int lError = errno;
        if (lDup >= 0) {
            close(lDup);
        }
        return HostFailure(lError, "cannot read the folder", m_HostPath);
    }
    // A duplicate shares its read position with the original, so a second listing would start at
    // the end left by the first one without this.
    rewinddir(pFolder);
    std::vector<std::string> names;
    while (const dirent* pEntry = readdir(pFolder)) {
        const std::string_view name(pEntry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    closedir(pFolder);
    return names;
}

Result<EntryFacts> File::Facts() const {
    CheckOpen();
    struct stat info {};
    if (fstat(m_lFd, &info) != 0) {
        return HostFailure(errno, "cannot examine", m_HostPath);
    }
    return FactsOf(info);
}

// Copies up to in_lMax bytes from the source's current position to this file's, and answers the
// count, which is smaller when the source ends first. Both the kernel copy and the buffered way
// use and advance the two file positions, so a switch between them midway continues at the right
// byte.
Result<std::uint64_t> File::CopyFrom(File& io_Source, std::uint64_t in_lMax) {
    CheckOpen();
    io_Source.CheckOpen();
    std::uint64_t lDone = 0;
    std::vector<char> buffer;
    while (lDone < in_lMax) {
        // Caps one request at 1 GiB, which also keeps the 64-bit remainder within the range of
        // size_t.
        std::size_t lAsk =
            static_cast<std::size_t>(std::min<std::uint64_t>(in_lMax - lDone, 1u << 30));
        if (!AllowWrite(lAsk)) {
            return HostFailure(errno, "cannot write", m_HostPath);
        }
        if (m_bKernelCopy) {
            const ssize_t lCopied =
                copy_file_range(io_Source.m_lFd, nullptr, m_lFd, nullptr, lAsk, 0);
            if (lCopied > 0) {
                lDone += static_cast<std::uint64_t>(lCopied);
                continue;
            }
            if (lCopied == 0) {
                break;
            }
            if (errno == EINTR) {
                continue;
            }
            // These errors mean that the kernel cannot copy between this pair of files, so reading
            // and writing take over. Other errors, such as a full disk, would hit that way too and
            // are reported at once.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
                return HostFailure(errno, "cannot copy " + io_Source.m_HostPath + " to",
                                   m_HostPath);
            }
            // Remembered in this File and carried along by a move, so later rounds and calls skip
            // the attempt.
            m_bKernelCopy = false;
        }
        buffer.resize(std::min<std::size_t>(lAsk, 1 << 20));
        Result<std::size_t> lRead = io_Source.Read(buffer.data(), std::min(buffer.size(), lAsk));
        if (!lRead) {
            return lRead.GetStatus();
        }
        if (*lRead == 0) {
            break;
        }
        if (Status written = Write(buffer.data(), *lRead); !written) {
            return written;
        }
        lDone += *lRead;
    }
    return lDone;
}

// Sets the modification time from nanoseconds since the epoch; the access time becomes the current
// time.
Status File::SetModifiedNs(std::int64_t in_ModifiedNs) {
    CheckOpen();
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = static_cast<time_t>(in_ModifiedNs / 1000000000);
    times[1].tv_nsec = static_cast<long>(in_ModifiedNs % 1000000000);
    // C++ division rounds toward zero, but the host wants nanoseconds from 0 to 999999999. For -1
    // the division gives 0 s and -1 ns, which is turned into -1 s and 999999999 ns.
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1000000000;
        times[1].tv_sec -= 1;
    }
    if (futimens(m_lFd, times) != 0) {
        return HostFailure(errno, "cannot set the modification time of", m_HostPath);
    }
    return {};
}

Status File::SetMode(std::uint32_t in_lMode) {
    CheckOpen();
    if (fchmod(m_lFd, static_cast<mode_t>(in_lMode & 07777)) != 0) {
        return HostFailure(errno, "cannot set the permissions of", m_HostPath);
    }
    return {};
}

namespace {

// Builds a range counted from the start of the file. A length of 0 means up to the end of the
// file, however far it grows. The empty initialiser matters: the F_OFD commands require l_pid to
// be 0.
struct flock RangeOf(short in_Type, std::uint64_t in_Offset, std::uint64_t in_Length) {
    struct flock range {};
    range.l_type = in_Type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(in_Offset);
    range.l_len = static_cast<off_t>(in_Length);
    return range;
}

short LockType(RangeLock in_Kind) {
    return in_Kind == RangeLock::Shared ? F_RDLCK : F_WRLCK;
}

}  // namespace

// Takes a lock that belongs to the open file rather than to the process, so two Files opened
// separately in one process exclude each other, and closing one does not drop the other's locks. A
// shared lock needs read access and an exclusive one write access.
Status File::LockRange(std::uint64_t in_Offset, std::uint64_t in_Length, RangeLock in_Kind,
                       bool in_bWait) {
    CheckOpen();
    struct flock range = RangeOf(LockType(in_Kind), in_Offset, in_Length);
    while (fcntl(m_lFd, in_bWait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR) {
            continue;
        }
        // Either code may report a conflict when not waiting. With in_bWait the call blocks
        // instead, so there EACCES or EAGAIN is treated as an ordinary failure.
        if (!in_bWait && (errno == EAGAIN || errno == EACCES)) {
            return Status::Failure(ErrorCode::InUse, m_HostPath + " is locked by another user",
                                   errno);
        }
        return HostFailure(errno, "cannot lock", m_HostPath);
    }
    return {};
}

Status File::UnlockRange(std::uint64_t in_Offset, std::uint64_t in_Length) {
    CheckOpen();
    struct flock range = RangeOf(F_UNLCK, in_Offset, in_Length);
    if (fcntl(m_lFd, F_OFD_SETLK, &range) != 0) {
        return HostFailure(errno, "cannot unlock", m_HostPath);
    }
    return {};
}

// Asks whether such a lock would meet a conflict, without taking it. Locks held through this same
// open file do not count, and a Shared request conflicts only with exclusive locks. The answer may
// be outdated at once, so LockRange still has to be checked.
Result<bool> File::IsRangeLockedByOthers(std::uint64_t in_Offset, std::uint64_t in_Length,
                                         RangeLock in_Kind) const {
    CheckOpen();
    struct flock range = RangeOf(LockType(in_Kind), in_Offset, in_Length);
    if (fcntl(m_lFd, F_OFD_GETLK, &range) != 0) {
        return HostFailure(errno, "cannot test the locks of", m_HostPath);
    }
    // The host overwrites the range with a conflicting lock, or sets just the type to F_UNLCK when
    // there is none.
    return range.l_type != F_UNLCK;
}

// Uses flock on the entire file. The opens take their share lock through this too, so a later call
// converts that lock rather than adding a second one.
Status File::LockWhole(bool in_bExclusive, bool in_bWait) {
    CheckOpen();
    const int lLock = (in_bExclusive ? LOCK_EX : LOCK_SH) | (in_bWait ? 0 : LOCK_NB);
    while (flock(m_lFd, lLock) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EWOULDBLOCK) {
            return Status::Failure(ErrorCode::InUse, m_HostPath + " is in use", errno);
        }
        return HostFailure(errno, "cannot lock", m_HostPath);
    }
    return {};
}

// Share::Exclusive asks for the exclusive flock and other modes for a shared one, so an exclusive
// open fails while any other share lock is held. It does not wait; a conflict is reworded as a
// failure to open.
Status File::TakeShareLock(Share in_Share) {
    if (Status locked = LockWhole(in_Share == Share::Exclusive, false); !locked) {
        if (locked.Code() == ErrorCode::InUse) {
            return Status::Failure(ErrorCode::InUse,
                                   "cannot open " + m_HostPath + ": the file is in use",
                                   EWOULDBLOCK);
        }
        return locked;
    }
    return {};
}

// Sets the budget for the whole process, across all Files; 0 fails the next write at once and a
// negative value lifts the limit.
void File::FailWritesAfterForTesting(std::int64_t in_lBytes) {
    s_lWritesLeft.store(in_lBytes);
}

bool File::IsFailingWritesForTesting() {
    return s_lWritesLeft.load(std::memory_order_relaxed) >= 0;
}

// Charges the budget for bytes written by other means than this class. Unlike AllowWrite it takes
// all or nothing: with 100 left, a charge of 30 leaves 70, and a following charge of 80 fails and
// sets the rest to 0, so later writes fail as well.
Status File::ChargeWritesForTesting(std::uint64_t in_lBytes, const std::string& in_Where) {
    std::int64_t lLeft = s_lWritesLeft.load(std::memory_order_relaxed);
    while (lLeft >= 0) {
        const bool bFits = in_lBytes <= static_cast<std::uint64_t>(lLeft);
        const std::int64_t lAfter = bFits ? lLeft - static_cast<std::int64_t>(in_lBytes) : 0;
        if (s_lWritesLeft.compare_exchange_weak(lLeft, lAfter)) {
            if (bFits) {
                return {};
            }
            return HostFailure(ENOSPC, "cannot write", in_Where);
        }
    }
    return {};
}

// The descriptor stays owned by this File: the caller must not close it, nor use it after the File
// is closed or destroyed.
int File::NativeHandle() const {
    CheckOpen();
    return m_lFd;
}

}  // namespace plat::fs
