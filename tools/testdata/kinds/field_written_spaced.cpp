// A bare number written to a kind's field, with a space before the comma.
#include "storage/KrdTable.h"

// clang-format off
bool WriteText(KrdTable& io_Table) {
    return io_Table.AssignByte("MEDIATYP" , 9) == 0;  // refused
}
// clang-format on
