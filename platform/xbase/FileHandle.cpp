/*
 * Carries out positioned reads, writes and byte-range locks on one open host file. Reads and
 * header writes try the mapping first and fall back to the file layer when it does not serve them.
 * A handle must be opened before it is mapped, and closing it ends the mapping, the mapped-write
 * limit and the locks together. Blocking locks are built from repeated non-waiting tries, so a
 * wait can end with an error that names the file.
 */
#include "platform/xbase/FileHandle.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/xbase/EngineStatus.h"

namespace plat::xbase {

using plat::fs::RangeLock;

namespace {

RangeLock RangeKind(FileHandle::LockKind in_Kind) {
    return in_Kind == FileHandle::LockKind::kShared ? RangeLock::Shared : RangeLock::Exclusive;
}

}  // namespace

FileHandle::~FileHandle() {
    Close();
}

FileHandle::FileHandle(FileHandle&& io_Other) noexcept
    : m_File(std::move(io_Other.m_File)),
      m_bWritable(io_Other.m_bWritable),
      m_Path(std::move(io_Other.m_Path)),
      m_Opened(io_Other.m_Opened),
      m_View(std::move(io_Other.m_View)),
      m_lMappedWrites(std::exchange(io_Other.m_lMappedWrites, 0)) {}

FileHandle& FileHandle::operator=(FileHandle&& io_Other) noexcept {
    // Without this test, a self-move would close the very file it is meant to keep.
    if (this != &io_Other) {
        Close();
        m_File = std::move(io_Other.m_File);
        m_bWritable = io_Other.m_bWritable;
        m_Path = std::move(io_Other.m_Path);
        m_Opened = io_Other.m_Opened;
        m_View = std::move(io_Other.m_View);
        m_lMappedWrites = std::exchange(io_Other.m_lMappedWrites, 0);
    }
    return *this;
}

Status FileHandle::Open(const std::filesystem::path& in_Path, Mode in_Mode) {
    Close();
    // Set before the open, because the message for a non-regular file takes its name from here.
    m_Path = in_Path;
    const auto access =
        in_Mode == Mode::kReadOnly ? plat::fs::Access::Read : plat::fs::Access::ReadWrite;
    const auto disposition = in_Mode == Mode::kCreate ? plat::fs::Disposition::OpenAlways
                                                      : plat::fs::Disposition::OpenExisting;
    plat::fs::EntryFacts facts;
    Result<plat::fs::File> file =
        plat::fs::File::OpenHostWithFacts(in_Path.string(), access, disposition, facts);
    if (!file) {
        return file.GetStatus();
    }
    // The opened file is still a local here, so this return closes it and leaves the handle
    // closed.
    if (!facts.m_bRegular) {
        return Status::Failure(ErrorCode::Unsupported, Name() + " is not a regular file");
    }
    m_File = std::move(file).Value();
    m_Opened = facts;
    m_bWritable = in_Mode != Mode::kReadOnly;
    return {};
}

void FileHandle::MapForReading(std::uint64_t in_lLength) {
    if (m_File.IsOpen()) {
        m_View.Map(m_File.NativeHandle(), in_lLength, m_bWritable, &m_Opened);
    }
}

void FileHandle::Close() {
    // The limit goes with the mapping: left over, it would apply to the next file this handle
    // opens.
    m_View.Unmap();
    m_lMappedWrites = 0;
    m_File.Close().IgnoreError();  // releases every lock of this open file
}

Status FileHandle::ReadAt(std::uint64_t in_Offset, std::span<std::uint8_t> io_Bytes) const {
    // A false from the mapping is no error, only a sign that the file itself must be asked.
    if (m_View.Read(in_Offset, io_Bytes)) {
        return {};
    }
    return ReadAtFromFile(in_Offset, io_Bytes);
}

Status FileHandle::ReadAtFromFile(std::uint64_t in_Offset, std::span<std::uint8_t> io_Bytes) const {
    Result<std::size_t> lRead = m_File.ReadAt(in_Offset, io_Bytes.data(), io_Bytes.size());
    if (!lRead) {
        return lRead.GetStatus();
    }
    // For 32 bytes wanted at offset 100 of a file of 120 bytes, 20 arrive and the message names
    // offset 132.
    if (*lRead < io_Bytes.size()) {
        return CorruptFile(Name() + " ends before offset " +
                           std::to_string(in_Offset + io_Bytes.size()));
    }
    return {};
}

Status FileHandle::WriteAt(std::uint64_t in_Offset, std::span<const std::uint8_t> in_Bytes) {
    // Comparing with the room left avoids a sum that could overflow, and the first test keeps the
    // subtraction from wrapping. With a limit of 32, 4 bytes at offset 30 exceed the 2 left, so
    // the whole write goes to the file.
    if (in_Offset <= m_lMappedWrites && in_Bytes.size() <= m_lMappedWrites - in_Offset &&
        m_View.Write(in_Offset, in_Bytes)) {
        return {};
    }
    return m_File.WriteAt(in_Offset, in_Bytes.data(), in_Bytes.size());
}

Result<std::uint64_t> FileHandle::Size() const {
    return m_File.Size();
}

Status FileHandle::Truncate(std::uint64_t in_Size) {
    return m_File.SetSize(in_Size);
}

Status FileHandle::Sync() {
    return m_File.Flush();
}

Status FileHandle::TryLock(std::uint64_t in_Offset, std::uint64_t in_Length, LockKind in_Kind) {
    return m_File.LockRange(in_Offset, in_Length, RangeKind(in_Kind), false);
}

Status FileHandle::Lock(std::uint64_t in_Offset, std::uint64_t in_Length, LockKind in_Kind) {
    return LockWaiting(m_File, m_Path.string(), in_Offset, in_Length, RangeKind(in_Kind));
}

Status LockWaiting(plat::fs::File& io_File, const std::string& in_Path, std::uint64_t in_Offset,
                   std::uint64_t in_Length, plat::fs::RangeLock in_Kind) {
    using Clock = std::chrono::steady_clock;
    // Short waits at first (our own writers hold these locks for a step each), longer ones
    // after, so a lock held for long costs little.
    constexpr auto kFirstPause = std::chrono::microseconds(100);
    constexpr auto kLongestPause = std::chrono::milliseconds(20);
    const Clock::time_point giveUpAt = Clock::now() + FileHandle::kLockWait;
    auto pause = std::chrono::duration_cast<Clock::duration>(kFirstPause);
    while (true) {
        // Asks without waiting, since a wait inside the host could outlast the deadline.
        Status locked = io_File.LockRange(in_Offset, in_Length, in_Kind, false);
        // Only a conflicting lock is worth another try; success and every other failure return at
        // once.
        if (locked || locked.Code() != ErrorCode::InUse) {
            return locked;
        }
        // Checked after a refused try, so the range is tried at least once.
        if (Clock::now() >= giveUpAt) {
            return Status::Failure(ErrorCode::InUse,
                                   in_Path +
                                       " is locked by another program (or process) that still "
                                       "holds it after " +
                                       std::to_string(FileHandle::kLockWait.count()) + " seconds");
        }
        std::this_thread::sleep_for(pause);
        // Pauses run 100, 200, 400 microseconds and so on to 12.8 ms, then stay at 20 ms.
        pause = std::min<Clock::duration>(pause * 2, kLongestPause);
    }
}

Status FileHandle::Unlock(std::uint64_t in_Offset, std::uint64_t in_Length) {
    return m_File.UnlockRange(in_Offset, in_Length);
}

Result<bool> FileHandle::IsLockedByOthers(std::uint64_t in_Offset, std::uint64_t in_Length,
                                          LockKind in_Kind) const {
    return m_File.IsRangeLockedByOthers(in_Offset, in_Length, RangeKind(in_Kind));
}

ScopedRangeLock::~ScopedRangeLock() {
    if (m_bHeld) {
        m_File.Unlock(m_Offset, 1).IgnoreError();  // closing the file releases it at the latest
    }
}

Status ScopedRangeLock::Acquire() {
    Status locked = m_File.Lock(m_Offset, 1, FileHandle::LockKind::kExclusive);
    // Stays false after a refusal, so the destructor does not unlock a byte this object never got.
    m_bHeld = locked.IsOk();
    return locked;
}

}  // namespace plat::xbase
