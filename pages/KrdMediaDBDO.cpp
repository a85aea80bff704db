#include "pages/KrdMediaDBDO.h"

#include "datamodel/KrdDOType.h"

KrdMediaDBDO::KrdMediaDBDO() {
    m_lDOType = KrdDOType::kMediaDB;
    m_lChildDSType = KrdDSType::kSequential;
}

KrdMediaDBDO::KrdMediaDBDO(const KrdMediaDBDO& in_Other) = default;

KrdMediaDBDO::~KrdMediaDBDO() = default;

std::unique_ptr<KrdDO> KrdMediaDBDO::Clone() const {
    return std::make_unique<KrdMediaDBDO>(*this);
}
