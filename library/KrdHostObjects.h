// KrdHostObjects: the library's registry of host objects (KrdHostObject.h). The host
// registers an object before it lends it to media objects and unregisters it before the
// object goes; a media object finds through the registry whether the object it was lent is
// still known. The registry only knows addresses: it never owns, calls or deletes an object.
#pragma once

#include <vector>

class KrdHostObject;

class KrdHostObjects {
public:
    // Registers the object (null and an object registered already are ignored).
    void Register(KrdHostObject* in_pObject);
    // Forgets the object; one that is not registered is ignored.
    void Unregister(const KrdHostObject* in_pObject);
    // The registered object lent under this address (a media object's associated object,
    // the host object's own address), or null when none is registered there.
    KrdHostObject* Find(const void* in_pAddress) const;

private:
    std::vector<KrdHostObject*> m_Objects;
};
