// KreShelfEngine: keeps the user's bookcase in order through navigators. It finds a book's
// shelf, adds the shelf in sorted place when it is missing (then re-sorts the bookcase), and
// puts the book on it in sorted place. The install engine builds one on its control tower and
// places every book it adds to the library; the reader's engine layer builds one with the
// constructor without arguments.
//
// The engine keeps two navigators over the bookcase for its whole life: the bookcase
// navigator (type 9, the shelves at its first level) and the shelf navigator (the same, with
// filter kind 6: the default shelf of type 4 hidden). Every edit goes through a navigator, so
// it is written to the bookcase at once and announced to every navigator of the same control
// tower. Every other navigator the engine makes is deleted before the operation returns,
// except those NewBookcaseNav hands to the caller.
//
// Order: an insertion goes after the last entry after which the new one sorts (deep
// comparison), so a sorted shelf stays sorted; after a shelf is added the bookcase is sorted
// with sort key 3 (shelves by the rank of their types, then by name).
//
// Every failure is a result (false, a null object, code 1 or 2); nothing is thrown by the
// engine itself, and nothing is reported. One thread.
#pragma once

#include <cstdint>
#include <memory>

class KrdBookDO;
class KrdBookShelfDO;
class KrdDO;
class KrnControlTower;
class KrnDONav;

class KreShelfEngine {
public:
    // Codes of AddShelf.
    static constexpr int kShelfAdded = 0;
    static constexpr int kShelfNotAdded = 1;
    static constexpr int kShelfExists = 2;

    // Makes the bookcase and shelf navigators on the tower (not owned; it must outlive the
    // engine).
    explicit KreShelfEngine(KrnControlTower* in_pControlTower);
    // The engine layer's: the control tower of its singleton (GetGuiEngine); without one the
    // engine has no tower and no navigators, and every operation answers false.
    KreShelfEngine();
    ~KreShelfEngine();
    KreShelfEngine(const KreShelfEngine&) = delete;
    KreShelfEngine& operator=(const KreShelfEngine&) = delete;

    KrnDONav* GetBookcaseNav() const { return m_pBookcaseNav.get(); }
    KrnDONav* GetShelfNav() const { return m_pShelfNav.get(); }
    KrnControlTower* GetControlTower() const { return m_pControlTower; }

    // ---- Navigator operations -------------------------------------------------------------
    // Searches io_pNav from its first object for one that is the same as in_pObject
    // (KrdDO::IsSame). With in_bUseAsIs io_pNav itself moves and stands on the match;
    // otherwise a shared copy searches and io_pNav stays. False when either is null.
    bool FindInNav(KrnDONav* io_pNav, const KrdDO* in_pObject, bool in_bUseAsIs);
    // Walks io_pNav back from its last object to the first one after which in_pObject sorts
    // and stands there (an insertion after it keeps the order). False when none is found
    // (io_pNav then stands on its first object) or either is null.
    bool IsAfterSome(KrnDONav* io_pNav, const KrdDO* in_pObject);
    // A new bookcase navigator rooted at in_pStart (null: the bookcase navigator's current
    // shelf): rooted at a shelf it lists that shelf's books. Null without a tower.
    std::unique_ptr<KrnDONav> NewBookcaseNav(const KrdDO* in_pStart);
    // Adds the shelf object to the bookcase unless an equal one is there (kShelfExists); in
    // sorted place, or after the current shelf with in_bInsertAfter; then the bookcase is
    // re-sorted. A shelf of a type the bookcase navigator hides (the lists' special shelves)
    // is refused: kShelfNotAdded, nothing written. kShelfAdded with io_pShelf = the added shelf as
    // the bookcase navigator holds it (valid while its node lives); io_pShelf null otherwise.
    int AddShelf(KrdBookShelfDO*& io_pShelf, const KrdDO* in_pShelfObject, bool in_bInsertAfter);
    // Puts the book on the shelf that io_pShelfBooks lists (null: the bookcase navigator's
    // current shelf) in sorted place unless it is there already (true, nothing changed); a
    // book inserted is marked seen. io_Code is set to 0.
    bool InsertIfMissing(std::uint8_t& io_Code, const KrdDO* in_pBook, KrnDONav* io_pShelfBooks);
    // The book io_pNav stands on: when its new flag is set, the flag is cleared in the
    // library's book list (through a type-16 navigator, which announces the change) and
    // io_pNav announces a change. True when nothing was to do or the write succeeded.
    bool MarkBookSeen(KrnDONav* io_pNav);
    // Puts the book io_pNav stands on onto the shelf its record names (GetBookShelf); the
    // shelf is added when missing and handed back in io_pNewShelf (as the bookcase navigator
    // holds it; null when the shelf was there). True when the book stands on its shelf.
    bool PlaceBook(KrnDONav* io_pNav, KrdBookShelfDO*& io_pNewShelf);

    // ---- The install road: library records ----------------------------------------------
    // AddShelf of a copy of in_Shelf in sorted place; the added shelf, copied, in io_pAdded
    // when given.
    int AddShelf(const KrdBookShelfDO& in_Shelf, std::unique_ptr<KrdBookShelfDO>* io_pAdded);
    // PlaceBook of the library's book: a type-16 navigator over the library's books is moved
    // to it first (false when the list does not hold it). A shelf made is copied into
    // io_pNewShelf when given (null when the shelf was there). The record's own new flag is
    // cleared when the placement marked it seen.
    bool PlaceBook(KrdBookDO& io_Book, std::unique_ptr<KrdBookShelfDO>* io_pNewShelf);
    // Whether the book stands on any shelf of the bookcase.
    bool IsOnAnyShelf(const KrdBookDO& in_Book);
    // MarkBookSeen of the library's book (found in a type-16 navigator); its record's flag is
    // cleared too. True when nothing was to do or the write succeeded.
    bool MarkBookSeen(KrdBookDO& io_Book);

private:
    // A navigator over the library's books (type 16), standing on in_Book; null when the list
    // does not hold it.
    std::unique_ptr<KrnDONav> BookListNavOn(const KrdBookDO& in_Book);
    // Whether a bookcase navigator hides the shelf object: a shelf of a type other than the
    // user's (1) and the default shelf's (4).
    static bool IsHiddenInBookcase(const KrdDO* in_pShelfObject);

    std::unique_ptr<KrnDONav> m_pBookcaseNav;
    std::unique_ptr<KrnDONav> m_pShelfNav;
    KrnControlTower* m_pControlTower = nullptr;
};
