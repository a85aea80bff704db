#include "pages/KrdQLMediaUpdateDO.h"

#include "datamodel/KrdDOType.h"

KrdQLMediaUpdateDO::KrdQLMediaUpdateDO() {
    m_lDOType = KrdDOType::kQLMediaUpdate;
}

KrdQLMediaUpdateDO::KrdQLMediaUpdateDO(const KrdQLMediaDO& in_Media) : KrdQLMediaDO(in_Media) {
    m_lDOType = KrdDOType::kQLMediaUpdate;
    m_lChildDSType = KrdDSType::kBookTree;
}

KrdQLMediaUpdateDO::KrdQLMediaUpdateDO(const KrdQLMediaUpdateDO& in_Other) = default;

KrdQLMediaUpdateDO::~KrdQLMediaUpdateDO() = default;

std::unique_ptr<KrdDO> KrdQLMediaUpdateDO::Clone() const {
    return std::make_unique<KrdQLMediaUpdateDO>(*this);
}
