/*
 * Puts a merging cursor behind the list protocol, so that callers step through, seek in and count
 * several sources as one list. Calls go on to the one cursor held here; what is added is the step
 * from the 1-based positions of the protocol to the 0-based indexes the cursor takes, and the turn
 * of direction before a step. Sources are handed to the cursor through AddSource.
 */
#include "datamodel/KrdDSListDS.h"

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDSListCursor.h"

KrdDSListDS::KrdDSListDS(int in_lDSType, KrdDSFactory* in_pFactory)
    : KrdListDS(in_lDSType),
      m_pCursor(std::make_unique<KrdDSListCursor>(in_pFactory, in_lDSType, nullptr, false)) {}

// Defined here because the header only declares KrdDSListCursor, and unique_ptr needs the complete
// type to delete it.
KrdDSListDS::~KrdDSListDS() = default;

void KrdDSListDS::AddSource(KrdDS* in_pSource) {
    if (m_pCursor) {
        m_pCursor->AddSource(in_pSource);
    }
}

bool KrdDSListDS::UpdateDO(KrdDO&) {
    return false;
}

std::unique_ptr<KrdDO> KrdDSListDS::Next(KrdDO*) {
    if (!m_pCursor) {
        return nullptr;
    }
    if (!m_pCursor->IsForward()) {
        m_pCursor->ToggleDirection();
    }
    return m_pCursor->TakeCurrent(m_pCursor->GetPosition());
}

std::unique_ptr<KrdDO> KrdDSListDS::Previous(KrdDO*) {
    if (!m_pCursor) {
        return nullptr;
    }
    if (m_pCursor->IsForward()) {
        m_pCursor->ToggleDirection();
    }
    // The position is 1-based and the index 0-based: at position 3, Next asks for index 3 (the
    // fourth item) and Previous for index 1 (the second).
    return m_pCursor->TakeCurrent(m_pCursor->GetPosition() - 2);
}

std::unique_ptr<KrdDO> KrdDSListDS::FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                               bool in_bAllowLast) {
    return m_pCursor ? m_pCursor->SeekTo(in_Name, in_lLow, in_lHigh, false, in_bAllowLast)
                     : nullptr;
}

// The two bounds are ignored; the cursor gets the object alone.
std::unique_ptr<KrdDO> KrdDSListDS::FindLike(const KrdDO& in_Object, int, int) {
    return m_pCursor ? m_pCursor->OnChange(in_Object, KrdDSListCursor::kEventFindLike) : nullptr;
}

std::unique_ptr<KrdDO> KrdDSListDS::OnEvent(int in_lCode, KrdDO* in_pObject) {
    return m_pCursor ? m_pCursor->HandleEvent(in_lCode, in_pObject) : nullptr;
}

bool KrdDSListDS::HasCursor() {
    // KrdDSWalker reads this answer to let the list bisect itself, through OnEvent and GetPending,
    // rather than probe it by position.
    return true;
}

std::unique_ptr<KrdDO> KrdDSListDS::GetPending() {
    return m_pCursor ? m_pCursor->NextProbeItem() : nullptr;
}

std::unique_ptr<KrdDO> KrdDSListDS::GoTo(std::uint32_t in_lPosition) {
    // Position 0 names no item and would become index -1 below.
    if (!m_pCursor || in_lPosition == 0) {
        return nullptr;
    }
    return m_pCursor->GoTo(static_cast<int>(in_lPosition) - 1);
}

std::uint32_t KrdDSListDS::GetCount(int* io_pFirst, int* io_pSecond) {
    if (!m_pCursor) {
        return 0;
    }
    // Either output may be null; without a cursor both are left as they were.
    if (io_pFirst != nullptr) {
        *io_pFirst = static_cast<int>(m_pCursor->GetFirstSum());
    }
    if (io_pSecond != nullptr) {
        *io_pSecond = static_cast<int>(m_pCursor->GetSecondSum());
    }
    return static_cast<std::uint32_t>(m_pCursor->GetTotal());
}

std::unique_ptr<KrdDO> KrdDSListDS::First() {
    if (!m_pCursor) {
        return nullptr;
    }
    m_pCursor->SetDirection(true);
    m_pCursor->SortSources();
    return m_pCursor->TakeCurrent(0);
}

std::unique_ptr<KrdDO> KrdDSListDS::Last() {
    if (!m_pCursor) {
        return nullptr;
    }
    // A list cut to the scope's maximum number of hits ends at its last counted item, which
    // is found by position rather than from the end of the sources.
    if (m_pCursor->IsClamped()) {
        return m_pCursor->GoTo(m_pCursor->GetTotal() - 1);
    }
    m_pCursor->SetDirection(false);
    m_pCursor->SortSources();
    return m_pCursor->TakeCurrent(m_pCursor->GetTotal() - 1);
}

bool KrdDSListDS::RemoveCurrent(KrdDO&) {
    return false;
}

std::uint32_t KrdDSListDS::GetPosition() {
    return m_pCursor ? static_cast<std::uint32_t>(m_pCursor->GetPosition()) : 0;
}
