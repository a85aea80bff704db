/*
 * Edits a bookcase of shelves and the books on them, and takes books off lists or out of the
 * library, by walking navigators and writing through the entry a navigator stands on. The central
 * shared state is m_pBookcaseNav and its position: where a shelf argument may be null, it means
 * the shelf that navigator stands on, so a method that moves it also changes what later calls act
 * on. Searches that must leave a position alone walk a copy instead. The books of a shelf are
 * reached through a second navigator started at that shelf. Objects handed out by a navigator
 * belong to its nodes, so loops and moves that insert or delete work on clones.
 */
#include "engines/KreShelfEngine.h"

#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/KrnNode.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdShelfType.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreBookEngine.h"
#include "engines/KreHandlerBase.h"
#include "engines/KreReadingContext.h"
#include "engines/KreShelfList.h"
#include "foundation/KruText.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaDO.h"

namespace {

// The binders' book list goes two levels deep.
constexpr std::int16_t kBinderListLevels = 2;
// Hides the default shelf (KrdShelfType::kDefault).
constexpr std::int32_t kShelvesFilterKind = 6;
// Shelves by the rank of their types, then by name.
constexpr std::int32_t kShelfSortKey = 3;

// Deletes every entry of the list that stands for the book, walking from the last entry back
// (a deletion leaves the list on the entry before it), and tells the list's watchers once when
// any went.
void DeleteEntriesOfBook(KrnDONav& io_List, const KrdBookDO& in_Book) {
    bool bAnyDeleted = false;
    for (KrdDO* pDO = io_List.GoToLast(); pDO != nullptr;) {
        // Testing continues with the entry the deletion left the list on, without a further step
        // back. With entries A, B, B, deleting the last B leaves the list on the first B, which is
        // examined next; another GoToPrevious would skip it. A deletion that fails takes the other
        // branch, so the walk still ends.
        if (!in_Book.IsOtherBook(*pDO) && io_List.DeleteCurrent(false)) {
            bAnyDeleted = true;
            pDO = io_List.GetCurrentDO();
        } else {
            pDO = io_List.GoToPrevious();
        }
    }
    if (bAnyDeleted) {
        io_List.NotifyChanged();
    }
}

}  // namespace

// Without a control tower both navigators stay null, which is why the methods test m_pBookcaseNav
// before using it. This constructor leaves the three book lists null as well; only the default
// constructor makes them.
KreShelfEngine::KreShelfEngine(KrnControlTower* in_pControlTower)
    : m_pControlTower(in_pControlTower) {
    if (m_pControlTower != nullptr) {
        m_pBookcaseNav = NewBookcaseNav(nullptr);
        m_pShelfNav = NewBookcaseNav(nullptr);
        m_pShelfNav->SetFilterKind(kShelvesFilterKind);
    }
}

// The delegated constructor runs first, so m_pBookcaseNav already exists when its raw pointer is
// handed to the lists. If there is no GUI engine or no control tower, the lists are still made,
// but with a null navigator.
KreShelfEngine::KreShelfEngine()
    : KreShelfEngine(GetGuiEngine() != nullptr ? GetGuiEngine()->GetControlTower() : nullptr) {
    m_pActiveList =
        std::make_unique<KreShelfList>(KreShelfList::kActiveBooks, m_pBookcaseNav.get());
    m_pUnshelvedList =
        std::make_unique<KreShelfList>(KreShelfList::kUnshelvedBooks, m_pBookcaseNav.get());
    m_pListedList =
        std::make_unique<KreShelfList>(KreShelfList::kListedBooks, m_pBookcaseNav.get());
}

KreShelfEngine::~KreShelfEngine() = default;

// Walks from the first entry and compares with IsSame. With in_bUseAsIs the caller's own navigator
// does the walking and is left standing on the match, so callers use it as "go to this object" and
// then read, save or delete the current entry; after a failed search its old position is lost.
// Without it a copy walks and io_pNav does not move. A null navigator or object counts as not
// found.
bool KreShelfEngine::FindInNav(KrnDONav* io_pNav, const KrdDO* in_pObject, bool in_bUseAsIs) {
    if (io_pNav == nullptr || in_pObject == nullptr) {
        return false;
    }
    std::unique_ptr<KrnDONav> pCopy;
    KrnDONav* pNav = io_pNav;
    if (!in_bUseAsIs) {
        pCopy = std::make_unique<KrnDONav>(*io_pNav, true);
        pNav = pCopy.get();
    }
    for (KrdDO* pDO = pNav->GoToFirst(); pDO != nullptr; pDO = pNav->GoToNext()) {
        if (in_pObject->IsSame(*pDO)) {
            return true;
        }
    }
    return false;
}

// Tells whether the object sorts after at least one entry, and moves io_pNav while finding out.
// The walk runs backwards and stops at the last entry that the object follows: with A, C, E and a
// new D it passes E and stops on C. Callers hand the result to InsertDO as its insert-after flag,
// so the stopping place matters as much as the answer.
bool KreShelfEngine::IsAfterSome(KrnDONav* io_pNav, const KrdDO* in_pObject) {
    if (io_pNav == nullptr || in_pObject == nullptr) {
        return false;
    }
    for (KrdDO* pDO = io_pNav->GoToLast(); pDO != nullptr; pDO = io_pNav->GoToPrevious()) {
        if (in_pObject->Compare(*pDO, true) == kDOAfter) {
            return true;
        }
    }
    return false;
}

// Started at a shelf, the navigator lists that shelf's books, one level deep. A null start falls
// back to the object m_pBookcaseNav stands on, so a caller that means a certain shelf must make
// sure its pointer is not null. The caller owns the result, which is null without a control tower.
std::unique_ptr<KrnDONav> KreShelfEngine::NewBookcaseNav(const KrdDO* in_pStart) {
    if (m_pControlTower == nullptr) {
        return nullptr;
    }
    // While the constructor makes m_pBookcaseNav itself, the member is still null, so that
    // navigator keeps its null start.
    if (in_pStart == nullptr && m_pBookcaseNav) {
        in_pStart = m_pBookcaseNav->GetCurrentDO();
    }
    return std::make_unique<KrnDONav>(m_pControlTower, KrnNavigatorType::kUserShelves, in_pStart,
                                      nullptr, 1);
}

bool KreShelfEngine::IsHiddenInBookcase(const KrdDO* in_pShelfObject) {
    // A bookcase navigator shows the user's shelves and the default shelf; the others are the
    // special shelves of the book lists.
    const auto* pShelf = dynamic_cast<const KrdBookShelfDO*>(in_pShelfObject);
    return pShelf != nullptr && pShelf->GetShelfType() != KrdShelfType::kUser &&
           pShelf->GetShelfType() != KrdShelfType::kDefault;
}

// On kShelfAdded, io_pShelf points at the object of m_pBookcaseNav's current node: the caller does
// not own it and should not keep it across further bookcase changes. For kShelfExists it stays
// null and the navigator is not moved, because the search runs on a copy.
int KreShelfEngine::AddShelf(KrdBookShelfDO*& io_pShelf, const KrdDO* in_pShelfObject,
                             bool in_bInsertAfter) {
    io_pShelf = nullptr;
    if (!m_pBookcaseNav || in_pShelfObject == nullptr) {
        return kShelfNotAdded;
    }
    if (FindInNav(m_pBookcaseNav.get(), in_pShelfObject, false)) {
        return kShelfExists;
    }
    // The bookcase navigator does not show the special shelves (the lists' shelves): one
    // added through it would be written but never found again, and the navigator would stand
    // on another shelf, so it is refused before anything is written.
    if (IsHiddenInBookcase(in_pShelfObject)) {
        return kShelfNotAdded;
    }
    // When in_bInsertAfter is set, IsAfterSome is not called, so the navigator keeps its position
    // and the shelf goes in after the current one. Otherwise IsAfterSome first walks the navigator
    // to the place that fits the order.
    const bool bAfter = in_bInsertAfter || IsAfterSome(m_pBookcaseNav.get(), in_pShelfObject);
    if (!m_pBookcaseNav->InsertDO(in_pShelfObject, bAfter, true)) {
        return kShelfNotAdded;
    }
    io_pShelf = dynamic_cast<KrdBookShelfDO*>(m_pBookcaseNav->GetCurrentDO());
    m_pBookcaseNav->SetSortKey(kShelfSortKey);
    m_pBookcaseNav->Sort(true);
    // The sort keeps the navigator on the object it stood on, but may give it another node.
    io_pShelf = dynamic_cast<KrdBookShelfDO*>(m_pBookcaseNav->GetCurrentDO());
    return io_pShelf != nullptr ? kShelfAdded : kShelfNotAdded;
}

bool KreShelfEngine::InsertIfMissing(std::uint8_t& io_Code, const KrdDO* in_pBook,
                                     KrnDONav* io_pShelfBooks) {
    return InsertIfMissing(io_Code, in_pBook, io_pShelfBooks, nullptr);
}

// A book already on the shelf counts as success, but nothing is written then and its new flag
// stays as it was. A null io_pShelfBooks means the current shelf; pOwned then keeps the navigator
// made for it alive until the method returns. io_Code is set to 0 and not changed afterwards.
bool KreShelfEngine::InsertIfMissing(std::uint8_t& io_Code, const KrdDO* in_pBook,
                                     KrnDONav* io_pShelfBooks, KrnDONav* io_pListed) {
    io_Code = 0;
    std::unique_ptr<KrnDONav> pOwned;
    KrnDONav* pNav = ShelfOrCurrent(io_pShelfBooks, pOwned);
    if (pNav == nullptr || in_pBook == nullptr) {
        return false;
    }
    if (FindInNav(pNav, in_pBook, false)) {
        return true;
    }
    // IsAfterSome is evaluated before InsertDO starts, so pNav has already been walked to the
    // insertion place.
    const bool bInserted = pNav->InsertDO(in_pBook, IsAfterSome(pNav, in_pBook), true);
    if (bInserted) {
        // After the insertion pNav stands on the new entry, which is where MarkBookSeen reads the
        // book from. Its result is not passed on: the return value speaks of the insertion alone.
        MarkBookSeen(pNav, io_pListed);
    }
    return bInserted;
}

bool KreShelfEngine::MarkBookSeen(KrnDONav* io_pNav) {
    return MarkBookSeen(io_pNav, nullptr);
}

// Decides whether the caller's navigator can serve for writing the book's flag. It must belong to
// the same control tower, list the library's books and stand on this very book; if one of these
// fails, MarkBookSeen builds its own navigator and walks it to the book.
bool KreShelfEngine::StandsOnListedBook(KrnDONav* io_pListed, const KrdBookDO& in_Book) const {
    if (io_pListed == nullptr || m_pControlTower == nullptr || io_pListed->GetImp() == nullptr ||
        io_pListed->GetImp()->GetControlTower() != m_pControlTower ||
        io_pListed->GetType() != KrnNavigatorType::kLibraryBooks) {
        return false;
    }
    const KrdDO* pListed = io_pListed->GetCurrentDO();
    return pListed != nullptr && pListed->IsSame(in_Book);
}

// Clears the new flag of the book io_pNav stands on. The result is true when there is nothing to
// do, that is, when the current object is no book or the book is not new. It is false when the
// book cannot be found in the library list or the save fails.
bool KreShelfEngine::MarkBookSeen(KrnDONav* io_pNav, KrnDONav* io_pListed) {
    auto* pBook = io_pNav != nullptr ? dynamic_cast<KrdBookDO*>(io_pNav->GetCurrentDO()) : nullptr;
    if (pBook == nullptr || !pBook->IsNew()) {
        return true;
    }
    if (m_pControlTower == nullptr) {
        return false;
    }
    // The flag is written through a library-books navigator standing on the book: the
    // caller's when it has one that read the row after its last write, else a new one walked
    // to the book.
    std::unique_ptr<KrnDONav> pOwned;
    KrnDONav* pBooks = io_pListed;
    if (!StandsOnListedBook(io_pListed, *pBook)) {
        pOwned = std::make_unique<KrnDONav>(m_pControlTower, KrnNavigatorType::kLibraryBooks,
                                            nullptr, nullptr, 0);
        pBooks = pOwned.get();
        // The search must use the navigator as it is, because the flag is cleared and saved on the
        // entry it ends up on.
        if (!FindInNav(pBooks, pBook, true)) {
            return false;
        }
    }
    auto* pListed = dynamic_cast<KrdBookDO*>(pBooks->GetCurrentDO());
    if (pListed == nullptr) {
        return false;
    }
    pListed->ClearBookFlag();
    const bool bSaved = pBooks->SaveCurrent();
    // An empty pOwned means that pBooks is the caller's navigator. A navigator made here is
    // dropped on return, so it needs no such notice.
    if (!bSaved && !pOwned) {
        // Nothing was written or announced, but the caller's list shows the flag cleared that
        // the row still holds: a change notice makes the lists read the rows again.
        pBooks->NotifyChanged();
    }
    io_pNav->NotifyChanged();
    return bSaved;
}

bool KreShelfEngine::PlaceBook(KrnDONav* io_pNav, KrdBookShelfDO*& io_pNewShelf) {
    return PlaceBook(io_pNav, io_pNewShelf, nullptr);
}

// One navigator plays both parts: it names the book to place, and it is offered to MarkBookSeen
// for writing the flag, which saves a second walk through the library list if it passes
// StandsOnListedBook.
bool KreShelfEngine::PlaceListedBook(KrnDONav* io_pBooks, KrdBookShelfDO*& io_pNewShelf) {
    return PlaceBook(io_pBooks, io_pNewShelf, io_pBooks);
}

// Reads the shelf recorded in the book, finds it in the bookcase or adds it, then puts the book on
// it. io_pNewShelf is set only when this call had to add the shelf; it then points at an object of
// m_pBookcaseNav, not owned by the caller. A book without a recorded shelf gives false.
bool KreShelfEngine::PlaceBook(KrnDONav* io_pNav, KrdBookShelfDO*& io_pNewShelf,
                               KrnDONav* io_pListed) {
    io_pNewShelf = nullptr;
    auto* pBook = io_pNav != nullptr ? dynamic_cast<KrdBookDO*>(io_pNav->GetCurrentDO()) : nullptr;
    if (pBook == nullptr || !m_pBookcaseNav) {
        return false;
    }
    const KrdBookShelfDO* pShelf = pBook->GetBookShelf();
    if (pShelf == nullptr) {
        return false;
    }
    // The copy does the searching, so finding an existing shelf leaves m_pBookcaseNav where it
    // was. Only the path that adds a shelf moves it.
    KrnDONav shelves(*m_pBookcaseNav, true);
    const bool bFound = FindInNav(&shelves, pShelf, true);
    if (!bFound) {
        KrdBookShelfDO* pAdded = nullptr;
        AddShelf(pAdded, pShelf, false);
        if (pAdded == nullptr) {
            return false;
        }
        // The failed search has run the copy off its entries, while AddShelf left m_pBookcaseNav
        // on the new shelf. The copy takes over that location so that the line that follows works
        // the same for found and added shelves.
        shelves.SetLocationFrom(m_pBookcaseNav.get());
    }
    std::unique_ptr<KrnDONav> pShelfBooks = NewBookcaseNav(shelves.GetCurrentDO());
    std::uint8_t code = 0;
    const bool bPlaced = InsertIfMissing(code, pBook, pShelfBooks.get(), io_pListed);
    pShelfBooks.reset();
    // The pointer is read again rather than kept from pAdded, since the notices of the insertion
    // can move navigators and change what they hold.
    io_pNewShelf = bFound ? nullptr : dynamic_cast<KrdBookShelfDO*>(m_pBookcaseNav->GetCurrentDO());
    return bPlaced;
}

// Gives a navigator over the library's books that already stands on in_Book, or null if the book
// is not listed there or there is no control tower. The caller owns it.
std::unique_ptr<KrnDONav> KreShelfEngine::BookListNavOn(const KrdBookDO& in_Book) {
    if (m_pControlTower == nullptr) {
        return nullptr;
    }
    auto pNav = std::make_unique<KrnDONav>(m_pControlTower, KrnNavigatorType::kLibraryBooks,
                                           nullptr, nullptr, 0);
    return FindInNav(pNav.get(), &in_Book, true) ? std::move(pNav) : nullptr;
}

// Hands out a clone, so the caller's shelf does not depend on the bookcase navigator's nodes. The
// clone is made only for a shelf that was really added; for kShelfExists, *io_pAdded is left
// empty.
int KreShelfEngine::AddShelf(const KrdBookShelfDO& in_Shelf,
                             std::unique_ptr<KrdBookShelfDO>* io_pAdded) {
    if (io_pAdded != nullptr) {
        io_pAdded->reset();
    }
    KrdBookShelfDO* pAdded = nullptr;
    const int lCode = AddShelf(pAdded, &in_Shelf, false);
    if (io_pAdded != nullptr && pAdded != nullptr) {
        io_pAdded->reset(dynamic_cast<KrdBookShelfDO*>(pAdded->Clone().release()));
    }
    return lCode;
}

// The caller's record is only used to find the book: the placing is done with the library list's
// own object, so a book the list does not hold is refused. A newly added shelf is handed out as a
// clone, because pNewShelf belongs to the bookcase navigator.
bool KreShelfEngine::PlaceBook(KrdBookDO& io_Book, std::unique_ptr<KrdBookShelfDO>* io_pNewShelf) {
    if (io_pNewShelf != nullptr) {
        io_pNewShelf->reset();
    }
    std::unique_ptr<KrnDONav> pBooks = BookListNavOn(io_Book);
    KrdBookShelfDO* pNewShelf = nullptr;
    if (!pBooks || !PlaceListedBook(pBooks.get(), pNewShelf)) {
        return false;
    }
    if (io_pNewShelf != nullptr && pNewShelf != nullptr) {
        io_pNewShelf->reset(dynamic_cast<KrdBookShelfDO*>(pNewShelf->Clone().release()));
    }
    // The list's object was written; the caller's record learns of it too.
    auto* pListed = dynamic_cast<KrdBookDO*>(pBooks->GetCurrentDO());
    // The caller's flag follows the list's object and not merely the success of the placing: a
    // book that was already on its shelf keeps its new flag, and then io_Book keeps it too. The
    // address test covers a caller that passes the list's own object.
    if (pListed != nullptr && !pListed->IsNew() && &io_Book != pListed) {
        io_Book.ClearBookFlag();
    }
    return true;
}

// Builds one navigator for each shelf until the book is found, so the cost grows with the number
// of shelves and their books. The copy keeps m_pBookcaseNav in place.
bool KreShelfEngine::IsOnAnyShelf(const KrdBookDO& in_Book) {
    if (!m_pBookcaseNav) {
        return false;
    }
    KrnDONav shelves(*m_pBookcaseNav, true);
    for (KrdDO* pShelf = shelves.GoToFirst(); pShelf != nullptr; pShelf = shelves.GoToNext()) {
        std::unique_ptr<KrnDONav> pBooks = NewBookcaseNav(pShelf);
        if (FindInNav(pBooks.get(), &in_Book, false)) {
            return true;
        }
    }
    return false;
}

// The stored row comes first and the caller's record second: io_Book keeps its flag if the book is
// not listed or the save fails, so a later call tries again.
bool KreShelfEngine::MarkBookSeen(KrdBookDO& io_Book) {
    if (!io_Book.IsNew()) {
        return true;
    }
    std::unique_ptr<KrnDONav> pBooks = BookListNavOn(io_Book);
    if (!pBooks || !MarkBookSeen(pBooks.get())) {
        return false;
    }
    io_Book.ClearBookFlag();
    return true;
}

// ---- Bookcase editing

KreShelfList* KreShelfEngine::List(int in_lKind) const {
    // Apart from an unknown kind, the result is also null when the engine was built directly from
    // a control tower, since the lists are then never made. Callers have to test it.
    switch (in_lKind) {
        case KreShelfList::kActiveBooks:
            return m_pActiveList.get();
        case KreShelfList::kUnshelvedBooks:
            return m_pUnshelvedList.get();
        case KreShelfList::kListedBooks:
            return m_pListedList.get();
        default:
            return nullptr;
    }
}

KrnDONav* KreShelfEngine::GetListNav(int in_lKind) const {
    KreShelfList* pList = List(in_lKind);
    return pList != nullptr ? pList->GetNav() : nullptr;
}

// Counts from zero and leaves the navigator on the entry it returns. With three entries, index 2
// takes two steps and gives the last one; index 3 runs off the end and gives null, as a negative
// index does.
KrdDO* KreShelfEngine::GoToIndex(KrnDONav& io_Nav, std::int32_t in_lIndex) {
    if (in_lIndex < 0) {
        return nullptr;
    }
    KrdDO* pDO = io_Nav.GoToFirst();
    for (std::int32_t i = 0; i < in_lIndex && pDO != nullptr; ++i) {
        pDO = io_Nav.GoToNext();
    }
    return pDO;
}

// Finds which shelf a navigator's books stand on. A navigator started at a shelf has that shelf as
// its container's root; otherwise the parent of the current book is tried. The result is a clone,
// still valid after the navigator moves or its nodes change, and null when no shelf can be told.
std::unique_ptr<KrdDO> KreShelfEngine::ListedShelf(KrnDONav* io_pNav) {
    KrnImpDONav* pImp = io_pNav != nullptr ? io_pNav->GetImp() : nullptr;
    KrnContainer* pContainer = pImp != nullptr ? pImp->GetContainer() : nullptr;
    const KrdDO* pRoot = pContainer != nullptr && pContainer->GetRoot() != nullptr
                             ? pContainer->GetRoot()->GetDO()
                             : nullptr;
    if (dynamic_cast<const KrdBookShelfDO*>(pRoot) != nullptr) {
        return pRoot->Clone();
    }
    // A navigator over the whole bookcase: the shelf above the book it stands on.
    if (pImp == nullptr || dynamic_cast<KrdBookDO*>(io_pNav->GetCurrentDO()) == nullptr) {
        return nullptr;
    }
    // The step up is made on a copy, because the caller still needs its navigator on the book.
    KrnDONav above(*io_pNav, true);
    const KrdDO* pParent = above.GoToParent();
    return dynamic_cast<const KrdBookShelfDO*>(pParent) != nullptr ? pParent->Clone() : nullptr;
}

// Takes a snapshot of clones in the navigator's order, leaving out entries that are not books.
// Callers can insert and delete while looping over it, which would upset a live walk. A null
// navigator gives an empty result.
std::vector<std::unique_ptr<KrdDO>> KreShelfEngine::BooksOf(KrnDONav* io_pNav) {
    std::vector<std::unique_ptr<KrdDO>> books;
    if (io_pNav == nullptr) {
        return books;
    }
    KrnDONav walker(*io_pNav, true);
    for (KrdDO* pDO = walker.GoToFirst(); pDO != nullptr; pDO = walker.GoToNext()) {
        if (dynamic_cast<KrdBookDO*>(pDO) != nullptr) {
            books.push_back(pDO->Clone());
        }
    }
    return books;
}

// A null in_pShelf means the shelf m_pBookcaseNav stands on, which works because the copy starts
// at the same position. Neither case moves m_pBookcaseNav.
std::unique_ptr<KrnDONav> KreShelfEngine::ShelfBooksNav(const KrdDO* in_pShelf) {
    if (!m_pBookcaseNav) {
        return nullptr;
    }
    // The shelf as the bookcase stores it (a record equal by name lists nothing of its own).
    KrnDONav shelf(*m_pBookcaseNav, true);
    if (in_pShelf != nullptr && !FindInNav(&shelf, in_pShelf, true)) {
        return nullptr;
    }
    // The test is needed because NewBookcaseNav replaces a null start with the bookcase's current
    // shelf, which could be a different one from the shelf asked for.
    return shelf.GetCurrentDO() != nullptr ? NewBookcaseNav(shelf.GetCurrentDO()) : nullptr;
}

// A shelf that is not in the bookcase gives an empty result, just like a shelf without books, so
// callers cannot tell the two apart here.
std::vector<std::unique_ptr<KrdDO>> KreShelfEngine::ShelfBooks(const KrdDO* in_pShelf) {
    return BooksOf(ShelfBooksNav(in_pShelf).get());
}

// The returned pointer is owned either by the caller of the public method or by io_pOwned, so
// io_pOwned must stay alive as long as the pointer is used. The result is null when there is no
// current shelf to fall back on.
KrnDONav* KreShelfEngine::ShelfOrCurrent(KrnDONav* io_pShelf,
                                         std::unique_ptr<KrnDONav>& io_pOwned) {
    if (io_pShelf != nullptr) {
        return io_pShelf;
    }
    io_pOwned = ShelfBooksNav(nullptr);
    return io_pOwned.get();
}

// This is more than a question: the search moves m_pBookcaseNav, and on success that navigator
// stands on the object, so following calls with a null shelf act on it.
bool KreShelfEngine::Contains(const KrdDO* in_pObject) {
    return FindInNav(m_pBookcaseNav.get(), in_pObject, true);
}

// An empty list is answered before the search. GoToFirst moves the list's own navigator to its
// first entry, whereas the search itself runs on a copy.
bool KreShelfEngine::IsOnKind1List(const KrdDO* in_pBook) {
    KrnDONav* pList = GetListNav(KreShelfList::kUnshelvedBooks);
    return pList != nullptr && pList->GoToFirst() != nullptr && FindInNav(pList, in_pBook, false);
}

// Asks the filtered navigator, so a bookcase that holds just the default shelf counts as having
// none.
bool KreShelfEngine::HasShelves() {
    return m_pShelfNav && m_pShelfNav->GoToFirst() != nullptr;
}

bool KreShelfEngine::SortShelves() {
    return m_pBookcaseNav && m_pBookcaseNav->Sort(true);
}

std::unique_ptr<KrnDONav> KreShelfEngine::NewSortedBookcaseNav() {
    if (!m_pBookcaseNav) {
        return nullptr;
    }
    auto pNav = std::make_unique<KrnDONav>(*m_pBookcaseNav, true);
    pNav->Sort(false);
    return pNav;
}

// Gives the zero-based position of io_pNav's current entry. Entries are matched by location and
// not with IsSame, so the answer is the place itself even if another entry compares equal. A copy
// walks while io_pNav stays put as the mark to compare with; kNoIndex stands for no current entry
// or no match.
std::uint16_t KreShelfEngine::IndexOfShelf(KrnDONav* io_pNav) {
    if (io_pNav == nullptr || io_pNav->GetCurrentDO() == nullptr) {
        return kNoIndex;
    }
    KrnDONav walker(*io_pNav, true);
    std::uint16_t wIndex = 0;
    for (KrdDO* pDO = walker.GoToFirst(); pDO != nullptr; pDO = walker.GoToNext(), ++wIndex) {
        if (walker.IsAtSameLocation(io_pNav)) {
            return wIndex;
        }
    }
    return kNoIndex;
}

// The record made here lives only for the call. What io_pShelf receives is the object of the
// bookcase navigator, so it stays usable after the local shelf is gone.
int KreShelfEngine::AddShelfNamed(KrdBookShelfDO*& io_pShelf, const wstring& in_Name,
                                  const wstring& in_Description, bool in_bInsertAfter) {
    KrdBookShelfDO shelf;
    shelf.SetName(in_Name);
    shelf.SetDescription(in_Description);
    return AddShelf(io_pShelf, &shelf, in_bInsertAfter);
}

// Works in three stages. An existing default shelf gets the given name and description; failing
// that, a shelf equal to the wanted one is accepted unchanged, without becoming the default;
// failing that, a new shelf is inserted and then given the default type. Calling it again
// therefore does not add a second default shelf.
bool KreShelfEngine::EnsureDefaultShelf(const std::string& in_Name,
                                        const std::string& in_Description) {
    if (!m_pBookcaseNav) {
        return false;
    }
    const wstring name = WidenText(in_Name);
    const wstring description = WidenText(in_Description);
    KrnDONav shelves(*m_pBookcaseNav, true);
    for (KrdDO* pDO = shelves.GoToFirst(); pDO != nullptr; pDO = shelves.GoToNext()) {
        auto* pShelf = dynamic_cast<KrdBookShelfDO*>(pDO);
        if (pShelf != nullptr && pShelf->GetShelfType() == KrdShelfType::kDefault) {
            pShelf->SetName(name);
            pShelf->SetDescription(description);
            return shelves.SaveCurrent();
        }
    }
    KrdBookShelfDO shelf;
    shelf.SetName(name);
    shelf.SetDescription(description);
    if (FindInNav(m_pBookcaseNav.get(), &shelf, false)) {
        return true;
    }
    if (!m_pBookcaseNav->InsertDO(&shelf, false, true)) {
        return false;
    }
    auto* pMade = dynamic_cast<KrdBookShelfDO*>(m_pBookcaseNav->GetCurrentDO());
    if (pMade == nullptr) {
        return false;
    }
    // The type is set on the stored object, so it takes a second write. Both come before the sort,
    // because the sort key ranks shelves by type first.
    pMade->SetShelfType(KrdShelfType::kDefault);
    m_pBookcaseNav->SaveCurrent();
    m_pBookcaseNav->SetSortKey(kShelfSortKey);
    m_pBookcaseNav->Sort(true);
    return true;
}

// Compares the lower-cased display names, so "Novels" is taken when "NOVELS" exists. The walk uses
// a copy, which lets RenameShelf call this while m_pBookcaseNav stands on the shelf it is about to
// save.
bool KreShelfEngine::ShelfNameExists(KrnDONav* io_pNav, const wstring& in_Name) {
    if (io_pNav == nullptr) {
        return false;
    }
    const wstring wanted = ToLowerText(in_Name);
    KrnDONav walker(*io_pNav, true);
    for (KrdDO* pDO = walker.GoToFirst(); pDO != nullptr; pDO = walker.GoToNext()) {
        wstring name;
        if (ToLowerText(pDO->GetDisplayName(name, 0)) == wanted) {
            return true;
        }
    }
    return false;
}

bool KreShelfEngine::ShelfNameExists(const wstring& in_Name) {
    return ShelfNameExists(m_pBookcaseNav.get(), in_Name);
}

// A null in_pShelf renames the current shelf; otherwise m_pBookcaseNav is moved to the shelf and
// stays there. False does not have to mean an error: it is also the answer when name and
// description are both unchanged, and then nothing is written.
bool KreShelfEngine::RenameShelf(const KrdDO* in_pShelf, const wstring& in_Name,
                                 const wstring& in_Description) {
    if (!m_pBookcaseNav || in_Name.empty()) {
        return false;
    }
    if (in_pShelf != nullptr && !FindInNav(m_pBookcaseNav.get(), in_pShelf, true)) {
        return false;
    }
    auto* pShelf = dynamic_cast<KrdBookShelfDO*>(m_pBookcaseNav->GetCurrentDO());
    if (pShelf == nullptr) {
        return false;
    }
    wstring oldName;
    pShelf->GetDisplayName(oldName, 0);
    // This comparison respects letter case while ShelfNameExists ignores it. Changing "novels" to
    // "Novels" is thus a new name, yet the search would meet the shelf itself, which is why the
    // check below first asks whether the two differ by more than case.
    const bool bNewName = oldName != in_Name;
    const bool bNewDescription = pShelf->GetDescription() != in_Description;
    if (!bNewName && !bNewDescription) {
        return false;
    }
    // A shelf may change the letter case of its own name; any other name in use is refused.
    if (bNewName && ToLowerText(oldName) != ToLowerText(in_Name) && ShelfNameExists(in_Name)) {
        return false;
    }
    if (bNewName) {
        pShelf->SetName(in_Name);
    }
    if (bNewDescription) {
        pShelf->SetDescription(in_Description);
    }
    return m_pBookcaseNav->SaveCurrent();
}

// The index counts in io_pNav, whose order or filter may differ from the bookcase's, so it is
// first turned into an object and that object is then looked up in the bookcase.
bool KreShelfEngine::SwapShelves(KrnDONav* io_pNav, std::int32_t in_lIndex,
                                 const KrdDO* in_pShelf) {
    if (io_pNav == nullptr || !m_pBookcaseNav || in_pShelf == nullptr) {
        return false;
    }
    KrnDONav atIndex(*io_pNav, true);
    const KrdDO* pFirst = GoToIndex(atIndex, in_lIndex);
    if (pFirst == nullptr) {
        return false;
    }
    // Swapping needs a navigator standing on each of the two shelves. Both are copies, so
    // m_pBookcaseNav itself is not walked.
    KrnDONav first(*m_pBookcaseNav, true);
    KrnDONav second(*m_pBookcaseNav, true);
    return FindInNav(&first, pFirst, true) && FindInNav(&second, in_pShelf, true) &&
           first.SwapCurrentWith(&second);
}

// Empties the shelf first and deletes it afterwards. With a given in_pShelf the search moves
// m_pBookcaseNav onto it, and everything after that works on the current shelf.
bool KreShelfEngine::RemoveShelf(std::uint8_t& io_Code, const KrdDO* in_pShelf) {
    io_Code = 0;
    if (!m_pBookcaseNav) {
        return false;
    }
    if (in_pShelf != nullptr && !FindInNav(m_pBookcaseNav.get(), in_pShelf, true)) {
        return false;
    }
    if (m_pBookcaseNav->GetCurrentDO() == nullptr) {
        return false;
    }
    std::unique_ptr<KrnDONav> pBooks = ShelfBooksNav(nullptr);
    // A shelf whose books cannot all be taken off stays, with what is left on it.
    if (!RemoveAllBooks(io_Code, pBooks.get())) {
        return false;
    }
    // The books' navigator was started at the shelf that is deleted next, so it is let go first.
    pBooks.reset();
    return m_pBookcaseNav->DeleteCurrent(true);
}

// GoToIndex moves m_pBookcaseNav itself onto the shelf, and that is what the null argument of
// RemoveShelf then refers to. An index outside the bookcase deletes nothing.
bool KreShelfEngine::RemoveShelfAt(std::uint8_t& io_Code, std::int32_t in_lIndex) {
    io_Code = 0;
    return m_pBookcaseNav && GoToIndex(*m_pBookcaseNav, in_lIndex) != nullptr &&
           RemoveShelf(io_Code, nullptr);
}

// Puts the books of shelf A on shelf B; books that B already has are not doubled. With in_bMove
// they are also taken off A, but shelf A stays in the bookcase, even when empty.
bool KreShelfEngine::MergeShelves(const KrdDO* in_pShelfA, const KrdDO* in_pShelfB, bool in_bMove) {
    if (in_pShelfA == nullptr || in_pShelfB == nullptr) {
        return false;
    }
    if (in_pShelfA->IsSame(*in_pShelfB)) {
        return true;  // nothing to merge; a move onto itself would empty the shelf
    }
    std::unique_ptr<KrnDONav> pFrom = ShelfBooksNav(in_pShelfA);
    std::unique_ptr<KrnDONav> pTo = ShelfBooksNav(in_pShelfB);
    std::uint8_t code = 0;
    return pFrom && pTo && CopyBooks(code, false, pFrom.get(), pTo.get(), in_bMove);
}

// Goes on after a failure: if the second of three books cannot be inserted, the first and third
// are still handled and the result is false. io_Code becomes 1 once at least one book was taken
// off the unshelved list. For a move the two navigators must show different shelves, because a
// book found on the target counts as inserted and is then deleted from the source.
bool KreShelfEngine::CopyBooks(std::uint8_t& io_Code, bool in_bMarkKind1, KrnDONav* io_pFrom,
                               KrnDONav* io_pTo, bool in_bMove) {
    io_Code = 0;
    if (io_pFrom == nullptr || io_pTo == nullptr) {
        return false;
    }
    bool bAll = true;
    for (const std::unique_ptr<KrdDO>& pBook : BooksOf(io_pFrom)) {
        std::uint8_t inserted = 0;
        if (!InsertIfMissing(inserted, pBook.get(), io_pTo)) {
            bAll = false;
            continue;  // a book that could not be copied stays where it is
        }
        if (in_bMarkKind1 && m_pUnshelvedList && m_pUnshelvedList->RemoveBook(pBook.get())) {
            io_Code = 1;
        }
        // The source is searched again for each book, since the snapshot is not tied to a position
        // in io_pFrom and the insertion may have moved it.
        if (in_bMove &&
            !(FindInNav(io_pFrom, pBook.get(), true) && io_pFrom->DeleteCurrent(true))) {
            bAll = false;
        }
    }
    return bAll;
}

int KreShelfEngine::MoveBook(KrnDONav* io_pFrom, KrnDONav* io_pToShelf) {
    const KrdDO* pCurrent = io_pFrom != nullptr ? io_pFrom->GetCurrentDO() : nullptr;
    if (dynamic_cast<const KrdBookDO*>(pCurrent) == nullptr) {
        return kNotMoved;
    }
    // Cloned because the current object belongs to a node of io_pFrom, and the insertion and
    // deletion below can replace that node.
    const std::unique_ptr<KrdDO> pBook = pCurrent->Clone();
    std::unique_ptr<KrnDONav> pOwned;
    KrnDONav* pTo = ShelfOrCurrent(io_pToShelf, pOwned);
    if (pTo == nullptr) {
        return kNotMoved;
    }
    const std::unique_ptr<KrdDO> pFromShelf = ListedShelf(io_pFrom);
    const std::unique_ptr<KrdDO> pToShelf = ListedShelf(pTo);
    // Without this test InsertIfMissing would find the book in place and report success, and the
    // deletion would then take it off its only shelf. If one of the shelves cannot be told, the
    // move goes ahead.
    if (pFromShelf && pToShelf && pFromShelf->IsSame(*pToShelf)) {
        return kSameShelf;
    }
    std::uint8_t code = 0;
    // The book is inserted before it is deleted, so a failed insertion leaves it on its old shelf.
    // If only the deletion fails, the book stands on both shelves and the answer is kNotMoved.
    if (!InsertIfMissing(code, pBook.get(), pTo)) {
        return kNotMoved;
    }
    // The insertion's notice may have moved the source navigator: it goes back to the book.
    return FindInNav(io_pFrom, pBook.get(), true) && io_pFrom->DeleteCurrent(true) ? kMoved
                                                                                   : kNotMoved;
}

bool KreShelfEngine::MoveBookBetween(const KrdDO* in_pFromShelf, const KrdDO* in_pBook,
                                     const KrdDO* in_pToShelf) {
    if (in_pFromShelf == nullptr || in_pBook == nullptr || in_pToShelf == nullptr ||
        in_pFromShelf->IsSame(*in_pToShelf)) {
        return false;  // moved onto its own shelf, the book would only be deleted from it
    }
    std::unique_ptr<KrnDONav> pFrom = ShelfBooksNav(in_pFromShelf);
    std::unique_ptr<KrnDONav> pTo = ShelfBooksNav(in_pToShelf);
    std::uint8_t code = 0;
    // The order matters. The first search, on a copy, refuses a book that is not on the source
    // shelf before anything is written; the second comes after the insertion and puts pFrom on the
    // entry to delete.
    return pFrom && pTo && FindInNav(pFrom.get(), in_pBook, false) &&
           InsertIfMissing(code, in_pBook, pTo.get()) && FindInNav(pFrom.get(), in_pBook, true) &&
           pFrom->DeleteCurrent(true);
}

// Searches and deletes through a copy, so the caller's navigator is not walked. False covers a
// missing shelf, a book that is not on it and a failed deletion alike; io_Code stays 0.
bool KreShelfEngine::RemoveBookFromShelf(std::uint8_t& io_Code, const KrdDO* in_pBook,
                                         KrnDONav* io_pShelf) {
    io_Code = 0;
    std::unique_ptr<KrnDONav> pOwned;
    KrnDONav* pShelf = ShelfOrCurrent(io_pShelf, pOwned);
    if (pShelf == nullptr) {
        return false;
    }
    KrnDONav found(*pShelf, true);
    return FindInNav(&found, in_pBook, true) && found.DeleteCurrent(true);
}

bool KreShelfEngine::RemoveBookAt(std::uint8_t& io_Code, std::int32_t in_lIndex,
                                  KrnDONav* io_pShelf) {
    io_Code = 0;
    std::unique_ptr<KrnDONav> pOwned;
    KrnDONav* pShelf = ShelfOrCurrent(io_pShelf, pOwned);
    if (pShelf == nullptr) {
        return false;
    }
    KrnDONav found(*pShelf, true);
    return GoToIndex(found, in_lIndex) != nullptr && found.DeleteCurrent(true);
}

bool KreShelfEngine::RemoveAllBooks(std::uint8_t& io_Code, KrnDONav* io_pShelf) {
    io_Code = 0;
    std::unique_ptr<KrnDONav> pOwned;
    KrnDONav* pShelf = ShelfOrCurrent(io_pShelf, pOwned);
    if (pShelf == nullptr) {
        return false;
    }
    KrnDONav books(*pShelf, true);
    // Each round takes the entry that has become first, until none is left; an empty shelf
    // succeeds at once. The return on failure is also what ends the loop, because an entry that
    // cannot be deleted would come up as the first one again and again. Books deleted before that
    // stay deleted.
    for (KrdDO* pDO = books.GoToFirst(); pDO != nullptr; pDO = books.GoToFirst()) {
        if (dynamic_cast<KrdBookDO*>(pDO) == nullptr || !books.DeleteCurrent(true)) {
            return false;
        }
    }
    return true;
}

// The books are taken off every shelf they stand on, not just this one, and then put on the
// unshelved list. The first book that cannot be fully taken off stops the work; the books before
// it have already been moved.
bool KreShelfEngine::MoveShelfBooksToKind1(const KrdDO* in_pShelf) {
    if (!m_pUnshelvedList || m_pUnshelvedList->GetNav() == nullptr) {
        return false;  // the books would be taken off their shelf and put nowhere
    }
    for (const std::unique_ptr<KrdDO>& pBook : ShelfBooks(in_pShelf)) {
        if (!RemoveFromAllShelves(pBook.get(), false)) {
            return false;
        }
        m_pUnshelvedList->AddBook(pBook.get(), true);
    }
    return true;
}

bool KreShelfEngine::RemoveShelfBooksFromLists(const KrdDO* in_pShelf) {
    bool bAll = true;
    for (const std::unique_ptr<KrdDO>& pBook : ShelfBooks(in_pShelf)) {
        // The call stands to the left of the && so that it still runs for the remaining books
        // after one has failed.
        bAll = RemoveFromAllShelves(pBook.get(), true) && bAll;
    }
    return bAll;
}

// With in_bWithLists the book first leaves the active list and then the unshelved list. A book
// that stands on no shelf gives true, so the result means that nothing was left behind, not that
// something was deleted.
bool KreShelfEngine::RemoveFromAllShelves(const KrdDO* in_pBook, bool in_bWithLists) {
    if (in_pBook == nullptr || !m_pBookcaseNav) {
        return false;
    }
    if (in_bWithLists) {
        if (m_pActiveList) {
            m_pActiveList->RemoveBook(in_pBook);
        }
        if (m_pUnshelvedList && m_pUnshelvedList->RemoveBook(in_pBook)) {
            return true;  // an unshelved book stands on no shelf
        }
    }
    bool bAll = true;
    bool bAnyDeleted = false;
    KrnDONav shelves(*m_pBookcaseNav, true);
    for (KrdDO* pShelf = shelves.GoToFirst(); pShelf != nullptr; pShelf = shelves.GoToNext()) {
        std::unique_ptr<KrnDONav> pBooks = NewBookcaseNav(pShelf);
        if (pBooks && FindInNav(pBooks.get(), in_pBook, true)) {
            // The deletions pass false and a single NotifyChanged follows the loop, so watchers
            // are told once however many shelves held the book.
            if (pBooks->DeleteCurrent(false)) {
                bAnyDeleted = true;
            } else {
                bAll = false;
            }
        }
    }
    if (bAnyDeleted) {
        m_pBookcaseNav->NotifyChanged();
    }
    return bAll;
}

bool KreShelfEngine::RemoveFromKind2List(const KrdDO* in_pBook) {
    return m_pListedList && m_pListedList->RemoveBook(in_pBook);
}

// True means that the list was gone through, even if the book had no entry in it; false is
// returned only without a control tower.
bool KreShelfEngine::RemoveFromBookList(KrdBookDO& in_Book) {
    if (m_pControlTower == nullptr) {
        return false;
    }
    KrnDONav list(m_pControlTower, KrnNavigatorType::kBinders, nullptr, nullptr, kBinderListLevels);
    list.SetAllCollapsed(false);
    DeleteEntriesOfBook(list, in_Book);
    return true;
}

// As with the binders, true does not say that an entry was found. The walk uses a copy, so the
// handler's own navigator is not stepped through the list.
bool KreShelfEngine::RemoveFromEngineList(KrdBookDO& in_Book) {
    // The engine list is the book handler's list of open books.
    KreBookHandler* pHandler =
        GetGuiEngine() != nullptr ? GetGuiEngine()->GetBookHandler() : nullptr;
    KrnDONav* pList = pHandler != nullptr ? pHandler->GetListNav() : nullptr;
    if (pList == nullptr) {
        return false;
    }
    KrnDONav list(*pList, true);
    DeleteEntriesOfBook(list, in_Book);
    return true;
}

// Takes the book off the open-books list on request, then with in_bDeep off the shelves and lists,
// and last out of the library itself. Steps already done are not undone when a later one fails, so
// a false result can leave the book in the library but no longer on its shelves.
bool KreShelfEngine::RemoveBookFromLibrary(KrdBookDO& in_Book, bool in_bDeep,
                                           bool in_bFromHandler) {
    KrGuiEngine* pEngine = GetGuiEngine();
    KreBookEngine* pBooks = pEngine != nullptr ? pEngine->GetBookEngine() : nullptr;
    KrnDONav* pLibraryNav = pBooks != nullptr ? pBooks->GetNavigator() : nullptr;
    if (pLibraryNav == nullptr) {
        return false;
    }
    // The caller's object may be one of the nodes deleted below.
    std::unique_ptr<KrdDO> pCopy = in_Book.Clone();
    auto& book = static_cast<KrdBookDO&>(*pCopy);
    KreBookHandler* pHandler = pEngine->GetBookHandler();
    if (in_bFromHandler && pHandler != nullptr && pHandler->GetListNav() != nullptr) {
        KrnDONav* pOpenBooks = pHandler->GetListNav();
        if (FindInNav(pOpenBooks, &book, true)) {
            pOpenBooks->DeleteCurrent(false);
        }
        pHandler->ShowFirstBook();
    }
    // Looked up before the deep removal, so a book the library does not list keeps its places on
    // shelves and lists.
    if (!FindInNav(pLibraryNav, &book, true)) {
        return false;
    }
    if (in_bDeep) {
        RemoveFromAllShelves(&book, true);
        RemoveFromKind2List(&book);
        RemoveFromBookList(book);
        RemoveFromEngineList(book);
        // The removals above send change notices that can move the library navigator or rebuild
        // its nodes. It is walked to the book once more so that pListed below is the current
        // object.
        if (!FindInNav(pLibraryNav, &book, true)) {
            return false;
        }
    }
    auto* pListed = dynamic_cast<KrdBookDO*>(pLibraryNav->GetCurrentDO());
    if (pListed == nullptr) {
        return false;
    }
    // The current-media mark lives in the reading context, beside the current media it
    // speaks of: set when the reader reads nothing, or something of another book. The
    // current media is looked at before the commit: committing the removal unloads the book,
    // and a media object of it could no longer be asked for its book.
    KreReadingContext* pContext = pEngine->GetReadingContext();
    bool bMark = false;
    if (pContext != nullptr) {
        KrdMediaDO* pMedia = pContext->GetCurrentMedia();
        KrdBookDO* pMediaBook = pMedia != nullptr ? pMedia->GetBookDO() : nullptr;
        // If the reader shows media of book A, removing book B sets the mark and removing A does
        // not. With no current media, or media without a book, the mark is set too.
        bMark = pMediaBook == nullptr || book.IsOtherBook(*pMediaBook);
        // The history lists let go of the book's items while they can still be told apart.
        pContext->ForgetBook(book);
    }
    // The stored mark (BOOKSTAT 2) lets the next load finish a removal cut short: a removal
    // whose mark cannot be written does not start.
    if (!pListed->SetStatusChangePending(true) || !pListed->MarkStatus2IfPending()) {
        return false;
    }
    // Announcing the removal rebuilds the list, whose node holds pListed: the commit goes
    // through a copy that keeps the pending removal.
    std::unique_ptr<KrdDO> pRemoved = pListed->Clone();
    pLibraryNav->NotifyRemoved();
    if (!static_cast<KrdBookDO&>(*pRemoved).CommitStatus()) {
        return false;
    }
    // bMark can be true only if a reading context was found above, so pContext needs no test here.
    // The mark is set after the commit, so a failed removal leaves it unchanged.
    if (bMark) {
        pContext->SetCurrentMediaMark(true);
    }
    return true;
}

bool KreShelfEngine::RemoveShelfBooksFromLibrary(const KrdDO* in_pShelf) {
    bool bAll = true;
    for (const std::unique_ptr<KrdDO>& pBook : ShelfBooks(in_pShelf)) {
        // BooksOf keeps nothing but books, so the cast result can be dereferenced. The call comes
        // before && bAll so that one failure does not spare the remaining books.
        bAll = RemoveBookFromLibrary(*dynamic_cast<KrdBookDO*>(pBook.get()), true, true) && bAll;
    }
    return bAll;
}

// Removes the listed books whose folder GetBookKindPath does not find. Without the list or the
// library there is nothing to check, and the answer is true. The removal is not a deep one, so
// shelves are not searched for the book; it only leaves the open books, the library and, once that
// has worked, this list.
bool KreShelfEngine::RemoveMissingBooks() {
    KrnDONav* pListed = GetListNav(KreShelfList::kListedBooks);
    auto* pLibrary = m_pControlTower != nullptr
                         ? dynamic_cast<KrdLibrary*>(m_pControlTower->GetDSFactory())
                         : nullptr;
    if (pListed == nullptr || pLibrary == nullptr) {
        return true;
    }
    bool bAll = true;
    for (const std::unique_ptr<KrdDO>& pDO : BooksOf(pListed)) {
        auto* pBook = dynamic_cast<KrdBookDO*>(pDO.get());
        wstring folder;
        if (pLibrary->GetBookKindPath(folder, KrdLibraryKind::kBookFolder, pBook->GetBookPath(),
                                      KrdPathLocation::kDataOnly, true)) {
            continue;
        }
        // The list keeps a book the library still holds.
        bAll =
            RemoveBookFromLibrary(*pBook, false, true) && m_pListedList->RemoveBook(pBook) && bAll;
    }
    return bAll;
}

// Lends in_Name to the book's recorded shelf if that shelf has no display name; a shelf with a
// name keeps it. This has to come before PlaceBook, which looks the shelf up in the bookcase and
// may add it there.
bool KreShelfEngine::PlaceBookNamed(KrnDONav* io_pNav, KrdBookShelfDO*& io_pNewShelf,
                                    const std::string& in_Name) {
    auto* pBook = io_pNav != nullptr ? dynamic_cast<KrdBookDO*>(io_pNav->GetCurrentDO()) : nullptr;
    KrdBookShelfDO* pShelf = pBook != nullptr ? pBook->GetBookShelf() : nullptr;
    if (pShelf != nullptr) {
        wstring name;
        if (pShelf->GetDisplayName(name, 0).empty()) {
            pShelf->SetName(WidenText(in_Name));
        }
    }
    return PlaceBook(io_pNav, io_pNewShelf);
}
