#include "pages/KrdMediaDBDO.h"

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"

KrdMediaDBDO::KrdMediaDBDO() {
    m_lDOType = KrdDOType::kMediaDB;
    m_lChildDSType = KrdDSType::kSequential;
}

KrdMediaDBDO::KrdMediaDBDO(const KrdDOID& in_ID) : KrdMediaDBDO() {
    SetLocalID(in_ID.Clone());
}

KrdMediaDBDO::KrdMediaDBDO(const KrdMediaDBDO& in_Other)
    : KrdMediaDO(in_Other),
      m_pAttached(in_Other.m_pAttached ? in_Other.m_pAttached->Clone() : nullptr) {}

KrdMediaDBDO::~KrdMediaDBDO() = default;

std::unique_ptr<KrdDO> KrdMediaDBDO::Clone() const {
    return std::make_unique<KrdMediaDBDO>(*this);
}

void KrdMediaDBDO::AttachMediaDO(const KrdDO& in_Holder) {
    m_pAttached = in_Holder.Clone();
    SetName(in_Holder.GetName());
    if (const auto* pMedia = dynamic_cast<const KrdMediaDO*>(&in_Holder)) {
        SetMediaType(pMedia->GetMediaType());
    }
}
