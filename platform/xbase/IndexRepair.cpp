#include "platform/xbase/IndexRepair.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

#include "platform/xbase/CdxFile.h"

namespace plat::xbase {

namespace {

// Beyond every page an index can hold (page offsets are 32-bit), so no data is locked.
constexpr std::uint64_t kRepairLockByte = 0xFFFFFFF0;
// Held exclusively while a writer changes the mark.
constexpr std::uint64_t kMarkLockByte = kRepairLockByte + 1;
// A saturated mark no longer counts: it stays until a repair.
constexpr std::uint8_t kMarkSaturated = 0xFF;

std::uint8_t Raised(std::uint8_t in_Mark) {
    return in_Mark == kMarkSaturated ? in_Mark : static_cast<std::uint8_t>(in_Mark + 1);
}

std::uint8_t Lowered(std::uint8_t in_Mark) {
    return in_Mark == kMarkSaturated || in_Mark == 0 ? in_Mark
                                                     : static_cast<std::uint8_t>(in_Mark - 1);
}

}  // namespace

Status IndexRepair::Open(const std::filesystem::path& in_IndexPath, bool in_bReadOnly,
                         const CdxFile* in_pIndex) {
    m_File.Close();
    m_Path = in_IndexPath;
    m_bReadOnly = in_bReadOnly;
    m_pIndex = in_pIndex;
    return in_pIndex != nullptr ? Status() : OpenOwnHandle();
}

Status IndexRepair::OpenOwnHandle() {
    if (m_File.IsOpen()) {
        return {};
    }
    if (Status opened = m_File.Open(
            m_Path, m_bReadOnly ? FileHandle::Mode::kReadOnly : FileHandle::Mode::kReadWrite);
        !opened) {
        return opened;
    }
    m_bMapped = false;
    return {};
}

void IndexRepair::MapForUpdates() {
    if (m_bMapped) {
        return;
    }
    m_bMapped = true;
    // The mark is read under a lock byte (a system call, so no read moves before it), through
    // the mapping: every change of a record reads it, and it costs no system call of its own.
    // A handle that only inspects the mark at the open has no mapping of its own: it reads the
    // mark through the index's open file (or, opened alone, with one plain read), as a mapping's
    // first read costs more than that, and most opens change nothing.
    m_File.MapForReading(kCdxHeaderSize);
    // The mark is written through the mapping too (no system call), once the file is seen
    // to hold its header: an index file never becomes shorter than that.
    if (Result<std::uint64_t> lSize = m_File.Size(); lSize && *lSize >= kCdxHeaderSize) {
        m_File.WriteHeaderThroughMapping(kCdxHeaderSize);
    }
}

Result<IndexRepair::Marks> IndexRepair::ReadMarks() const {
    std::array<std::uint8_t, kCdxUpdateMarkOffset + 1 - kCdxOldUpdateMarkOffset> bytes{};
    Status read = m_File.IsOpen() || m_pIndex == nullptr
                      ? m_File.ReadAt(kCdxOldUpdateMarkOffset, bytes)
                      : m_pIndex->ReadFileHeaderBytes(kCdxOldUpdateMarkOffset, bytes);
    if (!read) {
        return read;
    }
    // Earlier versions kept the mark at byte 16, and only their change mark (0 or 1) in the
    // byte after it; other programs keep their header length (0x0400) and page length there.
    constexpr std::size_t kOldChangeMark = 1;
    constexpr std::size_t kPageLength = 2;
    const bool bOldLayout =
        bytes[kOldChangeMark] <= 1 && bytes[kPageLength] == 0 && bytes[kPageLength + 1] == 0;
    return Marks{bytes.back(), bOldLayout ? bytes.front() : std::uint8_t{0}};
}

Result<std::uint8_t> IndexRepair::ReadMark() const {
    Result<Marks> marks = ReadMarks();
    if (!marks) {
        return marks.GetStatus();
    }
    return std::max(marks->m_Mark, marks->m_OldMark);
}

Status IndexRepair::WriteMark(std::uint8_t in_Mark) {
    Result<Marks> marks = ReadMarks();
    if (!marks) {
        return marks.GetStatus();
    }
    if (marks->m_OldMark != 0) {
        // The mark moves to its place: what the old one counted is in the new one.
        const std::array<std::uint8_t, 1> cleared{0};
        if (Status written = m_File.WriteAt(kCdxOldUpdateMarkOffset, cleared); !written) {
            return written;
        }
    }
    const std::array<std::uint8_t, 1> mark{in_Mark};
    return m_File.WriteAt(kCdxUpdateMarkOffset, mark);
}

Status IndexRepair::StepMark(bool in_bRaise) {
    if (Status locked = m_File.Lock(kMarkLockByte, 1, FileHandle::LockKind::kExclusive); !locked) {
        return locked;
    }
    Result<std::uint8_t> mark = ReadMark();
    Status stepped =
        mark ? WriteMark(in_bRaise ? Raised(*mark) : Lowered(*mark)) : mark.GetStatus();
    Status unlocked = m_File.Unlock(kMarkLockByte, 1);
    return stepped ? unlocked : stepped;
}

Status IndexRepair::BeginUpdate(const Repairer& in_Repair) {
    assert(m_lUpdates >= 0);
    if (m_lUpdates > 0) {
        ++m_lUpdates;  // an update inside an update: the outer one holds lock and mark
        return {};
    }
    if (Status own = OpenOwnHandle(); !own) {
        return own;
    }
    MapForUpdates();
    Status sole = m_File.TryLock(kRepairLockByte, 1, FileHandle::LockKind::kExclusive);
    if (!sole && sole.Code() != ErrorCode::InUse) {
        return sole;
    }
    if (!sole) {
        // Other writers are in updates (or a repair runs): wait for a repair, then join them.
        if (Status locked = m_File.Lock(kRepairLockByte, 1, FileHandle::LockKind::kShared);
            !locked) {
            return locked;
        }
        if (Status raised = StepMark(true); !raised) {
            m_File.Unlock(kRepairLockByte, 1)
                .IgnoreError();  // the mark's failure is the one reported
            return raised;
        }
        m_lUpdates = 1;
        return {};
    }
    // No other writer is in an update, so whatever the mark counts was left by writers that
    // are gone or failed: their changes may be missing from the tags.
    auto fail = [&](const Status& in_Failure) {
        m_File.Unlock(kRepairLockByte, 1).IgnoreError();  // the first failure is the one reported
        return in_Failure;
    };
    Result<std::uint8_t> mark = ReadMark();
    if (!mark) {
        return fail(mark.GetStatus());
    }
    std::uint8_t left = *mark;
    if (left != 0) {
        Result<bool> bRepaired = in_Repair();
        if (!bRepaired) {
            return fail(bRepaired.GetStatus());
        }
        if (*bRepaired) {
            left = 0;
        }
    }
    if (Status raised = WriteMark(Raised(left)); !raised) {
        return fail(raised);
    }
    // Down to a shared hold (at once, without letting go), so others can join.
    if (Status shared = m_File.Lock(kRepairLockByte, 1, FileHandle::LockKind::kShared); !shared) {
        return fail(shared);
    }
    m_lUpdates = 1;
    return {};
}

Status IndexRepair::EndUpdate(bool in_bComplete) {
    if (m_lUpdates == 0) {
        return {};
    }
    // An update inside another one that failed leaves the index marked when the outer one
    // ends, whatever the outer one reports.
    m_bIncomplete = m_bIncomplete || !in_bComplete;
    if (--m_lUpdates > 0) {
        return {};
    }
    const bool bComplete = !m_bIncomplete;
    m_bIncomplete = false;
    Status outcome;
    if (bComplete) {
        // Alone in an update, the shared hold turns exclusive at once (a failed attempt leaves
        // it shared): no other writer can step the mark then, so it is lowered without the
        // mark's own lock byte. With other writers in updates, it is stepped under that byte.
        Status sole = m_File.TryLock(kRepairLockByte, 1, FileHandle::LockKind::kExclusive);
        if (sole) {
            Result<std::uint8_t> mark = ReadMark();
            outcome = mark ? WriteMark(Lowered(*mark)) : mark.GetStatus();
        } else {
            outcome = StepMark(false);
        }
    }
    Status unlocked = m_File.Unlock(kRepairLockByte, 1);
    return outcome ? unlocked : outcome;
}

Result<IndexRepair::State> IndexRepair::Inspect() {
    Result<std::uint8_t> mark = ReadMark();
    if (!mark) {
        return mark.GetStatus();
    }
    if (*mark == 0) {
        return State::kClean;
    }
    if (Status own = OpenOwnHandle(); !own) {
        return own;
    }
    Status sole = m_File.TryLock(kRepairLockByte, 1, FileHandle::LockKind::kExclusive);
    if (!sole) {
        if (sole.Code() == ErrorCode::InUse) {
            return State::kInUse;
        }
        return sole;
    }
    // The mark may have fallen to zero between the read and the lock.
    mark = ReadMark();
    if (!mark) {
        m_File.Unlock(kRepairLockByte, 1).IgnoreError();  // the read's failure is the one reported
        return mark.GetStatus();
    }
    if (*mark != 0) {
        return State::kInterrupted;
    }
    if (Status unlocked = m_File.Unlock(kRepairLockByte, 1); !unlocked) {
        return unlocked;
    }
    return State::kClean;
}

Status IndexRepair::EndRepair(bool in_bRepaired) {
    Status outcome = in_bRepaired ? WriteMark(0) : Status();
    Status unlocked = m_File.Unlock(kRepairLockByte, 1);
    return outcome ? unlocked : outcome;
}

}  // namespace plat::xbase
