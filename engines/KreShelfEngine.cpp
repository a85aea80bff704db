#include "engines/KreShelfEngine.h"

#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdBookShelfDO.h"
#include "engines/KrGuiEngine.h"
#include "library/KrdBookDO.h"

namespace {

// The bookcase: its first level are the shelves, a shelf's sons its books.
constexpr int kBookcaseNavType = 9;
// The library's books.
constexpr int kBookListNavType = 16;
// Hides the default shelf (shelf type 4).
constexpr std::int32_t kShelvesFilterKind = 6;
// The shelf types a bookcase navigator shows: the user's shelves and the default shelf; the
// others are the special shelves of the book lists.
constexpr int kUserShelfType = 1;
constexpr int kDefaultShelfType = 4;
// Shelves by the rank of their types, then by name.
constexpr std::int32_t kShelfSortKey = 3;

}  // namespace

KreShelfEngine::KreShelfEngine(KrnControlTower* in_pControlTower)
    : m_pControlTower(in_pControlTower) {
    if (m_pControlTower != nullptr) {
        m_pBookcaseNav = NewBookcaseNav(nullptr);
        m_pShelfNav = NewBookcaseNav(nullptr);
        m_pShelfNav->SetFilterKind(kShelvesFilterKind);
    }
}

KreShelfEngine::KreShelfEngine()
    : KreShelfEngine(GetGuiEngine() != nullptr ? GetGuiEngine()->GetControlTower() : nullptr) {}

KreShelfEngine::~KreShelfEngine() = default;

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

std::unique_ptr<KrnDONav> KreShelfEngine::NewBookcaseNav(const KrdDO* in_pStart) {
    if (m_pControlTower == nullptr) {
        return nullptr;
    }
    if (in_pStart == nullptr && m_pBookcaseNav) {
        in_pStart = m_pBookcaseNav->GetCurrentDO();
    }
    return std::make_unique<KrnDONav>(m_pControlTower, kBookcaseNavType, in_pStart, nullptr, 1);
}

bool KreShelfEngine::IsHiddenInBookcase(const KrdDO* in_pShelfObject) {
    const auto* pShelf = dynamic_cast<const KrdBookShelfDO*>(in_pShelfObject);
    return pShelf != nullptr && pShelf->GetShelfType() != kUserShelfType &&
           pShelf->GetShelfType() != kDefaultShelfType;
}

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
    io_Code = 0;
    std::unique_ptr<KrnDONav> pOwned;
    KrnDONav* pNav = io_pShelfBooks;
    if (pNav == nullptr) {
        pOwned = NewBookcaseNav(nullptr);
        pNav = pOwned.get();
    }
    if (pNav == nullptr || in_pBook == nullptr) {
        return false;
    }
    if (FindInNav(pNav, in_pBook, false)) {
        return true;
    }
    const bool bInserted = pNav->InsertDO(in_pBook, IsAfterSome(pNav, in_pBook), true);
    if (bInserted) {
        MarkBookSeen(pNav);
    }
    return bInserted;
}

bool KreShelfEngine::MarkBookSeen(KrnDONav* io_pNav) {
    auto* pBook = io_pNav != nullptr ? dynamic_cast<KrdBookDO*>(io_pNav->GetCurrentDO()) : nullptr;
    if (pBook == nullptr || !pBook->IsNew()) {
        return true;
    }
    if (m_pControlTower == nullptr) {
        return false;
    }
    KrnDONav books(m_pControlTower, kBookListNavType, nullptr, nullptr, 0);
    if (!FindInNav(&books, pBook, true)) {
        return false;
    }
    auto* pListed = dynamic_cast<KrdBookDO*>(books.GetCurrentDO());
    if (pListed == nullptr) {
        return false;
    }
    pListed->ClearBookFlag();
    const bool bSaved = books.SaveCurrent();
    io_pNav->NotifyChanged();
    return bSaved;
}

bool KreShelfEngine::PlaceBook(KrnDONav* io_pNav, KrdBookShelfDO*& io_pNewShelf) {
    io_pNewShelf = nullptr;
    auto* pBook = io_pNav != nullptr ? dynamic_cast<KrdBookDO*>(io_pNav->GetCurrentDO()) : nullptr;
    if (pBook == nullptr || !m_pBookcaseNav) {
        return false;
    }
    const KrdBookShelfDO* pShelf = pBook->GetBookShelf();
    if (pShelf == nullptr) {
        return false;
    }
    KrnDONav shelves(*m_pBookcaseNav, true);
    const bool bFound = FindInNav(&shelves, pShelf, true);
    if (!bFound) {
        KrdBookShelfDO* pAdded = nullptr;
        AddShelf(pAdded, pShelf, false);
        if (pAdded == nullptr) {
            return false;
        }
        shelves.SetLocationFrom(m_pBookcaseNav.get());
    }
    std::unique_ptr<KrnDONav> pShelfBooks = NewBookcaseNav(shelves.GetCurrentDO());
    std::uint8_t code = 0;
    const bool bPlaced = InsertIfMissing(code, pBook, pShelfBooks.get());
    pShelfBooks.reset();
    io_pNewShelf = bFound ? nullptr : dynamic_cast<KrdBookShelfDO*>(m_pBookcaseNav->GetCurrentDO());
    return bPlaced;
}

std::unique_ptr<KrnDONav> KreShelfEngine::BookListNavOn(const KrdBookDO& in_Book) {
    if (m_pControlTower == nullptr) {
        return nullptr;
    }
    auto pNav = std::make_unique<KrnDONav>(m_pControlTower, kBookListNavType, nullptr, nullptr, 0);
    return FindInNav(pNav.get(), &in_Book, true) ? std::move(pNav) : nullptr;
}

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

bool KreShelfEngine::PlaceBook(KrdBookDO& io_Book, std::unique_ptr<KrdBookShelfDO>* io_pNewShelf) {
    if (io_pNewShelf != nullptr) {
        io_pNewShelf->reset();
    }
    std::unique_ptr<KrnDONav> pBooks = BookListNavOn(io_Book);
    KrdBookShelfDO* pNewShelf = nullptr;
    if (!pBooks || !PlaceBook(pBooks.get(), pNewShelf)) {
        return false;
    }
    if (io_pNewShelf != nullptr && pNewShelf != nullptr) {
        io_pNewShelf->reset(dynamic_cast<KrdBookShelfDO*>(pNewShelf->Clone().release()));
    }
    // The list's object was written; the caller's record learns of it too.
    auto* pListed = dynamic_cast<KrdBookDO*>(pBooks->GetCurrentDO());
    if (pListed != nullptr && !pListed->IsNew() && &io_Book != pListed) {
        io_Book.ClearBookFlag();
    }
    return true;
}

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
