// An open file of the engine, over the file layer's host-file core (plat::fs::File):
// positioned reads and writes straight to the file (pread and pwrite, or reads through a shared
// mapping; no buffering of our own, so other handles and processes see each write at once),
// and byte-range locks that belong to this open file (open-file-description locks: two
// handles of one process exclude each other like two processes do). Every open takes the file
// layer's sharing lock, so a table the engine holds open is "in use" to plat::fs::IsFileInUse
// in any process.
//
// Failures are results: every operation answers a Status (or a Result), whose message names
// the file (the file layer's status, or ErrorCode::Corrupt for a file that ends too soon).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/Status.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/File.h"
#include "platform/xbase/SharedMapping.h"

namespace plat::xbase {

class FileHandle {
public:
    enum class Mode { kReadOnly, kReadWrite, kCreate /* read-write, created when missing */ };
    enum class LockKind { kShared, kExclusive };

    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle&& io_Other) noexcept;
    FileHandle& operator=(FileHandle&& io_Other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    Status Open(const std::filesystem::path& in_Path, Mode in_Mode);
    void Close();
    // From now on, reads of the file's first in_lLength bytes (kMapWholeFile: all of it) go
    // through a shared mapping (SharedMapping.h): no system call, and still every write of
    // every process seen.
    void MapForReading(std::uint64_t in_lLength);
    // From now on (on a mapped handle open for writing), writes within the file's first
    // in_lLength bytes are stores into the mapping (SharedMapping::Write): no system call.
    // The caller vouches that the file holds those bytes and that nothing cuts it shorter
    // while the handle is open (a header: a pack or an undone append keeps it).
    void WriteHeaderThroughMapping(std::uint64_t in_lLength) { m_lMappedWrites = in_lLength; }
    // Whether reads go through a mapping (MapForReading, on a file system that allows one).
    bool IsMapped() const { return m_View.IsMapped(); }
    bool IsOpen() const { return m_File.IsOpen(); }
    bool IsWritable() const { return m_bWritable; }
    const std::filesystem::path& Path() const { return m_Path; }
    // Which file the handle opened (device and inode, from the open file itself): while the
    // handle holds it, no other file has this identity (plat::fs::FileIdentity).
    plat::fs::FileIdentity Identity() const { return {m_Opened.m_lDevice, m_Opened.m_lInode}; }
    // The file's length when the handle opened it.
    std::uint64_t SizeAtOpen() const { return m_Opened.m_Size; }
    // The file name as error texts show it.
    std::string Name() const { return m_Path.string(); }

    // Reads exactly io_Bytes.size() bytes at in_Offset; a short file is a failure
    // (ErrorCode::Corrupt, naming the offset the file should reach).
    Status ReadAt(std::uint64_t in_Offset, std::span<std::uint8_t> io_Bytes) const;
    // Reads as ReadAt does, but from the file itself, past the mapping: for a long run of
    // bytes read once, one system call costs less than touching the mapping's pages for the
    // first time (and unmapping them again at the close).
    Status ReadAtFromFile(std::uint64_t in_Offset, std::span<std::uint8_t> io_Bytes) const;
    Status WriteAt(std::uint64_t in_Offset, std::span<const std::uint8_t> in_Bytes);
    // Reads the byte at in_Offset through the mapping alone (SharedMapping::ReadByte); false
    // when the mapping does not serve it, and the caller reads it with ReadAt.
    bool ReadMappedByte(std::uint64_t in_Offset, std::uint8_t& io_Byte) const {
        return m_View.ReadByte(in_Offset, io_Byte);
    }
    // Reads io_Bytes.size() bytes at in_Offset through the mapping alone (SharedMapping::
    // Read); false when the mapping does not serve them all.
    bool ReadMapped(std::uint64_t in_Offset, std::span<std::uint8_t> io_Bytes) const {
        return m_View.Read(in_Offset, io_Bytes);
    }
    // A hint that the byte at in_Offset is read soon: its cache line starts loading when the
    // file is mapped (SharedMapping::Prefetch); nothing else happens.
    void Prefetch(std::uint64_t in_Offset) const { m_View.Prefetch(in_Offset); }
    Result<std::uint64_t> Size() const;
    Status Truncate(std::uint64_t in_Size);
    // Waits until the file's bytes (and length) are on the disk.
    Status Sync();

    // Byte-range locks of this open file. TryLock does not wait: ErrorCode::InUse when
    // another open file holds a conflicting lock. Lock waits for the range, kLockWait at
    // most (a lock another program holds may never be let go): then ErrorCode::InUse, with
    // a message naming the file and that another program holds it.
    static constexpr std::chrono::seconds kLockWait{10};
    Status TryLock(std::uint64_t in_Offset, std::uint64_t in_Length, LockKind in_Kind);
    Status Lock(std::uint64_t in_Offset, std::uint64_t in_Length, LockKind in_Kind);
    Status Unlock(std::uint64_t in_Offset, std::uint64_t in_Length);
    // True when another open file holds a lock that would conflict with in_Kind on the range.
    Result<bool> IsLockedByOthers(std::uint64_t in_Offset, std::uint64_t in_Length,
                                  LockKind in_Kind) const;

private:
    plat::fs::File m_File;
    bool m_bWritable = false;
    std::filesystem::path m_Path;
    plat::fs::EntryFacts m_Opened;  // the file's facts as its open learned them
    SharedMapping m_View;
    std::uint64_t m_lMappedWrites = 0;  // WriteHeaderThroughMapping
};

// Waits for a byte-range lock of io_File (in_Path names it in the message), at most
// FileHandle::kLockWait, as FileHandle::Lock does: for a file the engine holds open through
// the file layer directly (the index, CdxFile.h).
Status LockWaiting(plat::fs::File& io_File, const std::string& in_Path, std::uint64_t in_Offset,
                   std::uint64_t in_Length, plat::fs::RangeLock in_Kind);

// Releases a range lock when it goes out of scope.
class ScopedRangeLock {
public:
    ScopedRangeLock(FileHandle& io_File, std::uint64_t in_Offset)
        : m_File(io_File), m_Offset(in_Offset) {}
    ~ScopedRangeLock();
    ScopedRangeLock(const ScopedRangeLock&) = delete;
    ScopedRangeLock& operator=(const ScopedRangeLock&) = delete;
    // Waits for an exclusive lock of one byte; the host's refusal otherwise.
    Status Acquire();
    // The byte was locked by the caller: it is released here from now on.
    void Adopt() { m_bHeld = true; }

private:
    FileHandle& m_File;
    std::uint64_t m_Offset;
    bool m_bHeld = false;
};

}  // namespace plat::xbase
