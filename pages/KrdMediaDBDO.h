// KrdMediaDBDO: a record of the library's media database (DO type 10).
#pragma once

#include "pages/KrdMediaDO.h"

class KrdMediaDBDO : public KrdMediaDO {
public:
    KrdMediaDBDO();
    KrdMediaDBDO(const KrdMediaDBDO& in_Other);
    ~KrdMediaDBDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
};
