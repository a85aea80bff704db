// KrdQryControlVerity: the control of the full-text search kit.
#pragma once

#include "search/KrdQryControl.h"

class KrdQryControlVerity : public KrdQryControl {
public:
    KrdQryControlVerity();
    ~KrdQryControlVerity() override;
};
