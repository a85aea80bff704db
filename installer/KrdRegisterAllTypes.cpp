#include "installer/KrdRegisterAllTypes.h"

#include "compiler/KrdRegisterCompilerTypes.h"
#include "datamodel/KrdRegisterDataModelTypes.h"
#include "installer/KrdRegisterInstallerTypes.h"
#include "library/KrdRegisterLibraryTypes.h"
#include "pages/KrdRegisterPageTypes.h"
#include "search/KrdRegisterSearchTypes.h"
#include "storage/tables/KrdRegisterTableTypes.h"

void RegisterAllTypes() {
    // From the ground up, in the order of the folders.
    RegisterTableTypes();
    RegisterDataModelTypes();
    RegisterLibraryTypes();
    RegisterPageTypes();
    RegisterSearchTypes();
    RegisterCompilerTypes();
    RegisterInstallerTypes();
}
