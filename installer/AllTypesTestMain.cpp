// The main of the tests that need the whole system: every subsystem's types (RegisterAllTypes).
#include "installer/KrdRegisterAllTypes.h"
#include "testsupport/TestMain.h"

int main(int argc, char** argv) {
    return quillora::testing::RunTests(argc, argv, [] { RegisterAllTypes(); });
}
