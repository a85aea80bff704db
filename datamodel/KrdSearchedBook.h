// KrdSearchedBook: a book as the data layer's search sources see it. The library's book
// (KrdBook) implements it with its own operations.
//
// The query data source chooses its handler by the book's search engine kinds (the media kind
// for a media search, the text kind otherwise) and has the object factory make it for the
// book; the merged-list cursor reads the book's search-selection word to choose the books a
// search across books covers. The book is borrowed.
#pragma once

#include <cstdint>

class KrdSearchedBook {
public:
    virtual ~KrdSearchedBook() = default;

    // The query handler kinds for text and media searches.
    virtual int GetSearchEngineType() const = 0;
    virtual int GetMediaSearchEngineType() const = 0;
    // 0 when the book is chosen for searches across books.
    virtual std::uint32_t GetSearchSelection() const = 0;
};
