#include "compiler/KrdRegisterCompilerTypes.h"

#include "compiler/KrdCompilerLibraryHooks.h"
#include "compiler/KrdOEBBookContent.h"
#include "compiler/KrdOEBMetaData.h"
#include "compiler/KrdQLBookContent.h"
#include "compiler/KrdQLMetaData.h"
#include "datamodel/KrdFactoryMakers.h"
#include "datamodel/KrdRegisterDataModelTypes.h"
#include "library/KrdRegisterLibraryTypes.h"
#include "pages/KrdRegisterPageTypes.h"
#include "search/KrdRegisterSearchTypes.h"
#include "storage/tables/KrdRegisterTableTypes.h"

void RegisterCompilerTypes() {
    using M = KrdFactoryMakers;
    M::SetMetaDataMaker(0, &M::Make<KrdMetaData, KrdQLMetaData>);
    M::SetMetaDataMaker(1, &M::Make<KrdMetaData, KrdOEBMetaData>);
    M::SetBookContentMaker(0, &M::Make<KrdBookContent, KrdQLBookContent>);
    M::SetBookContentMaker(1, &M::Make<KrdBookContent, KrdOEBBookContent>);
    // The library reaches the compiler (a book repair recompiles) through its hooks.
    RegisterCompilerLibraryHooks();
}

void RegisterTypesThroughCompiler() {
    // From the ground up, in the order of the folders.
    RegisterTableTypes();
    RegisterDataModelTypes();
    RegisterLibraryTypes();
    RegisterPageTypes();
    RegisterSearchTypes();
    RegisterCompilerTypes();
}
