#include "search/KrdQryHandler.h"

KrdQryHandler::KrdQryHandler(KrdBook* in_pBook) : m_pBook(in_pBook) {}

KrdQryHandler::~KrdQryHandler() = default;
