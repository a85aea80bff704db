// KreShelfList: one of the three book lists the engine layer's bookcase engine keeps beside the
// shelves. Each list is a navigator over the library's control tower (the tower of the
// bookcase navigator it is made on):
//   kind 0 (kActiveBooks): the active books (navigator type 14);
//   kind 1 (kUnshelvedBooks): the books of the special shelf of shelf type 2;
//   kind 2 (kListedBooks): the books of the special shelf of shelf type 3.
// The special shelf is the last stored shelf of its type; without one (or without a bookcase
// navigator, or of another kind) the list has no navigator and every operation answers its
// failure result.
//
// Edits go through the list's navigator: they are written at once and announced to every
// navigator of the tower. The operations that go through another engine of the engine layer
// (placing a list's book on its shelf, adding a shelf with the list's books) reach it through
// GetGuiEngine; without the engine layer they do nothing and answer their failure result.
//
// Every failure is a result; nothing is thrown or reported. One thread.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdBookShelfDO;
class KrdDO;
class KrnDONav;

class KreShelfList {
public:
    // Kinds of list.
    static constexpr int kActiveBooks = 0;
    static constexpr int kUnshelvedBooks = 1;
    static constexpr int kListedBooks = 2;

    // Codes of AddBook and AddShelfWithBooks.
    static constexpr int kAdded = 0;
    static constexpr int kNotAdded = 1;
    static constexpr int kAlreadyThere = 2;

    // Builds the list's navigator by kind over the tower of io_pBookcaseNav (not owned; it
    // must outlive the list). Null io_pBookcaseNav: no navigator.
    KreShelfList(int in_lKind, KrnDONav* io_pBookcaseNav);
    ~KreShelfList();
    KreShelfList(const KreShelfList&) = delete;
    KreShelfList& operator=(const KreShelfList&) = delete;

    // The list's navigator; null when the list has none.
    KrnDONav* GetNav() const { return m_pNav.get(); }
    int GetKind() const { return m_lKind; }

    // kAlreadyThere when the book is in the list (nothing inserted); otherwise inserted after
    // the last object (in_bAtEnd) or in sorted place: kAdded, or kNotAdded when it failed.
    int AddBook(const KrdDO* in_pBook, bool in_bAtEnd);
    // AddBook of every book of io_pNav whose search language can be used here
    // (KrdBookDO::CheckBookUsable) and whose attributes are loaded; kNotAdded when an
    // insertion failed, else kAdded.
    int AddLoadedBooks(KrnDONav* io_pNav, bool in_bAtEnd);
    // Deletes the book (or the object at position in_lIndex, 0 the first) from the list, with
    // notice. False when it is not there or the deletion failed.
    bool RemoveBook(const KrdDO* in_pBook);
    bool RemoveAt(std::int32_t in_lIndex);

    // The bookcase engine's FindInNav and IsAfterSome.
    static bool FindInList(KrnDONav* io_pNav, const KrdDO* in_pObject, bool in_bUseAsIs);
    static bool IsAfterSomeInList(KrnDONav* io_pNav, const KrdDO* in_pObject);

    // Places the book (when it is in the list) on its shelf through the engine layer's
    // bookcase engine. The active list then lets the book go in any case (after looking it up
    // in the engine layer's unshelved list); the other lists keep it. True when it was placed.
    bool PlaceFromList(const KrdDO* in_pBook);
    // PlaceFromList of every book of the list; true when each was placed.
    bool PlaceAllFromList();
    // Adds a shelf (name, description) through the engine layer's bookcase engine and puts the
    // list's books on it: the active list copies them (taking them off the unshelved list),
    // the other lists move them. io_pShelf is the new shelf; io_Code is set to 0. The code of
    // the shelf's addition (kNotAdded without the engine layer).
    int AddShelfWithBooks(KrdBookShelfDO*& io_pShelf, std::uint8_t& io_Code, const wstring& in_Name,
                          const wstring& in_Description, bool in_bInsertAfter);

private:
    std::unique_ptr<KrnDONav> m_pNav;
    int m_lKind;
};
