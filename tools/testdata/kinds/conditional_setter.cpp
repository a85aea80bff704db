// Either branch of a condition handed to a setter.
#include "datamodel/KrdBookShelfDO.h"

void MakeSpecial(KrdBookShelfDO& io_Shelf, bool in_bListed) {
    io_Shelf.SetShelfType(in_bListed ? 3 : 4);  // refused
}
