#include "platform/xbase/FileHandle.h"

#include <utility>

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
      m_View(std::move(io_Other.m_View)) {}

FileHandle& FileHandle::operator=(FileHandle&& io_Other) noexcept {
    if (this != &io_Other) {
        Close();
        m_File = std::move(io_Other.m_File);
        m_bWritable = io_Other.m_bWritable;
        m_Path = std::move(io_Other.m_Path);
        m_View = std::move(io_Other.m_View);
    }
    return *this;
}

bool FileHandle::Fail(const Status& in_Failure, std::string& io_Error) {
    io_Error = in_Failure.Message();
    return false;
}

bool FileHandle::Open(const std::filesystem::path& in_Path, Mode in_Mode, std::string& io_Error) {
    Close();
    m_Path = in_Path;
    const auto access =
        in_Mode == Mode::kReadOnly ? plat::fs::Access::Read : plat::fs::Access::ReadWrite;
    const auto disposition = in_Mode == Mode::kCreate ? plat::fs::Disposition::OpenAlways
                                                      : plat::fs::Disposition::OpenExisting;
    Result<plat::fs::File> file = plat::fs::File::OpenHost(in_Path.string(), access, disposition);
    if (!file) {
        return Fail(file.GetStatus(), io_Error);
    }
    Result<plat::fs::EntryFacts> facts = file->Facts();
    if (!facts) {
        return Fail(facts.GetStatus(), io_Error);
    }
    if (!facts->m_bRegular) {
        io_Error = Name() + " is not a regular file";
        return false;
    }
    m_File = std::move(file).Value();
    m_bWritable = in_Mode != Mode::kReadOnly;
    return true;
}

void FileHandle::MapForReading(std::uint64_t in_lLength) {
    if (m_File.IsOpen()) {
        m_View.Map(m_File.NativeHandle(), in_lLength);
    }
}

void FileHandle::Close() {
    m_View.Unmap();
    m_File.Close();  // releases every lock of this open file
}

bool FileHandle::ReadAt(std::uint64_t in_Offset, std::span<std::uint8_t> io_Bytes,
                        std::string& io_Error) const {
    if (m_View.Read(in_Offset, io_Bytes)) {
        return true;
    }
    Result<std::size_t> lRead = m_File.ReadAt(in_Offset, io_Bytes.data(), io_Bytes.size());
    if (!lRead) {
        return Fail(lRead.GetStatus(), io_Error);
    }
    if (*lRead < io_Bytes.size()) {
        io_Error = Name() + " ends before offset " + std::to_string(in_Offset + io_Bytes.size());
        return false;
    }
    return true;
}

bool FileHandle::WriteAt(std::uint64_t in_Offset, std::span<const std::uint8_t> in_Bytes,
                         std::string& io_Error) {
    if (Status written = m_File.WriteAt(in_Offset, in_Bytes.data(), in_Bytes.size()); !written) {
        return Fail(written, io_Error);
    }
    return true;
}

bool FileHandle::Size(std::uint64_t& io_Size, std::string& io_Error) const {
    Result<std::uint64_t> lSize = m_File.Size();
    if (!lSize) {
        return Fail(lSize.GetStatus(), io_Error);
    }
    io_Size = *lSize;
    return true;
}

bool FileHandle::Truncate(std::uint64_t in_Size, std::string& io_Error) {
    if (Status cut = m_File.SetSize(in_Size); !cut) {
        return Fail(cut, io_Error);
    }
    return true;
}

bool FileHandle::Sync(std::string& io_Error) {
    if (Status synced = m_File.Flush(); !synced) {
        return Fail(synced, io_Error);
    }
    return true;
}

bool FileHandle::TryLock(std::uint64_t in_Offset, std::uint64_t in_Length, LockKind in_Kind,
                         bool& io_bBusy, std::string& io_Error) {
    Status locked = m_File.LockRange(in_Offset, in_Length, RangeKind(in_Kind), false);
    io_bBusy = locked.Code() == ErrorCode::InUse;
    if (!locked) {
        return Fail(locked, io_Error);
    }
    return true;
}

bool FileHandle::Lock(std::uint64_t in_Offset, std::uint64_t in_Length, LockKind in_Kind,
                      std::string& io_Error) {
    if (Status locked = m_File.LockRange(in_Offset, in_Length, RangeKind(in_Kind), true); !locked) {
        return Fail(locked, io_Error);
    }
    return true;
}

bool FileHandle::Unlock(std::uint64_t in_Offset, std::uint64_t in_Length, std::string& io_Error) {
    if (Status unlocked = m_File.UnlockRange(in_Offset, in_Length); !unlocked) {
        return Fail(unlocked, io_Error);
    }
    return true;
}

bool FileHandle::IsLockedByOthers(std::uint64_t in_Offset, std::uint64_t in_Length,
                                  LockKind in_Kind, bool& io_bLocked, std::string& io_Error) const {
    Result<bool> bLocked = m_File.IsRangeLockedByOthers(in_Offset, in_Length, RangeKind(in_Kind));
    if (!bLocked) {
        return Fail(bLocked.GetStatus(), io_Error);
    }
    io_bLocked = *bLocked;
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
