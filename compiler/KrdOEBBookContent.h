// KrdOEBBookContent: the content of an Open eBook package.
#pragma once

#include "compiler/KrdBookContent.h"

class KrdOEBBookContent : public KrdBookContent {
public:
    KrdOEBBookContent();
    ~KrdOEBBookContent() override;
};
