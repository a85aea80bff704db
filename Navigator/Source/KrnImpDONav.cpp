/*
 * Moves one position through a tree of nodes and converts between that position and item numbers,
 * brother numbers and scroll positions. The tree belongs to a KrnContainer that several navigators
 * may share; each has its own KrnCurrentLocation, while the filter, root visibility and maximum
 * level sit in the container or its creator and so change for all of them together. A parent that
 * numbers its sons may have gaps where sons are not made yet; such a son weighs 1 in the counts
 * and is made when a move needs it. A navigator holding a container is counted there, and
 * Disconnect ends that and frees the container after the last one.
 */
#include "Navigator/Source/KrnImpDONav.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnConnectable.h"
#include "Navigator/Source/KrnCurrentLocation.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/KrnNodeCreator.h"
#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdShelfType.h"
#include "pages/KrdMediaDO.h"
#include "storage/KrdMediaCodes.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnImpDONav"

namespace {

bool IsPlacedInPage(std::uint8_t in_bPlacement) {
    return in_bPlacement == kMediaPlacementMC || in_bPlacement == kMediaPlacementME ||
           in_bPlacement == kMediaPlacementMB || in_bPlacement == kMediaPlacementMG;
}

// The placement of a media object of a known media type; none for any other object. Only the
// media filters ask it: the others pass every object without looking at its kind.
std::optional<std::uint8_t> TypedMediaPlacement(const KrdDO& in_DO) {
    const KrdMediaDO* pMedia = in_DO.AsMedia();
    if (!pMedia || pMedia->GetMediaType() == KrdMediaType::kUndefined) {
        return std::nullopt;
    }
    return pMedia->GetPlacement();
}

// A value computed in floating point, truncated toward zero and kept within 32 bits.
std::int32_t TruncateToInt32(double in_dValue) {
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    // Written as a negation so that NaN, which fails the comparison, also ends here; converting it
    // to an integer would be undefined.
    if (!(in_dValue >= kLow)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    // The upper limit is applied before the cast, since casting a value out of range is undefined:
    // 3e9 gives 2147483647, and -2.7 gives -2.
    return static_cast<std::int32_t>(std::trunc(std::min(in_dValue, kHigh)));
}

// Whether every son of a numbering node, made or not, weighs 1 (none is expanded): its
// stored weight is then itself plus one per number, and a son's place is its number.
bool HasOnlyLeaves(const KrnNode& in_Parent) {
    // With 5 numbers and nothing expanded the stored weight is 6, and 6 - 1 equals 5. If one son
    // holds 3 more nodes the weight is 9, and 8 differs from 5.
    return in_Parent.GetStoredLogicalWeight() - 1 == in_Parent.GetNumberOfChildren();
}

// The logical weight of everything before the node among its brothers. In a numbering
// parent the walk goes to whichever end the node's number says is nearer: the brothers after
// it weigh the parent's stored weight less the parent itself, the node and those before it.
std::int32_t WeightBefore(const KrnNode& in_Node) {
    const KrnNode* pParent = in_Node.GetParent();
    if (!pParent || !pParent->NumbersSonsSequentially()) {
        return in_Node.GetWeightBefore();
    }
    const std::int32_t lNumber = in_Node.GetNumberAmongBrothers();
    if (HasOnlyLeaves(*pParent)) {
        // No walk is needed: with brothers of weight 1, number 7 has exactly 7 before it.
        return lNumber;
    }
    // Doubled in 64 bits, as a number above half the 32-bit range would overflow. Example for the
    // subtraction: the parent's stored weight is 21, the node is number 8 of 10 with weight 3, and
    // number 9 after it weighs 2, so 21 - 1 - 3 - 2 = 15 lie before the node.
    if (2 * std::int64_t{lNumber} > pParent->GetNumberOfChildren()) {
        return pParent->GetStoredLogicalWeight() - 1 - in_Node.GetLogicalWeight() -
               in_Node.GetWeightAfter();
    }
    return in_Node.GetWeightBefore();
}

}  // namespace

// ---- Construction and lifetime -----------------------------------------------------------

KrnImpDONav::KrnImpDONav(KrnControlTower* in_pControlTower, int in_lType, const KrdDO* in_pRootDO,
                         const KrdDO* in_pQryTypeDO, std::int16_t in_sMaxLevel)
    // The container shares its tree with every navigator built on this one; the last of them
    // deletes it (Disconnect).
    : m_pContainer(new KrnContainer(in_pControlTower, in_lType, in_pRootDO, in_pQryTypeDO,
                                    in_sMaxLevel > 0 ? in_sMaxLevel : std::int16_t{-1})) {
    // The location must exist before SetUp, which places it without a test for null.
    m_pCurrentLocation = std::make_unique<KrnCurrentLocation>(m_pContainer);
    SetUp();
}

KrnImpDONav::KrnImpDONav(KrnControlTower* in_pControlTower,
                         const KrnContainer::CreatorMaker& in_MakeCreator)
    : m_pContainer(new KrnContainer(in_pControlTower, in_MakeCreator)) {
    m_pCurrentLocation = std::make_unique<KrnCurrentLocation>(m_pContainer);
    SetUp();
}

// Builds a navigator on another one's tree or on a fresh tree of the same kind. When the other has
// no container or location, this one stays without both; the methods then answer null, zero or
// their other defaults, and the destructor finds nothing to undo.
KrnImpDONav::KrnImpDONav(KrnImpDONav& io_Other, bool in_bShared) {
    if (!io_Other.m_pCurrentLocation || !io_Other.m_pContainer) {
        return;
    }
    if (in_bShared) {
        // Sharing copies the location as well, so both navigators start at the same place in the
        // same tree and move apart from there.
        m_pContainer = io_Other.m_pContainer;
        m_pCurrentLocation = std::make_unique<KrnCurrentLocation>(*io_Other.m_pCurrentLocation);
    } else {
        io_Other.m_pCurrentLocation->Resolve();
        KrnContainer* pOtherContainer = io_Other.m_pContainer;
        KrnNode* pOtherRoot = pOtherContainer->GetRoot();
        KrnNodeCreator* pOtherCreator = pOtherContainer->GetCreator();
        // Returning before the container is set leaves an unconnected navigator, which Disconnect
        // accepts.
        if (!pOtherRoot || !pOtherCreator) {
            KRN_REPORT("false");
            return;
        }
        // The new tree gets the other's root object, type and query object, but -1 as its level,
        // so a maximum level set on the other tree is not carried over. SetUp is not run on this
        // path: there is no step to the first son and no sort.
        m_pContainer = new KrnContainer(pOtherCreator->GetControlTower(), pOtherCreator->GetType(),
                                        pOtherRoot->GetDO(), pOtherCreator->GetQryTypeDO(), -1);
        m_pCurrentLocation = std::make_unique<KrnCurrentLocation>(m_pContainer);
    }
    m_pContainer->AddNavigator(this);
}

KrnImpDONav::~KrnImpDONav() {
    Disconnect(true);
}

void KrnImpDONav::SetUp() {
    // Registered even without a root: the container's count is what frees it with its last
    // navigator, and a change may still bring a root.
    m_pContainer->AddNavigator(this);
    KrnNode* pRoot = m_pContainer->GetRoot();
    if (!KRN_CHECK(pRoot)) {
        return;
    }
    // The start is the first son even under a visible root; the root itself serves when it has no
    // son yet.
    m_pCurrentLocation->SetNode(pRoot->GetLeftSon() ? pRoot->GetLeftSon() : pRoot);
    KrnNodeCreator* pCreator = m_pContainer->GetCreator();
    if (pCreator && pCreator->IsSorted()) {
        // Sorting can put another node first, so the root and its first son are asked for again
        // afterwards instead of reusing the pointers from above.
        Sort(false);
        if (KrnNode* pSortedRoot = m_pContainer->GetRoot();
            pSortedRoot && pSortedRoot->GetLeftSon()) {
            m_pCurrentLocation->SetNode(pSortedRoot->GetLeftSon());
        }
    }
}

// Lets go of the location first, while the container it was built on still exists, and then leaves
// the container. Clearing the member by exchange makes a second call harmless, as when Detach is
// followed by the destructor.
void KrnImpDONav::Disconnect(bool in_bDeleteContainer) {
    m_pCurrentLocation.reset();
    KrnContainer* pContainer = std::exchange(m_pContainer, nullptr);
    if (!pContainer) {
        return;
    }
    pContainer->RemoveNavigator(this);
    if (pContainer->IsUnused()) {
        if (in_bDeleteContainer) {
            delete pContainer;
        } else {
            // Taken for Detach, a call that comes from the container: deleting it here would pull
            // it away from under its own running code, so just the creator goes.
            pContainer->DestroyCreator();
        }
    }
}

// ---- Notifications from the container -----------------------------------------------------

bool KrnImpDONav::OnChange(int in_lKind, KrnNode* in_pNode) {
    // Resolving comes before the other cases and does not end the call: a notice that also names a
    // node still goes on to OnNodeChange. True is the answer when there is nothing to do, so that
    // an unconnected navigator does not spoil a combined result.
    if (in_lKind == kChangeResolveLocations) {
        if (!m_pCurrentLocation) {
            KRN_REPORT("false");
            return true;
        }
        m_pCurrentLocation->Resolve();
    }
    if (!m_pContainer) {
        return true;
    }
    if (in_pNode) {
        return OnNodeChange(in_pNode, in_lKind);
    }
    KrnNodeCreator* pCreator = m_pContainer->GetCreator();
    // A notice without a node concerns the whole tree, and changed objects may have upset the
    // order of a sorted one.
    if (in_lKind == kChangeObjectsChanged && pCreator && pCreator->IsSorted()) {
        Sort(false);
    }
    return true;
}

void KrnImpDONav::Detach() {
    Disconnect(false);
}

KrdDO* KrnImpDONav::GetLocationDO() {
    return m_pCurrentLocation ? m_pCurrentLocation->GetDO() : nullptr;
}

KrdDO* KrnImpDONav::SetLocationFrom(KrnImpDONav* in_pOther) {
    // A location refers to nodes of one tree, so it can be taken over just between navigators on
    // the same container.
    if (!in_pOther || !m_pContainer || m_pContainer != in_pOther->m_pContainer ||
        !m_pCurrentLocation || !in_pOther->m_pCurrentLocation) {
        return nullptr;
    }
    return m_pCurrentLocation->Assign(*in_pOther->m_pCurrentLocation);
}

bool KrnImpDONav::OnNodeChange(KrnNode* in_pNode, int in_lKind) {
    return m_pCurrentLocation ? m_pCurrentLocation->OnNodeChange(in_pNode, in_lKind) : true;
}

// ---- Access -----------------------------------------------------------------------------------

KrnNode* KrnImpDONav::GetCurrentNode() {
    return m_pCurrentLocation ? m_pCurrentLocation->GetNode() : nullptr;
}

void KrnImpDONav::SetCurrentNode(KrnNode* in_pNode) {
    if (m_pCurrentLocation) {
        m_pCurrentLocation->SetNode(in_pNode);
    }
}

KrnControlTower* KrnImpDONav::GetControlTower() const {
    return m_pContainer ? m_pContainer->GetControlTower() : nullptr;
}

// ---- Reading the current position ---------------------------------------------------------------

KrdDO* KrnImpDONav::GetCurrentDO() {
    // Reading can move the location: from a root that is hidden or has no object it steps to the
    // first son and stays there. Unlike GoToFirst, it does not make that son when it is missing,
    // and then answers null.
    KrnNode* pNode = GetCurrentNode();
    if (!pNode) {
        return nullptr;
    }
    if (!pNode->GetParent() && (!pNode->GetDO() || !IsRootVisible())) {
        pNode = pNode->GetLeftSon();
        if (!pNode) {
            return nullptr;
        }
        SetCurrentNode(pNode);
    }
    if (!pNode->GetDO()) {
        return nullptr;
    }
    if (Passes(pNode)) {
        return pNode->GetDO();
    }
    return GoToNextUnfiltered();
}

bool KrnImpDONav::Passes(const KrnNode* in_pNode) const {
    if (!in_pNode || !m_pContainer) {
        return false;
    }
    const std::int32_t lKind = GetFilterKind();
    // The root passes this filter though it need not be a media object. The exception depends on
    // the node's place in the tree, which PassesFilter cannot see from the object alone.
    if (!in_pNode->GetParent() && lKind == kFilterAmiMedia) {
        return true;
    }
    return PassesFilter(in_pNode->GetDO(), lKind);
}

bool KrnImpDONav::PassesFilter(const KrdDO* in_pDO, std::int32_t in_lFilterKind) {
    if (!in_pDO) {
        return false;
    }
    switch (in_lFilterKind) {
        case kFilterPlacedMedia: {
            const std::optional<std::uint8_t> bPlacement = TypedMediaPlacement(*in_pDO);
            return bPlacement && IsPlacedInPage(*bPlacement);
        }
        case kFilterAmiMedia:
            // An empty placement is unequal to any value, so objects that are no typed media fail
            // this filter, and pass kFilterNoAmiMedia below for the same reason.
            return TypedMediaPlacement(*in_pDO) == kMediaPlacementAMI;
        case kFilterShownMedia: {
            const std::optional<std::uint8_t> bPlacement = TypedMediaPlacement(*in_pDO);
            return bPlacement && (IsPlacedInPage(*bPlacement) || *bPlacement == kMediaPlacementAMI);
        }
        case kFilterNoAmiMedia:
            return TypedMediaPlacement(*in_pDO) != kMediaPlacementAMI;
        case kFilterFilledBinders: {
            // Objects that are no binder fail along with the empty binders.
            const auto* pBinder = dynamic_cast<const KrdBinderDO*>(in_pDO);
            return pBinder && pBinder->GetNumChildren() != 0;
        }
        case kFilterNoType4Shelf: {
            const auto* pShelf = dynamic_cast<const KrdBookShelfDO*>(in_pDO);
            // The other way round from the binder filter: an object that is no shelf passes, and
            // just the default shelf is held back.
            return !(pShelf && pShelf->GetShelfType() == KrdShelfType::kDefault);
        }
        // A kind without a case of its own lets every object pass.
        default:
            return true;
    }
}

int KrnImpDONav::GetType() const {
    return m_pContainer ? m_pContainer->GetType() : 1;
}

std::int32_t KrnImpDONav::GetCurrentLevel() {
    KrnNode* pNode = GetCurrentNode();
    if (!pNode) {
        return 0;
    }
    // Under a hidden root, levels count from its sons: a node whose Level() is 3 answers 2, and 3
    // when the root is visible.
    return IsRootVisible() ? pNode->Level() : pNode->Level() - 1;
}

std::int32_t KrnImpDONav::GetNumberAmongBrothers() {
    KrnNode* pNode = GetCurrentNode();
    return pNode ? pNode->GetNumberAmongBrothers() : 0;
}

std::int32_t KrnImpDONav::GetNumberOfBrothers() {
    KrnNode* pNode = GetCurrentNode();
    if (!pNode) {
        return 0;
    }
    // Unmade sons count too in a numbering parent. A root has no brothers and counts as the one
    // item of its row.
    return pNode->GetParent() ? pNode->GetParent()->GetNumberOfChildren() : 1;
}

bool KrnImpDONav::HasParent() {
    KrnNode* pNode = GetCurrentNode();
    KrnNode* pParent = pNode ? pNode->GetParent() : nullptr;
    // A hidden root does not count as a parent, so its sons answer false here, in step with
    // GoToParent, which refuses the same move.
    return pParent && (pParent->GetParent() || IsRootVisible());
}

bool KrnImpDONav::HasRightBrother() {
    KrnNode* pNode = GetCurrentNode();
    if (!pNode) {
        return false;
    }
    KrnNode* pParent = pNode->GetParent();
    // The brother may not be made yet. In a numbering parent with 10 children, number 4 has a
    // right brother because 5 is below 10, even when no node stands there.
    return pNode->GetRightBrother() ||
           (pParent && pParent->NumbersSonsSequentially() &&
            pNode->GetNumberAmongBrothers() + 1 < pParent->GetNumberOfChildren());
}

bool KrnImpDONav::HasLeftBrother() {
    KrnNode* pNode = GetCurrentNode();
    if (!pNode) {
        return false;
    }
    KrnNode* pParent = pNode->GetParent();
    return pNode->GetLeftBrother() ||
           (pParent && pParent->NumbersSonsSequentially() && pNode->GetNumberAmongBrothers() > 0);
}

// ---- Moving
// ---------------------------------------------------------------------------------------

KrdDO* KrnImpDONav::GoToRoot() {
    // Goes to the root even when it is hidden; a GetCurrentDO after this then steps on to the
    // first son.
    KrnNode* pRoot = m_pContainer ? m_pContainer->GetRoot() : nullptr;
    if (!pRoot || !m_pCurrentLocation) {
        return nullptr;
    }
    SetCurrentNode(pRoot);
    return pRoot->GetDO();
}

KrdDO* KrnImpDONav::GoToFirst(bool in_bUnfiltered) {
    KrnNode* pRoot = m_pContainer ? m_pContainer->GetRoot() : nullptr;
    if (!pRoot || !m_pCurrentLocation) {
        return nullptr;
    }
    // Setting the root first gives the location a defined place if no son can be reached below.
    SetCurrentNode(pRoot);
    KrnNode* pNode = pRoot;
    const bool bRootVisible = IsRootVisible();
    if (!bRootVisible) {
        const bool bMayCreate = m_pContainer->MayCreateNodes();
        const bool bNumbered = pRoot->NumbersSonsSequentially();
        KrnNode* pSon = pRoot->GetLeftSon();
        // Number 0 has to be made when no son exists yet or when the made ones start later. With
        // sons 3 and 5 made out of 10, the first item is still number 0, not number 3.
        const bool bCreateFirst =
            pSon ? bNumbered && pSon->GetNumberAmongBrothers() > 0 && bMayCreate
                 : bNumbered && pRoot->GetNumberOfChildren() > 0 && bMayCreate;
        if (bCreateFirst) {
            pSon = m_pContainer->CreateSon(pRoot, 0, nullptr);
            if (!pSon) {
                KRN_REPORT("pNode");
                // If making it fails, the first made son, if there is one, takes its place.
                pSon = pRoot->GetLeftSon();
            }
        }
        if (pSon) {
            SetCurrentNode(pSon);
            pNode = pSon;
        }
    }
    // The filtered search starts behind the current node, so the first node has to be tested here
    // or it would be skipped.
    if (IsFiltered() && !in_bUnfiltered && !Passes(pNode)) {
        return GoToNextFiltered();
    }
    // A hidden root without sons has no item to show: the answer is null, and the location stays
    // on the root.
    if (pNode == pRoot && !bRootVisible) {
        return nullptr;
    }
    return pNode->GetDO();
}

KrdDO* KrnImpDONav::GoToLast() {
    KrnNode* pRoot = m_pContainer ? m_pContainer->GetRoot() : nullptr;
    if (!pRoot || !m_pCurrentLocation) {
        return nullptr;
    }
    SetCurrentNode(pRoot);
    KrnNode* pNode = pRoot;
    if (KrnNode* pLast = m_pContainer->LastDescendant(pRoot)) {
        SetCurrentNode(pLast);
        pNode = pLast;
    }
    // The backward search likewise starts before the current node, so the last one is tested here
    // first.
    if (IsFiltered() && (pNode == pRoot || !Passes(pNode))) {
        return GoToPreviousFiltered();
    }
    if (pNode == pRoot && !IsRootVisible()) {
        return nullptr;
    }
    return pNode->GetDO();
}

KrdDO* KrnImpDONav::GoToNext() {
    // SetMaxLevel does not move the location, so it may stand deeper than the limit allows. The
    // climb comes first, and the step is then taken from the ancestor it reached.
    ClampToMaxLevel();
    return IsFiltered() ? GoToNextFiltered() : GoToNextUnfiltered();
}

KrdDO* KrnImpDONav::GoToPrevious() {
    ClampToMaxLevel();
    return IsFiltered() ? GoToPreviousFiltered() : GoToPreviousUnfiltered();
}

KrdDO* KrnImpDONav::GoToNextUnfiltered() {
    KrnNode* pNode = GetCurrentNode();
    if (!pNode || !m_pContainer) {
        return nullptr;
    }
    KrnNode* pNext = m_pContainer->NextNode(pNode);
    // At the end of the tree the location stays where it is and the answer is null.
    if (!pNext) {
        return nullptr;
    }
    SetCurrentNode(pNext);
    if (m_pContainer->UsesApproximateScroller()) {
        // The approximate scroller needs the following node to exist as well.
        m_pContainer->NextNode(pNext);
    }
    return pNext->GetDO();
}

KrdDO* KrnImpDONav::GoToPreviousUnfiltered() {
    KrnNode* pNode = GetCurrentNode();
    if (!pNode || !m_pContainer) {
        return nullptr;
    }
    KrnNode* pPrevious = m_pContainer->PreviousNode(pNode);
    if (!pPrevious) {
        return nullptr;
    }
    SetCurrentNode(pPrevious);
    if (m_pContainer->UsesApproximateScroller()) {
        m_pContainer->PreviousNode(pPrevious);
    }
    return pPrevious->GetDO();
}

KrdDO* KrnImpDONav::GoToNextFiltered() {
    KrnNode* pNode = GetCurrentNode();
    if (!pNode || !m_pContainer) {
        return nullptr;
    }
    // The walk uses a pointer of its own and moves the location just on a match, so a search that
    // finds nothing leaves the navigator in place.
    for (KrnNode* pNext = m_pContainer->NextNode(pNode); pNext;
         pNext = m_pContainer->NextNode(pNext)) {
        if (Passes(pNext)) {
            SetCurrentNode(pNext);
            return GetCurrentDO();
        }
    }
    return nullptr;
}

KrdDO* KrnImpDONav::GoToPreviousFiltered() {
    KrnNode* pNode = GetCurrentNode();
    if (!pNode || !m_pContainer) {
        return nullptr;
    }
    for (KrnNode* pPrevious = m_pContainer->PreviousNode(pNode); pPrevious;
         pPrevious = m_pContainer->PreviousNode(pPrevious)) {
        if (Passes(pPrevious)) {
            SetCurrentNode(pPrevious);
            return pPrevious->GetDO();
        }
    }
    return nullptr;
}

void KrnImpDONav::ClampToMaxLevel() {
    if (!m_pContainer || !m_pContainer->HasMaxLevel()) {
        return;
    }
    const std::int32_t lMaxLevel = m_pContainer->GetMaxLevel();
    // Climbs one parent at a time. With a limit of 2, a node at level 4 takes two steps. It stops
    // below a hidden root, which must not become the current item, even if the limit is then still
    // exceeded.
    for (KrnNode* pNode = GetCurrentNode(); pNode && pNode->Level() > lMaxLevel;
         pNode = GetCurrentNode()) {
        KrnNode* pParent = pNode->GetParent();
        if (!pParent || (!pParent->GetParent() && !IsRootVisible())) {
            break;
        }
        SetCurrentNode(pParent);
    }
}

KrdDO* KrnImpDONav::GoToParent() {
    KrnNode* pNode = GetCurrentNode();
    KrnNode* pParent = pNode ? pNode->GetParent() : nullptr;
    if (!pParent || (!pParent->GetParent() && !IsRootVisible())) {
        return nullptr;
    }
    SetCurrentNode(pParent);
    return pParent->GetDO();
}

KrdDO* KrnImpDONav::GoToRightBrother() {
    KrnNode* pNode = GetCurrentNode();
    // Moves to brothers, sons and parents do not ask the filter here; GoToFirst, GoToLast,
    // GoToNext and GoToPrevious do.
    KrnNode* pBrother = pNode && m_pContainer ? m_pContainer->RightBrother(pNode) : nullptr;
    if (!pBrother) {
        return nullptr;
    }
    SetCurrentNode(pBrother);
    return pBrother->GetDO();
}

KrdDO* KrnImpDONav::GoToLeftBrother() {
    KrnNode* pNode = GetCurrentNode();
    KrnNode* pBrother = pNode && m_pContainer ? m_pContainer->LeftBrother(pNode) : nullptr;
    if (!pBrother) {
        return nullptr;
    }
    SetCurrentNode(pBrother);
    return pBrother->GetDO();
}

KrdDO* KrnImpDONav::GoToLeftSon() {
    KrnNode* pNode = GetCurrentNode();
    KrnNode* pSon = pNode && m_pContainer ? m_pContainer->FirstSon(pNode) : nullptr;
    if (!pSon) {
        return nullptr;
    }
    SetCurrentNode(pSon);
    return pSon->GetDO();
}

// Walks the made brothers towards the number and asks the container for a new son when the number
// falls into a gap. If that fails, the location does not move.
KrdDO* KrnImpDONav::GoToBrotherNumber(std::int32_t in_lBrotherNumber) {
    KrnNode* pNode = GetCurrentNode();
    if (!pNode || !m_pContainer || in_lBrotherNumber < 0) {
        KRN_REPORT("false");
        return nullptr;
    }
    const std::int32_t lCurrentNumber = pNode->GetNumberAmongBrothers();
    KrnNode* pParent = pNode->GetParent();
    if (!pParent) {
        // A root is number 0 of its row. Another number is reported, but the root's object is
        // answered all the same.
        KRN_CHECK((in_lBrotherNumber == 0) && (lCurrentNumber == 0));
        return pNode->GetDO();
    }
    if (in_lBrotherNumber == lCurrentNumber) {
        return pNode->GetDO();
    }
    // The numbers are counted along the walk rather than asked of each brother (a brother
    // of a parent that does not number its sons would count its left brothers every time).
    const bool bNumbered = pParent->NumbersSonsSequentially();
    KrnNode* pTarget = nullptr;
    KrnNode* pNeighbour = nullptr;
    if (in_lBrotherNumber < lCurrentNumber) {
        KrnNode* pBrother = pNode->GetLeftBrother();
        std::int32_t lNumber = lCurrentNumber - 1;
        while (pBrother) {
            // With gaps the running count would be wrong, so a numbering parent's sons are asked
            // for their real number.
            if (bNumbered) {
                lNumber = pBrother->GetNumberAmongBrothers();
            }
            if (lNumber <= in_lBrotherNumber) {
                break;
            }
            pBrother = pBrother->GetLeftBrother();
            --lNumber;
        }
        if (pBrother && lNumber == in_lBrotherNumber) {
            pTarget = pBrother;
        }
        // Example: sons 2, 5 and 9 are made, the location is at 9 and number 4 is wanted. The walk
        // passes 5 and stops at 2, the made son left of the gap. Null means that the new son
        // stands before every made one.
        pNeighbour = pBrother;
    } else {
        KrnNode* pLastPassed = pNode;
        KrnNode* pBrother = pNode->GetRightBrother();
        std::int32_t lNumber = lCurrentNumber + 1;
        while (pBrother) {
            if (bNumbered) {
                lNumber = pBrother->GetNumberAmongBrothers();
            }
            if (lNumber >= in_lBrotherNumber) {
                break;
            }
            pLastPassed = pBrother;
            pBrother = pBrother->GetRightBrother();
            ++lNumber;
        }
        if (pBrother && lNumber == in_lBrotherNumber) {
            pTarget = pBrother;
        }
        // Going right, the neighbour is the last son passed, not the one that stopped the walk:
        // from 2 to number 7 with 5 and 9 made, it is 5. In both directions CreateSon thus gets
        // the son to the left of the new one.
        pNeighbour = pLastPassed;
    }
    if (!pTarget) {
        pTarget = m_pContainer->CreateSon(pParent, in_lBrotherNumber, pNeighbour);
        if (!pTarget) {
            KRN_REPORT("false");
            return nullptr;
        }
    }
    SetCurrentNode(pTarget);
    return pTarget->GetDO();
}

KrnNode* KrnImpDONav::ClimbToFirstLevel() {
    KrnNode* pNode = GetCurrentNode();
    if (!pNode) {
        return nullptr;
    }
    // Ends on the ancestor at level 1, or on a node without a parent if that comes first, so a
    // location on the root stays there.
    while (pNode->Level() > 1 && pNode->GetParent()) {
        pNode = pNode->GetParent();
    }
    SetCurrentNode(pNode);
    return pNode;
}

// ---- Settings ---------------------------------------------------------------------------------

void KrnImpDONav::SetMaxLevel(std::int16_t in_sMaxLevel) {
    if (m_pContainer) {
        // Zero and negative values mean no limit and are kept as -1; GetMaxLevel turns that back
        // into 0.
        m_pContainer->SetMaxLevel(in_sMaxLevel > 0 ? in_sMaxLevel : std::int16_t{-1});
    }
}

std::int16_t KrnImpDONav::GetMaxLevel() const {
    if (!m_pContainer || !m_pContainer->HasMaxLevel()) {
        return 0;
    }
    return std::max<std::int16_t>(m_pContainer->GetMaxLevel(), 0);
}

void KrnImpDONav::SetRootVisible(bool in_bVisible) {
    if (KrnNodeCreator* pCreator = m_pContainer ? m_pContainer->GetCreator() : nullptr) {
        pCreator->SetRootVisible(in_bVisible);
    }
}

bool KrnImpDONav::IsRootVisible() const {
    return m_pContainer && m_pContainer->GetCreator() && m_pContainer->IsRootVisible();
}

void KrnImpDONav::SetFilterKind(std::int32_t in_lKind) {
    if (m_pContainer) {
        m_pContainer->SetFilterKind(in_lKind);
    }
}

std::int32_t KrnImpDONav::GetFilterKind() const {
    KrnNodeCreator* pCreator = m_pContainer ? m_pContainer->GetCreator() : nullptr;
    return pCreator ? pCreator->GetFilterKind() : kFilterNone;
}

void KrnImpDONav::SetScrollingRange(std::int32_t in_lRange) {
    if (m_pContainer) {
        m_pContainer->SetScrollingRange(in_lRange);
    }
}

// ---- Positions and counts ----------------------------------------------------------------------

bool KrnImpDONav::GoToPosition(std::int32_t in_lPosition) {
    // False is kept for a position that is estimated, so a navigator with nothing to move answers
    // true.
    if (!m_pCurrentLocation || !m_pContainer) {
        return true;
    }
    // The approximate scroller marks the position estimated when it corrects its numbers.
    KrnNodeCreator* pCreator = m_pContainer->GetCreator();
    // Cleared before the weights are asked for and read again at the end, so the answer speaks of
    // this call alone.
    if (pCreator) {
        pCreator->SetPositionEstimated(false);
    }
    KrnNode* pRoot = m_pContainer->GetRoot();
    if (!pRoot) {
        return true;
    }
    const std::int64_t lTotal = pRoot->GetLogicalWeight();
    // A hidden root is no item: positions count from its first son, and a position before
    // the first item is the first item, not the hidden root.
    const std::int64_t lFirst = IsRootVisible() ? 0 : 1;
    // Added in 64 bits, as the largest 32-bit position plus 1 would overflow.
    std::int64_t lPosition = std::int64_t{in_lPosition} + lFirst;
    // With a hidden root and a total of 11, position 0 becomes weight 1 and position 50 becomes
    // 10. The inner minimum serves a hidden root without sons: the total is 1, and the lower bound
    // drops to 0 so that it does not exceed the upper one, which std::clamp requires.
    lPosition = std::clamp<std::int64_t>(lPosition, std::min(lFirst, lTotal - 1), lTotal - 1);
    if (GetFilterKind() == kFilterNoType4Shelf && lPosition > 0) {
        // The hidden shelf of type 4 stands first; the last item stays the last.
        lPosition = std::min(lPosition + 1, lTotal - 1);
    }
    if (KrnNode* pNode = FindNodeAtWeight(pRoot, static_cast<std::int32_t>(lPosition))) {
        SetCurrentNode(pNode);
    }
    return !(pCreator && pCreator->GetPositionEstimated());
}

// Finds the node at a weight counted depth first within the parent's subtree: 0 is the parent, 1
// its first son, then that son's descendants, then the next son. It recurses into the son whose
// range holds the weight, with the weight made relative to that son. Sons not made yet are made on
// the way if the container allows it; otherwise a made node nearby is answered.
KrnNode* KrnImpDONav::FindNodeAtWeight(KrnNode* in_pParent, std::int32_t in_lWeight) {
    if (!KRN_CHECK(in_pParent)) {
        return nullptr;
    }
    if (!KRN_CHECK(in_lWeight < in_pParent->GetLogicalWeight()) || !KRN_CHECK(in_lWeight >= 0)) {
        return nullptr;
    }
    if (!m_pContainer) {
        return nullptr;
    }
    // A closed parent stands for its whole subtree, so the search ends at it.
    if (in_lWeight == 0 || in_pParent->GetLogicalWeight() == 1 ||
        m_pContainer->IsClosed(in_pParent)) {
        return in_pParent;
    }
    const bool bMayCreate = m_pContainer->MayCreateNodes();
    const bool bNumbered = in_pParent->NumbersSonsSequentially();
    if (bNumbered && HasOnlyLeaves(*in_pParent)) {
        // The parent takes weight 0, so weight 5 is son number 4.
        return SonNumbered(in_pParent, in_lWeight - 1);
    }
    // The walk from the right begins at a made son, so one must exist. It is chosen for weights in
    // the upper half to shorten the way.
    if (bNumbered && in_pParent->GetRightSon() &&
        2 * std::int64_t{in_lWeight} > in_pParent->GetLogicalWeight()) {
        return FindNodeAtWeightFromTheEnd(in_pParent, in_lWeight);
    }
    std::int32_t lTmp = 1;  // the parent itself
    KrnNode* pPrevious = nullptr;
    for (KrnNode* pSon = in_pParent->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
        // Holds at the start of each round: lTmp is the weight at which the part of the list not
        // yet passed begins.
        KRN_CHECK(lTmp <= in_lWeight);
        if (bNumbered) {
            // Unmade sons between two made ones weigh 1 each. If number 2 was passed with lTmp at
            // 8 and the next made son is number 6, the gap holds 3, 4 and 5, and lTmp becomes 11.
            // Weight 9 then is number 9 - 8 + 3 = 4, made to the right of number 2.
            const std::int32_t lBefore = lTmp;
            const std::int32_t lFirstFree = pPrevious ? pPrevious->GetNumberAmongBrothers() + 1 : 0;
            lTmp += pSon->GetNumberAmongBrothers() - lFirstFree;
            if (lTmp >= in_lWeight) {
                if (lTmp == in_lWeight || !bMayCreate) {
                    return pSon;
                }
                // The item lies in the gap before this son.
                return m_pContainer->CreateSon(in_pParent, in_lWeight - lBefore + lFirstFree,
                                               pPrevious);
            }
        }
        // The weight lies within this son's subtree; less lTmp it counts from the son itself.
        if (in_lWeight < lTmp + pSon->GetLogicalWeight()) {
            return FindNodeAtWeight(pSon, in_lWeight - lTmp);
        }
        lTmp += pSon->GetLogicalWeight();
        pPrevious = pSon;
    }
    // Without numbering there are no gaps, so running out of sons means that the weights do not
    // add up; this is reported and the parent serves as the answer.
    if (!bNumbered) {
        KRN_REPORT("0");
        return in_pParent;
    }
    // The number lies behind the last made son. If that is number 6 and lTmp is 15, weight 17
    // gives 17 - 15 + 7 = 9. With no son made, counting starts at number 0.
    const std::int32_t lNumberAmongBrothers =
        in_lWeight - lTmp + (pPrevious ? pPrevious->GetNumberAmongBrothers() + 1 : 0);
    if (!KRN_CHECK(lNumberAmongBrothers < in_pParent->GetNumberOfChildren()) || !bMayCreate) {
        return pPrevious ? pPrevious : in_pParent;
    }
    return m_pContainer->CreateSon(in_pParent, lNumberAmongBrothers, pPrevious);
}

KrnNode* KrnImpDONav::SonNumbered(KrnNode* in_pParent, std::int32_t in_lNumber) {
    // The made sons on either side of the number (binary search over the parent's sons).
    KrnNode* pRight = in_pParent->FirstSonNumberedFrom(in_lNumber);
    // The search gives the first made son whose number is not below the one wanted, so this may be
    // a later one and has to be compared.
    if (pRight && pRight->GetStoredNumber() == in_lNumber) {
        return pRight;
    }
    // No son from this number on means that the made ones all stand before it, and the last of
    // them is the left neighbour.
    KrnNode* pLeft = pRight ? pRight->GetLeftBrother() : in_pParent->GetRightSon();
    if (!m_pContainer->MayCreateNodes()) {
        // The nearest son made: the one after the number, else the one before it.
        return pRight ? pRight : pLeft;
    }
    const std::int32_t lNumberAmongBrothers = in_lNumber;
    if (!KRN_CHECK(lNumberAmongBrothers < in_pParent->GetNumberOfChildren())) {
        return pLeft ? pLeft : in_pParent;
    }
    return m_pContainer->CreateSon(in_pParent, in_lNumber, pLeft);
}

// Mirror of the forward walk, for a weight of at least 1 in a numbering parent with a made son;
// FindNodeAtWeight sees to both before calling.
KrnNode* KrnImpDONav::FindNodeAtWeightFromTheEnd(KrnNode* in_pParent, std::int32_t in_lWeight) {
    const bool bMayCreate = m_pContainer->MayCreateNodes();
    // lEnd: where the part of the list after the son looked at begins; pNext: the son right
    // of it (none for the last).
    std::int32_t lEnd = in_pParent->GetLogicalWeight();
    KrnNode* pNext = nullptr;
    for (KrnNode* pSon = in_pParent->GetRightSon(); pSon; pSon = pSon->GetLeftBrother()) {
        const std::int32_t lNumber = pSon->GetNumberAmongBrothers();
        const std::int32_t lNextNumber =
            pNext ? pNext->GetNumberAmongBrothers() : in_pParent->GetNumberOfChildren();
        // Example: a parent of weight 14 has 10 children, and the last made son is number 7 with
        // weight 4. The gap behind it holds numbers 8 and 9 and starts at 14 - (10 - 7 - 1) = 12,
        // so weight 13 is number 7 + 1 + (13 - 12) = 9.
        const std::int32_t lGapStart = lEnd - (lNextNumber - lNumber - 1);
        if (in_lWeight >= lGapStart) {
            // The item lies in the gap after this son.
            if (!bMayCreate) {
                return pNext ? pNext : pSon;
            }
            const std::int32_t lNumberAmongBrothers = lNumber + 1 + (in_lWeight - lGapStart);
            if (!KRN_CHECK(lNumberAmongBrothers < in_pParent->GetNumberOfChildren())) {
                return pSon;
            }
            return m_pContainer->CreateSon(in_pParent, lNumberAmongBrothers, pSon);
        }
        // In the same example son 7 covers weights 8 to 11, and weight 11 is passed down as 3
        // within its subtree.
        const std::int32_t lStart = lGapStart - pSon->GetLogicalWeight();
        if (in_lWeight >= lStart) {
            return FindNodeAtWeight(pSon, in_lWeight - lStart);
        }
        lEnd = lStart;
        pNext = pSon;
    }
    // Before the first son: numbers 0 up to its own, the parent itself at weight 0.
    if (!bMayCreate) {
        return pNext;
    }
    // The sons before the first made one weigh 1 each, so weight 3 is number 2; null says that
    // nothing stands to the left.
    return m_pContainer->CreateSon(in_pParent, in_lWeight - 1, nullptr);
}

bool KrnImpDONav::ScrollTo(std::int32_t in_lPosition) {
    if (!m_pCurrentLocation || !m_pContainer) {
        return true;
    }
    const std::int32_t lRange = m_pContainer->GetScrollingRange();
    // A position outside the range is reported but not refused; GoToPosition brings the resulting
    // weight back within the tree.
    KRN_CHECK(in_lPosition >= 0);
    KRN_CHECK(in_lPosition <= m_pContainer->GetScrollingRange());
    KrnNode* pRoot = m_pContainer->GetRoot();
    if (!pRoot) {
        return true;
    }
    // A range of zero would divide by zero below, so the first item is taken instead.
    if (!KRN_CHECK(lRange > 0)) {
        return GoToPosition(0);
    }
    // Computed in floating point because the product can exceed 32 bits. Position 50 in a range of
    // 200 with a total weight of 41 gives 10.25, which becomes item 10.
    const double dWeight = static_cast<double>(in_lPosition) *
                           static_cast<double>(pRoot->GetLogicalWeight()) /
                           static_cast<double>(lRange);
    return GoToPosition(TruncateToInt32(dWeight));
}

// The reverse of GoToPosition: the current node's item number, with the same allowance for a
// hidden root and the hidden shelf. Without a current node it can still answer from a saved
// location.
std::int32_t KrnImpDONav::GetAccumulatedWeight() {
    if (!m_pCurrentLocation || !m_pContainer) {
        return 0;
    }
    KrnNode* pNode = GetCurrentNode();
    std::int64_t lAccumulatedWeight = 0;
    if (!pNode) {
        KrnNode* pRoot = m_pContainer->GetRoot();
        if (!pRoot || !m_pCurrentLocation->GetSavedLocation()) {
            return 0;
        }
        // The saved path's place counted from the root, plus the root itself as below.
        lAccumulatedWeight = m_pCurrentLocation->DistanceTo(pRoot) + 1;
    } else if (!pNode->GetParent()) {
        return 0;
    } else {
        // Each step up adds what stands before the node among its brothers, plus 1. A node with
        // weight 5 before it, under a parent with weight 1 before it, gives 6 + 2, and the root
        // adds 1: 9 in all.
        for (const KrnNode* pStep = pNode; pStep; pStep = pStep->GetParent()) {
            lAccumulatedWeight += WeightBefore(*pStep) + 1;
        }
        KRN_CHECK(lAccumulatedWeight > 0);
    }
    // One comes off because positions start at 0, and one more when the root is no item. The 9
    // above becomes 8 under a visible root and 7 under a hidden one.
    lAccumulatedWeight -= IsRootVisible() ? 1 : 2;
    if (!KRN_CHECK(lAccumulatedWeight >= 0)) {
        lAccumulatedWeight = 0;
    }
    // Takes back the shift that GoToPosition makes for the hidden shelf.
    if (GetFilterKind() == kFilterNoType4Shelf && lAccumulatedWeight > 0) {
        --lAccumulatedWeight;
    }
    return static_cast<std::int32_t>(lAccumulatedWeight);
}

std::int32_t KrnImpDONav::GetScrollPosition() {
    KrnNode* pRoot = m_pContainer ? m_pContainer->GetRoot() : nullptr;
    if (!pRoot) {
        return 0;
    }
    const std::int32_t lTotalWeight = pRoot->GetLogicalWeight();
    if (!KRN_CHECK(lTotalWeight > 0)) {
        return 0;
    }
    // The reverse of ScrollTo, and truncated like it, so going there and back can end one item
    // lower: item 10 of weight 41 in a range of 200 gives 48, and 48 under a visible root leads to
    // item 9.
    const double dPosition = static_cast<double>(GetAccumulatedWeight()) *
                             static_cast<double>(m_pContainer->GetScrollingRange()) /
                             static_cast<double>(lTotalWeight);
    return TruncateToInt32(dPosition);
}

std::int32_t KrnImpDONav::GetNumberOfObjects() {
    KrnNode* pRoot = m_pContainer ? m_pContainer->GetRoot() : nullptr;
    if (!pRoot) {
        return 0;
    }
    std::int32_t lCount = pRoot->GetLogicalWeight();
    // A weight of 12 gives 11 objects under a hidden root, and 10 when the shelf filter is set as
    // well. The media and binder filters do not lower the count.
    if (!IsRootVisible() && lCount > 0) {
        --lCount;
    }
    if (GetFilterKind() == kFilterNoType4Shelf && lCount > 0) {
        --lCount;
    }
    return lCount;
}

bool KrnImpDONav::IsEmpty() {
    return m_pContainer ? m_pContainer->IsEmpty() : true;
}

bool KrnImpDONav::IsAtSameLocation(KrnImpDONav* in_pOther) {
    if (!in_pOther || !m_pCurrentLocation || !in_pOther->m_pCurrentLocation) {
        return false;
    }
    return m_pCurrentLocation->IsEqual(*in_pOther->m_pCurrentLocation);
}

// A missing navigator or location counts as being elsewhere, which keeps this the exact opposite
// of IsAtSameLocation.
bool KrnImpDONav::IsAtOtherLocation(KrnImpDONav* in_pOther) {
    if (!in_pOther || !m_pCurrentLocation || !in_pOther->m_pCurrentLocation) {
        return true;
    }
    return !m_pCurrentLocation->IsEqual(*in_pOther->m_pCurrentLocation);
}

#undef KRN_CHECK_UNIT
