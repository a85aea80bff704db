/*
 * Counts down a source's uses and deletes it when none is left.
 */
#include "library/KrdDSFactory.h"

#include "datamodel/KrdDS.h"

KrdDSFactory::~KrdDSFactory() = default;

void KrdDSFactory::ReleaseSharedDS(KrdDS* in_pSource) {
    if (in_pSource != nullptr && in_pSource->ReleaseShare() == 0) {
        delete in_pSource;
    }
}
