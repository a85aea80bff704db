// KrdQLBookContent: the content of a book source in the product's own format.
#pragma once

#include "compiler/KrdBookContent.h"

class KrdQLBookContent : public KrdBookContent {
public:
    KrdQLBookContent();
    ~KrdQLBookContent() override;
};
