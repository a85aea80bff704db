#include "pages/KrdQLMediaDO.h"

#include "datamodel/KrdDOType.h"
#include "library/KrdBook.h"
#include "storage/KrdTable.h"

KrdQLMediaDO::KrdQLMediaDO() {
    m_lDOType = KrdDOType::kQLMedia;
    m_lChildDSType = KrdDSType::kBookTree;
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
    return true;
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
