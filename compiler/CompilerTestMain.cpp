// The main of the book compiler's tests (and of the engines'): the types of the compiler and of the
// folders below it.
#include "compiler/KrdRegisterCompilerTypes.h"
#include "testsupport/TestMain.h"

int main(int argc, char** argv) {
    return quillora::testing::RunTests(argc, argv, [] { RegisterTypesThroughCompiler(); });
}
