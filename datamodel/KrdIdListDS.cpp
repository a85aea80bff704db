/*
 * Turns an array of ids into media objects on demand. SetSource decodes the ids, and First, Last,
 * Next, Previous and the bisection all reach an item through GoTo, which sets the position and
 * then looks the record up in the table. An id with the flag bit takes a detour: FindByMediaDBID
 * picks a media object and MediaDBObject wraps it in a new record. Nothing is cached, so each
 * visit reads the table again and moves its cursor. Searches move the list's position too, except
 * FindByName with a media type, which works on the table alone.
 */
#include "datamodel/KrdIdListDS.h"

#include <algorithm>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdListedMedia.h"
#include "datamodel/KrdMediaDBRecord.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "platform/ByteOrder.h"
#include "storage/KrdTable.h"

namespace {

const char* const kMediaTag = "MEDIA";
const char* const kMediaDBIDTag = "MEDIADBID";
const char* const kIDField = "ID";
const char* const kNameSortField = "NAMESORT";

constexpr std::size_t kIdBytes = 4;

}  // namespace

KrdIdListDS::KrdIdListDS(int in_lDSType) : KrdListDS(in_lDSType) {}

KrdIdListDS::~KrdIdListDS() = default;

void KrdIdListDS::SetSource(std::uint32_t in_lCount, std::span<const std::uint8_t> in_IdBytes) {
    // The division drops a trailing part of an id: a count of 5 with 10 bytes gives min(5, 2) = 2
    // ids. A 0 among the ids is kept as an item here and does not end the list.
    const std::size_t lCount = std::min<std::size_t>(in_lCount, in_IdBytes.size() / kIdBytes);
    m_Ids.assign(lCount, 0);
    for (std::size_t i = 0; i < lCount; ++i) {
        m_Ids[i] = plat::LoadLe32(in_IdBytes, i * kIdBytes);
    }
    m_lPosition = 1;
}

void KrdIdListDS::SetSortKind(int in_lSortKind) {
    m_lSortKind = in_lSortKind;
}

void KrdIdListDS::SetMediaType(KrdMediaType in_MediaType) {
    m_MediaType = in_MediaType;
}

std::unique_ptr<KrdDO> KrdIdListDS::WithSortKind(std::unique_ptr<KrdDO> in_pObject) const {
    // A null object also ends up here; the cast then gives null, so a failed lookup passes through
    // as none.
    if (auto* pMedia = dynamic_cast<KrdListedMedia*>(in_pObject.get())) {
        pMedia->SetSortKind(m_lSortKind);
    }
    return in_pObject;
}

std::unique_ptr<KrdDO> KrdIdListDS::MediaDBObject(std::uint32_t in_lNumber,
                                                  std::unique_ptr<KrdDO> in_pHolder) const {
    // The media-table record of that number, listing no children of its own.
    std::unique_ptr<KrdDO> pRecord = KrdFactory().CreateDO(KrdDOType::kMediaDB);
    auto* pMedia = dynamic_cast<KrdListedMedia*>(pRecord.get());
    auto* pMediaDB = dynamic_cast<KrdMediaDBRecord*>(pRecord.get());
    if (pMedia == nullptr || pMediaDB == nullptr) {
        return nullptr;
    }
    pRecord->SetID(KrdDOID(in_lNumber));
    pRecord->SetChildDSType(0);
    pMedia->SetSortKind(m_lSortKind);
    // The holder is dereferenced unchecked, so the caller must have tested it, as GoTo does. It is
    // destroyed when this method returns.
    pMediaDB->AttachMediaDO(*in_pHolder);
    return pRecord;
}

bool KrdIdListDS::UpdateDO(KrdDO&) {
    return false;
}

std::unique_ptr<KrdDO> KrdIdListDS::GoTo(std::uint32_t in_lPosition) {
    if (in_lPosition == 0 || in_lPosition > GetIdCount()) {
        return nullptr;
    }
    // The position moves before the lookup, so an id whose record is missing still becomes the
    // position. Next can then step past it, but a null answer from Next does not by itself mean
    // the end.
    m_lPosition = in_lPosition;
    const std::uint32_t lId = m_Ids[in_lPosition - 1];
    if ((lId & kMediaDBFlag) != 0) {
        // Clearing the flag leaves the number: 0x80000007 becomes 7.
        const std::uint32_t lNumber = lId & ~kMediaDBFlag;
        std::unique_ptr<KrdDO> pHolder = GetDOByMediaDBID(lNumber);
        return pHolder ? MediaDBObject(lNumber, std::move(pHolder)) : nullptr;
    }
    return WithSortKind(GetDOByID(KrdDOID(lId)));
}

std::unique_ptr<KrdDO> KrdIdListDS::Next(KrdDO*) {
    if (m_lPosition >= GetIdCount()) {
        return nullptr;
    }
    return GoTo(m_lPosition + 1);
}

std::unique_ptr<KrdDO> KrdIdListDS::Previous(KrdDO*) {
    if (m_lPosition <= 1 || m_Ids.empty()) {
        return nullptr;
    }
    return GoTo(m_lPosition - 1);
}

std::unique_ptr<KrdDO> KrdIdListDS::First() {
    return GoTo(1);
}

std::unique_ptr<KrdDO> KrdIdListDS::Last() {
    return GoTo(GetIdCount());
}

std::uint32_t KrdIdListDS::GetCount(int* io_pFirst, int* io_pSecond) {
    const int lCount = static_cast<int>(GetIdCount());
    ReportFurtherCounts(io_pFirst, io_pSecond, lCount, lCount);
    return GetIdCount();
}

bool KrdIdListDS::RemoveCurrent(KrdDO&) {
    return false;
}

std::uint32_t KrdIdListDS::GetPosition() {
    return m_lPosition;
}

std::unique_ptr<KrdDO> KrdIdListDS::Bisect(int in_lLow, int in_lHigh,
                                           const std::function<bool(const KrdDO&)>& in_IsAfter) {
    const int lCount = static_cast<int>(GetIdCount());
    // In an empty list both bounds become 0, and the check below then answers none without calling
    // GoTo.
    int lLow = std::min(in_lLow > 0 ? in_lLow : 1, lCount);
    int lHigh = std::min(in_lHigh > 0 ? in_lHigh : lCount, lCount);
    std::unique_ptr<KrdDO> pLow = lLow > 0 ? GoTo(static_cast<std::uint32_t>(lLow)) : nullptr;
    if (!pLow) {
        return nullptr;
    }
    if (!in_IsAfter(*pLow)) {
        return pLow;
    }
    // From here on the item at lLow is known to be passed, while lHigh is the answer unless an
    // earlier one is found. With apple, banana, delta, fig, grape and the name "cat", the bounds
    // go 1..5, 1..3, 2..3, and item 3, delta, is the answer.
    while (lLow + 1 < lHigh) {
        const int lMiddle = lLow + (lHigh - lLow) / 2;
        std::unique_ptr<KrdDO> pMiddle = GoTo(static_cast<std::uint32_t>(lMiddle));
        // An item whose record is gone cannot be passed over safely: the search narrows to it.
        if (pMiddle && in_IsAfter(*pMiddle)) {
            lLow = lMiddle;
        } else {
            lHigh = lMiddle;
        }
    }
    // The last probe may have left the position on an earlier item, so the answer is fetched
    // again, which also makes it the position.
    return GoTo(static_cast<std::uint32_t>(lHigh));
}

std::unique_ptr<KrdDO> KrdIdListDS::FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                               bool) {
    // This branch ignores the bounds and the ids. The tag orders by media type first, so a name
    // after the type's last key can land on a record of the next type.
    if (m_MediaType != KrdMediaType::kUndefined) {
        KrdTable* pTable = GetTable();
        if (pTable == nullptr) {
            return nullptr;
        }
        // A seek that finds no exact key leaves the table on the first key after the searched
        // one, or at the end: the nearest item is the answer either way.
        static_cast<void>(pTable->SeekByteString(StoredMediaType(m_MediaType).GetValue(),
                                                 ToLowerText(in_Name), kMediaTag, true));
        if (pTable->IsEof()) {
            if (pTable->Bottom(kMediaTag) != 0) {
                return nullptr;
            }
        } else if (pTable->IsBof() && pTable->Top(kMediaTag) != 0) {
            return nullptr;
        }
        return MakeCurrentDO();
    }
    wstring name = in_Name;
    NormaliseText(name, 255);
    return Bisect(in_lLow, in_lHigh, [&name](const KrdDO& in_Item) {
        wstring key;
        // Strictly greater, so an equal key stops the search at the first of several items sharing
        // it.
        return name.compare(in_Item.GetSortKey(key)) > 0;
    });
}

std::unique_ptr<KrdDO> KrdIdListDS::FindLike(const KrdDO& in_Object, int in_lLow, int in_lHigh) {
    return Bisect(in_lLow, in_lHigh, [&in_Object](const KrdDO& in_Item) {
        return in_Object.Compare(in_Item, true) == kDOAfter;
    });
}

std::unique_ptr<KrdDO> KrdIdListDS::GetDOByMediaDBID(std::uint32_t in_lNumber) {
    // GoTo resolves flagged ids through this virtual method, so an override also changes what
    // walks and bisections show.
    return FindByMediaDBID(in_lNumber, kMediaDBIDTag, true);
}

std::unique_ptr<KrdDO> KrdIdListDS::FindByMediaDBID(std::uint32_t in_lNumber, const char* in_pTag,
                                                    bool in_bLowestNameSort) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return nullptr;
    }
    if (pTable->SeekUInt32(in_lNumber, in_pTag, true) != 0) {
        // The second seek answers for this one: a table that cannot move finds no key.
        static_cast<void>(pTable->Top(in_pTag));
        if (pTable->SeekUInt32(in_lNumber, in_pTag, true) != 0) {
            return nullptr;
        }
    }
    std::uint32_t lID = 0;
    if (pTable->GetUInt32(kIDField, lID) != 0) {
        return nullptr;
    }
    if (in_bLowestNameSort && pTable->HasField(kNameSortField)) {
        // A sort name that cannot be read never wins: the first readable one takes its place.
        wstring lowest;
        bool bHaveLowest = pTable->GetString(kNameSortField, lowest) == 0;
        // Passing false continues to the next record with the same key. For number 7 with records
        // 3 "cherry" and 5 "aaa", lID goes from 3 to 5. The strict comparison keeps the earlier
        // record on a tie.
        while (pTable->SeekUInt32(in_lNumber, in_pTag, false) == 0) {
            wstring nameSort;
            std::uint32_t lOtherID = 0;
            if (pTable->GetString(kNameSortField, nameSort) == 0 &&
                (!bHaveLowest || nameSort < lowest) && pTable->GetUInt32(kIDField, lOtherID) == 0) {
                lowest = nameSort;
                lID = lOtherID;
                bHaveLowest = true;
            }
        }
    }
    // The loop has moved the table's cursor past the chosen record, so the object is fetched by
    // the remembered ID.
    return GetDOByID(KrdDOID(lID));
}

std::uint32_t KrdIdListDS::PositionOf(std::uint32_t in_lId) const {
    const std::uint32_t lCount = GetIdCount();
    // SetPosition accepts any value, so the start is forced into the list. The inner max keeps the
    // upper limit at 1 for an empty list, since std::clamp requires low <= high.
    const std::uint32_t lFrom = std::clamp<std::uint32_t>(m_lPosition, 1, std::max(lCount, 1u));
    for (std::uint32_t i = lFrom; i <= lCount; ++i) {
        if (m_Ids[i - 1] == in_lId) {
            return i;
        }
    }
    for (std::uint32_t i = 1; i < lFrom && i <= lCount; ++i) {
        if (m_Ids[i - 1] == in_lId) {
            return i;
        }
    }
    return 0;
}
