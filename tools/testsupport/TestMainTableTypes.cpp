// The main of a test executable of the table layer: its tables can be made by kind.
#include <gtest/gtest.h>

#include "storage/tables/KrdRegisterTableTypes.h"

int main(int argc, char** argv) {
    RegisterTableTypes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
