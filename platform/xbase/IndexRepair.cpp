#include "platform/xbase/IndexRepair.h"

#include <array>
#include <cstdint>

#include "platform/xbase/CdxFile.h"

namespace plat::xbase {

namespace {

// Beyond every page an index can hold (page offsets are 32-bit), so no data is locked.
constexpr std::uint64_t kRepairLockByte = 0xFFFFFFF0;
constexpr std::uint8_t kMarkSet = 1;

}  // namespace

bool IndexRepair::Open(const std::filesystem::path& in_IndexPath, bool in_bReadOnly,
                       std::string& io_Error) {
    return m_File.Open(in_IndexPath,
                       in_bReadOnly ? FileHandle::Mode::kReadOnly : FileHandle::Mode::kReadWrite,
                       io_Error);
}

bool IndexRepair::ReadMark(bool& io_bSet, std::string& io_Error) const {
    std::array<std::uint8_t, 1> mark{};
    if (!m_File.ReadAt(kCdxUpdateMarkOffset, mark, io_Error)) {
        return false;
    }
    io_bSet = mark[0] != 0;
    return true;
}

bool IndexRepair::WriteMark(bool in_bSet, std::string& io_Error) {
    const std::array<std::uint8_t, 1> mark{in_bSet ? kMarkSet : std::uint8_t{0}};
    return m_File.WriteAt(kCdxUpdateMarkOffset, mark, io_Error);
}

bool IndexRepair::BeginUpdate(std::string& io_Error) {
    if (m_lUpdates > 0) {
        ++m_lUpdates;  // an update inside an update: the outer one holds lock and mark
        return true;
    }
    if (!m_File.Lock(kRepairLockByte, 1, FileHandle::LockKind::kShared, io_Error)) {
        return false;
    }
    if (!WriteMark(true, io_Error)) {
        std::string ignored;
        m_File.Unlock(kRepairLockByte, 1, ignored);
        return false;
    }
    m_lUpdates = 1;
    return true;
}

bool IndexRepair::EndUpdate(bool in_bComplete, std::string& io_Error) {
    if (m_lUpdates == 0 || --m_lUpdates > 0) {
        return true;
    }
    bool bOk = true;
    if (in_bComplete) {
        // Taking the byte exclusively succeeds only when no other handle is mid-update.
        bool bBusy = false;
        if (m_File.TryLock(kRepairLockByte, 1, FileHandle::LockKind::kExclusive, bBusy, io_Error)) {
            bOk = WriteMark(false, io_Error);
        } else {
            bOk = bBusy;
        }
    }
    std::string sUnlockError;
    if (!m_File.Unlock(kRepairLockByte, 1, sUnlockError) && bOk) {
        io_Error = sUnlockError;
        bOk = false;
    }
    return bOk;
}

bool IndexRepair::Inspect(State& io_State, std::string& io_Error) {
    bool bSet = false;
    if (!ReadMark(bSet, io_Error)) {
        return false;
    }
    if (!bSet) {
        io_State = State::kClean;
        return true;
    }
    bool bBusy = false;
    if (m_File.TryLock(kRepairLockByte, 1, FileHandle::LockKind::kExclusive, bBusy, io_Error)) {
        // The mark may have been cleared between the read and the lock.
        if (!ReadMark(bSet, io_Error)) {
            std::string ignored;
            m_File.Unlock(kRepairLockByte, 1, ignored);
            return false;
        }
        if (bSet) {
            io_State = State::kInterrupted;
            return true;
        }
        io_State = State::kClean;
        return m_File.Unlock(kRepairLockByte, 1, io_Error);
    }
    if (!bBusy) {
        return false;
    }
    io_State = State::kInUse;
    return true;
}

bool IndexRepair::EndRepair(bool in_bRepaired, std::string& io_Error) {
    bool bOk = !in_bRepaired || WriteMark(false, io_Error);
    std::string sUnlockError;
    if (!m_File.Unlock(kRepairLockByte, 1, sUnlockError) && bOk) {
        io_Error = sUnlockError;
        bOk = false;
    }
    return bOk;
}

}  // namespace plat::xbase
