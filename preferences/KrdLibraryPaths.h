// KrdLibraryPaths: how the settings objects of a library (the user's and the publisher's
// preferences, a book's attributes, the template sets) locate their tables: the paths of
// library kinds and of per-book kinds. The library implements it; its own operations of the
// same names answer, with the same meaning.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

class KrdLibraryPaths {
public:
    virtual ~KrdLibraryPaths() = default;

    // The path of a per-book kind for the book folder (for the template kinds the set name)
    // at the location. With in_bNoCheck the answer is true whenever the kind has a rule;
    // otherwise it says that the path exists. io_Path is always rebuilt.
    virtual bool GetBookKindPath(wstring& io_Path, std::int32_t in_lKind, wstring in_BookFolder,
                                 std::int32_t in_lLocation, bool in_bNoCheck) = 0;
    // The library-level path of a kind at the location; as GetBookKindPath otherwise.
    virtual bool GetKindPath(wstring& io_Path, std::int32_t in_lKind, std::int32_t in_lLocation,
                             bool in_bNoCheck) = 0;
};
