// The main of the table layer's tests: the tables' types.
#include "storage/tables/KrdRegisterTableTypes.h"
#include "testsupport/TestMain.h"

int main(int argc, char** argv) {
    return quillora::testing::RunTests(argc, argv, [] { RegisterTableTypes(); });
}
