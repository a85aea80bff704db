/*
 * Keeps a list of addresses it does not own. Register asks Find first, so an address stands in the
 * list at most once.
 */
#include "library/KrdHostObjects.h"

#include <algorithm>

#include "library/KrdHostObject.h"

void KrdHostObjects::Register(KrdHostObject* in_pObject) {
    if (in_pObject != nullptr && Find(in_pObject) == nullptr) {
        m_Objects.push_back(in_pObject);
    }
}

void KrdHostObjects::Unregister(const KrdHostObject* in_pObject) {
    std::erase(m_Objects, in_pObject);
}

KrdHostObject* KrdHostObjects::Find(const void* in_pAddress) const {
    const auto it = std::find_if(m_Objects.begin(), m_Objects.end(), [&](KrdHostObject* p) {
        // Compares addresses without touching the object, so asking about one that is already gone
        // does no harm.
        return static_cast<const void*>(p) == in_pAddress;
    });
    return it != m_Objects.end() ? *it : nullptr;
}
