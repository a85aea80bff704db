// KrdOEBMetaData: the metadata of an Open eBook package.
#pragma once

#include "compiler/KrdMetaData.h"

class KrdOEBMetaData : public KrdMetaData {
public:
    KrdOEBMetaData();
    ~KrdOEBMetaData() override;
};
