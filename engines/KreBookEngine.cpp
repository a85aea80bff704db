/*
 * Answers questions about the user's books and passes on changes to them by walking navigators
 * over the control tower's lists. Changing a status takes two steps: the Apply and Request methods
 * only place requests on the book objects, and CommitBooks has the list carry them out, while
 * SetBookStatus does both for one book. The free functions and the book tree own no list; they
 * look up the shelf engine or the book handler through the GUI engine singleton at each call.
 * Either lookup can give null, as can a list made without a control tower, so the callers test for
 * it first.
 */
#include "engines/KreBookEngine.h"

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdRootDO.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreHandlerBase.h"
#include "engines/KreShelfEngine.h"
#include "engines/KreShelfList.h"
#include "engines/KreTreeCtrlNav.h"
#include "foundation/KruText.h"
#include "library/KrdBookDO.h"

namespace {

// A book's statuses other than active (0).
constexpr std::int32_t kInactive = 1;
// Given as a request it skips the book, and SetBookStatus also passes over books stored with it,
// so the value is never handed to RequestStatus as a book's new status by these checks.
constexpr std::int32_t kLeaveAsItIs = 2;
// PlaceBooks' decisions.
constexpr std::int32_t kPutOnBookcase = 0;
// A decision other than these two matches no branch in PlaceBooks and leaves the book where it is.
constexpr std::int32_t kTakeOffBookcase = 1;

wstring BookDisplayName(const KrdDO& in_DO) {
    wstring name;
    return in_DO.GetDisplayName(name, 0);
}

// Fetched anew at each call and not kept, as the engine may be destroyed and created again in
// between.
KreShelfEngine* ShelfEngine() {
    KrGuiEngine* pEngine = GetGuiEngine();
    return pEngine != nullptr ? pEngine->GetShelfEngine() : nullptr;
}

// Without a control tower the list stays null, and each method then gives its own answer:
// ListBooks reports true with nothing added, SetBookStatus false.
std::unique_ptr<KreTreeCtrlNav> MakeList(KrnControlTower* in_pTower, int in_lType) {
    if (in_pTower == nullptr) {
        return nullptr;
    }
    return std::make_unique<KreTreeCtrlNav>(in_pTower, in_lType, nullptr, nullptr, std::int16_t{0});
}

}  // namespace

// ---- KreBookEngine ---------------------------------------------------------------------------

KreBookEngine::KreBookEngine(KrnControlTower* in_pControlTower)
    : m_pBookList(MakeList(in_pControlTower, KrnNavigatorType::kLibraryBooks)),
      m_pAnnotatedBooks(MakeList(in_pControlTower, KrnNavigatorType::kAnnotatedBooks)),
      m_pPacketBooks(MakeList(in_pControlTower, KrnNavigatorType::kPacketBooks)) {}

// Defined here because the header only declares KreTreeCtrlNav, and the unique_ptr members need
// the full type to delete their lists.
KreBookEngine::~KreBookEngine() = default;

KrnDONav* KreBookEngine::GetNavigator() {
    return m_pBookList.get();
}

// The selection is a navigator of its own, apart from the list's position, so walking the list
// does not decide what is returned here.
KrdDO* KreBookEngine::GetSelectedBook() {
    KrnDONav* pSelection = m_pBookList ? m_pBookList->GetSelection() : nullptr;
    return pSelection != nullptr ? pSelection->GetCurrentDO() : nullptr;
}

KrnDONav* KreBookEngine::GetAnnotatedBooksNav(bool in_bPackets) {
    return in_bPackets ? m_pPacketBooks.get() : m_pAnnotatedBooks.get();
}

bool KreBookEngine::ListBooks(std::vector<wstring>& io_Names,
                              std::vector<std::int32_t>& io_Statuses,
                              std::vector<std::uint8_t>& io_Loaded) {
    if (!m_pBookList) {
        return true;
    }
    // The walk navigator belongs to the list and SetBookStatus moves it too, so its position means
    // nothing between calls.
    KrnDONav* pWalk = m_pBookList->GetWalkNav();
    for (KrdDO* pDO = pWalk->GoToFirst(); pDO != nullptr; pDO = pWalk->GoToNext()) {
        if (auto* pBook = dynamic_cast<KrdBookDO*>(pDO)) {
            // The three vectors grow together and are not cleared first; an index means the same
            // book in all of them only if they came in with equal lengths.
            io_Names.push_back(BookDisplayName(*pBook));
            io_Statuses.push_back(pBook->GetStoredStatus());
            io_Loaded.push_back(pBook->IsAttributesLoaded() ? 1 : 0);
        }
    }
    return true;
}

bool KreBookEngine::ListBooksForShelf(std::vector<wstring>& io_Names,
                                      std::vector<std::uint8_t>& io_Flags, KrnDONav* io_pShelfNav) {
    KrdDO* pShelf = io_pShelfNav != nullptr ? io_pShelfNav->GetCurrentDO() : nullptr;
    KreShelfEngine* pShelves = ShelfEngine();
    // A cast of null gives null, so this one test covers a missing navigator, one that stands on
    // nothing and one that stands on something other than a shelf.
    if (dynamic_cast<KrdBookShelfDO*>(pShelf) == nullptr || pShelves == nullptr || !m_pBookList) {
        return false;
    }
    std::unique_ptr<KrnDONav> pShelfBooks = pShelves->NewBookcaseNav(pShelf);
    std::vector<std::string> shelved;
    // No navigator for the shelf counts as an empty shelf: every book is then flagged 1.
    if (pShelfBooks) {
        for (KrdDO* pDO = pShelfBooks->GoToFirst(); pDO != nullptr; pDO = pShelfBooks->GoToNext()) {
            shelved.push_back(NarrowText(BookDisplayName(*pDO)));
        }
    }
    KrnDONav walk(*m_pBookList, true);
    for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
        if (dynamic_cast<KrdBookDO*>(pDO) == nullptr) {
            continue;
        }
        const wstring name = BookDisplayName(*pDO);
        io_Names.push_back(name);
        bool bOnShelf = false;
        for (const std::string& other : shelved) {
            bOnShelf = bOnShelf || other == NarrowText(name);
        }
        // Books are matched by display name, not by identity, so two books of the same name get
        // the same flag. With "Herbal" on the shelf and "Herbal" and "Atlas" in the library, the
        // flags are 0 and 1.
        io_Flags.push_back(bOnShelf ? 0 : 1);
    }
    return true;
}

bool KreBookEngine::ApplyStatusesByID(const std::vector<std::int32_t>& in_Statuses,
                                      const std::vector<wstring>& in_Identifiers) {
    if (!m_pBookList) {
        return true;
    }
    // Counts the identifiers found so far, and an identifier without a book uses up no status.
    // With three identifiers of which the first is unknown, and the statuses 1 and 0, the second
    // takes 1 and the third takes 0.
    std::size_t lMatch = 0;
    KrnDONav walk(*m_pBookList, true);
    for (const wstring& identifier : in_Identifiers) {
        // The walk restarts for each identifier, so their order need not follow the list. It stops
        // at the first book that matches.
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
            auto* pBook = dynamic_cast<KrdBookDO*>(pDO);
            if (pBook == nullptr || pBook->GetISBN() != identifier) {
                continue;
            }
            if (lMatch < in_Statuses.size() && in_Statuses[lMatch] != kLeaveAsItIs) {
                pBook->RequestStatus(in_Statuses[lMatch]);
            }
            // Counted even when the status was 2 or the statuses have run out, so that later
            // matches keep their own index.
            ++lMatch;
            break;
        }
    }
    return true;
}

bool KreBookEngine::ApplyStatuses(const std::vector<std::int32_t>& in_Statuses) {
    if (!m_pBookList) {
        return true;
    }
    std::size_t lIndex = 0;
    KrnDONav walk(*m_pBookList, true);
    // The index advances in the loop header, so skipped entries use up their status as well. For
    // the statuses 2, 1 and 0 the first book is left alone, the second is made inactive, and the
    // third becomes active if it is usable.
    for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr && lIndex < in_Statuses.size();
         pDO = walk.GoToNext(), ++lIndex) {
        auto* pBook = dynamic_cast<KrdBookDO*>(pDO);
        const std::int32_t lStatus = in_Statuses[lIndex];
        if (pBook == nullptr || lStatus == kLeaveAsItIs) {
            continue;
        }
        if (lStatus == kInactive) {
            pBook->RequestStatus(kInactive);
        } else {
            // Activating needs a usable book, and one that fails the check is made inactive
            // instead. Inactive itself is requested above without a check.
            pBook->RequestStatus(pBook->CheckBookUsable(wstring()) ? lStatus : kInactive);
        }
    }
    return true;
}

bool KreBookEngine::SetBookStatus(KrdDO* in_pBook, std::int32_t in_lStatus) {
    if (!m_pBookList) {
        return false;
    }
    KrnDONav* pWalk = m_pBookList->GetWalkNav();
    for (KrdDO* pDO = pWalk->GoToFirst(); pDO != nullptr; pDO = pWalk->GoToNext()) {
        auto* pBook = dynamic_cast<KrdBookDO*>(pDO);
        // Requesting the stored status again overrides what was requested earlier and not
        // committed, so that the commit below does not carry along changes meant for other books.
        if (pBook != nullptr && pBook->GetStoredStatus() != kLeaveAsItIs) {
            pBook->RequestStatus(pBook->GetStoredStatus());
        }
    }
    // By now the requests of the other books have been set back, even though nothing is committed
    // when the book is not found.
    if (in_pBook == nullptr || !pWalk->GoToDO(in_pBook)) {
        return false;
    }
    if (in_lStatus != kLeaveAsItIs) {
        if (auto* pBook = dynamic_cast<KrdBookDO*>(pWalk->GetCurrentDO())) {
            pBook->RequestStatus(in_lStatus);
        }
    }
    // The commit runs also for status 2, where the book itself got no new request.
    return m_pBookList->CommitBooks();
}

bool KreBookEngine::RequestAllInactive() {
    if (!m_pBookList) {
        return true;
    }
    KrnDONav walk(*m_pBookList, true);
    for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
        if (auto* pBook = dynamic_cast<KrdBookDO*>(pDO)) {
            // Just a request: the stored statuses change when CommitBooks is called.
            pBook->RequestStatus(kInactive);
        }
    }
    return true;
}

bool KreBookEngine::CommitBooks() {
    return m_pBookList && m_pBookList->CommitBooks();
}

bool KreBookEngine::RenameListRoot(const wstring& in_Name) {
    return KreRenameNavigatorRoot(m_pBookList.get(), in_Name);
}

KrnDONav* KreBookEngine::FindDO(const KrdDO* in_pDO) {
    KrnDONav* pNav = GetNavigator();
    // The navigator returned is the engine's own list, moved to the object, and not a copy for the
    // caller to keep or delete.
    return KreShelfEngine::FindInNav(pNav, in_pDO, true) ? pNav : nullptr;
}

std::int32_t KreBookEngine::GetCount() {
    KrnDONav* pNav = GetNavigator();
    return pNav != nullptr ? pNav->GetNumberOfObjects() : 0;
}

bool KreBookEngine::UsesSearchLanguageTwo() {
    if (!m_pBookList) {
        return false;
    }
    KrnDONav walk(*m_pBookList, true);
    for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
        std::int32_t lLanguage = 0;
        auto* pBook = dynamic_cast<KrdBookDO*>(pDO);
        // The language counts only when GetSearchLanguage reports success; lLanguage starts at 0
        // for each book, so no value carries over from the one before.
        if (pBook != nullptr && pBook->GetSearchLanguage(lLanguage) && lLanguage == 2) {
            return true;
        }
    }
    return false;
}

// ---- The singleton's bookshelf engine --------------------------------------------------------

std::int32_t GetShelfHelperCount() {
    KreShelfEngine* pShelves = ShelfEngine();
    KrnDONav* pList =
        pShelves != nullptr ? pShelves->GetListNav(KreShelfList::kActiveBooks) : nullptr;
    return pList != nullptr ? pList->GetNumberOfObjects() : 0;
}

bool PlaceBooks(const std::vector<std::int32_t>& in_Decisions) {
    KreShelfEngine* pShelves = ShelfEngine();
    if (pShelves == nullptr || pShelves->GetControlTower() == nullptr) {
        return false;
    }
    bool bResult = true;
    // A navigator made for this call walks the library's books, so no KreBookEngine is needed and
    // no list position kept elsewhere is used.
    KrnDONav books(pShelves->GetControlTower(), KrnNavigatorType::kLibraryBooks, nullptr, nullptr,
                   0);
    std::size_t lIndex = 0;
    // Decisions are matched to books by position. The walk ends with the shorter of the two, and
    // books beyond the last decision are not touched.
    for (KrdDO* pDO = books.GoToFirst(); pDO != nullptr && lIndex < in_Decisions.size();
         pDO = books.GoToNext(), ++lIndex) {
        if (dynamic_cast<KrdBookDO*>(pDO) == nullptr) {
            // The walk stops here, but the books already handled stay placed or removed.
            return false;
        }
        std::uint8_t code = 0;
        if (in_Decisions[lIndex] == kPutOnBookcase) {
            bResult = pShelves->InsertIfMissing(code, pDO, nullptr);
        } else if (in_Decisions[lIndex] == kTakeOffBookcase) {
            pShelves->RemoveBookFromShelf(code, pDO, nullptr);
        }
    }
    return bResult;
}

KrnDONav* FindShelfByName(const wstring& in_Name) {
    KreShelfEngine* pShelves = ShelfEngine();
    KrnDONav* pNav = pShelves != nullptr ? pShelves->GetBookcaseNav() : nullptr;
    if (pNav == nullptr) {
        return nullptr;
    }
    KrdDO* pCurrent = pNav->GetCurrentDO();
    // The current shelf is tried first, so with two shelves of the same name the navigator stays
    // where it is and does not jump to the earlier one.
    if (pCurrent != nullptr && BookDisplayName(*pCurrent) == in_Name) {
        return pNav;
    }
    for (KrdDO* pDO = pNav->GoToFirst(); pDO != nullptr; pDO = pNav->GoToNext()) {
        if (BookDisplayName(*pDO) == in_Name) {
            return pNav;
        }
    }
    // The search has run past the last shelf, so the navigator is put back on the first. A
    // non-null result therefore does not prove a match; a caller who needs to know must compare
    // the name.
    pNav->GoToFirst();
    return pNav;
}

// ---- KreBookCaseEngine -----------------------------------------------------------------------

KreBookCaseEngine::KreBookCaseEngine(KrnControlTower* in_pControlTower)
    : m_pBookcase(MakeList(in_pControlTower, KrnNavigatorType::kUserShelves)) {}

// Placed here for the same reason as the book engine's destructor: the list's type is complete in
// this file.
KreBookCaseEngine::~KreBookCaseEngine() = default;

KrnDONav* KreBookCaseEngine::GetNavigator() {
    return m_pBookcase.get();
}

KreImagePair KreBookCaseEngine::ClassifyDO(KrdDO* in_pDO) {
    if (dynamic_cast<KrdRootDO*>(in_pDO) != nullptr) {
        return {0, 0};
    }
    if (auto* pShelf = dynamic_cast<KrdBookShelfDO*>(in_pDO)) {
        // A shelf of level 0 gets 18 and one of level 1 or deeper gets 17.
        return pShelf->GetLevel() > 0 ? KreImagePair{17, 17} : KreImagePair{18, 18};
    }
    if (dynamic_cast<KrdBookDO*>(in_pDO) != nullptr) {
        return {0, 1};
    }
    // Null ends up here too, since each cast above fails for it.
    return {KreImagePair::kUnregistered, KreImagePair::kUnregistered};
}

KrnDONav* KreBookCaseEngine::GetSelectionNav() {
    return m_pBookcase ? m_pBookcase->GetSelection() : nullptr;
}

KrdDO* KreBookCaseEngine::GetSelectedDO() {
    KrnDONav* pSelection = GetSelectionNav();
    return pSelection != nullptr ? pSelection->GetCurrentDO() : nullptr;
}

bool KreBookCaseEngine::RenameRoot(const wstring& in_Name) {
    return KreRenameNavigatorRoot(m_pBookcase.get(), in_Name);
}

// ---- KreBookTree -----------------------------------------------------------------------------

namespace {

KreBookHandler* BookHandler() {
    KrGuiEngine* pEngine = GetGuiEngine();
    return pEngine != nullptr ? pEngine->GetBookHandler() : nullptr;
}

}  // namespace

// The tree shows the book handler's own list, so books opened there need no second list here. Null
// without an engine or a handler.
KrnDONav* KreBookTree::GetNavigator() {
    KreBookHandler* pHandler = BookHandler();
    return pHandler != nullptr ? pHandler->GetListNav() : nullptr;
}

std::int32_t KreBookTree::Activate(KrnDONav* io_pNav) {
    KrdDO* pDO = io_pNav != nullptr ? io_pNav->GetCurrentDO() : nullptr;
    if (pDO == nullptr) {
        return KreActivation::kNothing;
    }
    auto* pTreeObject = dynamic_cast<KrdHierarchicalDO*>(pDO);
    // Only a hierarchical object can be the root. For other objects the cast gives null, and they
    // go on to be opened as books.
    if (pTreeObject != nullptr && pTreeObject->GetLevel() == 0) {
        return KreActivation::kNothing;
    }
    KreBookHandler* pHandler = BookHandler();
    if (pHandler != nullptr) {
        pHandler->SetBook(pDO);
    }
    return KreActivation::kBookOpened;
}

KreImagePair KreBookTree::ClassifyDO(KrdDO* in_pDO) {
    auto* pTreeObject = dynamic_cast<KrdHierarchicalDO*>(in_pDO);
    // Null and objects that are not hierarchical miss this test and are left to the base class.
    if (pTreeObject != nullptr && pTreeObject->GetLevel() == 0) {
        return {19, 19};
    }
    return KreTopicEngine::ClassifyDO(in_pDO);
}
