#include "search/KrdQryHandlerVerity.h"

KrdQryHandlerVerity::KrdQryHandlerVerity(KrdBook* in_pBook, KrdQryControl* in_pControl)
    : KrdQryHandler(in_pBook), m_pControl(in_pControl) {}

KrdQryHandlerVerity::~KrdQryHandlerVerity() = default;
