/*
 * Takes one use off a shared data source and deletes it at zero.
 */
#include "datamodel/KrdDSFactory.h"

#include "datamodel/KrdDS.h"

KrdDSFactory::~KrdDSFactory() = default;

bool KrdDSFactory::ReleaseSharedDS(KrdDS* in_pSource) {
    if (in_pSource == nullptr) {
        return false;
    }
    if (in_pSource->ReleaseShare() == 0) {
        delete in_pSource;
    }
    return true;
}
