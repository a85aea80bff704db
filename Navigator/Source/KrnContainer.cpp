/*
 * Implements a node tree that is shared by several navigators and filled while it is walked. The
 * walking steps read the brother links and sequence numbers of the nodes present and, where a
 * number is missing, have the node creator make that one node. Settings and edits go straight to
 * the creator, which also sets the root here. Changes from the control tower enter through
 * OnChange, which updates the tree before it broadcasts to the navigators. The creator is
 * therefore needed by nearly all calls, and it has to outlive the nodes and the tower
 * registration.
 */
#include "Navigator/Source/KrnContainer.h"

#include "Navigator/Source/KrnBaseList.h"
#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnImpControlTower.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/KrnNodeCreator.h"
#include "datamodel/KrdDO.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnContainer"

namespace {

// Change kinds (KrnConnectable.h) and node-change kinds (KrnNodeCreator.h).
constexpr int kNodeChangeReload = 9;

// The mode in which an approximately scrolled list finds a son for an object.
constexpr int kFindByObject = 4;

}  // namespace

// While the maker runs, m_pCreator and the navigator list are still null. A creator that calls
// back from its own constructor can use SetRoot and the plain fields, but a forwarded call such as
// GetType would report "m_pCreator" and answer its fallback.
KrnContainer::KrnContainer(KrnControlTower* in_pControlTower, const CreatorMaker& in_MakeCreator) {
    if (in_MakeCreator) {
        m_pCreator = in_MakeCreator(*this);
    }
    KRN_CHECK(in_pControlTower);
    KrnNodeCreator* pCreator = Creator();
    if (pCreator && in_pControlTower && in_pControlTower->GetImp() &&
        pCreator->GetType() != KrnNavigatorType::kUnlistedBooks &&
        (pCreator->HasBooksAsRootNodes() || pCreator->UsesBookshelfList() ||
         pCreator->UsesAnnotationList() || pCreator->UsesBinderList())) {
        // Remembers the registration, so that the destructor and DestroyCreator know whether there
        // are lists to leave.
        m_bRegistered = 1;
        in_pControlTower->GetImp()->RegisterContainer(this);
    }
    m_pConnectedNavigators = std::make_unique<KrnBaseList>();
}

// The lambda holds the arguments by reference. That is enough because the delegated constructor
// calls the maker before it returns and does not store it.
KrnContainer::KrnContainer(KrnControlTower* in_pControlTower, int in_lType, const KrdDO* in_pRootDO,
                           const KrdDO* in_pQryTypeDO, std::int16_t in_sMaxLevel)
    : KrnContainer(in_pControlTower, [&](KrnContainer& io_Container) {
          return std::make_unique<KrnNodeCreator>(io_Container, in_pControlTower, in_lType,
                                                  in_pRootDO, in_pQryTypeDO, in_sMaxLevel);
      }) {}

// The order matters: the tower's lists are left while the creator still exists, then the nodes go,
// then the creator, and the navigator list last. Deleting nodes can call NotifyNavigators, which
// needs both the creator and the list.
KrnContainer::~KrnContainer() {
    if (m_pCreator) {
        KrnControlTower* pTower = m_pCreator->GetControlTower();
        if (KRN_CHECK(pTower) && m_bRegistered && pTower->GetImp()) {
            pTower->GetImp()->UnregisterContainer(this);
        }
        m_bRegistered = 0;
        // Done before the reset rather than left to the creator's destructor: reset() clears the
        // pointer before it deletes, so a notification from there would find no creator and answer
        // false.
        m_pCreator->DeleteAllNodes();
        m_pCreator.reset();
    } else if (m_bRegistered) {
        // Without its creator the container cannot tell the tower which lists to leave.
        KRN_REPORT("m_pCreator");
    }
    m_pConnectedNavigators.reset();
}

KrnNodeCreator* KrnContainer::Creator() const {
    if (!m_pCreator) {
        KRN_REPORT("m_pCreator");
    }
    return m_pCreator.get();
}

// Afterwards the list is gone for good: adding, removing or notifying navigators reports a check
// and does nothing more. A second call has no effect.
void KrnContainer::Detach() {
    if (m_pConnectedNavigators) {
        m_pConnectedNavigators->DetachAll();
        m_pConnectedNavigators.reset();
    }
}

std::uint32_t KrnContainer::GetResultCount(bool* io_pExact) {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->GetResultCount(io_pExact) : 0;
}

void KrnContainer::DestroyCreator() {
    if (!m_pCreator) {
        return;
    }
    // Leaves the tower's lists while the creator can still say which they are: the container
    // may live on without a creator and must not stay in a list it can no longer leave.
    KrnControlTower* pTower = m_pCreator->GetControlTower();
    if (m_bRegistered && pTower && pTower->GetImp()) {
        pTower->GetImp()->UnregisterContainer(this);
    }
    // Cleared even when there was no tower to leave, so that the destructor, which then finds no
    // creator, does not report a registration left over.
    m_bRegistered = 0;
    m_pCreator->DeleteAllNodes();
    m_pCreator.reset();
}

// The counter counts calls, so each AddNavigator needs its own RemoveNavigator before IsUnused
// answers true.
void KrnContainer::AddNavigator(KrnConnectable* in_pNavigator) {
    if (!KRN_CHECK(m_pConnectedNavigators)) {
        return;
    }
    m_pConnectedNavigators->Add(in_pNavigator);
    ++m_wReferenceCounter;
}

void KrnContainer::RemoveNavigator(KrnConnectable* in_pNavigator) {
    if (!KRN_CHECK(m_pConnectedNavigators)) {
        return;
    }
    m_pConnectedNavigators->Remove(in_pNavigator);
    --m_wReferenceCounter;
    // One removal too many takes the counter from 0 to -1. That is reported and put back to 0, so
    // the next AddNavigator counts to 1 again.
    if (!KRN_CHECK(m_wReferenceCounter >= 0)) {
        m_wReferenceCounter = 0;
    }
}

bool KrnContainer::NotifyNavigators(KrnNode* in_pNode, int in_lKind) {
    if (!Creator() || !KRN_CHECK(m_pConnectedNavigators)) {
        return false;
    }
    return m_pConnectedNavigators->Broadcast(in_lKind, in_pNode);
}

bool KrnContainer::ResolveLocations() {
    if (!KRN_CHECK(m_pConnectedNavigators)) {
        return false;
    }
    return m_pConnectedNavigators->Broadcast(kChangeResolveLocations, nullptr);
}

// The tree is brought up to date before the broadcast, so navigators that look at it while
// answering see the new state. The node is ignored and null is passed on. A change kept back
// answers true, which leaves the AND of the sending list unaffected by this container.
bool KrnContainer::OnChange(int in_lKind, KrnNode* /*in_pNode*/) {
    KrnNodeCreator* pCreator = m_pCreator.get();
    if (!pCreator) {
        KRN_REPORT("false");
        return true;
    }
    const int lType = pCreator->GetType();
    bool bPassOn = true;
    switch (in_lKind) {
        case kChangeObjectsChanged:
            if (lType == KrnNavigatorType::kQueryResults) {
                // Query results do not follow object changes: the tree stays as it is and the
                // navigators hear nothing.
                bPassOn = false;
            } else if (lType == KrnNavigatorType::kQueryFieldValues) {
                // Only refreshed here; the rebuild waits until someone calls Rebuild(), and until
                // then IsRebuildPending answers true. The navigators are not told of this change.
                pCreator->Refresh();
                m_bRebuildPending = 1;
                bPassOn = false;
            } else {
                pCreator->Rebuild(false, true);
            }
            break;
        case kChangeBookActivation:
            // The creator decides whether activation concerns this tree. If not, the tree is left
            // alone and the navigators are not told.
            bPassOn = pCreator->HandlesBookActivation();
            if (bPassOn) {
                pCreator->Refresh();
            }
            break;
        case kChangeAnnotations:
            pCreator->OnAnnotationChange();
            break;
        case kChangeBinder:
        case kChangeBinderWithFlag:
            pCreator->OnBinderChange(in_lKind == kChangeBinderWithFlag);
            break;
        // Takes in a removed object (5), a request to resolve locations (10) and kinds unknown
        // here: a full rebuild, then the broadcast.
        default:
            pCreator->Rebuild(false, true);
            break;
    }
    if (!bPassOn) {
        return true;
    }
    if (!KRN_CHECK(m_pConnectedNavigators)) {
        return true;
    }
    return m_pConnectedNavigators->Broadcast(in_lKind, nullptr);
}

// Costs nothing when no rebuild was put off, so it can be called before each use of the tree.
// Without a creator the request is reported and dropped.
void KrnContainer::Rebuild() {
    if (!m_bRebuildPending) {
        return;
    }
    if (KrnNodeCreator* pCreator = Creator()) {
        pCreator->Rebuild(false, true);
    }
    m_bRebuildPending = 0;
}

bool KrnContainer::ReleaseAllNodes() {
    if (!m_pRoot) {
        return true;
    }
    KrnNodeCreator* pCreator = Creator();
    // The root itself stays. The 9 passed here is a node-change kind and has nothing to do with
    // the 9 of kChangeBinderWithFlag, which belongs to the kinds sent without a node.
    return pCreator ? pCreator->DeleteSons(m_pRoot, kNodeChangeReload) : false;
}

bool KrnContainer::IsEmpty() {
    KrnNodeCreator* pCreator = m_pCreator.get();
    if (!pCreator) {
        KRN_REPORT("false");
        return true;
    }
    // A query still under way may yet bring nodes, so the tree does not count as empty, whatever
    // the root says.
    if (m_bWaitingForQuery) {
        return false;
    }
    if (m_pRoot) {
        // A root of weight 1 or less counts as empty; from weight 2 on there is something below
        // it.
        return m_pRoot->GetLogicalWeight() < 2;
    }
    // Without a root the tree is empty, unless a rebuild is pending and the creator still has work
    // that could fill it.
    return !(m_bRebuildPending && pCreator->HasPendingWork());
}

std::int32_t KrnContainer::GetRootWeight() const {
    return m_pRoot ? m_pRoot->GetLogicalWeight() : 0;
}

// Looks at the level only, not at whether there are sons. With a maximum level of 2, a node on
// level 1 may be expanded and one on level 2 may not.
bool KrnContainer::IsExpandable(const KrnNode* in_pNode) const {
    if (!in_pNode) {
        return false;
    }
    return !(HasMaxLevel() && in_pNode->Level() >= GetMaxLevel());
}

// Not a pure query: with automatic expansion it opens the node, so merely walking over collapsed
// nodes expands them. Null counts as closed, which ends a walk.
bool KrnContainer::IsClosed(KrnNode* in_pNode) {
    if (!in_pNode) {
        return true;
    }
    if (!in_pNode->IsCollapsed()) {
        return false;
    }
    if (AutoExpands()) {
        in_pNode->SetCollapsed(false);
        return false;
    }
    return true;
}

KrnNode* KrnContainer::FirstSon(KrnNode* in_pNode) {
    if (!in_pNode || IsClosed(in_pNode)) {
        return nullptr;
    }
    const bool bMayCreate = MayCreateNodes();
    KrnNode* pSon = in_pNode->GetLeftSon();
    if (!pSon) {
        // The root of a book-results tree is never given its first son by a walking step; its sons
        // have to be there already.
        if (!bMayCreate || (GetType() == KrnNavigatorType::kBookResults && in_pNode == m_pRoot)) {
            return nullptr;
        }
        return CreateSon(in_pNode, 0, nullptr);
    }
    // The leftmost son present need not be number 0. If only sons 5 and 6 exist, number 0 is
    // created, with no left brother.
    if (in_pNode->NumbersSonsSequentially() && pSon->GetNumberAmongBrothers() > 0 && bMayCreate) {
        return CreateSon(in_pNode, 0, nullptr);
    }
    return pSon;
}

KrnNode* KrnContainer::RightBrother(KrnNode* in_pCurrentNode) {
    if (!in_pCurrentNode) {
        return nullptr;
    }
    KrnNode* pRightBrother = in_pCurrentNode->GetRightBrother();
    KrnNode* pParent = in_pCurrentNode->GetParent();
    // Only the root has no parent, so it must be on level 0 and have no brothers.
    if (!pParent) {
        KRN_CHECK(in_pCurrentNode->Level() == 0);
        KRN_CHECK(!pRightBrother);
        return nullptr;
    }
    // Without sequence numbers a gap cannot be recognised, so the link is taken as it stands.
    if (!pParent->NumbersSonsSequentially()) {
        return pRightBrother;
    }
    const std::int32_t lNumber = in_pCurrentNode->GetNumberAmongBrothers();
    if (pRightBrother) {
        KRN_CHECK(pRightBrother->GetNumberAmongBrothers() >
                  in_pCurrentNode->GetNumberAmongBrothers());
        // A gap in the numbers: from son 3 with 7 as its linked brother, son 4 is created directly
        // after son 3. If creation is switched off, the walk jumps to 7.
        if (pRightBrother->GetNumberAmongBrothers() > lNumber + 1 && MayCreateNodes()) {
            pRightBrother = CreateSon(pParent, lNumber + 1, in_pCurrentNode);
            KRN_CHECK(pRightBrother);
        }
        return pRightBrother;
    }
    // With 10 children, number 9 is the last: 9 + 1 >= 10 ends the row. A number beyond that is
    // reported, but ends it too.
    if (lNumber + 1 >= pParent->GetNumberOfChildren()) {
        KRN_CHECK(pParent->GetNumberOfChildren() == in_pCurrentNode->GetNumberAmongBrothers() + 1);
        return nullptr;
    }
    if (!MayCreateNodes()) {
        return nullptr;
    }
    pRightBrother = CreateSon(pParent, lNumber + 1, in_pCurrentNode);
    // An approximately scrolled list may fail to deliver a further son, so null is an accepted
    // answer there; elsewhere it is reported.
    if (!pRightBrother && !UsesApproximateScroller()) {
        KRN_REPORT("pRightBrother");
    }
    return pRightBrother;
}

KrnNode* KrnContainer::LeftBrother(KrnNode* in_pCurrentNode) {
    if (!in_pCurrentNode) {
        return nullptr;
    }
    KrnNode* pLeftBrother = in_pCurrentNode->GetLeftBrother();
    KrnNode* pParent = in_pCurrentNode->GetParent();
    if (!pParent) {
        KRN_CHECK(in_pCurrentNode->Level() == 0);
        return pLeftBrother;
    }
    if (!pParent->NumbersSonsSequentially()) {
        return pLeftBrother;
    }
    const std::int32_t lNumber = in_pCurrentNode->GetNumberAmongBrothers();
    if (pLeftBrother) {
        KRN_CHECK(pLeftBrother->GetNumberAmongBrothers() <
                  in_pCurrentNode->GetNumberAmongBrothers());
        // The mirror of the gap in RightBrother: from son 7 with 3 on its left, son 6 is created.
        // The left neighbour handed over is 3, since the new node goes between 3 and 7.
        if (pLeftBrother->GetNumberAmongBrothers() < lNumber - 1 && MayCreateNodes()) {
            pLeftBrother = CreateSon(pParent, lNumber - 1, pLeftBrother);
            KRN_CHECK(pLeftBrother);
        }
        return pLeftBrother;
    }
    KRN_CHECK(pParent->GetNumberOfChildren() > 0);
    if (lNumber <= 0) {
        KRN_CHECK(in_pCurrentNode->GetNumberAmongBrothers() == 0);
        return nullptr;
    }
    if (!MayCreateNodes()) {
        return nullptr;
    }
    // No son to the left exists yet, so the new one becomes the leftmost and gets null as its left
    // brother.
    pLeftBrother = CreateSon(pParent, lNumber - 1, nullptr);
    KRN_CHECK(pLeftBrother);
    return pLeftBrother;
}

// Follows the rightmost son downwards until a node is closed, at the maximum level or without
// sons. Answers null when in_pNode has no reachable son, so the caller must then fall back on
// in_pNode itself.
KrnNode* KrnContainer::LastDescendant(KrnNode* in_pNode) {
    KrnNode* pResult = nullptr;
    KrnNode* pParent = in_pNode;
    while (pParent && !IsClosed(pParent) && IsExpandable(pParent)) {
        const bool bMayCreate = MayCreateNodes();
        KrnNode* pChild = pParent->GetRightSon();
        if (pChild) {
            if (pParent->NumbersSonsSequentially()) {
                KRN_CHECK(pChild->GetNumberAmongBrothers() < pParent->GetNumberOfChildren());
                // The rightmost son present need not be the last. With 100 children and number 40
                // as the rightmost, number 99 is created after 40 and the descent goes on from
                // there.
                if (pChild->GetNumberAmongBrothers() + 1 < pParent->GetNumberOfChildren() &&
                    bMayCreate) {
                    pChild = CreateSon(pParent, pParent->GetNumberOfChildren() - 1, pChild);
                    if (!KRN_CHECK(pChild)) {
                        break;
                    }
                }
            }
        } else if (bMayCreate && pParent->NumbersSonsSequentially() &&
                   pParent->GetNumberOfChildren() > 0) {
            pChild = CreateSon(pParent, pParent->GetNumberOfChildren() - 1, nullptr);
            if (!KRN_CHECK(pChild)) {
                break;
            }
        } else {
            break;
        }
        // Holds the deepest node reached so far, which is also the answer if a later level breaks
        // off.
        pResult = pChild;
        pParent = pChild;
    }
    return pResult;
}

// Preorder step: first son, else right brother, else the right brother of the nearest ancestor
// that has one. If A has sons A1 and A2 and is followed by B, the node after A2 is B.
KrnNode* KrnContainer::NextNode(KrnNode* in_pNode) {
    if (!in_pNode) {
        return nullptr;
    }
    if (IsExpandable(in_pNode)) {
        if (KrnNode* pSon = FirstSon(in_pNode)) {
            return pSon;
        }
    }
    // Stops below the root, which has no brothers; null therefore means the end of the tree.
    for (KrnNode* pNode = in_pNode; pNode && pNode->GetParent(); pNode = pNode->GetParent()) {
        if (KrnNode* pBrother = RightBrother(pNode)) {
            return pBrother;
        }
    }
    return nullptr;
}

// The reverse of NextNode: the last descendant of the left brother, or that brother itself, or
// else the parent. An invisible root is never answered, so its first son is the start of the walk.
KrnNode* KrnContainer::PreviousNode(KrnNode* in_pNode) {
    if (!in_pNode) {
        return nullptr;
    }
    if (KrnNode* pBrother = LeftBrother(in_pNode)) {
        KrnNode* pLast = LastDescendant(pBrother);
        return pLast ? pLast : pBrother;
    }
    KrnNode* pParent = in_pNode->GetParent();
    if (pParent && pParent == m_pRoot && !IsRootVisible()) {
        return nullptr;
    }
    return pParent;
}

KrnNode* KrnContainer::SonByNumber(KrnNode* in_pNode, std::int32_t in_lNumber, KrdDO* in_pDO) {
    if (!in_pNode || IsClosed(in_pNode)) {
        return nullptr;
    }
    const bool bNumbered = in_pNode->NumbersSonsSequentially();
    KrnNode* pLastPassed = nullptr;
    std::int32_t lIndex = 0;
    for (KrnNode* pSon = in_pNode->GetLeftSon(); pSon; pSon = pSon->GetRightBrother(), ++lIndex) {
        // Counted here rather than asked of each son, which would count its left brothers.
        const std::int32_t lNumber = bNumbered ? pSon->GetNumberAmongBrothers() : lIndex;
        // Numbers rise from left to right, so the son is missing once a higher one appears. With
        // sons 0, 3 and 8, a search for 5 stops at 8 and creates 5 after 3, the last one passed.
        if (lNumber > in_lNumber) {
            break;
        }
        if (lNumber == in_lNumber) {
            return pSon;
        }
        pLastPassed = pSon;
    }
    if (!MayCreateNodes()) {
        return nullptr;
    }
    // On the first level of an approximately scrolled list the number is not used to make the son;
    // the creator looks for it by in_pDO instead.
    if (in_pNode->Level() != 0 || !UsesApproximateScroller()) {
        return CreateSon(in_pNode, in_lNumber, pLastPassed);
    }
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->FindApproximate(in_pDO, kFindByObject) : nullptr;
}

// The walking steps create numbered sons through here. in_pLeftBrother is the nearest existing son
// to the left, or null if there is none.
KrnNode* KrnContainer::CreateSon(KrnNode* in_pParent, std::int32_t in_lNumber,
                                 KrnNode* in_pLeftBrother) {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->CreateSon(in_pParent, in_lNumber, in_pLeftBrother) : nullptr;
}

int KrnContainer::GetType() const {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->GetType() : 0;
}

KrnControlTower* KrnContainer::GetControlTower() const {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->GetControlTower() : nullptr;
}

// Defines a getter that reads the flag from the creator on each call, so a changed setting takes
// effect at the next walking step. Without a creator, MayCreateNodes is false and walks keep to
// the nodes present.
#define KRN_FORWARD_FLAG(name)                      \
    bool KrnContainer::name() const {               \
        KrnNodeCreator* pCreator = Creator();       \
        return pCreator ? pCreator->name() : false; \
    }

KRN_FORWARD_FLAG(HasBooksAsRootNodes)
KRN_FORWARD_FLAG(UsesBookshelfList)
KRN_FORWARD_FLAG(UsesAnnotationList)
KRN_FORWARD_FLAG(UsesBinderList)
KRN_FORWARD_FLAG(IsRootVisible)
KRN_FORWARD_FLAG(HasMaxLevel)
KRN_FORWARD_FLAG(MayCreateNodes)
KRN_FORWARD_FLAG(AutoExpands)
KRN_FORWARD_FLAG(UsesApproximateScroller)

#undef KRN_FORWARD_FLAG

std::int16_t KrnContainer::GetMaxLevel() const {
    // The 0 given without a creator is not a limit: IsExpandable asks HasMaxLevel first.
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->GetMaxLevel() : 0;
}

KrnNode* KrnContainer::InsertNodeFor(KrnNode* in_pNode, const KrdDO* in_pDO) {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->InsertNodeFor(in_pNode, in_pDO) : nullptr;
}

bool KrnContainer::RemoveNode(KrnNode* in_pNode) {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->RemoveNode(in_pNode) : false;
}

bool KrnContainer::DeleteNode(KrnNode* in_pNode, int in_lKind) {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->DeleteNode(in_pNode, in_lKind) : false;
}

// Without a creator neither counter is written, so callers should set them beforehand. The same
// holds for GetSupplierCounts.
bool KrnContainer::ApplyQuery(KrdQuery* in_pQuery, std::uint32_t* io_pFound,
                              std::uint32_t* io_pTotal) {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->ApplyQuery(in_pQuery, io_pFound, io_pTotal) : false;
}

void KrnContainer::GetSupplierCounts(std::uint32_t* io_pFound, std::uint32_t* io_pTotal) {
    if (KrnNodeCreator* pCreator = Creator()) {
        pCreator->GetSupplierCounts(io_pFound, io_pTotal);
    }
}

bool KrnContainer::SetHistoryListSize(std::int16_t in_sSize) {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->SetHistoryListSize(in_sSize) : false;
}

void KrnContainer::SetFilterKind(std::int32_t in_lKind) {
    if (KrnNodeCreator* pCreator = Creator()) {
        pCreator->SetFilterKind(in_lKind);
    }
}

void KrnContainer::SetMaxLevel(std::int16_t in_sMaxLevel) {
    if (KrnNodeCreator* pCreator = Creator()) {
        pCreator->SetMaxLevel(in_sMaxLevel);
    }
}

// The creator may replace the root through SetRoot, so read GetRoot again afterwards instead of
// keeping an earlier pointer.
void KrnContainer::ResetRoot() {
    if (KrnNodeCreator* pCreator = Creator()) {
        pCreator->ResetRoot();
    }
}

void KrnContainer::PrepareToggle(KrnNode* in_pNode) {
    if (KrnNodeCreator* pCreator = Creator()) {
        pCreator->PrepareToggle(in_pNode);
    }
}

bool KrnContainer::RootMatches(const KrdDO* in_pDO) const {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->RootMatches(in_pDO) : false;
}

bool KrnContainer::CanFollowMedia() const {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->CanFollowMedia() : false;
}

// The caller owns the object answered; null is also the answer without a creator.
std::unique_ptr<KrdDO> KrnContainer::FollowMedia(KrnNode* in_pNode, const KrdDO* in_pBook,
                                                 const wstring& in_Key) {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->FollowMedia(in_pNode, in_pBook, in_Key) : nullptr;
}

bool KrnContainer::ChecksDuplicates() const {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->ChecksDuplicates() : false;
}

void KrnContainer::SetCheckDuplicates(bool in_bCheck) {
    if (KrnNodeCreator* pCreator = Creator()) {
        pCreator->SetChecksDuplicates(in_bCheck);
    }
}

bool KrnContainer::MovesDuplicates() const {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->MovesDuplicates() : false;
}

bool KrnContainer::IsSorted() const {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->IsSorted() : false;
}

// With false, the walking steps stop filling gaps: RightBrother skips to the next son present, and
// SonByNumber answers null for a number that has no node.
void KrnContainer::SetMayCreateNodes(bool in_bMay) {
    if (KrnNodeCreator* pCreator = Creator()) {
        pCreator->SetMayCreateNodes(in_bMay);
    }
}

// Takes effect in IsClosed: once set, collapsed nodes are opened one by one as the walk meets
// them, not all at once here.
void KrnContainer::SetAutoExpand(bool in_bAutoExpand) {
    if (KrnNodeCreator* pCreator = Creator()) {
        pCreator->SetAutoExpands(in_bAutoExpand);
    }
}

void KrnContainer::SetTrimsNodes(bool in_bTrims) {
    if (KrnNodeCreator* pCreator = Creator()) {
        pCreator->SetTrimsNodes(in_bTrims);
    }
}

void KrnContainer::SetAllCollapsed(bool in_bCollapsed) {
    if (KrnNodeCreator* pCreator = Creator()) {
        pCreator->SetAllCollapsed(in_bCollapsed);
    }
}

std::unique_ptr<KrdDO> KrnContainer::MakeDOForKey(const wstring& in_Key) {
    KrnNodeCreator* pCreator = Creator();
    return pCreator ? pCreator->MakeDOForKey(in_Key) : nullptr;
}

#undef KRN_CHECK_UNIT
