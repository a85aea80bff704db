/*
 * Holds a plain list of borrowed handler pointers and supplies neutral default answers that an
 * engine's control can override.
 */
#include "search/KrdQryControl.h"

#include <algorithm>

KrdQryControl::KrdQryControl() = default;

KrdQryControl::~KrdQryControl() {
    m_Handlers.clear();
}

void KrdQryControl::SetCompiler(KrdCompiler*) {}

std::size_t KrdQryControl::RegisterHandler(KrdQryHandler* in_pHandler) {
    // No duplicate check: a handler registered twice gets two entries, and one unregister removes
    // both.
    m_Handlers.push_back(in_pHandler);
    return m_Handlers.size();
}

void KrdQryControl::UnregisterHandler(KrdQryHandler* in_pHandler) {
    std::erase(m_Handlers, in_pHandler);
}

bool KrdQryControl::IsHandlerRegistered(const KrdQryHandler* in_pHandler) const {
    return std::find(m_Handlers.begin(), m_Handlers.end(), in_pHandler) != m_Handlers.end();
}

bool KrdQryControl::PatchStyleZones(KrdBook*) {
    return true;
}
