// The annotations of an article in its page text.
#include "pages/KrdQLMediaDO.h"

// The user's notes are placed into the page by the annotation code; until it places them
// the page text is left as it is.
bool KrdQLMediaDO::InsertAnnotations(wstring&, unsigned long) {
    return false;
}
