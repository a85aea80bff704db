#include "datamodel/KrdMediaIDListDS.h"

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdListedMedia.h"
#include "datamodel/KrdMediaTypeSortKey.h"
#include "foundation/KruNormalise.h"
#include "storage/KrdTable.h"

namespace {

const char* const kFirstCopyMediaDBIDTag = "UMDBID";
const char* const kMediaTypeField = "MEDIATYP";
const char* const kMediaDBIDField = "MEDIADBID";

// The identifier value of an object, or kNoDOID when it has none.
std::uint32_t IdValueOf(const KrdDO& in_Object) {
    // GetID without in_bCreate only reads; the interface is not const.
    KrdDOID* pID = const_cast<KrdDO&>(in_Object).GetID(nullptr, false);
    return pID != nullptr ? pID->GetValue() : kNoDOID;
}

}  // namespace

KrdMediaIDListDS::KrdMediaIDListDS(int in_lDSType) : KrdIdListDS(in_lDSType) {}

KrdMediaIDListDS::~KrdMediaIDListDS() = default;

bool KrdMediaIDListDS::SetTagName(const char* in_pTag) {
    m_TagName.reset();
    if (in_pTag != nullptr) {
        m_TagName.emplace(in_pTag);
    }
    return true;
}

std::unique_ptr<KrdDO> KrdMediaIDListDS::GetDOByMediaDBID(std::uint32_t in_lNumber) {
    return FindByMediaDBID(in_lNumber, kFirstCopyMediaDBIDTag, false);
}

std::unique_ptr<KrdDO> KrdMediaIDListDS::FindByName(const wstring& in_Name, int, int,
                                                    bool in_bAllowLast) {
    KrdTable* pTable = GetTable();
    if (GetIdCount() == 0 || pTable == nullptr) {
        return nullptr;
    }
    wstring key = in_Name;
    NormaliseText(key, 255);
    // A seek that finds no exact key leaves the table on the first key after the searched one,
    // or at the end: what stands there is checked below.
    static_cast<void>(pTable->SeekByteString(StoredMediaType(GetMediaType()).GetValue(), key,
                                             GetTagName(), true));
    char cMediaType = 0;
    const bool bRead = !pTable->IsEof() && pTable->GetChar(kMediaTypeField, cMediaType) == 0;
    if (!bRead || MediaTypeFromStored(static_cast<std::uint8_t>(cMediaType)) != GetMediaType()) {
        if (!in_bAllowLast) {
            return nullptr;
        }
        // The record stood on is of another type: without the step back there is no item.
        const std::int16_t sStepped =
            pTable->IsEof() ? pTable->Bottom(GetTagName()) : pTable->Skip(GetTagName(), -1);
        if (sStepped != 0) {
            return nullptr;
        }
    }
    std::unique_ptr<KrdDO> pObject = MakeCurrentDO();
    if (!pObject) {
        return nullptr;
    }
    std::uint32_t lMediaDBID = 0;
    if (pTable->GetUInt32(kMediaDBIDField, lMediaDBID) != 0) {
        lMediaDBID = 0;
    }
    const std::uint32_t lKey = lMediaDBID != 0 ? (lMediaDBID | kMediaDBFlag) : IdValueOf(*pObject);
    SetPosition(PositionOf(lKey));
    pObject = WithSortKind(std::move(pObject));
    if (lMediaDBID != 0) {
        return MediaDBObject(lMediaDBID, std::move(pObject));
    }
    return pObject;
}

std::unique_ptr<KrdDO> KrdMediaIDListDS::FindLike(const KrdDO& in_Object, int in_lLow,
                                                  int in_lHigh) {
    if (GetSortKind() == kMediaOrder) {
        const auto* pMedia = dynamic_cast<const KrdListedMedia*>(&in_Object);
        if (pMedia == nullptr) {
            return nullptr;
        }
        const int lTheirs = MediaTypeSortKey(pMedia->GetMediaType());
        const int lOurs = MediaTypeSortKey(GetMediaType());
        if (lTheirs < lOurs) {
            return First();
        }
        if (lTheirs > lOurs) {
            return Last();
        }
    }
    wstring sortKey;
    in_Object.GetSortKey(sortKey);
    std::unique_ptr<KrdDO> pFound = FindByName(sortKey, in_lLow, in_lHigh, true);
    const std::uint32_t lWanted = IdValueOf(in_Object);
    const std::uint32_t lFoundAt = GetPosition();
    // A record the list does not hold has no place to walk on from.
    if (!pFound || IdValueOf(*pFound) == lWanted || lFoundAt == 0) {
        return pFound;
    }
    // Items of equal sort keys stand in any order: look along the run for the object itself.
    wstring foundKey;
    pFound->GetSortKey(foundKey);
    for (auto pItem = Next(nullptr); pItem; pItem = Next(nullptr)) {
        wstring itemKey;
        if (pItem->GetSortKey(itemKey) != foundKey) {
            break;
        }
        if (IdValueOf(*pItem) == lWanted) {
            return pItem;
        }
    }
    SetPosition(lFoundAt);
    return pFound;
}
