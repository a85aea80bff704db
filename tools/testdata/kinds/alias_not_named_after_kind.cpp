// A constant whose name says nothing of its kind.
#include "datamodel/KrdListedMedia.h"

constexpr int TextArticle = 9;

bool IsText(const KrdListedMedia& in_Media) {
    return in_Media.GetMediaType() == TextArticle;  // refused
}
