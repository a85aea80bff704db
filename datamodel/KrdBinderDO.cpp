#include "datamodel/KrdBinderDO.h"

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdIdentityField.h"
#include "storage/KrdTable.h"

KrdBinderDO::KrdBinderDO() {
    m_lDOType = KrdDOType::kBinder;
    m_lChildDSType = KrdDSType::kBriefcase;
}

KrdBinderDO::KrdBinderDO(const KrdBinderDO& in_Other)
    : KrdHierarchicalDO(in_Other),
      m_pID(in_Other.m_pID ? in_Other.m_pID->Clone() : nullptr),
      m_Description(in_Other.m_Description) {}

KrdBinderDO::~KrdBinderDO() = default;

int KrdBinderDO::GetReserved() const {
    return 0;
}

std::unique_ptr<KrdDO> KrdBinderDO::Clone() const {
    return std::make_unique<KrdBinderDO>(*this);
}

bool KrdBinderDO::IsSame(const KrdDO& in_Other) const {
    const auto* pOther = dynamic_cast<const KrdBinderDO*>(&in_Other);
    return pOther != nullptr && m_pID && pOther->m_pID &&
           m_pID->GetValue() == pOther->m_pID->GetValue() && KrdHierarchicalDO::IsSame(in_Other);
}

void KrdBinderDO::SetOwner(KrdDSFactory*) {}

bool KrdBinderDO::ReadRecord(KrdTable& io_Table) {
    // A failed read leaves the default (a field this table lacks reads as empty or 0), but an
    // identity that cannot be read fails the read: the object would take another identity.
    std::uint32_t lID = 0;
    if (!ReadIdentity(io_Table, "ID", lID)) {
        return false;
    }
    m_pID = std::make_unique<KrdBinderID>(lID);
    static_cast<void>(io_Table.GetString("DESCRIPT", m_Description));
    return KrdHierarchicalDO::ReadRecord(io_Table);
}

bool KrdBinderDO::WriteRecord(KrdTable& io_Table) {
    if (!m_pID) {
        // A table without an ID field gives the object ID 0; one that cannot be read fails.
        std::uint32_t lID = 0;
        if (!ReadIdentity(io_Table, "ID", lID)) {
            return false;
        }
        m_pID = std::make_unique<KrdBinderID>(lID);
    }
    // The tree fields are the tree data source's.
    return StoreString(io_Table, "DESCRIPT", m_Description) && KrdDO::WriteRecord(io_Table);
}

KrdDOID* KrdBinderDO::GetID(const wstring*, bool in_bCreate) {
    if (!m_pID && in_bCreate) {
        m_pID = std::make_unique<KrdBinderID>(kNoDOID);
    }
    return m_pID.get();
}

bool KrdBinderDO::SetID(const KrdDOID& in_ID) {
    if (dynamic_cast<const KrdBinderID*>(&in_ID) == nullptr) {
        return false;
    }
    m_pID = std::make_unique<KrdBinderID>(in_ID.GetValue());
    return true;
}

KrdDOID* KrdBinderDO::GetBookID() {
    return nullptr;
}

wstring& KrdBinderDO::GetQueryValue(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}
