// Choosing the current record: by number, at either end or stepping in the order of a tag,
// by fractional position, or by seeking a key. No navigation or seek stops on a record that
// is marked deleted. Also deletion and packing.
#include "storage/KrdTableCodebase.h"
#include "storage/KrdTableLock.h"
#include "storage/KrdThreadTableState.h"

using plat::xbase::EngineResult;

namespace {

// What a move that fails could not do, for its message.
constexpr const char* kWalkAction = "walk the records of";

}  // namespace

// ---- navigation --------------------------------------------------------------------------

KrdTableAnswer KrdTableCodebase::GoTo(std::int32_t in_lRecord) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    constexpr const char* kAction = "go to a record of";
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), kAction);
    }
    if (const EngineResult reached = m_Handle->Go(in_lRecord); reached != EngineResult::kOk) {
        return EngineFailed(reached, kAction);
    }
    if (m_Handle->IsDeleted()) {
        return NotThere(kAction, "record " + std::to_string(in_lRecord) + " is marked deleted");
    }
    return {};
}

KrdTableAnswer KrdTableCodebase::SkipDeleted(std::int32_t in_lCount, EngineResult in_Reached) {
    while (in_Reached == EngineResult::kOk && m_Handle->IsDeletedInWalk(in_lCount > 0)) {
        in_Reached = m_Handle->Skip(in_lCount);
    }
    if (in_Reached == EngineResult::kOk && m_Handle->RecordNumber() >= 1) {
        return {};
    }
    // The end of the order is the walk's end; anything else stopped it early (a damaged index,
    // a record that could not be read, a tag set aside): its cause is kept.
    if (in_Reached == EngineResult::kEof || in_Reached == EngineResult::kBof) {
        return KrdTableAnswer::NoneThere();
    }
    return EngineFailed(in_Reached == EngineResult::kOk ? EngineResult::kFailed : in_Reached,
                        kWalkAction);
}

KrdTableAnswer KrdTableCodebase::Top(const char* in_pTag) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), kWalkAction);
    }
    SelectTag(in_pTag);
    return SkipDeleted(1, m_Handle->Top());
}

KrdTableAnswer KrdTableCodebase::Bottom(const char* in_pTag) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), kWalkAction);
    }
    SelectTag(in_pTag);
    return SkipDeleted(-1, m_Handle->Bottom());
}

KrdTableAnswer KrdTableCodebase::Skip(const char* in_pTag, std::int32_t in_lCount) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), kWalkAction);
    }
    SelectTag(in_pTag);
    if (in_lCount == 0) {
        return m_Handle->RecordNumber() >= 1 && !m_Handle->IsDeleted()
                   ? KrdTableAnswer()
                   : KrdTableAnswer::NoneThere();
    }
    return SkipDeleted(in_lCount, m_Handle->Skip(in_lCount));
}

bool KrdTableCodebase::IsBof() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    return lock && m_Handle && m_Handle->IsBof();
}

bool KrdTableCodebase::IsEof() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    return lock && m_Handle && m_Handle->IsEof();
}

// ---- deletion and packing ----------------------------------------------------------------

KrdTableAnswer KrdTableCodebase::DeleteRecord(std::int32_t in_lRecord) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    constexpr const char* kAction = "delete a record of";
    if (!lock || !m_Handle || m_bReadOnly) {
        return Refused(static_cast<bool>(lock), kAction, true);
    }
    if (in_lRecord != -1) {
        if (const EngineResult reached = m_Handle->Go(in_lRecord); reached != EngineResult::kOk) {
            return EngineFailed(reached, kAction);
        }
    }
    if (m_Handle->RecordNumber() < 1) {
        return KrdTableAnswer::NoneThere();  // no record to delete: nothing failed
    }
    if (const EngineResult deleted = m_Handle->Delete(); deleted != EngineResult::kOk) {
        return EngineFailed(deleted, kAction);
    }
    // The mark reaches the file (and the index) now, not when the table next moves.
    if (const EngineResult flushed = m_Handle->Flush(); flushed != EngineResult::kOk) {
        return EngineFailed(flushed, kAction);
    }
    m_bPackPending = true;
    return {};
}

KrdTableAnswer KrdTableCodebase::Pack(std::int32_t /*in_lIgnored*/) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), "pack");
    }
    if (!m_bPackPending) {
        return {};
    }
    // No manager of any thread may keep the old files open while they are rewritten.
    NotifyFileReplaced(m_Path);
    if (const EngineResult packed = m_Handle->Pack(); packed != EngineResult::kOk) {
        return EngineFailed(packed, "pack");
    }
    m_bPackPending = false;
    // The packed files are closed and opened again just below: that reopen answers for them.
    static_cast<void>(m_Handle->Flush());
    static_cast<void>(Unlock());
    static_cast<void>(m_Handle.Close());
    wstring path = m_Path;
    return Open(path, 0, 0, m_CreationOption, m_Shareable);
}
