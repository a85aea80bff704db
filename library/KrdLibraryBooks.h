// KrdLibraryBooks: the library's loaded books, one book object per record of the library
// table, in a vector indexed by the book's ID.
//
// Invariants: the slot of index n holds the book whose ID is n, or is empty (null) when no
// book of that ID is loaded. IDs are given from 1 on, so slot 0 stays empty. The last slot
// always holds a book (or the vector is empty) once Remove has run: removing the book of the
// highest ID also drops the empty slots before it. Each book owns a clone of its library
// record; a record handed in stays the caller's.
//
// Load walks the library's list source (the library's shared DS type 1) in "ID" order and
// makes a book for every record; a record whose stored BOOKSTAT is 2 (an interrupted
// removal) is removed from the library while the load runs (KrdLibrary::ApplyBookStatus),
// which seeks and deletes on the same shared source: the load goes on from the record after
// it. A record whose book cannot be made or attached leaves its slot empty.
//
// Ownership: the library owns this object; this object owns every book in it. Books handed
// out (Get, FindByISBN, First, Next) stay owned here and go with Remove, ReplaceBook, Put,
// DeleteAll or the destructor. One thread uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/WideString.h"

class KrdBook;
class KrdBookDO;
class KrdLibrary;

class KrdLibraryBooks {
public:
    KrdLibraryBooks();
    // Deletes every book.
    ~KrdLibraryBooks();
    KrdLibraryBooks(const KrdLibraryBooks&) = delete;
    KrdLibraryBooks& operator=(const KrdLibraryBooks&) = delete;

    // The library whose table, factory and paths the books use (not owned).
    void SetLibrary(KrdLibrary* in_pLibrary) { m_pLibrary = in_pLibrary; }
    KrdLibrary* GetLibrary() const { return m_pLibrary; }

    // Builds the vector from the library table (see the header comment). True when the table
    // has no record; false when the library gives no list source (no library table, the
    // vector then stays empty) or the source cannot be given back.
    bool Load();
    // Appends the slot of the record (read from its row just before): an empty one for null,
    // else the record's book (empty when it cannot be made). Then a record whose BOOKSTAT is 2,
    // as read and as the row still holds it, is removed from the library. True.
    bool Add(KrdBookDO* in_pRecord);
    // A new book of the record's BOOKTYPE (0 is read as 1, the product's own book) attached
    // to the record and the library; null for a type the factory does not know or a failed
    // attach.
    std::unique_ptr<KrdBook> CreateBook(KrdBookDO& io_Record) const;
    // The book of that ID, or null (an empty slot, an ID past the vector).
    KrdBook* Get(std::uint32_t in_lID) const;
    // The first loaded book (from ID 1 on) whose record's ISBN equals the text when both are
    // upper-cased; null when none.
    KrdBook* FindByISBN(const wstring& in_Isbn) const;
    // Loads (or loads again) the book of that ID from its library record: an ID past the
    // vector grows it (a missing record then leaves the slot empty); an ID inside it replaces
    // the book in its slot. False when the list source cannot be had or given back, or, for an
    // ID inside the vector, when the record is missing or its book cannot be made (the slot
    // then keeps what it held).
    bool LoadBook(std::uint32_t in_lID);
    // Puts a new book of the record into the slot of the record's ID (growing the vector),
    // deleting the book that stood there. False, nothing changed, when the record has no ID or
    // its book cannot be made.
    bool ReplaceBook(KrdBookDO& io_Record);
    // Deletes the book of that ID. When its slot was the last, that slot and every empty slot
    // before it are dropped; otherwise the slot becomes empty. False when the slot holds no
    // book.
    bool Remove(std::uint32_t in_lID);
    // Places a book made outside the library table (the compiler's, a test's) into the slot of
    // the ID, growing the vector and deleting a book that stood there. False for ID 0 or null.
    bool Put(std::uint32_t in_lID, std::unique_ptr<KrdBook> in_pBook);
    // The number of slots that hold a book.
    std::uint32_t CountLoaded() const;
    // The number of slots, empty ones included (the highest ID + 1, or 0).
    std::uint32_t GetSlotCount() const { return static_cast<std::uint32_t>(m_Books.size()); }
    // The loaded books in ID order, passing over empty slots; null at the end. A walk must not
    // load or remove books between its steps.
    KrdBook* First();
    KrdBook* Next();
    // Deletes every book and empties the vector.
    void DeleteAll();

private:
    // Grows the vector with empty slots until it holds in_lCount slots.
    void GrowTo(std::size_t in_lCount);

    KrdLibrary* m_pLibrary = nullptr;
    std::vector<std::unique_ptr<KrdBook>> m_Books;
    std::size_t m_lCursor = 0;
};
