/*
 * Presents the records that share one tag key as a list, by seeking that key in the table again
 * and again. SeekValue carries the rest: counting, the first and last item and the forward step
 * all go through it, and the table's current record is the list's position. The count and the
 * record number of the first match are kept between calls, with -1 for unknown. GetCount and
 * FirstMatchRecord therefore go back to the record at which they found the table.
 */
#include "datamodel/KrdTagValueListDS.h"

#include "datamodel/KrdDO.h"
#include "storage/KrdTable.h"

KrdTagValueListDS::KrdTagValueListDS(int in_lDSType) : KrdTagListDS(in_lDSType) {}

KrdTagValueListDS::~KrdTagValueListDS() = default;

void KrdTagValueListDS::SetKey(std::uint32_t in_lValue, std::int32_t in_lSecond, int in_lKind) {
    m_lKeyValue = in_lValue;
    m_lSecondKey = in_lSecond;
    m_lKeyKind = in_lKind;
    m_lCachedCount = -1;
    m_lCachedFirstRecord = -1;
}

bool KrdTagValueListDS::SeekValue(bool in_bFromStart) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return false;
    }
    // Only the bits of the key kind take part: 0x12345 read as 16 bits seeks 0x2345, read as 8
    // bits 0x45. An unknown kind ends here, before the table is touched.
    std::uint32_t lNarrowed = 0;
    switch (m_lKeyKind) {
        case kKeyKind32:
            lNarrowed = m_lKeyValue;
            break;
        case kKeyKind16:
            lNarrowed = m_lKeyValue & 0xFFFFu;
            break;
        case kKeyKind8:
            lNarrowed = m_lKeyValue & 0xFFu;
            break;
        default:
            return false;
    }
    const char* pTag = GetTagName();
    if (m_lSecondKey != kNoSecondKey) {
        return pTable->SeekInt32Pair(static_cast<std::int32_t>(lNarrowed), m_lSecondKey, pTag,
                                     in_bFromStart) == 0;
    }
    switch (m_lKeyKind) {
        case kKeyKind32:
            return pTable->SeekUInt32(lNarrowed, pTag, in_bFromStart) == 0;
        case kKeyKind16:
            // The 16-bit key is sought as a signed number, so 0xFFFF becomes -1.
            return pTable->SeekInt16(static_cast<std::int16_t>(lNarrowed), pTag, in_bFromStart) ==
                   0;
        // Only the 8-bit kind can get here, since the first switch returned for unknown kinds.
        default:
            return pTable->SeekByte(static_cast<std::uint8_t>(lNarrowed), pTag, in_bFromStart) == 0;
    }
}

std::int32_t KrdTagValueListDS::FirstMatchRecord() {
    if (m_lCachedFirstRecord != -1) {
        return m_lCachedFirstRecord;
    }
    KrdTable* pTable = GetTable();
    std::int32_t lRecord = pTable->GetRecordNumber();
    if (SeekValue(true)) {
        m_lCachedFirstRecord = pTable->GetRecordNumber();
    }
    // With no match the cache stays -1, so the next call seeks again.
    if (lRecord >= 1 && pTable->GoTo(lRecord) != 0) {
        return -1;  // a step back from where the seek left the table would reach a wrong item
    }
    return m_lCachedFirstRecord;
}

bool KrdTagValueListDS::StepToNeighbour(bool in_bForward) {
    if (in_bForward) {
        return SeekValue(false);
    }
    std::int32_t lFirst = FirstMatchRecord();
    KrdTable* pTable = GetTable();
    // The test against the first match comes before Skip, because Skip follows the tag and would
    // walk on into records with another key.
    return lFirst != -1 && pTable->GetRecordNumber() != lFirst &&
           pTable->Skip(GetTagName(), -1) == 0 && !pTable->IsBof();
}

bool KrdTagValueListDS::Append(KrdDO& io_Object) {
    if (!KrdTagListDS::Append(io_Object)) {
        return false;
    }
    // An unknown count must stay -1: raising it would give 0, which reads as a known count.
    if (m_lCachedCount >= 0) {
        ++m_lCachedCount;
    }
    m_lCachedFirstRecord = -1;
    return true;
}

std::uint32_t KrdTagValueListDS::GetCount(int* io_pFirst, int* io_pSecond) {
    KrdTagListDS::GetCount(io_pFirst, io_pSecond);
    if (m_lCachedCount >= 0) {
        return static_cast<std::uint32_t>(m_lCachedCount);
    }
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return 0;
    }
    std::int32_t lRecord = pTable->GetRecordNumber();
    std::int32_t lCount = 0;
    // Three matches take four seeks; the last one fails and ends the loop.
    for (bool bFound = SeekValue(true); bFound; bFound = SeekValue(false)) {
        ++lCount;
    }
    if (lRecord >= 1) {
        // The count is right either way; a record gone meanwhile cannot be stood on again.
        static_cast<void>(pTable->GoTo(lRecord));
    }
    m_lCachedCount = lCount;
    return static_cast<std::uint32_t>(lCount);
}

std::unique_ptr<KrdDO> KrdTagValueListDS::First() {
    if (KrdDS::GetCount() == 0 || !SeekValue(true)) {
        return nullptr;
    }
    return TakeCurrent();
}

std::unique_ptr<KrdDO> KrdTagValueListDS::Last() {
    if (!SeekValue(true)) {
        return nullptr;
    }
    KrdTable* pTable = GetTable();
    std::int32_t lLast = pTable->GetRecordNumber();
    while (SeekValue(false)) {
        lLast = pTable->GetRecordNumber();
    }
    // The seek that ended the loop found nothing, so the table is put back on the last match
    // before it is read.
    if (pTable->GoTo(lLast) != 0) {
        return nullptr;
    }
    return TakeCurrent();
}

bool KrdTagValueListDS::RemoveCurrent(KrdDO& io_Object) {
    KrdTable* pTable = GetTable();
    // Read before the removal, while the table still stands on the record. With the first match
    // cached as 5, removing record 7 leaves it valid, but removing 3 makes it stale.
    std::int32_t lRecord = pTable != nullptr ? pTable->GetRecordNumber() : -1;
    // Record numbers after the removed one drop at the pack.
    bool bFirstMoves = m_lCachedFirstRecord == -1 || lRecord <= m_lCachedFirstRecord;
    if (!KrdTagListDS::RemoveCurrent(io_Object)) {
        m_lCachedCount = -1;
        m_lCachedFirstRecord = -1;
        return false;
    }
    if (m_lCachedCount > 0) {
        --m_lCachedCount;
    }
    if (bFirstMoves) {
        m_lCachedFirstRecord = -1;
    }
    return true;
}

std::uint32_t KrdTagValueListDS::ReadCurrentID() {
    std::uint32_t lID = 0;
    KrdTable* pTable = GetTable();
    return pTable != nullptr && pTable->GetUInt32("ID", lID) == 0 ? lID : 0;
}
