// The main of a test executable: before the tests run, the object factory's table holds the
// types that in_pRegisterTypes registers. Each folder whose tests need types has its own main
// (quillora_test_main_library, cmake/QuilloraTargets.cmake) that registers the types of that
// folder and of the folders below it, from the ground up as RegisterAllTypes does, so that the
// executable links nothing above its folder and a make by a key of a higher folder answers null
// as it does in a program that does not link that folder.
#pragma once

#include <gtest/gtest.h>

namespace quillora::testing {

inline int RunTests(int in_lArgc, char** in_ppArgv, void (*in_pRegisterTypes)()) {
    in_pRegisterTypes();
    ::testing::InitGoogleTest(&in_lArgc, in_ppArgv);
    return RUN_ALL_TESTS();
}

}  // namespace quillora::testing
