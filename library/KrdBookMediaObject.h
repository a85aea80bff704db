// KrdBookMediaObject: what a book's own code needs of a media object (KrdMediaDO and the
// classes built on it) that it is handed as a data object: the media database record it
// shows and its placement code. The book's data sources list the uses of a medium and the
// annotations of an article by such an object, and the book reads an article's placement when
// it finds the page an article is merged into.
//
// A data object handed to the book is a media object exactly when it implements this
// interface; the media object classes answer with their own operations of the same names.
#pragma once

#include <cstdint>

class KrdBookMediaObject {
public:
    virtual ~KrdBookMediaObject() = default;

    // The placement code of the object's page (3: not merged into another page).
    virtual std::uint8_t GetPlacement() const = 0;
    // The id of the media database record the object shows; 0 for none.
    virtual std::uint32_t GetMediaDBID() const = 0;
};
