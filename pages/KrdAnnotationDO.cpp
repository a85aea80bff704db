#include "pages/KrdAnnotationDO.h"

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "library/KrdBook.h"
#include "library/KrdLibraryKind.h"
#include "storage/KrdTable.h"

namespace {

const wstring kBriefcaseTableName = u"briefcase";

}  // namespace

KrdAnnotationDO::KrdAnnotationDO() {
    m_lDOType = KrdDOType::kAnnotation;
    m_lChildDSType = KrdDSType::kChildren;
}

KrdAnnotationDO::KrdAnnotationDO(KrdBook* in_pBook, const KrdDOID& in_ID) : KrdAnnotationDO() {
    m_pOwner = in_pBook;
    m_pOwnID = std::make_unique<KrdDOID>(in_ID.GetValue());
    wstring path;
    if (in_pBook == nullptr || !in_pBook->GetKindPath(path, KrdLibraryKind::kAnnotationTable,
                                                      KrdPathLocation::kDataOnly, false)) {
        return;
    }
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(in_pBook->GetTableType());
    if (pTable && pTable->Open(path, 0, 0, 0, 1) == 0 &&
        pTable->SeekUInt32(in_ID.GetValue(), "ID", true) == 0) {
        ReadRecord(*pTable);
    }
}

KrdAnnotationDO::KrdAnnotationDO(const KrdAnnotationDO& in_Other)
    : KrdMediaDO(in_Other),
      m_pOwnID(in_Other.m_pOwnID ? in_Other.m_pOwnID->Clone() : nullptr),
      m_pBinderID(in_Other.m_pBinderID ? in_Other.m_pBinderID->Clone() : nullptr) {}

KrdAnnotationDO::~KrdAnnotationDO() = default;

std::unique_ptr<KrdDO> KrdAnnotationDO::Clone() const {
    return std::make_unique<KrdAnnotationDO>(*this);
}

void KrdAnnotationDO::SetOwner(KrdDSFactory* in_pOwner) {
    m_pOwner = in_pOwner;
}

bool KrdAnnotationDO::ReadRecord(KrdTable& io_Table) {
    KrdMediaDO::ReadRecord(io_Table);
    std::uint32_t lID = 0;
    if (io_Table.GetUInt32("ID", lID) == 0) {
        m_pOwnID = std::make_unique<KrdDOID>(lID);
    }
    return true;
}

KrdDOID* KrdAnnotationDO::GetID(const wstring* in_pWhich, bool in_bCreate) {
    if (in_pWhich == nullptr) {
        return m_pOwnID.get();
    }
    std::unique_ptr<KrdDOID>& pID = *in_pWhich == kBriefcaseTableName ? m_pBinderID : m_pOwnID;
    if (!pID && in_bCreate) {
        if (&pID == &m_pBinderID) {
            pID = std::make_unique<KrdBinderID>(kNoDOID);
        } else {
            pID = std::make_unique<KrdDOID>(kNoDOID);
        }
    }
    return pID.get();
}

bool KrdAnnotationDO::SetID(const KrdDOID& in_ID) {
    m_pOwnID = std::make_unique<KrdDOID>(in_ID.GetValue());
    return true;
}

bool KrdAnnotationDO::PrepareRemoval() {
    return false;
}
