// KrdQLMetaData: the metadata of a book source in the product's own format.
#pragma once

#include "compiler/KrdMetaData.h"

class KrdQLMetaData : public KrdMetaData {
public:
    KrdQLMetaData();
    ~KrdQLMetaData() override;
};
