/*
 * Filters one table by another: records of the full list are walked along the "NAME" tag, and
 * those whose identifier is found in the results table are answered. First and Last place the
 * list's table, Next and Previous seek the given object in it, and WalkToHit then does the
 * stepping for all four. Until OpenIds has created the full list, they answer none.
 */
#include "datamodel/KrdQryIDDS.h"

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdResultHits.h"
#include "datamodel/KrdTagListDS.h"
#include "storage/KrdTable.h"

namespace {

const char* const kNameTag = "NAME";

}  // namespace

KrdQryIDDS::KrdQryIDDS(int in_lDSType) : KrdListDS(in_lDSType) {}

KrdQryIDDS::~KrdQryIDDS() = default;

bool KrdQryIDDS::IsHit(KrdDO& io_Object) {
    // The seek moves the results table only; the full list's table keeps its place, so a walk can
    // test hits between steps.
    return IsResultHit(GetTable(), io_Object);
}

bool KrdQryIDDS::UpdateDO(KrdDO&) {
    return false;
}

std::unique_ptr<KrdDO> KrdQryIDDS::WalkToHit(bool in_bForward, bool in_bIncludeCurrent) {
    KrdTable* pList = m_pMediaTypes ? m_pMediaTypes->GetTable() : nullptr;
    if (pList == nullptr) {
        return nullptr;
    }
    const std::int32_t lStep = in_bForward ? 1 : -1;
    // Stepping off the start record first keeps Next and Previous from answering the object they
    // were given.
    if (!in_bIncludeCurrent && pList->Skip(kNameTag, lStep) != 0) {
        return nullptr;
    }
    // Every step moves one record along the tag, so the walk ends at the list's end.
    while (!pList->IsEof() && !pList->IsBof() && pList->GetRecordNumber() > 0) {
        std::unique_ptr<KrdDO> pObject = m_pMediaTypes->MakeCurrentDO();
        if (pObject && IsHit(*pObject)) {
            return pObject;
        }
        if (pList->Skip(kNameTag, lStep) != 0) {
            return nullptr;
        }
    }
    return nullptr;
}

bool KrdQryIDDS::SeekInList(KrdDO* in_pObject) {
    std::uint32_t lValue = 0;
    KrdTable* pList = m_pMediaTypes ? m_pMediaTypes->GetTable() : nullptr;
    // The order matters: both pointers are tested before use, and ResultValueOf fills lValue
    // before the seek reads it.
    return pList != nullptr && in_pObject != nullptr && ResultValueOf(*in_pObject, lValue) &&
           pList->SeekUInt32(lValue, "ID", true) == 0;
}

std::unique_ptr<KrdDO> KrdQryIDDS::Next(KrdDO* in_pCurrent) {
    return SeekInList(in_pCurrent) ? WalkToHit(true, false) : nullptr;
}

std::unique_ptr<KrdDO> KrdQryIDDS::Previous(KrdDO* in_pCurrent) {
    return SeekInList(in_pCurrent) ? WalkToHit(false, false) : nullptr;
}

std::unique_ptr<KrdDO> KrdQryIDDS::FindByName(const wstring& in_Name, int, int, bool) {
    if (!m_pMediaTypes) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pFound = m_pMediaTypes->FindByName(in_Name, 0, 0, true);
    if (!pFound || IsHit(*pFound)) {
        return pFound;
    }
    // Next seeks pFound again by its identifier, so the walk starts from that record wherever the
    // table stands.
    return Next(pFound.get());
}

std::unique_ptr<KrdDO> KrdQryIDDS::GoTo(std::uint32_t) {
    return nullptr;
}

std::uint32_t KrdQryIDDS::GetCount(int* io_pFirst, int* io_pSecond) {
    if (io_pFirst != nullptr) {
        *io_pFirst = 0;
    }
    if (io_pSecond != nullptr) {
        *io_pSecond = 0;
    }
    return 0;
}

std::unique_ptr<KrdDO> KrdQryIDDS::First() {
    KrdTable* pList = m_pMediaTypes ? m_pMediaTypes->GetTable() : nullptr;
    // The top record may itself be a hit, so it is tested before the first step.
    return pList != nullptr && pList->Top(kNameTag) == 0 ? WalkToHit(true, true) : nullptr;
}

std::unique_ptr<KrdDO> KrdQryIDDS::Last() {
    KrdTable* pList = m_pMediaTypes ? m_pMediaTypes->GetTable() : nullptr;
    return pList != nullptr && pList->Bottom(kNameTag) == 0 ? WalkToHit(false, true) : nullptr;
}

bool KrdQryIDDS::RemoveCurrent(KrdDO& io_Object) {
    KrdTable* pResults = GetTable();
    // Must come before the delete: its seek finds the record to remove, and it is false for a null
    // results table, so pResults can be used below.
    if (!IsHit(io_Object)) {
        return false;
    }
    return pResults->DeleteRecord(-1) == 0 && pResults->Pack() == 0;
}

std::uint32_t KrdQryIDDS::GetPosition() {
    return 0;
}

bool KrdQryIDDS::OpenIds(const wstring& in_Path, int in_lTableKind) {
    m_pMediaTypes = std::make_unique<KrdTagListDS>(KrdDSType::kNoChildren);
    m_pMediaTypes->Open(in_Path, in_lTableKind, 1, KrdDOType::kQryID, true);
    m_pMediaTypes->SetTagName(kNameTag);
    return true;
}
