// KrdReadingPlace: a data object that a reading position can name: an article of a book, a
// record of the media database, a web page or an annotation. The user preferences save the
// last place read from these; each kind of media object implements it for itself (a class
// built on one of them is a place of the same kind), and an object that does not implement
// it is no reading place.
#pragma once

#include "foundation/WideString.h"

class KrdDO;

// The kinds of place a reading position names.
enum class KrdReadingPlaceKind { kArticle, kMediaRecord, kWebPage, kAnnotation };

class KrdReadingPlace {
public:
    virtual ~KrdReadingPlace() = default;

    // The kind of place the object is, with what that kind is saved by: a media record puts
    // the article it wraps (not owned; null when it wraps none) into io_pArticle, a web page
    // its address (the path of its local copy when it has one) into io_URL and its title into
    // io_Title; the other kinds leave the three as they are.
    virtual KrdReadingPlaceKind GetReadingPlace(const KrdDO*& io_pArticle, wstring& io_URL,
                                                wstring& io_Title) const = 0;
};
