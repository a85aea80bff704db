#include "pages/KrdQLMediaDO.h"

#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "library/KrdBook.h"
#include "storage/KrdTable.h"

namespace {

const char* const kPlacementField = "MOTYPE";
const char* const kMediaTypeField = "MEDIATYP";
const char* const kMediaDBField = "MEDIADBID";
const char* const kIDTag = "ID";
const char* const kParentField = "PARENTID";

// The parent of a root object, and the parent of an item kept outside the tree.
constexpr std::uint32_t kRootParent = 0;
constexpr std::uint32_t kOutsideTree = 0xFFFFFFFFu;

}  // namespace

KrdQLMediaDO::KrdQLMediaDO() {
    m_lDOType = KrdDOType::kQLMedia;
    m_lChildDSType = KrdDSType::kBookTree;
}

KrdQLMediaDO::KrdQLMediaDO(KrdBook* in_pBook, const KrdLocalMOID& in_ID) : KrdQLMediaDO() {
    m_pOwner = in_pBook;
    SetLocalID(in_ID.Clone());
    if (in_pBook == nullptr) {
        return;
    }
    std::unique_ptr<KrdTable> pTree = in_pBook->OpenTreeTable(0);
    if (pTree && pTree->SeekUInt32(in_ID.GetValue(), kIDTag, true) == 0) {
        ReadRecord(*pTree);
    }
}

KrdQLMediaDO::KrdQLMediaDO(const KrdQLMediaDO& in_Other) = default;

KrdQLMediaDO::~KrdQLMediaDO() = default;

std::unique_ptr<KrdDO> KrdQLMediaDO::Clone() const {
    return std::make_unique<KrdQLMediaDO>(*this);
}

void KrdQLMediaDO::SetOwner(KrdDSFactory* in_pOwner) {
    m_pOwner = in_pOwner;
}

bool KrdQLMediaDO::ReadRecord(KrdTable& io_Table) {
    KrdMediaDO::ReadRecord(io_Table);
    std::uint32_t lID = 0;
    if (io_Table.GetUInt32("ID", lID) == 0) {
        SetLocalID(std::make_unique<KrdLocalMOID>(lID));
    }
    char cPlacement = 0;
    if (io_Table.HasField(kPlacementField) && io_Table.GetChar(kPlacementField, cPlacement) == 0) {
        SetPlacement(static_cast<std::uint8_t>(cPlacement));
    }
    char cMediaType = 0;
    if (io_Table.HasField(kMediaTypeField) && io_Table.GetChar(kMediaTypeField, cMediaType) == 0) {
        SetMediaType(static_cast<std::uint8_t>(cMediaType));
    }
    m_lMediaDBID = 0;
    if (io_Table.HasField(kMediaDBField)) {
        io_Table.GetUInt32(kMediaDBField, m_lMediaDBID);
    }
    return true;
}

bool KrdQLMediaDO::WriteRecord(KrdTable& io_Table) {
    if (io_Table.HasField(kPlacementField)) {
        io_Table.AssignByte(kPlacementField, GetPlacement());
    }
    return KrdMediaDO::WriteRecord(io_Table);
}

bool KrdQLMediaDO::SetID(const KrdDOID& in_ID) {
    if (dynamic_cast<const KrdLocalMOID*>(&in_ID) == nullptr) {
        return false;
    }
    SetLocalID(in_ID.Clone());
    return true;
}

KrdBookDO* KrdQLMediaDO::GetBookDO() {
    auto* pBook = dynamic_cast<KrdBook*>(m_pOwner);
    return pBook != nullptr ? pBook->GetBookDO() : nullptr;
}

std::vector<std::uint32_t> KrdQLMediaDO::GetAncestorIDs() const {
    std::vector<std::uint32_t> ancestors;
    auto* pBook = dynamic_cast<KrdBook*>(m_pOwner);
    const KrdDOID* pParent = GetParentID();
    if (pBook == nullptr || pParent == nullptr) {
        return ancestors;
    }
    std::unique_ptr<KrdTable> pTree = pBook->OpenTreeTable(0);
    if (!pTree) {
        return ancestors;
    }
    const std::int32_t lBound = pTree->GetRecordCount();
    std::uint32_t lParent = pParent->GetValue();
    while (lParent != kRootParent && lParent != kOutsideTree &&
           static_cast<std::int32_t>(ancestors.size()) < lBound &&
           pTree->SeekUInt32(lParent, kIDTag, true) == 0) {
        ancestors.push_back(lParent);
        if (pTree->GetUInt32(kParentField, lParent) != 0) {
            break;
        }
    }
    return ancestors;
}

std::uint16_t KrdQLMediaDO::GetTreeLevel() const {
    const std::size_t lCount = GetAncestorIDs().size();
    return static_cast<std::uint16_t>(lCount == 0 ? 1 : lCount);
}

std::unique_ptr<KrdQLMediaDO> KrdQLMediaDO::GetAncestorAtLevel(std::uint16_t in_wLevel) const {
    auto* pBook = dynamic_cast<KrdBook*>(m_pOwner);
    const std::vector<std::uint32_t> ancestors = GetAncestorIDs();
    const std::size_t lOwnLevel = ancestors.empty() ? 1 : ancestors.size();
    if (in_wLevel >= lOwnLevel) {
        return nullptr;
    }
    for (std::size_t i = 0; i < ancestors.size(); ++i) {
        // The ancestor at place i has the ancestors that follow it in the list.
        const std::size_t lAbove = ancestors.size() - 1 - i;
        const std::uint16_t wLevel = static_cast<std::uint16_t>(lAbove == 0 ? 1 : lAbove);
        if (wLevel == in_wLevel) {
            return std::make_unique<KrdQLMediaDO>(pBook, KrdLocalMOID(ancestors[i]));
        }
    }
    return nullptr;
}

wstring& KrdQLMediaDO::GetPageFolderName(wstring& io_Out) const {
    const KrdDOID* pID = GetLocalID();
    const std::uint32_t lID = pID != nullptr ? pID->GetValue() : 0;
    std::string digits = std::to_string(lID % 1000000000u);
    digits.insert(0, 9 - digits.size(), '0');
    io_Out.assign(digits.begin(), digits.begin() + 6);
    io_Out += (lID % 1000u) < 500 ? u'a' : u'b';
    return io_Out;
}

KrdTemplatePrefs* KrdQLMediaDO::GetTemplatePrefs() const {
    auto* pBook = dynamic_cast<KrdBook*>(m_pOwner);
    return pBook != nullptr ? pBook->GetTemplatePrefs() : nullptr;
}

bool KrdQLMediaDO::IsFormatPlayable(std::uint16_t in_wFormat) {
    KrdTemplatePrefs* pSet = GetTemplatePrefs();
    if (pSet == nullptr) {
        return false;
    }
    return pSet->GetOverridePlayable(in_wFormat) || pSet->IsPlayable(in_wFormat);
}

bool KrdQLMediaDO::SetFormatPlayable(std::uint16_t in_wFormat, bool in_bPlayable) {
    KrdTemplatePrefs* pSet = GetTemplatePrefs();
    return pSet != nullptr && pSet->SetOverridePlayable(in_wFormat, in_bPlayable);
}
