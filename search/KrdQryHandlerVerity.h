// KrdQryHandlerVerity: the full-text query handler of a book, over the full-text control
// (borrowed).
#pragma once

#include "search/KrdQryHandler.h"

class KrdQryControl;

class KrdQryHandlerVerity : public KrdQryHandler {
public:
    KrdQryHandlerVerity(KrdBook* in_pBook, KrdQryControl* in_pControl);
    ~KrdQryHandlerVerity() override;

    KrdQryControl* GetControl() const { return m_pControl; }

private:
    KrdQryControl* m_pControl;
};
