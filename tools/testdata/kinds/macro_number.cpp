// A number named by a macro.
#include "pages/KrdMediaDO.h"

#define TEXT_ARTICLE 9

void MakeText(KrdMediaDO& io_Media) {
    io_Media.SetMediaType(TEXT_ARTICLE);  // refused
}
