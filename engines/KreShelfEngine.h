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
// Beyond placing books, the engine offers the reader's engine layer the operations of a
// bookcase editor (shelves added, renamed, swapped, merged and removed; books moved, copied and
// removed) and, when it is the engine layer's own (the constructor without arguments), keeps
// three book lists (KreShelfList: the active books, and the books of the special shelves of
// types 2 and 3). Operations that reach another engine of the engine layer do so through
// GetGuiEngine; without the engine layer they do nothing and answer their failure result.
// "Shelf" arguments that may be null mean the bookcase navigator's current shelf.
//
// Every failure is a result (false, a null object, code 1, 2 or 3); nothing is thrown by the
// engine itself, and nothing is reported. One thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/WideString.h"

class KrdBookDO;
class KrdBookShelfDO;
class KrdDO;
class KrnControlTower;
class KrnDONav;
class KreShelfList;

class KreShelfEngine {
public:
    // Codes of AddShelf.
    static constexpr int kShelfAdded = 0;
    static constexpr int kShelfNotAdded = 1;
    static constexpr int kShelfExists = 2;
    // Codes of MoveBook.
    static constexpr int kMoved = 0;
    static constexpr int kNotMoved = 1;
    static constexpr int kSameShelf = 3;
    // IndexOfShelf of a navigator standing nowhere.
    static constexpr std::uint16_t kNoIndex = 0xFFFF;

    // Makes the bookcase and shelf navigators on the tower (not owned; it must outlive the
    // engine).
    explicit KreShelfEngine(KrnControlTower* in_pControlTower);
    // The engine layer's: the control tower of its singleton (GetGuiEngine), and the three
    // lists on the bookcase navigator. Without the singleton the engine has no tower, no
    // navigators and lists without navigators, and every operation answers its failure.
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
    static bool FindInNav(KrnDONav* io_pNav, const KrdDO* in_pObject, bool in_bUseAsIs);
    // Walks io_pNav back from its last object to the first one after which in_pObject sorts
    // and stands there (an insertion after it keeps the order). False when none is found
    // (io_pNav then stands on its first object) or either is null.
    static bool IsAfterSome(KrnDONav* io_pNav, const KrdDO* in_pObject);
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
    // PlaceBook where io_pBooks is a navigator over the library's books (type 16) on this
    // engine's tower that stands on the book and has read the book's row since it was last
    // written (it was made, or told of a change, after the write): the book is marked seen
    // through io_pBooks itself. Any other navigator is taken as PlaceBook takes it. Marking
    // the book seen otherwise makes a second navigator over the library and walks it to the
    // book, which costs the more the more books the library holds.
    bool PlaceListedBook(KrnDONav* io_pBooks, KrdBookShelfDO*& io_pNewShelf);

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

    // ---- Bookcase editing (the engine layer's) --------------------------------------------
    // The navigator of the list of a kind (KreShelfList::kActiveBooks ...); null when the
    // engine keeps no such list or the list has none.
    KrnDONav* GetListNav(int in_lKind) const;
    // Whether the bookcase holds the object (the bookcase navigator moves onto it).
    bool Contains(const KrdDO* in_pObject);
    // Whether the unshelved list (kind 1) holds the book.
    bool IsOnKind1List(const KrdDO* in_pBook);
    // Whether the bookcase has a shelf besides the default shelf.
    bool HasShelves();
    // Sorts the bookcase by its sort key, renumbering the stored order.
    bool SortShelves();
    // A navigator connected to the bookcase navigator, sorted without renumbering.
    std::unique_ptr<KrnDONav> NewSortedBookcaseNav();
    // The position (0 the first) where io_pNav stands; kNoIndex when it stands nowhere.
    std::uint16_t IndexOfShelf(KrnDONav* io_pNav);
    // AddShelf of a new shelf with the name and description (texts that AddShelf compares).
    int AddShelfNamed(KrdBookShelfDO*& io_pShelf, const wstring& in_Name,
                      const wstring& in_Description, bool in_bInsertAfter);
    // The default shelf (shelf type 4) takes the name and description; without one a shelf of
    // that name becomes it: true when an equal shelf is there already, else a new default shelf
    // is inserted before the current shelf and the bookcase re-sorted (true when it was made).
    // 8-bit texts (code page 1252).
    bool EnsureDefaultShelf(const std::string& in_Name, const std::string& in_Description);
    // Renames the shelf (null: the current one) and/or sets its description. False for an
    // empty name, when nothing differs, when the shelf is not in the bookcase, or when another
    // shelf has the new name (letter case ignored).
    bool RenameShelf(const KrdDO* in_pShelf, const wstring& in_Name, const wstring& in_Description);
    // Whether an object of io_pNav (of the bookcase navigator) has the display name, letter
    // case ignored.
    static bool ShelfNameExists(KrnDONav* io_pNav, const wstring& in_Name);
    bool ShelfNameExists(const wstring& in_Name);
    // Exchanges the shelf at position in_lIndex of io_pNav with in_pShelf in the bookcase.
    bool SwapShelves(KrnDONav* io_pNav, std::int32_t in_lIndex, const KrdDO* in_pShelf);
    // Removes the shelf (null: the current one; or the one at position in_lIndex) after all
    // its books; a shelf whose books cannot all be removed stays. io_Code is set to 0.
    bool RemoveShelf(std::uint8_t& io_Code, const KrdDO* in_pShelf);
    bool RemoveShelfAt(std::uint8_t& io_Code, std::int32_t in_lIndex);
    // Copies (in_bMove: moves) the books of shelf A onto shelf B; true without change when
    // the two are the same shelf.
    bool MergeShelves(const KrdDO* in_pShelfA, const KrdDO* in_pShelfB, bool in_bMove);
    // Every book io_pFrom lists that io_pTo lacks is inserted into io_pTo in sorted place and
    // marked seen; with in_bMarkKind1 each is taken off the unshelved list (io_Code := 1 when
    // one was there, else 0); with in_bMove each is deleted from io_pFrom afterwards. False
    // when an insertion or deletion failed.
    bool CopyBooks(std::uint8_t& io_Code, bool in_bMarkKind1, KrnDONav* io_pFrom, KrnDONav* io_pTo,
                   bool in_bMove);
    // Moves the book io_pFrom stands on onto the shelf io_pToShelf lists (null: the current
    // shelf): kMoved, kNotMoved, or kSameShelf (nothing done) when both list the same shelf.
    int MoveBook(KrnDONav* io_pFrom, KrnDONav* io_pToShelf);
    // Moves the book from one shelf to another (sorted place, marked seen). False, nothing
    // done, when the two are the same shelf.
    bool MoveBookBetween(const KrdDO* in_pFromShelf, const KrdDO* in_pBook,
                         const KrdDO* in_pToShelf);
    // Deletes the book (or the object at position in_lIndex) from the shelf io_pShelf lists
    // (null: the current shelf). io_Code is set to 0.
    bool RemoveBookFromShelf(std::uint8_t& io_Code, const KrdDO* in_pBook, KrnDONav* io_pShelf);
    bool RemoveBookAt(std::uint8_t& io_Code, std::int32_t in_lIndex, KrnDONav* io_pShelf);
    // Deletes every book of the shelf io_pShelf lists (null: the current shelf); false at the
    // first object that is not a book (those before it are gone) or a failed deletion.
    bool RemoveAllBooks(std::uint8_t& io_Code, KrnDONav* io_pShelf);
    // Every book of the shelf goes off all shelves and onto the end of the unshelved list;
    // false, nothing done, without that list, and false when taking one off failed.
    bool MoveShelfBooksToKind1(const KrdDO* in_pShelf);
    // RemoveFromAllShelves with the lists for every book of the shelf.
    bool RemoveShelfBooksFromLists(const KrdDO* in_pShelf);
    // With the lists: deletes the book from the active list, then from the unshelved list (a
    // book found there stands on no shelf: true at once). Then deletes it from every shelf;
    // the bookcase announces the change when any was deleted. False when a deletion failed.
    bool RemoveFromAllShelves(const KrdDO* in_pBook, bool in_bWithLists);
    bool RemoveFromKind2List(const KrdDO* in_pBook);
    // Deletes every node of the book from the binders' book list; announces it when any went.
    bool RemoveFromBookList(KrdBookDO& in_Book);
    // The engine layer's: every node of the book deleted from the book handler's open books
    // (announced when any went); false without the engine layer.
    bool RemoveFromEngineList(KrdBookDO& in_Book);
    // The engine layer's: with in_bFromHandler the book leaves the open books first and the
    // book handler shows the first book left; with in_bDeep it leaves every shelf and list;
    // then the book engine's library list marks it removed (BOOKSTAT 2), announces it and
    // commits: the commit's result. A committed removal sets the reading context's
    // current-media mark when its current media is none or of another book. False without
    // the engine layer or when the library list does not hold the book.
    bool RemoveBookFromLibrary(KrdBookDO& in_Book, bool in_bDeep, bool in_bFromHandler);
    bool RemoveShelfBooksFromLibrary(const KrdDO* in_pShelf);
    // Every book of the listed books (kind 2) whose folder is gone leaves the library and the
    // list; false when one could not.
    bool RemoveMissingBooks();
    // PlaceBook, a shelf record without a name first taking the given one (8-bit, code page
    // 1252).
    bool PlaceBookNamed(KrnDONav* io_pNav, KrdBookShelfDO*& io_pNewShelf,
                        const std::string& in_Name);

    // Copies of the books io_pNav lists (other objects left out), so that edits may go on
    // while they are handled.
    static std::vector<std::unique_ptr<KrdDO>> BooksOf(KrnDONav* io_pNav);

private:
    // The operations of the same names; io_pListed, when not null, is a navigator that
    // PlaceListedBook accepts, through which the book is marked seen.
    bool PlaceBook(KrnDONav* io_pNav, KrdBookShelfDO*& io_pNewShelf, KrnDONav* io_pListed);
    bool InsertIfMissing(std::uint8_t& io_Code, const KrdDO* in_pBook, KrnDONav* io_pShelfBooks,
                         KrnDONav* io_pListed);
    bool MarkBookSeen(KrnDONav* io_pNav, KrnDONav* io_pListed);
    // Whether io_pListed is a library-books navigator of this engine's tower standing on the
    // book.
    bool StandsOnListedBook(KrnDONav* io_pListed, const KrdBookDO& in_Book) const;
    // io_pShelf, or (null) a new navigator over the current shelf's books, kept in io_pOwned.
    KrnDONav* ShelfOrCurrent(KrnDONav* io_pShelf, std::unique_ptr<KrnDONav>& io_pOwned);
    // A navigator over the books of the shelf as the bookcase stores it (null: the current
    // shelf); null when the bookcase has no such shelf.
    std::unique_ptr<KrnDONav> ShelfBooksNav(const KrdDO* in_pShelf);
    // The books a shelf lists (null: the current shelf), as copies.
    std::vector<std::unique_ptr<KrdDO>> ShelfBooks(const KrdDO* in_pShelf);
    // The shelf io_pNav lists (the root made visible for the moment), as a copy; null when
    // none.
    static std::unique_ptr<KrdDO> ListedShelf(KrnDONav* io_pNav);
    // Moves io_pNav to position in_lIndex (0 the first); its object or null.
    static KrdDO* GoToIndex(KrnDONav& io_Nav, std::int32_t in_lIndex);
    KreShelfList* List(int in_lKind) const;
    // A navigator over the library's books (type 16), standing on in_Book; null when the list
    // does not hold it.
    std::unique_ptr<KrnDONav> BookListNavOn(const KrdBookDO& in_Book);
    // Whether a bookcase navigator hides the shelf object: a shelf of a type other than the
    // user's (1) and the default shelf's (4).
    static bool IsHiddenInBookcase(const KrdDO* in_pShelfObject);

    std::unique_ptr<KrnDONav> m_pBookcaseNav;
    std::unique_ptr<KrnDONav> m_pShelfNav;
    KrnControlTower* m_pControlTower = nullptr;
    std::unique_ptr<KreShelfList> m_pActiveList;
    std::unique_ptr<KreShelfList> m_pListedList;
    std::unique_ptr<KreShelfList> m_pUnshelvedList;
};
