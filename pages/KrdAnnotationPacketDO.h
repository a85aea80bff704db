// KrdAnnotationPacketDO: a packet of annotations (DO type 15): the user's own notes or a set
// imported from elsewhere. Made with no owner.
#pragma once

#include "pages/KrdMediaDO.h"

class KrdAnnotationPacketDO : public KrdMediaDO {
public:
    KrdAnnotationPacketDO();
    KrdAnnotationPacketDO(const KrdAnnotationPacketDO& in_Other);
    ~KrdAnnotationPacketDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
};
