#include "pages/KrdAnnotationDO.h"

#include "datamodel/KrdDOType.h"
#include "storage/KrdTable.h"

namespace {

const wstring kBriefcaseTableName = u"briefcase";

}  // namespace

KrdAnnotationDO::KrdAnnotationDO() {
    m_lDOType = KrdDOType::kAnnotation;
    m_lChildDSType = KrdDSType::kChildren;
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
