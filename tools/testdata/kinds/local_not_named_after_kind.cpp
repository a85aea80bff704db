// A local whose name says nothing of its kind.
#include "datamodel/KrdBookShelfDO.h"

void MakeDefault(KrdBookShelfDO& io_Shelf) {
    const int code = 4;
    io_Shelf.SetShelfType(code);  // refused
}
