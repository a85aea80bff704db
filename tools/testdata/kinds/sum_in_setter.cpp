// A listed media type made by a sum.
#include "pages/KrdMediaDO.h"
#include "storage/KrdMediaType.h"

void MakeSecondListed(KrdMediaDO& io_Media) {
    io_Media.SetMediaType(KrdMediaType::kFirstListed + 1);  // refused
}
