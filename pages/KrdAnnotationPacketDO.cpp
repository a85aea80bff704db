#include "pages/KrdAnnotationPacketDO.h"

#include "datamodel/KrdDOType.h"

KrdAnnotationPacketDO::KrdAnnotationPacketDO() {
    m_lDOType = KrdDOType::kAnnotationPacket;
    m_lChildDSType = KrdDSType::kPacketEntries;
}

KrdAnnotationPacketDO::KrdAnnotationPacketDO(const KrdAnnotationPacketDO& in_Other) = default;

KrdAnnotationPacketDO::~KrdAnnotationPacketDO() = default;

std::unique_ptr<KrdDO> KrdAnnotationPacketDO::Clone() const {
    return std::make_unique<KrdAnnotationPacketDO>(*this);
}
