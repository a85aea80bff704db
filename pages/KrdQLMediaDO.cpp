#include "pages/KrdQLMediaDO.h"

#include "datamodel/KrdDOType.h"
#include "library/KrdBook.h"
#include "storage/KrdTable.h"

namespace {

const char* const kPlacementField = "MOTYPE";
const char* const kMediaTypeField = "MEDIATYP";

}  // namespace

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
    char cPlacement = 0;
    if (io_Table.HasField(kPlacementField) && io_Table.GetChar(kPlacementField, cPlacement) == 0) {
        SetPlacement(static_cast<std::uint8_t>(cPlacement));
    }
    char cMediaType = 0;
    if (io_Table.HasField(kMediaTypeField) && io_Table.GetChar(kMediaTypeField, cMediaType) == 0) {
        SetMediaType(static_cast<std::uint8_t>(cMediaType));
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
