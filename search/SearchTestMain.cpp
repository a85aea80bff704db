// The main of the search's tests (and of the navigator's): the types of the search and of the
// folders below it.
#include "datamodel/KrdRegisterDataModelTypes.h"
#include "library/KrdRegisterLibraryTypes.h"
#include "pages/KrdRegisterPageTypes.h"
#include "search/KrdRegisterSearchTypes.h"
#include "storage/tables/KrdRegisterTableTypes.h"
#include "testsupport/TestMain.h"

int main(int argc, char** argv) {
    return quillora::testing::RunTests(argc, argv, [] {
        RegisterTableTypes();
        RegisterDataModelTypes();
        RegisterLibraryTypes();
        RegisterPageTypes();
        RegisterSearchTypes();
    });
}
