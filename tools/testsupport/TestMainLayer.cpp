// The main of a test executable of one layer: before the tests run, the object factory's table
// holds the types of the layer's own folder and of the folders below it, and nothing of the
// folders above, so the executable links its layer and what is below it only, and a make by a
// key of a higher folder answers null as it does in a program that does not link that folder.
//
// QUILLORA_TEST_LAYER (set by the main's library in tools/testsupport/CMakeLists.txt) is the
// highest folder registered: 1 the table layer, 2 the data model, 3 the library, 4 the pages,
// 5 the search, 6 the book compiler. The whole system's main is TestMainAllTypes.cpp.
#include <gtest/gtest.h>

#include "storage/tables/KrdRegisterTableTypes.h"
#if QUILLORA_TEST_LAYER >= 2
#include "datamodel/KrdRegisterDataModelTypes.h"
#endif
#if QUILLORA_TEST_LAYER >= 3
#include "library/KrdRegisterLibraryTypes.h"
#endif
#if QUILLORA_TEST_LAYER >= 4
#include "pages/KrdRegisterPageTypes.h"
#endif
#if QUILLORA_TEST_LAYER >= 5
#include "search/KrdRegisterSearchTypes.h"
#endif
#if QUILLORA_TEST_LAYER >= 6
#include "compiler/KrdRegisterCompilerTypes.h"
#endif

int main(int argc, char** argv) {
    // From the ground up, in the order of the folders, as RegisterAllTypes does.
    RegisterTableTypes();
#if QUILLORA_TEST_LAYER >= 2
    RegisterDataModelTypes();
#endif
#if QUILLORA_TEST_LAYER >= 3
    RegisterLibraryTypes();
#endif
#if QUILLORA_TEST_LAYER >= 4
    RegisterPageTypes();
#endif
#if QUILLORA_TEST_LAYER >= 5
    RegisterSearchTypes();
#endif
#if QUILLORA_TEST_LAYER >= 6
    RegisterCompilerTypes();
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
