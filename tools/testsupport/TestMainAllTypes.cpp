// The main of a test executable that needs the whole system: every subsystem's types are in the
// object factory's table before the first test runs.
#include <gtest/gtest.h>

#include "installer/KrdRegisterAllTypes.h"

int main(int argc, char** argv) {
    RegisterAllTypes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
