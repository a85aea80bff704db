// The main of a test executable that links the data model and what is below it only: the
// object factory knows the data model's and the table layer's types, and answers null for the
// keys of every higher subsystem.
#include <gtest/gtest.h>

#include "datamodel/KrdRegisterDataModelTypes.h"
#include "storage/tables/KrdRegisterTableTypes.h"

int main(int argc, char** argv) {
    RegisterTableTypes();
    RegisterDataModelTypes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
