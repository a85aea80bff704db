#include "search/KrdRegisterSearchTypes.h"

#include "datamodel/KrdFactoryMakers.h"
#include "library/KrdBook.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerMedia.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdSearchLibraryHooks.h"

namespace {

// The handlers run the searches of a library's book.
KrdQryHitSource* MakeTextHandler(KrdSearchedBook* in_pBook, KrdQryControl* in_pControl) {
    return new KrdQryHandlerVerity(dynamic_cast<KrdBook*>(in_pBook), in_pControl);
}

KrdQryHitSource* MakeMediaHandler(KrdSearchedBook* in_pBook, KrdQryControl* /*in_pControl*/) {
    return new KrdQryHandlerMedia(dynamic_cast<KrdBook*>(in_pBook));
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
