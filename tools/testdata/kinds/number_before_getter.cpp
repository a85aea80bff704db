// The number written first in a comparison.
#include "datamodel/KrdListedMedia.h"

bool IsText(const KrdListedMedia& in_Media) {
    return 9 == in_Media.GetMediaType();  // refused
}
