// An open file, shaped after the file handles of the original platform.
//
// - Paths are Windows form (PathMap.h). A read-only file (Attributes.h) cannot be opened for
//   writing, whoever the process runs as: Open answers ReadOnly.
// - Sharing among our own processes: every open holds a lock on the file for its lifetime, a
//   shared one by default and an exclusive one for Share::Exclusive. An exclusive open fails
//   with InUse while any other open of ours holds the file (in this or another process), and
//   while it is held every other open fails with InUse. IsFileInUse (FileOperations.h) probes
//   the same lock. Programs that are not ours are not restrained.
// - Disposition::CreateAlways or TruncateExisting on a file that holds data announces it
//   (ReplaceNotice.h) before cutting it to length 0.
// - Failures answer a Status naming the file; using a File that is not open throws UsageError.
//
// File is the one owner of host file descriptors in the system: every layer that touches
// files (fs, ini, compress, the xBase engine) opens them through it, so every open takes the
// sharing lock above and honours the read-only rule. Reads and writes at an offset finish or
// fail (short counts and interrupted calls are retried); CopyFrom moves bytes in the kernel
// where it can. An open folder (OpenFolder) opens, makes, lists, renames and removes the
// entries below it by name, never following a link at the last component, so callers that
// must stay inside one folder (archive extraction, tree copies) can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"

namespace plat::fs {

enum class Access { Read, Write, ReadWrite };

enum class Disposition {
    OpenExisting,      // the file must exist
    OpenAlways,        // opened when it exists, created empty otherwise
    CreateNew,         // created; Exists when it is already there
    CreateAlways,      // created, or an existing file cut to length 0
    TruncateExisting,  // the file must exist and is cut to length 0
};

enum class Share { Shared, Exclusive };

enum class SeekFrom { Begin, Current, End };

// Byte-range locks of one open file (open-file-description locks: two Files of one process
// exclude each other as two processes do). Independent of the sharing lock.
enum class RangeLock { Shared, Exclusive };

// What the host knows of one entry (a file, a folder, a link).
struct EntryFacts {
    bool m_bFolder = false;
    bool m_bLink = false;      // the entry itself is a symbolic link (facts of the link)
    bool m_bRegular = false;   // a plain file
    bool m_bReadOnly = false;  // the read-only attribute (Attributes.h) of a file
    std::uint64_t m_Size = 0;
    std::int64_t m_ModifiedNs = 0;
    std::uint32_t m_lMode = 0;  // permission bits
    std::uint64_t m_lDevice = 0;
    std::uint64_t m_lInode = 0;
    bool m_bOwnedByUs = false;  // the entry belongs to the user the process runs as
};

class File {
public:
    File() = default;
    ~File();
    File(File&& io_Other) noexcept;
    File& operator=(File&& io_Other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    static Result<File> Open(std::string_view in_Path, Access in_Access, Disposition in_Disposition,
                             Share in_Share = Share::Shared);
    // The same for a host path already mapped (for the other units of the layer).
    static Result<File> OpenHost(const std::string& in_HostPath, std::string_view in_Path,
                                 Access in_Access, Disposition in_Disposition, Share in_Share);

    // A host path (UTF-8, "/" separators) opened as it is, without the Windows-form mapping
    // and without announcing a truncation: for layers whose callers already speak host paths.
    static Result<File> OpenHost(const std::string& in_HostPath, Access in_Access,
                                 Disposition in_Disposition, Share in_Share = Share::Shared);
    // OpenHost with the shared sharing lock, answering also the facts of the opened file (for
    // OpenExisting and OpenAlways, from the open file itself: one look at the host fewer).
    static Result<File> OpenHostWithFacts(const std::string& in_HostPath, Access in_Access,
                                          Disposition in_Disposition, EntryFacts& io_Facts);
    // An existing folder, opened to work on the entries below it (no sharing lock).
    static Result<File> OpenFolder(const std::string& in_HostPath);

    // Entries of this open folder, by host name (one component). None of these follows a
    // link named by in_Name unless asked to.
    // in_bFollowLink opens what a link of that name points to, as opening a path would.
    Result<File> OpenAt(const std::string& in_Name, Access in_Access, Disposition in_Disposition,
                        Share in_Share = Share::Shared, bool in_bFollowLink = false) const;
    Result<File> OpenFolderAt(const std::string& in_Name, bool in_bFollowLink = false) const;
    // A file or folder below this open folder, by a host path relative to it ("/"
    // separators; empty for the folder itself), opened for reading so that the open cannot
    // leave the folder: links on the way are followed only while they stay below it, and the
    // kernel checks that in the same step that opens (BeneathOpen.h), so a folder or file
    // swapped for a link out at any moment is never opened through it. A path that leads
    // outside fails with AccessDenied, naming the path and the folder.
    Result<File> OpenBeneath(const std::string& in_RelativePath,
                             Share in_Share = Share::Shared) const;
    Result<File> OpenFolderBeneath(const std::string& in_RelativePath) const;
    // Exists when something of that name is there.
    Status MakeFolderAt(const std::string& in_Name) const;
    // Removes a file or a link; ReadOnly for a read-only file, IsFolder for a folder.
    Status RemoveFileAt(const std::string& in_Name) const;
    // Renames one entry of this folder over another name of it, replacing a file there.
    Status RenameAt(const std::string& in_From, const std::string& in_To) const;
    // Facts of an entry; in_bFollow answers for a link's target.
    Result<EntryFacts> FactsAt(const std::string& in_Name, bool in_bFollow) const;
    // Host names of the entries, without "." and "..", in the host's order.
    Result<std::vector<std::string>> ListNames() const;

    bool IsOpen() const { return m_lFd >= 0; }
    Result<EntryFacts> Facts() const;

    // Reads up to in_Size bytes at the current position; fewer only at the end of the file,
    // 0 at its end.
    Result<std::size_t> Read(void* io_pBuffer, std::size_t in_Size);
    // Reads from the current position to the end of the file. A file with more than in_lLimit
    // bytes left is refused (TooLong) after reading at most one byte beyond the limit, so a
    // wrong path (a device, a huge file) can never exhaust memory.
    Result<std::string> ReadToEnd(std::size_t in_lLimit);
    // Writes all the bytes at the current position, or fails (DiskFull when the volume is full).
    Status Write(const void* in_pData, std::size_t in_Size);
    // The same at an offset, leaving the current position alone.
    Result<std::size_t> ReadAt(std::uint64_t in_Offset, void* io_pBuffer,
                               std::size_t in_Size) const;
    Status WriteAt(std::uint64_t in_Offset, const void* in_pData, std::size_t in_Size);

    // Moves the position; answers the new position from the start.
    Result<std::uint64_t> Seek(std::int64_t in_Offset, SeekFrom in_From);
    Result<std::uint64_t> Size() const;
    Status SetSize(std::uint64_t in_Size);
    // Writes the file's data through to the disk.
    Status Flush();
    // Closes the file; a failure of the host's close is reported. Closing twice is fine.
    Status Close();

    // Copies up to in_lMax bytes from the source's position to this file's position, in the
    // kernel where the host can (copy_file_range), by reads and writes otherwise. Answers the
    // bytes copied: fewer than in_lMax only at the end of the source.
    Result<std::uint64_t> CopyFrom(File& io_Source, std::uint64_t in_lMax);
    // Sets the modification time (nanoseconds since 1970-01-01 UTC).
    Status SetModifiedNs(std::int64_t in_ModifiedNs);
    // Sets the permission bits.
    Status SetMode(std::uint32_t in_lMode);

    // Byte-range locks. With in_bWait the call waits for the range; without it a range held
    // by another open file answers InUse at once.
    Status LockRange(std::uint64_t in_Offset, std::uint64_t in_Length, RangeLock in_Kind,
                     bool in_bWait);
    Status UnlockRange(std::uint64_t in_Offset, std::uint64_t in_Length);
    // True when another open file holds a lock that conflicts with in_Kind on the range.
    Result<bool> IsRangeLockedByOthers(std::uint64_t in_Offset, std::uint64_t in_Length,
                                       RangeLock in_Kind) const;
    // The lock of the whole file that every open holds (shared, or exclusive for
    // Share::Exclusive), taken again: an open folder locked this way serialises the writers
    // of the files inside it. in_bWait waits for it; without, InUse when it is held.
    Status LockWhole(bool in_bExclusive, bool in_bWait);

    // Test builds only: makes every write of this process fail with DiskFull once in_lBytes
    // more bytes have been written through File (negative: never). Lets tests show what a
    // full disk leaves behind without filling one.
    static void FailWritesAfterForTesting(std::int64_t in_lBytes);
    // Test builds only: whether FailWritesAfterForTesting set a budget.
    static bool IsFailingWritesForTesting();
    // Test builds only: charges in_lBytes written without File (a library that writes its own
    // files) to the budget of FailWritesAfterForTesting, so that the test's full disk reaches
    // those writes at the points where their writer charges them. DiskFull, naming in_Where,
    // when the budget holds fewer bytes (it is then spent); success when they fit or no budget
    // is set.
    static Status ChargeWritesForTesting(std::uint64_t in_lBytes, const std::string& in_Where);
    // Tests only: OpenBeneath walks the path one component at a time, as on a kernel
    // without openat2 (true), or asks the kernel for the whole walk where it can (false).
    static void UseBeneathWalkForTesting(bool in_bWalk);

    // The host's file descriptor, for the layer's own units (mapping a file into memory).
    int NativeHandle() const;
    // The host path the file was opened under (UTF-8), for messages.
    const std::string& HostPath() const { return m_HostPath; }

private:
    void CheckOpen() const;
    Status TakeShareLock(Share in_Share);

    int m_lFd = -1;
    std::string m_HostPath;
    bool m_bKernelCopy = true;  // copy_file_range works for this target
};

}  // namespace plat::fs
