// The main of the data model's tests (and of preferences/ and attributes/): the tables' and the
// data model's types.
#include "datamodel/KrdRegisterDataModelTypes.h"
#include "storage/tables/KrdRegisterTableTypes.h"
#include "testsupport/TestMain.h"

int main(int argc, char** argv) {
    return quillora::testing::RunTests(argc, argv, [] {
        RegisterTableTypes();
        RegisterDataModelTypes();
    });
}
