// The media type that a media object of a book shows while its book is not loaded: the place of
// the book instead of the object's own type, so that the reader can say where the book is.
#pragma once

#include "storage/KrdMediaType.h"

class KrdBook;

// 105 for a book on a removable drive (its record's location kind 2), 18 for a book on a
// rewritable CD (location kind 4); 0 when the book is loaded, lies elsewhere, has no record or
// is null (the object then shows its own type).
KrdMediaType GetUnloadedBookPlaceType(const KrdBook* in_pBook);
