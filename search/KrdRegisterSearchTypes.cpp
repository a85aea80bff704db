#include "search/KrdRegisterSearchTypes.h"

#include "datamodel/KrdFactoryMakers.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerMedia.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdSearchLibraryHooks.h"

namespace {

KrdQryHandler* MakeTextHandler(KrdBook* in_pBook, KrdQryControl* in_pControl) {
    return new KrdQryHandlerVerity(in_pBook, in_pControl);
}

KrdQryHandler* MakeMediaHandler(KrdBook* in_pBook, KrdQryControl* /*in_pControl*/) {
    return new KrdQryHandlerMedia(in_pBook);
}

}  // namespace

void RegisterSearchTypes() {
    using M = KrdFactoryMakers;
    M::SetQryControlMaker(1, &M::Make<KrdQryControl, KrdQryControlVerity>);
    M::SetQryHandlerMaker(1, &MakeTextHandler);
    M::SetQryHandlerMaker(2, &MakeMediaHandler);
    // The library reaches the full-text search (its controls) through its hooks.
    RegisterSearchLibraryHooks();
}
