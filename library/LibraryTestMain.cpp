// The main of the library's tests: the types of the library and of the folders below it.
#include "datamodel/KrdRegisterDataModelTypes.h"
#include "library/KrdRegisterLibraryTypes.h"
#include "storage/tables/KrdRegisterTableTypes.h"
#include "testsupport/TestMain.h"

int main(int argc, char** argv) {
    return quillora::testing::RunTests(argc, argv, [] {
        RegisterTableTypes();
        RegisterDataModelTypes();
        RegisterLibraryTypes();
    });
}
