/*
 * Walks the search criteria, keeps handlers for them, and passes the user's searches, binder
 * additions and settings to those handlers. TakeCriterion sets the current criterion, StartSearch
 * and AddHandlerForCriterion turn it into an entry of m_Handlers, and SelectHandler points
 * m_pCurrentHandler at an entry. That pointer and m_pKeywordHandler own nothing, so they have to
 * be moved away before the handlers behind them are deleted. The two pane engines keep no handler
 * of their own and read their owner's current one on each call.
 */
#include "engines/KreSearchTabEngine.h"

#include <algorithm>
#include <limits>

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdQueryType.h"
#include "datamodel/KrdRootDO.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreBinderHandler.h"
#include "engines/KreSearchHandlers.h"
#include "engines/KreTreeCtrlNav.h"
#include "library/KrdBookDO.h"
#include "pages/KrdMediaDO.h"
#include "platform/fs/Composition.h"
#include "preferences/KrdUserPreferences.h"
#include "storage/KrdMediaType.h"

namespace {

// The images of a root, and of such an item whose book has image 0.
constexpr KreImagePair kRootImage{14, 14};
constexpr KreImagePair kNoBookImage{4, 4};

// The display name is the key between criteria and handlers: handlers are looked up by it, and
// text search settings are stored under it. Handlers whose criteria share a display name cannot be
// told apart, and the first in the list is found.
wstring CriterionDisplayName(const KrdDO& in_DO) {
    wstring name;
    in_DO.GetDisplayName(name, 0);
    return name;
}

// A handler without a criterion matches no name, not even an empty one.
bool HasCriterionName(const KreSearchHandler& in_Handler, const wstring& in_Name) {
    const KrdQryTypeDO* pCriterion = in_Handler.GetCriterion();
    return pCriterion != nullptr && CriterionDisplayName(*pCriterion) == in_Name;
}

KrdUserPreferences* Preferences() {
    return KreUserPreferences::GetLibraryPreferences();
}

// The 16-bit settings refuse a value they cannot hold instead of storing its low bits.
bool FitsShort(std::int32_t in_lValue) {
    // Both ends are included: 32767 fits and 32768 does not. A plain cast of 40000 would typically
    // store -25536.
    return in_lValue >= std::numeric_limits<std::int16_t>::min() &&
           in_lValue <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

// ---- KreSrchStringEngine ---------------------------------------------------------------------

KreSrchStringEngine::KreSrchStringEngine(KreSearchTabEngine& io_Owner) : m_rOwner(io_Owner) {}

KreSrchStringEngine::~KreSrchStringEngine() = default;

// The handler is fetched anew on each call because StartSearch deletes old handlers; a navigator
// remembered from an earlier call could belong to one of them.
KrnDONav* KreSrchStringEngine::GetNavigator() {
    auto* pHandler = dynamic_cast<KreSrchStringHandler*>(m_rOwner.GetCurrentHandler());
    return pHandler != nullptr ? pHandler->GetListNav() : nullptr;
}

// Only the code is returned. No search starts here and the navigator is not looked at, so whatever
// follows is up to the caller.
std::int32_t KreSrchStringEngine::Activate(KrnDONav*) {
    return KreActivation::kStringItem;
}

KreImagePair KreSrchStringEngine::ClassifyDO(KrdDO*) {
    return {};
}

bool KreSrchStringEngine::SelectCurrent() {
    auto* pNav = dynamic_cast<KreTreeCtrlNav*>(GetNavigator());
    return pNav != nullptr && pNav->SetSelection(pNav);
}

// ---- KreSrchHrchyTree ------------------------------------------------------------------------

KreSrchHrchyTree::KreSrchHrchyTree(KreSearchTabEngine& io_Owner) : m_rOwner(io_Owner) {}

KreSrchHrchyTree::~KreSrchHrchyTree() = default;

KrnDONav* KreSrchHrchyTree::GetNavigator() {
    auto* pHandler = dynamic_cast<KreSrchHrchyHandler*>(m_rOwner.GetCurrentHandler());
    return pHandler != nullptr ? pHandler->GetListNav() : nullptr;
}

// An object that is not a KrdHierarchicalDO has no children to count and is treated as a leaf. The
// answer for a leaf does not tell whether a search ran: it is the same when the current handler is
// no hierarchy handler.
std::int32_t KreSrchHrchyTree::Activate(KrnDONav* io_pNav) {
    KrdDO* pDO = io_pNav != nullptr ? io_pNav->GetCurrentDO() : nullptr;
    auto* pNode = dynamic_cast<KrdHierarchicalDO*>(pDO);
    if (pNode != nullptr && pNode->GetNumChildren() != 0) {
        return KreActivation::kNothing;
    }
    if (auto* pHandler = dynamic_cast<KreSrchHrchyHandler*>(m_rOwner.GetCurrentHandler())) {
        pHandler->SearchForValue(pDO);
    }
    return KreActivation::kCriterionSearched;
}

KreImagePair KreSrchHrchyTree::ClassifyDO(KrdDO*) {
    return {};
}

// The navigator moves first and is then passed to its own SetSelection, so the selection follows
// the new position. SelectFirst of the search tab engine, by contrast, leaves the position alone.
bool KreSrchHrchyTree::SelectFirstItem() {
    auto* pNav = dynamic_cast<KreTreeCtrlNav*>(GetNavigator());
    if (pNav == nullptr) {
        return false;
    }
    pNav->GoToFirst();
    return pNav->SetSelection(pNav);
}

// ---- KreSearchTabEngine ----------------------------------------------------------------------

KreSearchTabEngine::KreSearchTabEngine()
    : m_pStringEngine(std::make_unique<KreSrchStringEngine>(*this)),
      m_pHierarchyTree(std::make_unique<KreSrchHrchyTree>(*this)),
      m_pDefaultHandler(std::make_unique<KreSearchHandler>(KrdQryTypeDO(0))) {
    // Without a GUI engine or control tower the criteria navigator stays null, and every criteria
    // walk is then empty. The current handler also starts as null, not as the default handler, so
    // RunSearch answers false until StartSearch, SelectHandler or UseDefaultHandler has set one.
    KrGuiEngine* pEngine = GetGuiEngine();
    if (KrnControlTower* pTower = pEngine != nullptr ? pEngine->GetControlTower() : nullptr) {
        m_pCriteriaNav = std::make_unique<KrnDONav>(pTower, KrnNavigatorType::kSearchCriteria,
                                                    nullptr, nullptr, std::int16_t{0});
    }
}

KreSearchTabEngine::~KreSearchTabEngine() {
    // The process-wide current handler must not be left on a handler deleted here.
    KreHandlerBase* pShown = KreGetCurrentHandler();
    // Compares addresses only, so the process-wide handler is never dereferenced here. It may
    // belong to some other object, and in that case it is left in place.
    const auto owns = [pShown](const HandlerList& in_List) {
        return std::any_of(in_List.begin(), in_List.end(),
                           [pShown](const auto& in_p) { return in_p.get() == pShown; });
    };
    if (pShown != nullptr &&
        (pShown == m_pDefaultHandler.get() || owns(m_Handlers) || owns(m_PreviousHandlers))) {
        KreSetCurrentHandler(nullptr);
    }
    // The order is spelled out because C++ would otherwise destroy the members in reverse order of
    // declaration, with the default handler first and the criteria navigator last. Here the
    // navigator and the pane engines go while the handlers still exist.
    m_pCriteriaNav.reset();
    m_pStringEngine.reset();
    m_pHierarchyTree.reset();
    // These three pointers own nothing; they are cleared before the handler lists so that none of
    // them points at a deleted handler during the teardown.
    m_pCurrentHandler = nullptr;
    m_pCurrentCriterion = nullptr;
    m_pKeywordHandler = nullptr;
    m_Handlers.clear();
    m_PreviousHandlers.clear();
    m_pDefaultHandler.reset();
}

// ---- Criteria --------------------------------------------------------------------------------

KrdQryTypeDO* KreSearchTabEngine::TakeCriterion(KrdDO* in_pDO) {
    // Each book's criteria table holds the criteria it searches: one the walk met already
    // (the same query name, in another book) is passed over.
    while (in_pDO != nullptr && m_pCriteriaNav) {
        // An object that is not a criterion also ends the loop, and the cast after the loop then
        // turns it into null. With the query names TITLE, TEXT, TITLE, the third object is skipped
        // and the walk goes on to the fourth.
        auto* pCriterion = dynamic_cast<KrdQryTypeDO*>(in_pDO);
        if (pCriterion == nullptr ||
            std::find(m_ListedCriteria.begin(), m_ListedCriteria.end(),
                      pCriterion->GetQueryName()) == m_ListedCriteria.end()) {
            break;
        }
        in_pDO = m_pCriteriaNav->GoToNext();
    }
    // Set even when the walk is over: the current criterion becomes null then and does not stay on
    // the last one found.
    m_pCurrentCriterion = dynamic_cast<KrdQryTypeDO*>(in_pDO);
    if (m_pCurrentCriterion != nullptr) {
        m_ListedCriteria.push_back(m_pCurrentCriterion->GetQueryName());
    }
    return m_pCurrentCriterion;
}

// Forgetting the listed names is what makes this a new walk. Without it, every criterion given
// before would be passed over as a duplicate.
KrdQryTypeDO* KreSearchTabEngine::FirstCriterion() {
    m_ListedCriteria.clear();
    return TakeCriterion(m_pCriteriaNav ? m_pCriteriaNav->GoToFirst() : nullptr);
}

// Depends on the navigator position and the listed names left by the previous step, so anything
// that calls FirstCriterion in between restarts the walk.
KrdQryTypeDO* KreSearchTabEngine::NextCriterion() {
    return TakeCriterion(m_pCriteriaNav ? m_pCriteriaNav->GoToNext() : nullptr);
}

void KreSearchTabEngine::GetCriterionName(wstring& io_Name) {
    io_Name =
        m_pCurrentCriterion != nullptr ? CriterionDisplayName(*m_pCurrentCriterion) : wstring();
}

// False does not mean that the walk has ended: a TEXT criterion fills io_Name and still gives
// false. At the end of the walk the name is cleared as well. The answer of SelectHandler is
// dropped, so a criterion without a handler leaves the earlier handler current.
bool KreSearchTabEngine::ReportCriterionName(KrdQryTypeDO* in_pCriterion, wstring& io_Name) {
    if (in_pCriterion == nullptr) {
        io_Name.clear();
        return false;
    }
    io_Name = CriterionDisplayName(*in_pCriterion);
    SelectHandler(io_Name);
    return in_pCriterion->GetQueryName() == QueryNameTitle;
}

// Here the result does tell whether there was a criterion. The handler is still selected by
// display name, since handlers are not matched by the query name that io_Name receives.
bool KreSearchTabEngine::ReportCriterionQueryName(KrdQryTypeDO* in_pCriterion, wstring& io_Name) {
    if (in_pCriterion == nullptr) {
        io_Name.clear();
        return false;
    }
    io_Name = in_pCriterion->GetQueryName();
    SelectHandler(CriterionDisplayName(*in_pCriterion));
    return true;
}

bool KreSearchTabEngine::FirstCriterionName(wstring& io_Name) {
    return ReportCriterionName(FirstCriterion(), io_Name);
}

bool KreSearchTabEngine::NextCriterionName(wstring& io_Name) {
    return ReportCriterionName(NextCriterion(), io_Name);
}

bool KreSearchTabEngine::FirstCriterionQueryName(wstring& io_Name) {
    return ReportCriterionQueryName(FirstCriterion(), io_Name);
}

bool KreSearchTabEngine::NextCriterionQueryName(wstring& io_Name) {
    return ReportCriterionQueryName(NextCriterion(), io_Name);
}

// Reads the current criterion without moving the walk, so it can be called between FirstCriterion
// and NextCriterion.
bool KreSearchTabEngine::GetCurrentQueryName(wstring& io_Name) {
    if (m_pCurrentCriterion == nullptr) {
        io_Name.clear();
        return false;
    }
    io_Name = m_pCurrentCriterion->GetQueryName();
    return true;
}

// The search is a real walk: it restarts the criteria and leaves the match as the current
// criterion, or null when there is none. Calling it in the middle of another walk loses that
// walk's place.
void KreSearchTabEngine::GetTextCriterionName(wstring& io_Name) {
    io_Name.clear();
    for (KrdQryTypeDO* pCriterion = FirstCriterion(); pCriterion != nullptr;
         pCriterion = NextCriterion()) {
        if (pCriterion->GetQueryName() == QueryNameText) {
            io_Name = CriterionDisplayName(*pCriterion);
            return;
        }
    }
}

// Moves the current criterion just as GetTextCriterionName does. A caller that needs the earlier
// criterion afterwards has to walk to it again.
KrdQueryType KreSearchTabEngine::GetCriterionType(const wstring& in_Name) {
    for (KrdQryTypeDO* pCriterion = FirstCriterion(); pCriterion != nullptr;
         pCriterion = NextCriterion()) {
        if (CriterionDisplayName(*pCriterion) == in_Name) {
            return pCriterion->GetQueryType();
        }
    }
    return KrdQueryType::kNone;
}

// ---- Handlers --------------------------------------------------------------------------------

KreSearchHandler* KreSearchTabEngine::GetHandler(std::size_t in_lIndex) const {
    return in_lIndex < m_Handlers.size() ? m_Handlers[in_lIndex].get() : nullptr;
}

bool KreSearchTabEngine::StartSearch() {
    // The handlers of the search before the last go now; neither the tab nor the process may
    // still show one of them (a failed SelectHandler leaves the current handler where it was).
    UseDefaultHandler();
    // The move assignment deletes the handlers that were in m_PreviousHandlers, so a handler
    // survives one StartSearch unused and goes at the second. The clear that follows is needed
    // because a moved-from vector has no promised content.
    m_PreviousHandlers = std::move(m_Handlers);
    m_Handlers.clear();
    // The cached handler has just moved to the previous list and may not be used again, so the
    // next GetKeywordHandler has to look it up afresh.
    m_pKeywordHandler = nullptr;
    return AddHandlerForCriterion();
}

// Only adds to the list; the current handler does not change. The returned pointer stays valid
// when the vector grows, because the vector moves the owning pointers and not the handlers
// themselves.
KreSearchHandler* KreSearchTabEngine::Append(std::unique_ptr<KreSearchHandler> in_pHandler) {
    m_Handlers.push_back(std::move(in_pHandler));
    return m_Handlers.back().get();
}

bool KreSearchTabEngine::AddHandlerForCriterion() {
    if (m_pCurrentCriterion == nullptr) {
        return true;
    }
    std::size_t lPosition = 0;
    if (!FindPreviousHandler(lPosition)) {
        return CreateHandlerForCriterion();
    }
    // Ownership is taken out before the entry is erased. The emptied entry must not stay, since
    // FindPreviousHandler dereferences each entry it passes. Erasing position 1 of three moves the
    // last handler down to position 1, so older positions are no longer valid.
    std::unique_ptr<KreSearchHandler> pReused = std::move(m_PreviousHandlers[lPosition]);
    m_PreviousHandlers.erase(m_PreviousHandlers.begin() + static_cast<std::ptrdiff_t>(lPosition));
    // A reused handler becomes current at once, while one made by CreateHandlerForCriterion does
    // not and waits for SelectHandler.
    m_pCurrentHandler = Append(std::move(pReused));
    // A reused text handler is asked again whether its search can run: the collections may
    // have gone since the previous search.
    if (auto* pText = dynamic_cast<KreSrchTextHandler*>(m_pCurrentHandler)) {
        return pText->IsReady();
    }
    KrnDONav* pList = m_pCurrentHandler->GetListNav();
    // A reused handler with no list at all passes; only a list that exists and is empty fails.
    // CreateHandlerForCriterion is stricter for keyword and subject criteria, where a missing list
    // fails too.
    return pList == nullptr || !pList->IsEmpty();
}

// The handler is appended before its list is judged, so false can still mean that the search has
// gained a handler. Only the default branch fails without adding one.
bool KreSearchTabEngine::CreateHandlerForCriterion() {
    if (m_pCurrentCriterion == nullptr) {
        return true;
    }
    const KrdQryTypeDO& criterion = *m_pCurrentCriterion;
    switch (criterion.GetQueryType()) {
        case KrdQueryType::kKeyword: {
            KreSearchHandler* pHandler = Append(std::make_unique<KreSrchStringHandler>(criterion));
            return pHandler->GetListNav() != nullptr && !pHandler->GetListNav()->IsEmpty();
        }
        case KrdQueryType::kSubject: {
            KreSearchHandler* pHandler = Append(std::make_unique<KreSrchHrchyHandler>(criterion));
            return pHandler->GetListNav() != nullptr && !pHandler->GetListNav()->IsEmpty();
        }
        // Succeeds without appending anything, so a later SelectHandler finds nothing for such a
        // criterion unless another handler has the same display name.
        case KrdQueryType::kIdentifiers:
        case KrdQueryType::kMedia:
            return true;
        case KrdQueryType::kTitle:
        case KrdQueryType::kText: {
            auto pHandler = std::make_unique<KreSrchTextHandler>(criterion);
            // Asked before the move, because pHandler is null once Append has taken the handler.
            const bool bReady = pHandler->IsReady();
            Append(std::move(pHandler));
            return bReady;
        }
        case KrdQueryType::kDate:
            Append(std::make_unique<KreSrchDateHandler>(criterion));
            return true;
        case KrdQueryType::kFixed:
            Append(std::make_unique<KreSrchFixedHandler>(criterion));
            return true;
        default:
            return false;
    }
}

// Matches on display name, not on query name or type. io_lPosition is written only on success and
// otherwise keeps the caller's value.
bool KreSearchTabEngine::FindPreviousHandler(std::size_t& io_lPosition) {
    if (m_pCurrentCriterion == nullptr) {
        return false;
    }
    const wstring name = CriterionDisplayName(*m_pCurrentCriterion);
    for (std::size_t i = 0; i < m_PreviousHandlers.size(); ++i) {
        if (HasCriterionName(*m_PreviousHandlers[i], name)) {
            io_lPosition = i;
            return true;
        }
    }
    return false;
}

// An empty name accepts the first handler, whatever its criterion. With duplicates the one added
// earliest wins.
KreSearchHandler* KreSearchTabEngine::FindHandler(const wstring& in_CriterionName) const {
    for (const auto& pHandler : m_Handlers) {
        if (in_CriterionName.empty() || HasCriterionName(*pHandler, in_CriterionName)) {
            return pHandler.get();
        }
    }
    return nullptr;
}

// True with no handlers lets the criteria be walked by name before any search has started. The
// handler is looked up before anything is changed, so a failure leaves the current and the
// process-wide handler in step.
bool KreSearchTabEngine::SelectHandler(const wstring& in_CriterionName) {
    if (m_Handlers.empty()) {
        return true;
    }
    KreSearchHandler* pHandler = FindHandler(in_CriterionName);
    if (pHandler == nullptr) {
        return false;
    }
    m_pCurrentHandler = pHandler;
    KreSetCurrentHandler(pHandler);
    return true;
}

// The default handler belongs to the engine itself and is in neither list, so it stays valid while
// StartSearch replaces the lists.
void KreSearchTabEngine::UseDefaultHandler() {
    m_pCurrentHandler = m_pDefaultHandler.get();
    KreSetCurrentHandler(m_pCurrentHandler);
}

// Only a handler that was found is remembered; after a null answer the next call looks again, so a
// keyword handler added later in the same search is still picked up. A handler of that name that
// is no string handler gives null.
KreSrchStringHandler* KreSearchTabEngine::GetKeywordHandler() {
    if (m_pKeywordHandler == nullptr) {
        if (KreSearchHandler* pHandler = FindHandler(kKeywordCriterionName)) {
            m_pKeywordHandler = dynamic_cast<KreSrchStringHandler*>(pHandler);
        }
    }
    return m_pKeywordHandler;
}

// ---- Searching -------------------------------------------------------------------------------

bool KreSearchTabEngine::RunSearch(const wstring& in_Text, bool in_bFreeText, bool in_bAllMedia) {
    if (m_pCurrentHandler == nullptr) {
        return false;
    }
    // Text typed or pasted with accents apart ("e" and U+0301) is searched as the composed
    // letters the books hold.
    wstring text = in_Text;
    // Works in place, hence the copy of the caller's text. The two characters "e" and U+0301
    // become the single letter U+00E9.
    plat::fs::ComposeCharacters(text);
    // The text handler is tested first because only its search takes in_bAllMedia; for other
    // handlers that choice has no effect.
    if (auto* pText = dynamic_cast<KreSrchTextHandler*>(m_pCurrentHandler)) {
        return pText->RunTextSearch(text, in_bFreeText, in_bAllMedia);
    }
    return m_pCurrentHandler->RunStringSearch(text, in_bFreeText);
}

bool KreSearchTabEngine::RunFixedSearch() {
    return m_pCurrentHandler != nullptr && m_pCurrentHandler->RunFixedSearch();
}

// Each pane's list is rebuilt before an item is selected, so the selection is made in the new
// list. The subject tree passes on whether the selection worked, while the keyword list answers
// true regardless.
bool KreSearchTabEngine::RefreshCriterionPane() {
    if (dynamic_cast<KreSrchHrchyHandler*>(m_pCurrentHandler) != nullptr) {
        if (KrnDONav* pNav = m_pHierarchyTree->GetNavigator()) {
            pNav->Rebuild();
        }
        return m_pHierarchyTree->SelectFirstItem();
    }
    if (dynamic_cast<KreSrchStringHandler*>(m_pCurrentHandler) != nullptr) {
        if (KrnDONav* pNav = m_pStringEngine->GetNavigator()) {
            pNav->Rebuild();
        }
        m_pStringEngine->SelectFirst();
        return true;
    }
    return false;
}

// Having no current handler, or one without a value list, also counts as having values.
bool KreSearchTabEngine::HasCurrentValues() {
    KrnDONav* pList = m_pCurrentHandler != nullptr ? m_pCurrentHandler->GetListNav() : nullptr;
    return pList == nullptr || !pList->IsEmpty();
}

// Stops at the first invalid list, so later handlers may go unchecked. A search without handlers
// is valid.
bool KreSearchTabEngine::AreListsValid() {
    for (const auto& pHandler : m_Handlers) {
        for (KrnDONav* pNav : {pHandler->GetDisplayNav(), pHandler->GetListNav()}) {
            if (pNav != nullptr && !pNav->AreAllSonsValid()) {
                return false;
            }
        }
    }
    return true;
}

bool KreSearchTabEngine::AreHandlersSettled() {
    bool bAll = true;
    for (const auto& pHandler : m_Handlers) {
        // The call stands to the left of && on purpose: with bAll first, one unsettled handler
        // would stop the refresh for all that follow. If the first of three answers false, the
        // other two are still refreshed and the result stays false.
        bAll = pHandler->RefreshSettleFlag() && bAll;
    }
    return bAll;
}

// ---- Binder ----------------------------------------------------------------------------------

bool KreSearchTabEngine::AddResultsToBinder(KreBinderHandler* io_pBinders) {
    KrnDONav* pDisplay =
        m_pCurrentHandler != nullptr ? m_pCurrentHandler->GetDisplayNav() : nullptr;
    if (pDisplay == nullptr) {
        return false;
    }
    // The steps are made on a navigator built from the display navigator, not by calling GoToFirst
    // and GoToNext on the display navigator itself.
    KrnDONav walk(*pDisplay, true);
    const bool bRootVisible = walk.IsRootVisible();
    // The root is hidden before the count and the walk, so both run under the same setting. The
    // earlier setting is put back below, and there is no return in between that could skip this.
    walk.SetRootVisible(false);
    bool bAdded = false;
    if (walk.GetNumberOfObjects() != 0 && io_pBinders != nullptr) {
        // Each hit once: the walk goes through the list from its first hit to its end.
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
            io_pBinders->AddToBinder(pDO, nullptr, false);
        }
        bAdded = true;
    }
    walk.SetRootVisible(bRootVisible);
    return bAdded;
}

bool KreSearchTabEngine::AddSelectedToBinder(KreBinderHandler* io_pBinders) {
    auto* pDisplay = dynamic_cast<KreTreeCtrlNav*>(
        m_pCurrentHandler != nullptr ? m_pCurrentHandler->GetDisplayNav() : nullptr);
    if (pDisplay == nullptr || io_pBinders == nullptr) {
        return false;
    }
    NavSet& picked = pDisplay->GetRangeSet();
    // A range count of 0 is not enough to fall back on the selection: when IsAll holds, the picked
    // set is still walked.
    if (picked.RangeCount() == 0 && !picked.IsAll()) {
        KrnDONav* pSelection = pDisplay->GetSelection();
        if (pSelection == nullptr) {
            return false;
        }
        io_pBinders->AddToBinder(pSelection->GetCurrentDO(), nullptr, false);
        return true;
    }
    // The set merges overlapping ranges, so its walk meets every picked hit once.
    for (KrnDONav* pNav = picked.First(); pNav != nullptr; pNav = picked.Next()) {
        io_pBinders->AddToBinder(pNav->GetCurrentDO(), nullptr, false);
    }
    return true;
}

// ---- Settings --------------------------------------------------------------------------------

void KreSearchTabEngine::SaveSearchSettings(std::int32_t in_lMethod, std::int32_t in_lWithin,
                                            std::int32_t in_lMultipleWords,
                                            std::int32_t in_lMaxHits, std::int32_t in_lTopHits,
                                            std::int32_t in_lSortOrder) {
    // Without preferences nothing is stored, and the caller is not told.
    KrdUserPreferences* pPrefs = Preferences();
    if (pPrefs == nullptr) {
        return;
    }
    for (const auto& pHandler : m_Handlers) {
        // Settings go only to the text handlers of the current search. Before a search, or in one
        // without a text criterion, nothing is written.
        if (dynamic_cast<KreSrchTextHandler*>(pHandler.get()) == nullptr) {
            continue;
        }
        const wstring suffix = CriterionDisplayName(*pHandler->GetCriterion());
        pPrefs->SetSearchMeth(in_lMethod, suffix);
        pPrefs->SetSearchWithin(in_lWithin, suffix);
        pPrefs->SetMultWord(in_lMultipleWords, suffix);
        // A value outside the 16-bit range skips just this setter, and the other settings are
        // still written. With 40000 for in_lMaxHits, the method, top hits and sort order are
        // stored as usual.
        if (FitsShort(in_lMaxHits)) {
            pPrefs->SetMaxSeHits(static_cast<std::int16_t>(in_lMaxHits), suffix);
        }
        if (FitsShort(in_lTopHits)) {
            pPrefs->SetTopNumHits(static_cast<std::int16_t>(in_lTopHits), suffix);
        }
        pPrefs->SetSearchSortOrder(in_lSortOrder, suffix);
    }
}

// ---- Engine ----------------------------------------------------------------------------------

KreImagePair KreSearchTabEngine::ClassifyDO(KrdDO* in_pDO) {
    // The special cases are tested from the top, and whatever matches none of them goes to the
    // topic rule, including media items at other levels or without a book.
    if (dynamic_cast<KrdRootDO*>(in_pDO) != nullptr) {
        return kRootImage;
    }
    if (auto* pMedia = dynamic_cast<KrdMediaDO*>(in_pDO)) {
        const KrdMediaType lType = pMedia->GetMediaType();
        if ((lType == KrdMediaType::kText || lType == KrdMediaType::kNone) &&
            pMedia->GetLevel() == 1 && pMedia->GetBookDO() != nullptr) {
            const KreImagePair image = GetBookImage(pMedia);
            // Only m_lImage decides: a pair whose first image is 0 is replaced as a whole by {4,
            // 4}, and any other pair is returned unchanged.
            return image.m_lImage == 0 ? kNoBookImage : image;
        }
    }
    return KreTopicEngine::ClassifyDO(in_pDO);
}

void KreSearchTabEngine::SelectFirst() {
    auto* pNav = dynamic_cast<KreTreeCtrlNav*>(GetNavigator());
    if (pNav == nullptr) {
        return;
    }
    // The root is hidden only while the selection is set. It is visible afterwards whatever it was
    // before, as the earlier setting is not read.
    pNav->SetRootVisible(false);
    pNav->SetSelection(pNav);
    pNav->SetRootVisible(true);
}
