// The listed media types told by a bare bound.
#include "datamodel/KrdListedMedia.h"

bool IsListed(const KrdListedMedia& in_Media) {
    return in_Media.GetMediaType() >= 100;  // refused
}
