/*
 * Enters in the object factory the maker that builds a KrdSwapDO for type kSwap.
 */
#include "installer/KrdRegisterInstallerTypes.h"

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactoryMakers.h"
#include "installer/KrdSwapDO.h"

void RegisterInstallerTypes() {
    using M = KrdFactoryMakers;
    M::SetDOMaker(KrdDOType::kSwap, &M::Make<KrdDO, KrdSwapDO>);
}
