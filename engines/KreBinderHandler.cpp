/*
 * Keeps a reader's named binders and works on the items in them through navigators over the
 * library tree. A name is looked up by walking the list navigator, and the binder found becomes
 * the parent of two contents navigators, one with annotations and one without. A preference and
 * the mode decide which navigator is displayed, through borrowed pointers that PickDisplayNav must
 * set again whenever a navigator is replaced. Adds go through AddMediaToBinder, which records the
 * new item's briefcase id so that UndoLastAdd can find it. Operations on the selection start from
 * the shown navigator.
 */
#include "engines/KreBinderHandler.h"

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreTreeCtrlNav.h"
#include "pages/KrdMediaDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "preferences/KrdUserPreferences.h"
#include "storage/KrdMediaType.h"

namespace {

// The filter kind of the binders that hold items.
constexpr std::int32_t kBindersWithItems = 5;

// A navigator on the tower that lists nothing.
std::unique_ptr<KreTreeCtrlNav> EmptyNav(KrnControlTower* in_pTower, int in_lType) {
    auto pNav =
        std::make_unique<KreTreeCtrlNav>(in_pTower, in_lType, nullptr, nullptr, std::int16_t{0});
    // Disconnecting is what leaves the navigator without content; ClearDisplay empties the display
    // with the same call.
    pNav->Disconnect();
    return pNav;
}

// Accepts null, so callers can pass a navigator that was never made and get the same answer as for
// one without a tree.
bool HasTree(const KrnDONav* in_pNav) {
    return in_pNav != nullptr && in_pNav->GetImp() != nullptr;
}

// The briefcase id of an item of a binder; 0 for none.
std::uint32_t BriefcaseIDOf(const KrdDO* in_pItem) {
    // The cast gives null for a null item as well as for one that is no media object, so both end
    // up as 0.
    const auto* pMedia = dynamic_cast<const KrdMediaDO*>(in_pItem);
    const KrdDOID* pID = pMedia != nullptr ? pMedia->GetBinderID() : nullptr;
    return pID != nullptr ? pID->GetValue() : 0;
}

// The current node's level in the navigator's tree (the root 0), whether the root is shown or
// not; an item directly in the binder (or a binder of the list) is at level 1.
std::int32_t TreeLevel(KrnDONav& io_Nav) {
    // With the root hidden, an item directly in the binder reports level 0 and becomes 0 + 1 = 1;
    // with the root shown it reports 1 and stays 1. Callers can therefore test for level 1 in
    // either kind of navigator.
    return io_Nav.GetCurrentLevel() + (io_Nav.IsRootVisible() ? 0 : 1);
}

// Whether the object is a web page kept as a local copy, by its location.
bool IsFrozenPage(KrdDO* in_pObject) {
    auto* pPage = dynamic_cast<KrdUrlMediaDO*>(in_pObject);
    return pPage != nullptr && pPage->UpdateTypeFromLocation() == KrdDOType::kLocalUrlMedia;
}

}  // namespace

// Without a tower the navigators stay null, and the HasTree checks in the other methods turn that
// into a refusal.
KreBinderHandler::KreBinderHandler() : KreHandlerBase(KrnNavigatorType::kBinders) {
    KrnControlTower* pTower = Tower();
    if (pTower == nullptr) {
        return;
    }
    m_pContentsA = EmptyNav(pTower, KrnNavigatorType::kBinders);
    m_pContentsB = EmptyNav(pTower, KrnNavigatorType::kBinderAnnotations);
    m_pListNav = std::make_unique<KrnDONav>(pTower, KrnNavigatorType::kBinders, nullptr, nullptr,
                                            std::int16_t{1});
    m_pModeOneNav = std::make_unique<KreTreeCtrlNav>(pTower, KrnNavigatorType::kBinderImports,
                                                     nullptr, nullptr, std::int16_t{0});
    m_pModeTwoNav = std::make_unique<KreTreeCtrlNav>(pTower, KrnNavigatorType::kBinderUrls, nullptr,
                                                     nullptr, std::int16_t{0});
    // The borrowed display pointer is cleared before m_pOwnDisplayNav is released, and
    // PickDisplayNav runs last because it needs the navigators made above.
    m_pDisplayNav = nullptr;
    m_pOwnDisplayNav.reset();
    PickDisplayNav();
}

KreBinderHandler::~KreBinderHandler() {
    // The display pointer belongs to the base class, whose destructor runs after this class's
    // navigators are destroyed. Clearing it here keeps the base from seeing a dangling pointer.
    m_pDisplayNav = nullptr;
    m_pShownNav = nullptr;
}

bool KreBinderHandler::AnnotationsInTree() {
    KrdUserPreferences* pPreferences = KreUserPreferences::GetLibraryPreferences();
    // Read afresh on each call; missing preferences count as off.
    return pPreferences != nullptr && pPreferences->GetAnnotatDisplayInTree();
}

// The pointers set here are borrowed from the unique_ptr members. A changed annotation preference
// reaches the display at the next call, while GetContentsNav follows it at once.
void KreBinderHandler::PickDisplayNav() {
    KrnDONav* pNav = nullptr;
    if (m_lMode == kModeOne) {
        pNav = m_pModeOneNav.get();
    } else if (m_lMode == kModeTwo) {
        pNav = m_pModeTwoNav.get();
    } else {
        pNav = GetContentsNav();
    }
    m_pDisplayNav = pNav;
    m_pShownNav = pNav;
}

void KreBinderHandler::SetMode(std::int32_t in_lMode) {
    m_lMode = in_lMode;
    PickDisplayNav();
}

void KreBinderHandler::ShowBinder(KrdDO* in_pBinder) {
    KrnControlTower* pTower = Tower();
    if (in_pBinder == nullptr || pTower == nullptr) {
        return;
    }
    // Both contents navigators are rebuilt, whatever the preference says, so switching it later
    // finds the same binder in either. The assignments destroy the old navigators, so in contents
    // mode the display pointers dangle until PickDisplayNav below sets them again.
    m_pContentsA = std::make_unique<KreTreeCtrlNav>(pTower, KrnNavigatorType::kBinders, in_pBinder,
                                                    nullptr, std::int16_t{0});
    m_pContentsB = std::make_unique<KreTreeCtrlNav>(pTower, KrnNavigatorType::kBinderAnnotations,
                                                    in_pBinder, nullptr, std::int16_t{0});
    PickDisplayNav();
}

void KreBinderHandler::ClearDisplay() {
    // In mode one or two this empties the mode navigator, not the binder contents. The navigator
    // object itself stays in place as the display.
    if (HasTree(m_pDisplayNav)) {
        m_pDisplayNav->Disconnect();
    }
}

KreTreeCtrlNav* KreBinderHandler::GetContentsNav() const {
    return AnnotationsInTree() ? m_pContentsB.get() : m_pContentsA.get();
}

// ---- binders

KrdDO* KreBinderHandler::FindByName(KrnDONav& io_Walk, const wstring& in_Name) {
    wstring name;
    for (KrdDO* pBinder = io_Walk.GoToFirst(); pBinder != nullptr; pBinder = io_Walk.GoToNext()) {
        if (pBinder->GetDisplayName(name, 0) == in_Name) {
            // The walk is left standing on the match. RenameBinder and DeleteBinder depend on
            // that, because SaveCurrent and DeleteCurrent act on the walk's current node.
            return pBinder;
        }
    }
    return nullptr;
}

KrdDO* KreBinderHandler::FindBinder(const wstring& in_Name) {
    if (in_Name.empty() || !HasTree(m_pListNav.get())) {
        return nullptr;
    }
    // The search walks a copy, so m_pListNav itself is not moved by a lookup.
    KrnDONav walk(*m_pListNav, true);
    return FindByName(walk, in_Name);
}

bool KreBinderHandler::SelectBinder(const wstring& in_Name) {
    KrdDO* pBinder = FindBinder(in_Name);
    // A failed lookup returns before anything is changed, so the binder selected earlier stays
    // current and the stored preference is kept.
    if (pBinder == nullptr) {
        return false;
    }
    ShowBinder(pBinder);
    m_CurrentBinderName = in_Name;
    if (KrdUserPreferences* pPreferences = KreUserPreferences::GetLibraryPreferences()) {
        pPreferences->SetLastBinder(in_Name);
    }
    m_bBinderSelected = true;
    return true;
}

bool KreBinderHandler::IsBinderName(const wstring& in_Name) {
    // Blank means spaces and tabs only: for a space followed by a tab the search gives npos and
    // the name is refused, while " a" gives 1 and passes. Names are not trimmed, so " a" and "a"
    // are two different binders.
    return in_Name.find_first_not_of(u" \t") != wstring::npos;
}

KrdDO* KreBinderHandler::ResolveBinder(const wstring& in_Name) {
    // Only an empty name needs a selected binder; a given name is looked up even when none has
    // been selected.
    if (!m_bBinderSelected && in_Name.empty()) {
        return nullptr;
    }
    return FindBinder(in_Name.empty() ? m_CurrentBinderName : in_Name);
}

void KreBinderHandler::GetBinderKey(wstring& io_Key, const wstring& in_Name) {
    // Cleared first, so that a failed lookup leaves no old key in the caller's string.
    io_Key.clear();
    if (KrdDO* pBinder = ResolveBinder(in_Name)) {
        pBinder->GetNameForm2(io_Key);
    }
}

bool KreBinderHandler::CreateBinder(const wstring& in_Name) {
    if (!IsBinderName(in_Name) || !HasTree(m_pListNav.get()) || FindBinder(in_Name) != nullptr) {
        return false;
    }
    KrdBinderDO binder;
    binder.SetName(in_Name);
    const bool bInserted = m_pListNav->InsertDO(&binder, true, true);
    if (bInserted) {
        m_pListNav->Sort(true);
    }
    return bInserted;
}

bool KreBinderHandler::RenameBinder(const wstring& in_OldName, const wstring& in_NewName) {
    // This test has to come before the check for a name in use, which would otherwise find the
    // binder itself and refuse. It also means that equal names answer true without checking that
    // such a binder exists.
    if (in_OldName == in_NewName) {
        return true;
    }
    KrnControlTower* pTower = Tower();
    if (!IsBinderName(in_NewName) || pTower == nullptr || FindBinder(in_NewName) != nullptr) {
        return false;
    }
    // The rename is done in a navigator of its own and not in m_pListNav, which is why the list
    // navigator is notified below.
    KrnDONav walk(pTower, KrnNavigatorType::kBinders, nullptr, nullptr, std::int16_t{1});
    KrdDO* pBinder = FindByName(walk, in_OldName);
    if (pBinder == nullptr) {
        return false;
    }
    pBinder->SetName(in_NewName);
    const bool bSaved = walk.SaveCurrent();
    if (bSaved && m_bBinderSelected && m_CurrentBinderName == in_OldName) {
        // SelectBinder looks the new name up in the list navigator, so the notification has to
        // come first. Selecting again also rebuilds the contents navigators and stores the new
        // name as the last binder.
        if (HasTree(m_pListNav.get())) {
            m_pListNav->NotifyChanged();
        }
        SelectBinder(in_NewName);
    }
    return bSaved;
}

bool KreBinderHandler::CopyBinder(const wstring& in_SourceName, const wstring& in_NewName) {
    if (in_SourceName == in_NewName) {
        return true;
    }
    KrnControlTower* pTower = Tower();
    if (pTower == nullptr || FindBinder(in_NewName) != nullptr || !CreateBinder(in_NewName)) {
        return false;
    }
    // Both walks are made after CreateBinder, so that they can include the new binder. Source and
    // target each get their own walk, which then stays on the binder found; a single walk would
    // have to move off one to reach the other.
    KrnDONav targets(pTower, KrnNavigatorType::kBinders, nullptr, nullptr, std::int16_t{1});
    KrdDO* pTarget = FindByName(targets, in_NewName);
    KrnDONav sources(pTower, KrnNavigatorType::kBinders, nullptr, nullptr, std::int16_t{1});
    KrdDO* pSource = FindByName(sources, in_SourceName);
    if (pSource == nullptr || pTarget == nullptr) {
        return false;
    }
    KrnDONav items(pTower, KrnNavigatorType::kBinders, pSource, nullptr, std::int16_t{0});
    KrnDONav into(pTower, KrnNavigatorType::kBinders, pTarget, nullptr, std::int16_t{0});
    for (KrdDO* pItem = items.GoToFirst(); pItem != nullptr; pItem = items.GoToNext()) {
        // The walk can also pass deeper nodes. Only those at level 1, directly in the binder, are
        // added; a node at level 2 is skipped.
        if (TreeLevel(items) == 1) {
            AddToBinder(pItem, &into, false);
        }
    }
    m_bLastAdd = false;  // a copy is no add to take back
    return true;
}

bool KreBinderHandler::DeleteBinder(const wstring& in_Name) {
    KrnControlTower* pTower = Tower();
    if (!HasTree(m_pListNav.get()) || pTower == nullptr) {
        return false;
    }
    KrnDONav walk(*m_pListNav, true);
    KrdDO* pBinder = FindByName(walk, in_Name);
    if (pBinder == nullptr) {
        return false;
    }
    // The items are walked in a second navigator, so that the first still stands on the binder
    // when DeleteCurrent runs. Frozen pages leave the histories while their objects still exist,
    // and there is no level test here, so nested ones are covered too.
    KrnDONav items(pTower, KrnNavigatorType::kBinders, pBinder, nullptr, std::int16_t{0});
    for (KrdDO* pItem = items.GoToFirst(); pItem != nullptr; pItem = items.GoToNext()) {
        if (IsFrozenPage(pItem)) {
            LeaveHistories(pItem);
        }
    }
    return walk.DeleteCurrent(true);
}

bool KreBinderHandler::HasBinders() {
    std::int32_t lCount = 0;
    // The count is read only after GetChildCount has succeeded; a failed count answers the same as
    // no binders.
    return HasTree(m_pListNav.get()) && GetChildCount(lCount, m_pListNav.get()) && lCount != 0;
}

bool KreBinderHandler::AnyBinderHasItems() {
    KrnControlTower* pTower = Tower();
    if (pTower == nullptr) {
        return false;
    }
    KrnDONav binders(pTower, KrnNavigatorType::kBinders, nullptr, nullptr, std::int16_t{1});
    // The filter must be set before GoToFirst, since the first binder that passes it decides the
    // answer.
    binders.SetFilterKind(kBindersWithItems);
    return binders.GoToFirst() != nullptr;
}

bool KreBinderHandler::IsContentsEmpty() {
    KreTreeCtrlNav* pContents = GetContentsNav();
    // A navigator that was never made answers false, unlike one that exists without a tree, which
    // counts as empty.
    if (pContents == nullptr) {
        return false;
    }
    if (!HasTree(pContents)) {
        return true;  // no binder shown
    }
    KrnDONav copy(*pContents, true);
    return copy.IsEmpty();
}

bool KreBinderHandler::HasModeOneItems() {
    std::int32_t lCount = 0;
    return HasTree(m_pModeOneNav.get()) && GetChildCount(lCount, m_pModeOneNav.get()) &&
           lCount != 0;
}

// ---- items

bool KreBinderHandler::AddToBinder(KrdDO* in_pObject, KrnDONav* in_pBinderNav, bool in_bNotify) {
    if (in_pObject == nullptr) {
        return false;
    }
    // The briefcase id assigned during the add is written to this clone, so the caller's object is
    // not changed by it. pMedia only points into the clone, which lives until the method returns.
    std::unique_ptr<KrdDO> pClone = in_pObject->Clone();
    auto* pMedia = dynamic_cast<KrdMediaDO*>(pClone.get());
    if (pMedia == nullptr) {
        return false;
    }
    bool bAdded = in_pBinderNav != nullptr
                      ? AddMediaToBinder(pMedia, in_pBinderNav, true, in_bNotify)
                      : AddToCurrentBinder(pMedia, true, in_bNotify);
    // The local copy is made only after a successful add, and it reads from the caller's object,
    // not from the clone.
    if (bAdded && pMedia->GetMediaType() == KrdMediaType::kFrozenPage) {
        auto* pCopy = dynamic_cast<KrdUrlMediaDO*>(pMedia);
        auto* pSource = dynamic_cast<KrdUrlMediaDO*>(in_pObject);
        bAdded = pCopy != nullptr && pSource != nullptr && pCopy->CopyToBinderImports(*pSource);
    }
    return bAdded;
}

bool KreBinderHandler::AddToCurrentBinder(KrdMediaDO* in_pMedia, bool in_bShared, bool in_bNotify) {
    if (in_pMedia == nullptr) {
        return false;
    }
    KreTreeCtrlNav* pContents = GetContentsNav();
    const bool bAdded = AddMediaToBinder(in_pMedia, pContents, in_bShared, in_bNotify);
    if (bAdded) {
        // No null check is needed: AddMediaToBinder fails for a null navigator, so success means
        // that pContents exists.
        pContents->GoToFirst();
    }
    return bAdded;
}

bool KreBinderHandler::AddToNamedBinder(KrdMediaDO* in_pMedia, const wstring& in_BinderName,
                                        bool in_bShared, bool in_bNotify) {
    // AddMediaToBinder clears this as well, but a null media object or an unknown binder name
    // returns before reaching it.
    m_bLastAdd = false;
    if (in_pMedia == nullptr) {
        return false;
    }
    std::unique_ptr<KreTreeCtrlNav> pNav = NewBinderNav(in_BinderName);
    return pNav != nullptr && AddMediaToBinder(in_pMedia, pNav.get(), in_bShared, in_bNotify);
}

std::unique_ptr<KreTreeCtrlNav> KreBinderHandler::NewBinderNav(const wstring& in_Name) {
    KrnControlTower* pTower = Tower();
    KrdDO* pBinder = FindBinder(in_Name);
    if (pTower == nullptr || pBinder == nullptr) {
        return nullptr;
    }
    const int lType =
        AnnotationsInTree() ? KrnNavigatorType::kBinders : KrnNavigatorType::kBinderAnnotations;
    return std::make_unique<KreTreeCtrlNav>(pTower, lType, pBinder, nullptr, std::int16_t{0});
}

bool KreBinderHandler::AddMediaToBinder(KrdMediaDO* in_pMedia, KrnDONav* in_pBinderNav,
                                        bool in_bShared, bool in_bNotify) {
    // Cleared before the first check, so that whichever step fails, UndoLastAdd has nothing to
    // delete.
    m_bLastAdd = false;
    if (!HasTree(in_pBinderNav) || in_pMedia == nullptr) {
        return false;
    }
    KrnDONav walk(*in_pBinderNav, in_bShared);
    // The walk goes to the end first so that the new item is inserted after the last one.
    walk.GoToLast();
    std::unique_ptr<KrdDO> pCopy = in_pMedia->CloneObject();
    if (!pCopy) {
        return false;
    }
    if (!walk.InsertDO(pCopy.get(), true, in_bNotify)) {
        return false;
    }
    // Right after the insert the walk's current object is taken to be the new item, so nothing may
    // move the walk in between. If its id is 42, the media object gets 42 and UndoLastAdd will
    // look for 42; if it is 0, the media object keeps the id it had.
    const std::uint32_t lID = BriefcaseIDOf(walk.GetCurrentDO());
    if (lID != 0) {
        const KrdBinderID id(lID);
        in_pMedia->SetBinderID(&id);
    }
    m_lLastAddID = lID;
    m_bLastAdd = true;
    return true;
}

bool KreBinderHandler::UndoLastAdd(KrnDONav* in_pBinderNav) {
    if (!m_bLastAdd) {
        return true;
    }
    KrnDONav* pNav = in_pBinderNav != nullptr ? in_pBinderNav : GetContentsNav();
    if (!HasTree(pNav)) {
        return false;
    }
    KrnDONav walk(*pNav, false);
    for (KrdDO* pItem = walk.GoToFirst(); pItem != nullptr; pItem = walk.GoToNext()) {
        // Found by id because the position may have changed since the add. The level test keeps a
        // nested node with the same id from being deleted instead.
        if (TreeLevel(walk) == 1 && BriefcaseIDOf(pItem) == m_lLastAddID) {
            const bool bDeleted = walk.DeleteCurrent(true);
            if (bDeleted) {
                // Forgotten only once the delete has succeeded, so a failed attempt can be
                // repeated.
                m_bLastAdd = false;
            }
            return bDeleted;
        }
    }
    return false;
}

bool KreBinderHandler::SortContents(std::int32_t in_lSortKey) {
    KreTreeCtrlNav* pContents = GetContentsNav();
    if (!HasTree(pContents)) {
        return false;
    }
    // The key has to be set before the sort that uses it.
    pContents->SetSortKey(in_lSortKey);
    return pContents->Sort(true);
}

// ---- the selected item

KrnDONav* KreBinderHandler::GetSelectionNav() const {
    // The shown pointer has the general navigator type, and the selection is offered by the tree
    // control navigator. The cast also turns a null pointer into a null result. The navigator
    // returned is borrowed.
    auto* pShown = dynamic_cast<KreTreeCtrlNav*>(m_pShownNav);
    return pShown != nullptr && HasTree(pShown) ? pShown->GetSelection() : nullptr;
}

KrdDO* KreBinderHandler::GetSelectedItem() {
    KrnDONav* pSelection = GetSelectionNav();
    return pSelection != nullptr ? pSelection->GetCurrentDO() : nullptr;
}

bool KreBinderHandler::HasSelectedItem() {
    KrnDONav* pSelection = GetSelectionNav();
    // Level 0 is the root, which is no item. A nested node at level 2 counts as selected here but
    // fails IsTopLevelItemSelected, so it can be neither moved nor deleted.
    return pSelection != nullptr && pSelection->GetCurrentDO() != nullptr &&
           TreeLevel(*pSelection) > 0;
}

bool KreBinderHandler::IsTopLevelItemSelected() {
    KrnDONav* pSelection = GetSelectionNav();
    return pSelection != nullptr && pSelection->GetCurrentDO() != nullptr &&
           TreeLevel(*pSelection) == 1;
}

bool KreBinderHandler::CanMoveSelectedUp() {
    // The first test has already shown that the selection navigator exists, which makes the direct
    // use of GetSelectionNav valid; keep this order here and in the two methods below.
    return IsTopLevelItemSelected() && GetSelectionNav()->HasLeftBrother();
}

bool KreBinderHandler::CanMoveSelectedDown() {
    return IsTopLevelItemSelected() && GetSelectionNav()->HasRightBrother();
}

bool KreBinderHandler::MoveSelectedItem(bool in_bUp) {
    return IsTopLevelItemSelected() && GetSelectionNav()->MoveCurrent(in_bUp);
}

bool KreBinderHandler::DeleteSelectedItem() {
    if (!IsTopLevelItemSelected()) {
        return false;
    }
    KrnDONav* pSelection = GetSelectionNav();
    KrdDO* pItem = pSelection->GetCurrentDO();
    // Must come before the delete, because the history lists are handed the item object that
    // DeleteCurrent is about to remove.
    if (IsFrozenPage(pItem)) {
        LeaveHistories(pItem);
    }
    return pSelection->DeleteCurrent(true);
}

bool KreBinderHandler::NotifyShownChanged() {
    return HasTree(m_pShownNav) && m_pShownNav->NotifyChanged();
}

void KreBinderHandler::LeaveHistories(KrdDO* in_pObject) {
    if (m_pHistoryLists != nullptr) {
        // Both lists are always asked. The results are ignored, since false only means that a list
        // did not hold the object.
        m_pHistoryLists->RemoveFromHistoryA(in_pObject);
        m_pHistoryLists->RemoveFromHistoryB(in_pObject);
    }
}
