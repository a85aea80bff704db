// The main of the pages' tests: the types of the pages and of the folders below them.
#include "datamodel/KrdRegisterDataModelTypes.h"
#include "library/KrdRegisterLibraryTypes.h"
#include "pages/KrdRegisterPageTypes.h"
#include "storage/tables/KrdRegisterTableTypes.h"
#include "testsupport/TestMain.h"

int main(int argc, char** argv) {
    return quillora::testing::RunTests(argc, argv, [] {
        RegisterTableTypes();
        RegisterDataModelTypes();
        RegisterLibraryTypes();
        RegisterPageTypes();
    });
}
