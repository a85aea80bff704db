// The editing, finding, notification and query-list operations of KrnImpDONav. Every edit
// works on the first level of the tree. An edit that writes to the data sources only answers
// true when every write went through; where it can, it changes nothing when a write fails
// (an object is inserted into its target before it leaves its source).
#include <memory>
#include <vector>

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnConnectable.h"
#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnCurrentLocation.h"
#include "Navigator/Source/KrnImpControlTower.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnImpDONavEditing.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/KrnNodeCreator.h"
#include "Navigator/Source/KrnSettingsKeeper.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDS.h"
#include "library/KrdBookDO.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnImpDONav"

namespace {

// FindApproximate: find or build the node of an object.
constexpr int kFindOrBuild = 2;

}  // namespace

// ---- Insertion ------------------------------------------------------------------------------

namespace krn::editing {

InsertOutcome Insert(KrnImpDONav& io_Navigator, const KrdDO* in_pDO, bool in_bAfter,
                     bool in_bNotify) {
    if (!in_pDO || !io_Navigator.GetCurrentLocation()) {
        return InsertOutcome::kFailed;
    }
    KrnNode* pCurrent = io_Navigator.ClimbToFirstLevel();
    KrnContainer* pContainer = io_Navigator.GetContainer();
    if (!pContainer || !pCurrent) {
        return InsertOutcome::kFailed;
    }
    // The object may belong to a node that the removal of an old occurrence deletes.
    std::unique_ptr<KrdDO> pClonedDO = in_pDO->Clone();
    std::unique_ptr<KrnImpDONav> pOccurrence;
    if (pContainer->ChecksDuplicates()) {
        auto pCopy = std::make_unique<KrnImpDONav>(io_Navigator, true);
        if (pCopy->GoToDO(pClonedDO.get())) {
            if (!pContainer->MovesDuplicates()) {
                return InsertOutcome::kDuplicate;
            }
            pOccurrence = std::move(pCopy);
        }
    }
    // The anchor: the current node, or its left brother; before the first item, the root
    // (the node creator then inserts first). The history list takes the newest first.
    KrnNode* pAnchor = pContainer->MovesDuplicates() ? nullptr : pCurrent;
    if (pAnchor && !in_bAfter && pCurrent->GetParent()) {
        pAnchor = pContainer->LeftBrother(pCurrent);
    }
    if (!pAnchor) {
        pAnchor = pContainer->GetRoot();
    }
    KrnNode* pNewNode = pContainer->InsertNodeFor(pAnchor, pClonedDO.get());
    if (!KRN_CHECK(pNewNode)) {
        return InsertOutcome::kFailed;
    }
    // A moved duplicate: the old occurrence goes only now that the object has its new place;
    // when it cannot go, neither does the new one.
    if (pOccurrence && !pOccurrence->DeleteCurrent(in_bNotify)) {
        pContainer->RemoveNode(pNewNode);
        return InsertOutcome::kFailed;
    }
    io_Navigator.SetCurrentNode(pNewNode);
    if (in_bNotify) {
        io_Navigator.Notify(kChangeObjectsChanged);
    }
    return InsertOutcome::kInserted;
}

// The node that becomes current when in_pNode goes: the previous one in walk order, else the
// first one after its subtree.
KrnNode* NodeAfterRemoval(KrnContainer& io_Container, KrnNode* in_pNode) {
    if (KrnNode* pPrevious = io_Container.PreviousNode(in_pNode)) {
        return pPrevious;
    }
    for (KrnNode* pNode = in_pNode; pNode && pNode->GetParent(); pNode = pNode->GetParent()) {
        if (KrnNode* pBrother = io_Container.RightBrother(pNode)) {
            return pBrother;
        }
    }
    return nullptr;
}

}  // namespace krn::editing

bool KrnImpDONav::InsertDO(const KrdDO* in_pDO, bool in_bAfter, bool in_bNotify) {
    return krn::editing::Insert(*this, in_pDO, in_bAfter, in_bNotify) ==
           krn::editing::InsertOutcome::kInserted;
}

bool KrnImpDONav::AddAllFrom(KrnImpDONav* in_pSource, bool in_bAfter) {
    if (!in_pSource || !m_pCurrentLocation) {
        return false;
    }
    // The source's items are taken first: inserting while walking the source would walk the
    // new items too when both share a tree.
    std::vector<std::unique_ptr<KrdDO>> items;
    {
        KrnImpDONav copy(*in_pSource, true);
        if (!KRN_CHECK(copy.GetContainer())) {
            return false;
        }
        KrnSettingsKeeper keeper(copy);
        keeper.WalkFirstLevel();
        KrdDO* pDO = copy.GoToFirst(false);
        if (!pDO) {
            return false;
        }
        for (; pDO; pDO = copy.GoToNext()) {
            items.push_back(pDO->Clone());
        }
    }
    ClimbToFirstLevel();
    bool bAll = true;
    bool bAny = false;
    bool bAfter = in_bAfter;
    for (const std::unique_ptr<KrdDO>& pItem : items) {
        // A duplicate is passed over; a failed insertion is a failure.
        const krn::editing::InsertOutcome outcome =
            krn::editing::Insert(*this, pItem.get(), bAfter, false);
        bAll = bAll && outcome != krn::editing::InsertOutcome::kFailed;
        if (outcome == krn::editing::InsertOutcome::kInserted) {
            bAny = true;
            // The items keep their order behind the first one inserted.
            bAfter = true;
        }
    }
    if (bAny) {
        Notify(kChangeObjectsChanged);
    }
    return bAll;
}

bool KrnImpDONav::MoveCurrentTo(KrnImpDONav* in_pTarget, bool in_bKeep, bool in_bAfter,
                                bool in_bNotify) {
    if (!m_pCurrentLocation || !m_pContainer || !in_pTarget || !in_pTarget->GetCurrentLocation() ||
        IsAtSameLocation(in_pTarget)) {
        return false;
    }
    KrnNode* pTargetCurrentNode = in_pTarget->GetCurrentNode();
    if (!pTargetCurrentNode || !KRN_CHECK(pTargetCurrentNode->Level() <= 1)) {
        return false;
    }
    KrdDO* pDO = GetCurrentDO();
    if (!KRN_CHECK(pDO)) {
        return false;
    }
    std::unique_ptr<KrdDO> pClonedDO = pDO->Clone();
    if (!KRN_CHECK(pClonedDO)) {
        return false;
    }
    const bool bShared = m_pContainer == in_pTarget->GetContainer();
    if (!bShared) {
        KrnImpDONav targetCopy(*in_pTarget, true);
        if (targetCopy.GoToDO(pClonedDO.get())) {
            return false;
        }
    }
    if (in_bKeep) {
        // A copy: nothing leaves this list.
        if (!in_pTarget->InsertDO(pClonedDO.get(), in_bAfter, in_bNotify)) {
            return false;
        }
        if (bShared) {
            SetLocationFrom(in_pTarget);
        }
        return true;
    }
    KrnNode* pSource = GetCurrentNode();
    if (!pSource) {
        return false;
    }
    if (bShared) {
        // One tree: the item leaves first (the target would refuse the duplicate), and comes
        // back to its place when the target cannot take it.
        KrnNode* pLeft = pSource->GetParent() ? m_pContainer->LeftBrother(pSource) : nullptr;
        if (!DeleteCurrent(false)) {
            return false;
        }
        if (!in_pTarget->InsertDO(pClonedDO.get(), in_bAfter, false)) {
            if (KrnNode* pBack = m_pContainer->InsertNodeFor(
                    pLeft ? pLeft : m_pContainer->GetRoot(), pClonedDO.get())) {
                SetCurrentNode(pBack);
            }
            return false;
        }
        SetLocationFrom(in_pTarget);
    } else {
        // Two trees: the target takes the item first; it leaves its source only then, and
        // leaves the target again when it cannot.
        if (!in_pTarget->InsertDO(pClonedDO.get(), in_bAfter, false)) {
            return false;
        }
        if (!DeleteCurrent(false)) {
            in_pTarget->DeleteCurrent(false);
            return false;
        }
    }
    if (in_bNotify) {
        in_pTarget->Notify(kChangeObjectsChanged);
    }
    return true;
}

bool KrnImpDONav::DeleteCurrent(bool in_bNotify) {
    if (!m_pCurrentLocation || !m_pContainer) {
        return false;
    }
    KrnNode* pNode = GetCurrentNode();
    if (!pNode || !pNode->GetParent()) {
        return false;
    }
    KrnNode* pNext = krn::editing::NodeAfterRemoval(*m_pContainer, pNode);
    if (!m_pContainer->RemoveNode(pNode)) {
        // The node stays; so does the position.
        SetCurrentNode(pNode);
        return false;
    }
    SetCurrentNode(pNext);
    if (in_bNotify) {
        const int lType = GetType();
        if (lType == KrnNavigatorType::kUnlistedBooks) {
            KRN_REPORT("0");
        } else {
            Notify(lType == KrnNavigatorType::kLibraryBooks ? kChangeObjectRemoved
                                                            : kChangeObjectsChanged);
        }
    }
    return true;
}

// ---- Exchanges ------------------------------------------------------------------------------

bool KrnImpDONav::SwapCurrentWith(KrnImpDONav* in_pTarget, bool in_bRenumber) {
    KrnNode* pCurrentNode = GetCurrentNode();
    if (!m_pCurrentLocation || !pCurrentNode || !in_pTarget) {
        return false;
    }
    KrnNode* pTargetCurrentNode = in_pTarget->GetCurrentNode();
    if (!KRN_CHECK(pCurrentNode->Level() <= 1) || !pTargetCurrentNode ||
        !KRN_CHECK(pTargetCurrentNode->Level() <= 1)) {
        return false;
    }
    // A copy of this navigator on the target's item.
    KrnImpDONav copy(*this, true);
    if (m_pContainer == in_pTarget->GetContainer()) {
        copy.SetLocationFrom(in_pTarget);
    } else if (!copy.GoToDO(in_pTarget->GetCurrentDO())) {
        return false;
    }
    if (IsAtSameLocation(&copy)) {
        return false;
    }
    KrnNode* pTargetNode = copy.GetCurrentNode();
    KrdDO* pTargetDO = pTargetNode ? pTargetNode->GetDO() : nullptr;
    KrdDO* pSourceDO = pCurrentNode->GetDO();
    if (!KRN_CHECK(pTargetDO) || !KRN_CHECK(pSourceDO) || !pCurrentNode->GetParent() ||
        !pTargetNode->GetParent()) {
        return false;
    }
    pTargetNode->SwapWith(pCurrentNode);
    if (!in_bRenumber) {
        return true;
    }
    const bool bFirst = krn::editing::StorePosition(pTargetNode);
    const bool bSecond = bFirst && krn::editing::StorePosition(pCurrentNode);
    if (!bSecond) {
        // The stored order stays what it was; so does the order shown.
        pTargetNode->SwapWith(pCurrentNode);
        if (bFirst) {
            krn::editing::StorePosition(pTargetNode);
            krn::editing::StorePosition(pCurrentNode);
            Notify(kChangeObjectsChanged);
        }
        return false;
    }
    Notify(kChangeObjectsChanged);
    return true;
}

bool KrnImpDONav::MoveCurrent(bool in_bUp) {
    KrnNode* pCurrentNode = GetCurrentNode();
    if (!pCurrentNode || !KRN_CHECK(pCurrentNode->Level() <= 1) || !KRN_CHECK(GetCurrentDO())) {
        return false;
    }
    KrnSettingsKeeper keeper(*this);
    keeper.WalkFirstLevel();
    KrnImpDONav copy(*this, true);
    if (!(in_bUp ? copy.GoToPreviousUnfiltered() : copy.GoToNextUnfiltered())) {
        return false;
    }
    if (!SwapCurrentWith(&copy, true)) {
        return false;
    }
    // The moved object now stands where the copy stands.
    SetLocationFrom(&copy);
    return true;
}

// ---- Writing back ---------------------------------------------------------------------------

bool KrnImpDONav::SaveCurrent() {
    KrnNode* pNode = GetCurrentNode();
    KrdDO* pDO = pNode ? pNode->GetDO() : nullptr;
    KrnNode* pParent = pNode ? pNode->GetParent() : nullptr;
    KrdDS* pSource = pParent ? pParent->GetDataSource() : nullptr;
    if (!pDO || !pSource || !pSource->UpdateDO(*pDO)) {
        return false;
    }
    Notify(kChangeObjectsChanged);
    return true;
}

bool KrnImpDONav::CommitBooks() {
    if (!m_pContainer || !m_pCurrentLocation) {
        return false;
    }
    bool bChanged = false;
    {
        KrnSettingsKeeper keeper(*this);
        keeper.WalkFirstLevel();
        for (KrdDO* pDO = GoToFirst(true); auto* pBook = dynamic_cast<KrdBookDO*>(pDO);
             pDO = GoToNextUnfiltered()) {
            bChanged = pBook->CommitStatus() || bChanged;
        }
    }
    if (bChanged) {
        KrnControlTower* pTower = GetControlTower();
        if (KrnImpControlTower* pImp = pTower ? pTower->GetImp() : nullptr) {
            pImp->BroadcastBookActivation(kChangeObjectsChanged);
        }
    }
    return bChanged;
}

// ---- Settings -------------------------------------------------------------------------------

std::int32_t KrnImpDONav::GetSortKey() const {
    return m_pContainer ? m_pContainer->GetSortKey() : 0;
}

bool KrnImpDONav::SetSortKey(std::int32_t in_lMode) {
    return m_pContainer ? m_pContainer->SetSortKey(in_lMode) : false;
}

void KrnImpDONav::SetCheckDuplicates(bool in_bCheck) {
    if (m_pContainer) {
        m_pContainer->SetCheckDuplicates(in_bCheck);
    }
}

bool KrnImpDONav::SetHistoryListSize(std::int16_t in_sHistoryListSize) {
    return m_pContainer ? m_pContainer->SetHistoryListSize(in_sHistoryListSize) : false;
}

// ---- Finding --------------------------------------------------------------------------------

bool KrnImpDONav::GoToDO(const KrdDO* in_pDO) {
    if (!in_pDO || !m_pCurrentLocation || !m_pContainer) {
        return false;
    }
    KrnNode* pRemembered = GetCurrentNode();
    GoToFirst(true);
    KrnNode* pNode = GetCurrentNode();
    if (pNode && !pNode->GetParent()) {
        pNode = pNode->GetLeftSon();
    }
    // Objects that the plain test (same DO type and name) does not identify.
    const KrdDOType lType = in_pDO->GetDOType();
    const bool bOwnTestOnly = lType == KrdDOType::kUrlMedia || lType == KrdDOType::kNetworkUser;
    for (; pNode; pNode = pNode->GetRightBrother()) {
        const KrdDO* pNodeDO = pNode->GetDO();
        if (pNodeDO && in_pDO->IsSame(*pNodeDO) &&
            (bOwnTestOnly || in_pDO->KrdDO::IsSame(*pNodeDO))) {
            SetCurrentNode(pNode);
            return true;
        }
    }
    if (m_pContainer->UsesApproximateScroller()) {
        if (KrnNode* pFound = m_pContainer->GetCreator()->FindApproximate(
                const_cast<KrdDO*>(in_pDO), kFindOrBuild)) {
            SetCurrentNode(pFound);
            return true;
        }
        return false;
    }
    SetCurrentNode(pRemembered);
    return false;
}

void KrnImpDONav::GoToLocation(const wstring& in_Key) {
    if (!m_pContainer || !m_pCurrentLocation) {
        return;
    }
    if (m_pContainer->CanFollowMedia()) {
        GoToMediaLocation(in_Key);
        return;
    }
    if (m_pContainer->UsesApproximateScroller()) {
        KrnNodeCreator* pCreator = m_pContainer->GetCreator();
        KrnNode* pNode = pCreator ? pCreator->FindNodeByKey(in_Key) : nullptr;
        if (KRN_CHECK(pNode)) {
            SetCurrentNode(pNode);
        }
        return;
    }
    KrnSettingsKeeper keeper(*this);
    keeper.WalkFirstLevel();
    KrdDO* pDO = GoToFirst(true);
    std::unique_ptr<KrdDO> pKeyDO = in_Key.empty() ? nullptr : m_pContainer->MakeDOForKey(in_Key);
    if (!pKeyDO) {
        return;
    }
    // The first item that the key's object does not order after.
    for (; pDO; pDO = GoToNextUnfiltered()) {
        const KrdDOCompareResult order = pKeyDO->Compare(*pDO, true);
        if (order == kDOBefore || order == kDOEqual) {
            return;
        }
    }
}

bool KrnImpDONav::ContainsDO(const KrdDO* in_pDO) const {
    return m_pContainer ? m_pContainer->RootMatches(in_pDO) : false;
}

bool KrnImpDONav::ContainsDOOf(KrnImpDONav* in_pOther) {
    return in_pOther ? ContainsDO(in_pOther->GetCurrentDO()) : false;
}

// ---- Notifications --------------------------------------------------------------------------

bool KrnImpDONav::Notify(int in_lKind) {
    KrnControlTower* pTower = GetControlTower();
    KrnImpControlTower* pImp = pTower ? pTower->GetImp() : nullptr;
    if (!m_pContainer || !pImp) {
        return false;
    }
    // The lists in the tower's order; the book-activation list's answer is the answer.
    const bool bBookshelf = m_pContainer->UsesBookshelfList();
    const bool bBinder = m_pContainer->UsesBinderList();
    const bool bAnnotation = m_pContainer->UsesAnnotationList();
    const bool bBooks = m_pContainer->HasBooksAsRootNodes();
    if (bBookshelf) {
        pImp->BroadcastBookshelf(in_lKind);
    }
    if (bBinder) {
        pImp->BroadcastBinder(in_lKind);
    }
    if (bAnnotation) {
        pImp->BroadcastAnnotation();
    }
    return bBooks ? pImp->BroadcastBookActivation(in_lKind) : false;
}

bool KrnImpDONav::NotifyBookActivation() {
    KrnControlTower* pTower = GetControlTower();
    KrnImpControlTower* pImp = pTower ? pTower->GetImp() : nullptr;
    if (!m_pContainer || !pImp) {
        return false;
    }
    if (!m_pContainer->HasBooksAsRootNodes()) {
        KRN_REPORT("HasBooksAsRootNodes()");
    }
    return pImp->BroadcastBookActivation(kChangeBookActivation);
}

bool KrnImpDONav::NotifyBinderChange(bool in_bFlag) {
    KrnControlTower* pTower = GetControlTower();
    KrnImpControlTower* pImp = pTower ? pTower->GetImp() : nullptr;
    return pImp ? pImp->BroadcastBinderFlag(in_bFlag) : false;
}

// ---- Query lists ----------------------------------------------------------------------------

bool KrnImpDONav::ApplyQuery(KrdQuery* in_pQuery, std::uint32_t* io_pFound,
                             std::uint32_t* io_pTotal) {
    if (!m_pContainer) {
        return false;
    }
    const bool bResult = m_pContainer->ApplyQuery(in_pQuery, io_pFound, io_pTotal);
    KrnNode* pRoot = m_pContainer->GetRoot();
    if (pRoot && pRoot->IsCollapsed()) {
        pRoot->SetCollapsed(false);
    }
    return bResult;
}

void KrnImpDONav::GetSupplierCounts(std::uint32_t* io_pFound, std::uint32_t* io_pTotal) {
    if (m_pContainer) {
        m_pContainer->GetSupplierCounts(io_pFound, io_pTotal);
    }
}

bool KrnImpDONav::IsCurrentNodeApproximate() {
    if (!m_pCurrentLocation || !m_pContainer || !m_pContainer->UsesApproximateScroller()) {
        return false;
    }
    KrnNodeCreator* pCreator = m_pContainer->GetCreator();
    return pCreator ? pCreator->IsApproximate(GetCurrentNode()) : false;
}

std::uint32_t KrnImpDONav::GetResultCount(bool* io_pExact) {
    return m_pContainer ? m_pContainer->GetResultCount(io_pExact) : 0;
}

#undef KRN_CHECK_UNIT
