// The maker that turns a saved reading position back into an object. The objects are media
// objects of the page layer, which lies above the preferences: that layer installs the maker
// when it registers itself (RegisterReadingPlaceMaker in pages/). Until a maker is installed
// every position is made into null, as an unregistered type of the object factory is.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"
#include "preferences/KrdReadingPlace.h"

class KrdDO;
class KrdReadingBook;

// Makes a new object of the place, owned by the caller, or null:
// - kWebPage: a web page object whose URL is in_URL and whose name is in_Title (no book);
// - kAnnotation: the annotation of ID in_lID read from the book;
// - kArticle: the article of local ID in_lID read from the book;
// - any other kind: null.
using KrdReadingPlaceMakerFn = std::unique_ptr<KrdDO> (*)(KrdReadingPlaceKind in_Kind,
                                                          KrdReadingBook* in_pBook,
                                                          std::uint32_t in_lID,
                                                          const wstring& in_URL,
                                                          const wstring& in_Title);

// Installs the maker (null removes it).
void SetReadingPlaceMaker(KrdReadingPlaceMakerFn in_pMaker);
// The maker installed, or null.
KrdReadingPlaceMakerFn GetReadingPlaceMaker();
