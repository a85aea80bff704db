// KrdHostObject: what the program that shows the library's pages (the host) lends a media
// object so that it may see each page the object generates before it is shown. The host
// registers the object with the library (KrdHostObjects) and hands it to the media objects it
// shows as their associated object; a media object asks the library whether the object is
// still registered before it calls it, so a host object that was unregistered (and may be
// gone) is never called.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

class KrdHostObject {
public:
    virtual ~KrdHostObject() = default;

    // The host's page filter over a page text of article or medium in_lID: it may change
    // io_Page; in_lOption is the generator's option, in_bArticle whether the object is an
    // article. The answer is the filter's own (true: it handled the page).
    virtual bool FilterPage(std::uint32_t in_lID, wstring& io_Page, int in_lOption,
                            bool in_bArticle) = 0;
};
