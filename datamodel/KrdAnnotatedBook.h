// KrdAnnotatedBook: what a book's annotated media tree (KrdHierarchicalListDS) needs of the
// book that owns it: where the book keeps a table of a library kind and the table kind of the
// book's tables. The library's book (KrdBook) implements it with its own operations; a source
// whose owner does not implement it is not a book's and opens no annotations.
#pragma once

#include "foundation/WideString.h"

class KrdAnnotatedBook {
public:
    virtual ~KrdAnnotatedBook() = default;

    // The path of the book's file of that library kind at the location; false when the book
    // cannot name it.
    virtual bool GetKindPath(wstring& io_Path, int in_lKind, int in_lLocation,
                             bool in_bNoCheck) = 0;
    // The table kind of every table of the book.
    virtual int GetTableType() const = 0;
};
