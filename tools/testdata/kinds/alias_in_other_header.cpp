// A constant of a kind defined in another header.
#include "datamodel/KrdBookShelfDO.h"
#include "tools/testdata/kinds/KindAliases.h"

void MakeUserShelf(KrdBookShelfDO& io_Shelf) {
    io_Shelf.SetShelfType(kUserShelf);  // refused
}
