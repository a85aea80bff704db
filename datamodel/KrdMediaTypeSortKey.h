// The order of media types where lists are sorted by media type: the codes' own order, except
// that among the low bytes 4, 5 and 6 the type 5 comes first, then 6, then 4.
#pragma once

#include "storage/KrdMediaType.h"

// The sort key of a media type code: low byte 4 becomes 6, 5 becomes 4, 6 becomes 5; every
// other low byte and all upper bits stay as they are.
int MediaTypeSortKey(KrdMediaType in_lMediaType);
