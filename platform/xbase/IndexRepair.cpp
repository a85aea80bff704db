#include "platform/xbase/IndexRepair.h"

#include <array>
#include <cassert>
#include <cstdint>

#include "platform/xbase/CdxFile.h"

namespace plat::xbase {

namespace {

// Beyond every page an index can hold (page offsets are 32-bit), so no data is locked.
constexpr std::uint64_t kRepairLockByte = 0xFFFFFFF0;
constexpr std::uint8_t kMarkSet = 1;

}  // namespace

Status IndexRepair::Open(const std::filesystem::path& in_IndexPath, bool in_bReadOnly) {
    return m_File.Open(in_IndexPath,
                       in_bReadOnly ? FileHandle::Mode::kReadOnly : FileHandle::Mode::kReadWrite);
}

Result<bool> IndexRepair::ReadMark() const {
    std::array<std::uint8_t, 1> mark{};
    if (Status read = m_File.ReadAt(kCdxUpdateMarkOffset, mark); !read) {
        return read;
    }
    return mark[0] != 0;
}

Status IndexRepair::WriteMark(bool in_bSet) {
    const std::array<std::uint8_t, 1> mark{in_bSet ? kMarkSet : std::uint8_t{0}};
    return m_File.WriteAt(kCdxUpdateMarkOffset, mark);
}

Status IndexRepair::BeginUpdate() {
    assert(m_lUpdates >= 0);
    if (m_lUpdates > 0) {
        ++m_lUpdates;  // an update inside an update: the outer one holds lock and mark
        return {};
    }
    if (Status locked = m_File.Lock(kRepairLockByte, 1, FileHandle::LockKind::kShared); !locked) {
        return locked;
    }
    if (Status marked = WriteMark(true); !marked) {
        m_File.Unlock(kRepairLockByte, 1);  // the write's failure is the one reported
        return marked;
    }
    m_lUpdates = 1;
    return {};
}

Status IndexRepair::EndUpdate(bool in_bComplete) {
    if (m_lUpdates == 0 || --m_lUpdates > 0) {
        return {};
    }
    Status outcome;
    if (in_bComplete) {
        // Taking the byte exclusively succeeds only when no other handle is mid-update; when
        // another one is, the last one to finish clears the mark.
        Status sole = m_File.TryLock(kRepairLockByte, 1, FileHandle::LockKind::kExclusive);
        if (sole) {
            outcome = WriteMark(false);
        } else if (sole.Code() != ErrorCode::InUse) {
            outcome = sole;
        }
    }
    Status unlocked = m_File.Unlock(kRepairLockByte, 1);
    return outcome ? unlocked : outcome;
}

Result<IndexRepair::State> IndexRepair::Inspect() {
    Result<bool> bSet = ReadMark();
    if (!bSet) {
        return bSet.GetStatus();
    }
    if (!*bSet) {
        return State::kClean;
    }
    Status sole = m_File.TryLock(kRepairLockByte, 1, FileHandle::LockKind::kExclusive);
    if (!sole) {
        if (sole.Code() == ErrorCode::InUse) {
            return State::kInUse;
        }
        return sole;
    }
    // The mark may have been cleared between the read and the lock.
    bSet = ReadMark();
    if (!bSet) {
        m_File.Unlock(kRepairLockByte, 1);  // the read's failure is the one reported
        return bSet.GetStatus();
    }
    if (*bSet) {
        return State::kInterrupted;
    }
    if (Status unlocked = m_File.Unlock(kRepairLockByte, 1); !unlocked) {
        return unlocked;
    }
    return State::kClean;
}

Status IndexRepair::EndRepair(bool in_bRepaired) {
    Status outcome = in_bRepaired ? WriteMark(false) : Status();
    Status unlocked = m_File.Unlock(kRepairLockByte, 1);
    return outcome ? unlocked : outcome;
}

}  // namespace plat::xbase
