#include "pages/KrdUrlMediaDO.h"

#include "datamodel/KrdDOType.h"

KrdUrlMediaDO::KrdUrlMediaDO() {
    m_lDOType = KrdDOType::kUrlMedia;
    m_lChildDSType = KrdDSType::kNone;
}

KrdUrlMediaDO::KrdUrlMediaDO(const KrdUrlMediaDO& in_Other) = default;

KrdUrlMediaDO::~KrdUrlMediaDO() = default;

std::unique_ptr<KrdDO> KrdUrlMediaDO::Clone() const {
    return std::make_unique<KrdUrlMediaDO>(*this);
}

void KrdUrlMediaDO::SetOwner(KrdDSFactory* in_pOwner) {
    m_pOwner = in_pOwner;
}

bool KrdUrlMediaDO::PrepareRemoval() {
    return GetDOType() != KrdDOType::kLocalUrlMedia;
}
