// KrdBookRecord: a book's record in the library (the library's book list holds such records)
// as the data layer's lists read it. The library's book record (KrdBookDO) implements it with
// its own operations.
//
// The book list of roots passes over books whose attributes are not loaded; the merged-list
// cursor chooses books by their stored status or by their book's search selection. The book
// answered is looked up in the library at each call and belongs to the library.
#pragma once

class KrdSearchedBook;

class KrdBookRecord {
public:
    virtual ~KrdBookRecord() = default;

    // Whether the book's attributes are loaded.
    virtual bool IsAttributesLoaded() const = 0;
    // The stored BOOKSTAT (0 active); a status that cannot be read is negative.
    virtual int GetStoredStatus() const = 0;
    // The loaded book of the record; null when the library holds none.
    virtual KrdSearchedBook* GetBook() const = 0;
};
