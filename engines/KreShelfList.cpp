/*
 * Keeps a single navigator over either the active books or the books of one special shelf, chosen
 * in the constructor and kept for the list's life. Edits work in two steps: a search or a walk
 * moves that navigator to an object, then the insertion or deletion acts at that position. The
 * position is therefore shared state, and nothing may move the navigator between the two steps.
 * Placing books and filling a new shelf are handed to the bookcase engine, which is looked up on
 * each call.
 */
#include "engines/KreShelfList.h"

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdShelfType.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreShelfEngine.h"
#include "library/KrdBookDO.h"

namespace {

// The last stored shelf of the shelf type, as a copy; null when there is none.
std::unique_ptr<KrdDO> FindSpecialShelf(KrnControlTower* in_pTower, KrdShelfType in_lShelfType) {
    KrnDONav shelves(in_pTower, KrnNavigatorType::kShelves, nullptr, nullptr, 1);
    // Walking backwards makes the last stored shelf win: with "Unshelved A" and "Unshelved B" both
    // of type 2, B is returned.
    for (KrdDO* pDO = shelves.GoToLast(); pDO != nullptr; pDO = shelves.GoToPrevious()) {
        const auto* pShelf = dynamic_cast<const KrdBookShelfDO*>(pDO);
        if (pShelf != nullptr && pShelf->GetShelfType() == in_lShelfType) {
            // The navigator ends with this function, so the caller gets a copy of its own.
            return pDO->Clone();
        }
    }
    return nullptr;
}

}  // namespace

KreShelfList::KreShelfList(int in_lKind, KrnDONav* io_pBookcaseNav) : m_lKind(in_lKind) {
    KrnControlTower* pTower = io_pBookcaseNav != nullptr && io_pBookcaseNav->GetImp() != nullptr
                                  ? io_pBookcaseNav->GetImp()->GetControlTower()
                                  : nullptr;
    if (pTower == nullptr) {
        return;
    }
    if (m_lKind == kActiveBooks) {
        m_pNav =
            std::make_unique<KrnDONav>(pTower, KrnNavigatorType::kActiveBooks, nullptr, nullptr, 1);
    } else if (m_lKind == kUnshelvedBooks || m_lKind == kListedBooks) {
        const std::unique_ptr<KrdDO> pShelf =
            FindSpecialShelf(pTower, m_lKind == kUnshelvedBooks ? KrdShelfType::kUnshelvedBooks
                                                                : KrdShelfType::kListedBooks);
        if (pShelf) {
            // The same navigator type as in FindSpecialShelf, but rooted at the shelf, so it lists
            // that shelf's books instead of the shelves.
            m_pNav = std::make_unique<KrnDONav>(pTower, KrnNavigatorType::kShelves, pShelf.get(),
                                                nullptr, 1);
        }
    }
}

// Defined here because the header only declares KrnDONav, and deleting m_pNav needs the full type.
KreShelfList::~KreShelfList() = default;

// A hit leaves io_pNav on the object found; RemoveBook and PlaceFromList count on this when they
// delete the current object.
bool KreShelfList::FindInList(KrnDONav* io_pNav, const KrdDO* in_pObject, bool in_bUseAsIs) {
    return KreShelfEngine::FindInNav(io_pNav, in_pObject, in_bUseAsIs);
}

bool KreShelfList::IsAfterSomeInList(KrnDONav* io_pNav, const KrdDO* in_pObject) {
    return KreShelfEngine::IsAfterSome(io_pNav, in_pObject);
}

int KreShelfList::AddBook(const KrdDO* in_pBook, bool in_bAtEnd) {
    if (!m_pNav || in_pBook == nullptr) {
        return kNotAdded;
    }
    if (FindInList(m_pNav.get(), in_pBook, false)) {
        return kAlreadyThere;
    }
    bool bAfter = true;
    if (in_bAtEnd) {
        m_pNav->GoToLast();
    } else {
        // The search leaves the navigator on the last book that in_pBook sorts after, and the
        // insertion goes behind it. A false result means it sorts after none, so the book is
        // inserted before the current object.
        bAfter = IsAfterSomeInList(m_pNav.get(), in_pBook);
    }
    return m_pNav->InsertDO(in_pBook, bAfter, true) ? kAdded : kNotAdded;
}

int KreShelfList::AddLoadedBooks(KrnDONav* io_pNav, bool in_bAtEnd) {
    if (io_pNav == nullptr) {
        return kAdded;
    }
    int lResult = kAdded;
    for (const std::unique_ptr<KrdDO>& pDO : KreShelfEngine::BooksOf(io_pNav)) {
        auto* pBook = dynamic_cast<KrdBookDO*>(pDO.get());
        // A book whose search language cannot be used here stays off the list.
        if (pBook->CheckBookUsable(wstring()) && pBook->IsAttributesLoaded() &&
            AddBook(pBook, in_bAtEnd) == kNotAdded) {
            // One failed insertion decides the result, but the loop still tries the remaining
            // books. kAlreadyThere does not count as a failure, so adding the same books twice
            // gives kAdded both times.
            lResult = kNotAdded;
        }
    }
    return lResult;
}

bool KreShelfList::RemoveBook(const KrdDO* in_pBook) {
    // The order of the conditions matters: the search has to put the navigator on the book before
    // DeleteCurrent runs.
    return m_pNav && FindInList(m_pNav.get(), in_pBook, true) && m_pNav->DeleteCurrent(true);
}

bool KreShelfList::RemoveAt(std::int32_t in_lIndex) {
    if (!m_pNav || in_lIndex < 0) {
        return false;
    }
    KrdDO* pDO = m_pNav->GoToFirst();
    // Stops early once the list runs out: with three books, index 3 steps past the last one, pDO
    // becomes null and nothing is deleted.
    for (std::int32_t i = 0; i < in_lIndex && pDO != nullptr; ++i) {
        pDO = m_pNav->GoToNext();
    }
    return pDO != nullptr && m_pNav->DeleteCurrent(true);
}

bool KreShelfList::PlaceFromList(const KrdDO* in_pBook) {
    if (!m_pNav || !FindInList(m_pNav.get(), in_pBook, true)) {
        return false;
    }
    KreShelfEngine* pEngine =
        GetGuiEngine() != nullptr ? GetGuiEngine()->GetShelfEngine() : nullptr;
    KrdBookShelfDO* pNewShelf = nullptr;
    if (m_lKind != kActiveBooks) {
        // The book stays in the list.
        return pEngine != nullptr && pEngine->PlaceBook(m_pNav.get(), pNewShelf);
    }
    // An active book is placed when the engine layer's unshelved list holds it, and leaves
    // this list in any case.
    bool bPlaced = false;
    KrnDONav* pUnshelved = pEngine != nullptr ? pEngine->GetListNav(kUnshelvedBooks) : nullptr;
    if (pUnshelved != nullptr) {
        // The search moves this copy, so the engine's own list navigator keeps its position.
        KrnDONav found(*pUnshelved, true);
        bPlaced = FindInList(&found, in_pBook, true) && pEngine->PlaceBook(&found, pNewShelf);
    }
    // The placement's notices may have moved the list: it goes back to the book first.
    const bool bLeft = FindInList(m_pNav.get(), in_pBook, true) && m_pNav->DeleteCurrent(true);
    // An active book missing from the unshelved list still leaves this list, yet the result is
    // false because it was not placed.
    return bLeft && bPlaced;
}

bool KreShelfList::PlaceAllFromList() {
    if (!m_pNav) {
        return false;
    }
    bool bAll = true;
    // The loop runs over objects it owns, since PlaceFromList moves the list's navigator and, for
    // active books, deletes from it.
    for (const std::unique_ptr<KrdDO>& pBook : KreShelfEngine::BooksOf(m_pNav.get())) {
        // PlaceFromList stands left of the && so that it runs for the remaining books even after
        // one has failed. An empty list gives true.
        bAll = PlaceFromList(pBook.get()) && bAll;
    }
    return bAll;
}

int KreShelfList::AddShelfWithBooks(KrdBookShelfDO*& io_pShelf, std::uint8_t& io_Code,
                                    const wstring& in_Name, const wstring& in_Description,
                                    bool in_bInsertAfter) {
    // Both outputs are reset first, so the early return leaves a null shelf and code 0 whatever
    // the caller passed in.
    io_pShelf = nullptr;
    io_Code = 0;
    KreShelfEngine* pEngine =
        GetGuiEngine() != nullptr ? GetGuiEngine()->GetShelfEngine() : nullptr;
    if (pEngine == nullptr) {
        return kNotAdded;
    }
    const int lCode = pEngine->AddShelfNamed(io_pShelf, in_Name, in_Description, in_bInsertAfter);
    if (io_pShelf != nullptr && m_pNav) {
        std::unique_ptr<KrnDONav> pShelfBooks = pEngine->NewBookcaseNav(io_pShelf);
        const bool bActive = m_lKind == kActiveBooks;
        // The two flags are opposites: the active list passes true and false, the other lists
        // false and true.
        pEngine->CopyBooks(io_Code, bActive, m_pNav.get(), pShelfBooks.get(), !bActive);
        // The caller gets the shelf the bookcase navigator stands on after the copying, not the
        // pointer AddShelfNamed gave; it is null when the current object is not a shelf.
        io_pShelf = pEngine->GetBookcaseNav() != nullptr
                        ? dynamic_cast<KrdBookShelfDO*>(pEngine->GetBookcaseNav()->GetCurrentDO())
                        : nullptr;
    }
    return lCode;
}
