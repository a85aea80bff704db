// A kind's field written from a condition between bare numbers.
#include "storage/KrdTable.h"

bool WriteShelf(KrdTable& io_Table, bool in_bShelf) {
    return io_Table.AssignByte("SHELFTYP", in_bShelf ? 1 : 0) == 0;  // refused
}
