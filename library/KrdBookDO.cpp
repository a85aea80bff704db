#include "library/KrdBookDO.h"

#include "datamodel/KrdDOType.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryNames.h"
#include "library/KrdQLBook.h"
#include "storage/KrdTable.h"

KrdBookDO::KrdBookDO() {
    m_lDOType = KrdDOType::kBook;
    m_lChildDSType = KrdDSType::kChildren;
}

KrdBookDO::KrdBookDO(const KrdBookDO& in_Other)
    : KrdHierarchicalDO(in_Other),
      m_pOwner(in_Other.m_pOwner),
      m_pBookID(in_Other.m_pBookID ? in_Other.m_pBookID->Clone() : nullptr),
      m_pShelfEntryID(in_Other.m_pShelfEntryID ? in_Other.m_pShelfEntryID->Clone() : nullptr),
      m_lStoredStatus(in_Other.m_lStoredStatus) {}

KrdBookDO::~KrdBookDO() = default;

std::unique_ptr<KrdDO> KrdBookDO::Clone() const {
    return std::make_unique<KrdBookDO>(*this);
}

void KrdBookDO::SetOwner(KrdDSFactory* in_pOwner) {
    m_pOwner = in_pOwner;
}

bool KrdBookDO::ReadRecord(KrdTable& io_Table) {
    KrdHierarchicalDO::ReadRecord(io_Table);
    std::uint32_t lID = 0;
    if (io_Table.GetUInt32("ID", lID) == 0) {
        m_pBookID = std::make_unique<KrdBookID>(lID);
    }
    std::uint8_t status = 0;
    if (io_Table.HasField("BOOKSTAT") && io_Table.GetBytes("BOOKSTAT", &status, 1) == 1) {
        m_lStoredStatus = status;
    }
    return true;
}

KrdDOID* KrdBookDO::GetID(const wstring* in_pWhich, bool in_bCreate) {
    if (in_pWhich == nullptr) {
        return m_pBookID.get();
    }
    if (*in_pWhich == BookcaseTableName) {
        if (!m_pShelfEntryID && in_bCreate) {
            m_pShelfEntryID = std::make_unique<KrdBookShelfID>(kNoDOID);
        }
        return m_pShelfEntryID.get();
    }
    if (!m_pBookID && in_bCreate) {
        m_pBookID = std::make_unique<KrdBookID>(kNoDOID);
    }
    return m_pBookID.get();
}

bool KrdBookDO::SetID(const KrdDOID& in_ID) {
    if (dynamic_cast<const KrdBookID*>(&in_ID) == nullptr) {
        return false;
    }
    m_pBookID = in_ID.Clone();
    return true;
}

KrdDOID* KrdBookDO::GetBookID() {
    return m_pBookID.get();
}

KrdQLBook* KrdBookDO::GetBook() {
    auto* pLibrary = dynamic_cast<KrdLibrary*>(m_pOwner);
    if (pLibrary == nullptr || !m_pBookID) {
        return nullptr;
    }
    return pLibrary->GetBook(m_pBookID->GetValue());
}

bool KrdBookDO::IsAttributesLoaded() {
    KrdQLBook* pBook = GetBook();
    return pBook != nullptr && pBook->IsAttributesLoaded();
}
