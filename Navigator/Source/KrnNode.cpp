/*
 * Builds and maintains a tree whose nodes own data objects and cache the size of their subtree.
 * The constructor raises the ancestors' weights and links the node under its parent, both in the
 * chain of brothers and in the parent's array of sons, and the two must keep the same order. A
 * parent may number its sons, which leaves gaps for sons not yet created; otherwise a son's number
 * is its place in the chain. Logical weight counts what is shown, gaps included, and allocated
 * weight counts real nodes. A node must be collapsed and without sons before it is deleted.
 */
#include "Navigator/Source/KrnNode.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "Navigator/Source/KrnCheck.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdMediaDO.h"
#include "storage/KrdMediaCodes.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnNode"

KrnNode::KrnNode(KrnNode* in_pParent, std::int32_t in_lNumberAmongBrothers,
                 std::int32_t in_lNumberOfChildren, std::unique_ptr<KrdDO> in_pDO,
                 KrdDS* in_pDataSource, KrnNode* in_pLeftBrother, bool in_bSequential)
    : m_pParent(in_pParent),
      m_lNumberAmongBrothers(in_lNumberAmongBrothers),
      m_pDO(std::move(in_pDO)),
      m_pHierarchical(m_pDO ? m_pDO->AsHierarchical() : nullptr),
      m_pDataSource(in_pDataSource),
      m_bSequential(in_bSequential ? 1 : 0) {
    // For a numbering node this is the full count of sons, created or not. With 10 sons the
    // logical weight starts at 11 while no son is allocated.
    m_Weights.m_lNumberOfChildren = in_lNumberOfChildren;
    if (m_bSequential) {
        // The sons not created yet count before they exist.
        m_Weights.m_lLogicalWeight = in_lNumberOfChildren + 1;
    }
    // A root has level 0, no brothers and no ancestors to update, so construction ends here.
    if (!m_pParent) {
        m_wLevel = 0;
        KRN_CHECK(!in_lNumberAmongBrothers);
        KRN_CHECK(!in_pLeftBrother);
        return;
    }
    m_wLevel = static_cast<std::uint16_t>(m_pParent->Level() + 1);
    KRN_CHECK(m_wLevel >= 1);
    // Runs on the parent, so the new node's own weights stay as they are and every ancestor gains
    // one allocated node.
    m_pParent->AddToWeights(true, true);
    if (m_pParent->NumbersSonsSequentially()) {
        KRN_CHECK(m_pParent->GetNumberOfChildren() > GetNumberAmongBrothers());
    }
    LinkAfter(in_pLeftBrother);
}

// Takes the node out of the array and the chain of brothers. The ancestors' weights are not
// lowered here; AddToWeights with in_bIncrease false does that.
KrnNode::~KrnNode() {
    KRN_CHECK(GetLeftSon() == 0);
    KRN_CHECK(GetRightSon() == 0);
    if (m_wLevel > 0) {
        KRN_CHECK(m_pDO);
    }
    m_pHierarchical = nullptr;
    m_pDO.reset();
    if (m_pParent && m_pParent->NumbersSonsSequentially()) {
        KRN_CHECK(GetLogicalWeight() == 1);
    }
    KRN_CHECK(GetAllocatedWeight() == 1);
    KRN_CHECK(IsCollapsed());
    if (m_pParent) {
        // Looked up while the parent link and the number are still intact, because the search may
        // use both. A node that was not found gets the array's size as its index, and then nothing
        // is erased.
        const std::size_t lIndex = m_pParent->IndexOfSon(this);
        if (lIndex < m_pParent->m_Sons.size()) {
            m_pParent->m_Sons.Erase(lIndex);
        }
    }
    if (m_pLeftBrother) {
        // The right brother takes over the place. Only a node that really is the parent's first
        // son may move the parent's left end, and the right end below follows the same rule.
        m_pLeftBrother->m_pRightBrother = m_pRightBrother;
    } else if (m_pParent && m_pParent->m_pLeftSon == this) {
        m_pParent->m_pLeftSon = m_pRightBrother;
    }
    if (m_pRightBrother) {
        m_pRightBrother->m_pLeftBrother = m_pLeftBrother;
    } else if (m_pParent && m_pParent->m_pRightSon == this) {
        m_pParent->m_pRightSon = m_pLeftBrother;
    }
    m_pParent = m_pLeftBrother = m_pRightBrother = m_pLeftSon = m_pRightSon = nullptr;
}

// A collapsed node shows as one line whatever lies beneath it. The stored weight keeps the full
// value meanwhile, so expanding needs no walk through the subtree.
std::int32_t KrnNode::GetLogicalWeight() const {
    return IsCollapsed() ? 1 : m_Weights.m_lLogicalWeight;
}

// Without numbering this walks the whole chain, so its cost grows with the count of sons. With
// numbering the answer also includes sons that have no node yet.
std::int32_t KrnNode::GetNumberOfChildren() const {
    if (NumbersSonsSequentially()) {
        return m_Weights.m_lNumberOfChildren;
    }
    std::int32_t lCount = 0;
    for (const KrnNode* pSon = m_pLeftSon; pSon; pSon = pSon->m_pRightBrother) {
        ++lCount;
    }
    return lCount;
}

std::int32_t KrnNode::GetNumberAmongBrothers() const {
    if (UseSequentialNumber()) {
        return m_lNumberAmongBrothers;
    }
    std::int32_t lCount = 0;
    for (const KrnNode* pLeft = m_pLeftBrother; pLeft; pLeft = pLeft->m_pLeftBrother) {
        ++lCount;
    }
    return lCount;
}

// Finds the first son whose stored number is in_lNumber or more, or null when all are lower. It
// relies on the numbers ascending along the array. For sons 2, 5 and 9 and a wanted 4, the halving
// ends on son 2, which is too low, and the step after the loop moves on to son 5.
KrnNode* KrnNode::FirstSonNumberedFrom(std::int32_t in_lNumber) const {
    if (m_Sons.empty()) {
        return nullptr;
    }
    // The lower bound of the number. The positions of a long list land anywhere among its
    // sons, so each halving step picks its half by a select rather than a branch, which would
    // be mispredicted half of the time; the count of steps depends on the count of sons only.
    KrnNode* const* pBase = m_Sons.begin();
    for (std::size_t lCount = m_Sons.size(); lCount > 1;) {
        const std::size_t lHalf = lCount / 2;
        const std::size_t lNextHalf = (lCount - lHalf) / 2;
        // The sons the next step may read, asked for while this step waits for its own.
        __builtin_prefetch(pBase[lNextHalf]);
        __builtin_prefetch(pBase[lHalf + lNextHalf]);
        pBase = pBase[lHalf]->m_lNumberAmongBrothers < in_lNumber ? pBase + lHalf : pBase;
        lCount -= lHalf;
    }
    // One candidate is left. If it is still too low the answer is its right neighbour, which may
    // be the end of the array.
    if ((*pBase)->m_lNumberAmongBrothers < in_lNumber) {
        ++pBase;
    }
    if (pBase == m_Sons.end()) {
        return nullptr;
    }
    // A son made next to this one, or this one deleted, is looked for here first.
    m_Sons.SetHint(static_cast<std::size_t>(pBase - m_Sons.begin()));
    return *pBase;
}

// Gives the place of the son in the array, or the array's size when it is not there; callers must
// allow for that value.
std::size_t KrnNode::IndexOfSon(const KrnNode* in_pSon) const {
    // The place last found or changed, the one before it, and the two ends (the trim frees
    // sons from the first, a walk forward adds them after the last) before any search.
    const std::size_t lHint = m_Sons.GetHint();
    // With a hint of 0, or an empty array, the subtraction wraps to the largest std::size_t, which
    // the bounds test below rejects.
    for (const std::size_t lIndex : {lHint, lHint - 1, std::size_t{0}, m_Sons.size() - 1}) {
        if (lIndex < m_Sons.size() && m_Sons[lIndex] == in_pSon) {
            return lIndex;
        }
    }
    if (NumbersSonsSequentially()) {
        // Sons of a numbering node stand in the order of their numbers.
        const auto it = std::lower_bound(m_Sons.begin(), m_Sons.end(), in_pSon,
                                         [](const KrnNode* in_pLeft, const KrnNode* in_pValue) {
                                             return in_pLeft->m_lNumberAmongBrothers <
                                                    in_pValue->m_lNumberAmongBrothers;
                                         });
        // A matching number is not proof, since another son may carry it, so the pointer decides.
        if (it != m_Sons.end() && *it == in_pSon) {
            return static_cast<std::size_t>(it - m_Sons.begin());
        }
    }
    // Not numbered (or the numbers out of order after a failed check): look at each one.
    return static_cast<std::size_t>(std::find(m_Sons.begin(), m_Sons.end(), in_pSon) -
                                    m_Sons.begin());
}

// It is the parent that decides whether this node's stored number counts; whether the node numbers
// its own sons plays no part. A root answers false.
bool KrnNode::UseSequentialNumber() const {
    return m_pParent && m_pParent->NumbersSonsSequentially();
}

// Hands the old object back to the caller, who then owns it. The hierarchical pointer is taken
// first because the move empties in_pDO. Unlike ReplaceDO, no view or child state is carried over.
std::unique_ptr<KrdDO> KrnNode::SetDO(std::unique_ptr<KrdDO> in_pDO) {
    m_pHierarchical = in_pDO ? in_pDO->AsHierarchical() : nullptr;
    return std::exchange(m_pDO, std::move(in_pDO));
}

// Under a parent that does not number its sons, in_pLeftBrother is the exact place and null means
// the front. Under a numbering parent it is only a hint for where to start looking, and the stored
// number decides.
void KrnNode::LinkAfter(KrnNode* in_pLeftBrother) {
    if (!in_pLeftBrother && !m_pParent->m_pLeftSon) {
        KRN_CHECK(!m_pParent->GetRightSon());
        m_pParent->m_pLeftSon = m_pParent->m_pRightSon = this;
        m_pParent->m_Sons.AssignOne(this);
        return;
    }
    if (!m_pParent->NumbersSonsSequentially()) {
        if (in_pLeftBrother) {
            LinkAfterBrother(in_pLeftBrother);
        } else {
            LinkFirst(m_pParent->m_pLeftSon);
        }
        return;
    }
    // The parent numbers its sons: every son's number among brothers is the stored one.
    const std::int32_t lNumber = m_lNumberAmongBrothers;
    KrnNode* pStart = in_pLeftBrother ? in_pLeftBrother : m_pParent->m_pLeftSon;
    if (pStart && lNumber < pStart->m_lNumberAmongBrothers && pStart != m_pParent->m_pLeftSon) {
        // The hint lies beyond the node's place: find the place from the first son, so that a
        // wrong hint cannot break the order of the numbers.
        pStart = m_pParent->m_pLeftSon;
    }
    if (!pStart || lNumber < pStart->m_lNumberAmongBrothers) {
        LinkFirst(m_pParent->m_pLeftSon);
        return;
    }
    // Walks right to the last son whose number is not above the new one. With sons 2, 5 and 9, a
    // new 7 and the hint at 5, it stops at once because 9 is above 7, and the node goes between 5
    // and 9.
    KrnNode* currentLeft = pStart;
    while (currentLeft->m_pRightBrother &&
           currentLeft->m_pRightBrother->m_lNumberAmongBrothers <= lNumber) {
        currentLeft = currentLeft->m_pRightBrother;
    }
    KRN_CHECK(currentLeft->GetNumberAmongBrothers() < GetNumberAmongBrothers());
    LinkAfterBrother(currentLeft);
}

// Expects the parent's present first son, and puts this node before it in the chain and at index 0
// of the array.
void KrnNode::LinkFirst(KrnNode* in_pRightBrother) {
    KRN_CHECK(m_pParent->GetLeftSon());
    KRN_CHECK(m_pParent->GetRightSon());
    if (!KRN_CHECK(in_pRightBrother)) {
        m_pParent->m_pLeftSon = m_pParent->m_pRightSon = this;
        m_pParent->m_Sons.AssignOne(this);
        return;
    }
    KRN_CHECK(!in_pRightBrother->GetLeftBrother());
    if (m_pParent->NumbersSonsSequentially()) {
        KRN_CHECK(in_pRightBrother->GetNumberAmongBrothers() > GetNumberAmongBrothers());
    }
    m_pRightBrother = in_pRightBrother;
    in_pRightBrother->m_pLeftBrother = this;
    m_pParent->m_pLeftSon = this;
    m_pParent->m_Sons.Insert(0, this);
}

void KrnNode::LinkAfterBrother(KrnNode* in_pLeftBrother) {
    KRN_CHECK(m_pParent->GetLeftSon());
    KRN_CHECK(m_pParent->GetRightSon());
    if (!KRN_CHECK(in_pLeftBrother)) {
        return;
    }
    // The place in the array before the links change (the new node is not in it yet).
    const std::size_t lLeftIndex = m_pParent->IndexOfSon(in_pLeftBrother);
    KrnNode* next = in_pLeftBrother->m_pRightBrother;
    if (m_pParent->NumbersSonsSequentially()) {
        KRN_CHECK(in_pLeftBrother->GetNumberAmongBrothers() < GetNumberAmongBrothers());
        if (next) {
            KRN_CHECK(next->GetNumberAmongBrothers() > GetNumberAmongBrothers());
        }
    }
    m_pLeftBrother = in_pLeftBrother;
    m_pRightBrother = next;
    if (next) {
        next->m_pLeftBrother = this;
    } else {
        m_pParent->m_pRightSon = this;
    }
    in_pLeftBrother->m_pRightBrother = this;
    KrnNodeSons& sons = m_pParent->m_Sons;
    // IndexOfSon answers the array's size when the brother is not found, and one more would lie
    // past the end, so the minimum turns that case into an append.
    sons.Insert(std::min(lLeftIndex + 1, sons.size()), this);
}

// Reads the stored weight, not GetLogicalWeight, which is 1 for every collapsed node and would
// make them all leaves. A stored weight of 11 gives "may have children" when collapsed and
// "expanded" otherwise; a weight of 1 is a leaf either way.
void KrnNode::RefreshChildState() const {
    if (KrdHierarchicalDO* pHierarchical = m_pHierarchical) {
        int lState = m_Weights.m_lLogicalWeight == 1 ? kChildStateLeaf
                     : IsCollapsed()                 ? kChildStateMayHaveChildren
                                                     : kChildStateExpanded;
        pHierarchical->SetChildState(lState);
    }
}

// The flag changes only what the ancestors see, not the node's stored weight. Expanding a node
// with a stored weight of 11 takes it from 1 to 11, so the ancestors gain 10. The answer is
// whether the object is shown as other than a leaf, and is false without a hierarchical object.
bool KrnNode::SetCollapsed(bool in_bCollapsed) {
    std::int32_t lBefore = GetLogicalWeight();
    m_Weights.m_bCollapsed = in_bCollapsed ? 1 : 0;
    std::int32_t lDelta = GetLogicalWeight() - lBefore;
    if (lDelta != 0 && m_pParent) {
        m_pParent->AddLogicalWeight(lDelta);
    }
    if (!m_pHierarchical) {
        return false;
    }
    RefreshChildState();
    return m_pHierarchical->GetChildState() != kChildStateLeaf;
}

// The first collapsed node on the way up still takes the change, so its stored weight is right
// when it is expanded. Its visible weight stays 1, so nothing above it may change.
void KrnNode::AddLogicalWeight(std::int32_t in_lDelta) {
    for (KrnNode* pNode = this; pNode; pNode = pNode->m_pParent) {
        pNode->m_Weights.m_lLogicalWeight += in_lDelta;
        if (pNode->IsCollapsed()) {
            break;
        }
    }
}

void KrnNode::AddToWeights(bool in_bIncrease, bool in_bLogical) {
    const std::int32_t lDelta = in_bIncrease ? 1 : -1;
    // A numbering node counts its sons before they exist: a son made or deleted only turns a
    // gap into a node or back, and its logical weight stays. Above it, the change is one of a
    // son's logical weight, which every ancestor counts, numbering or not.
    bool bLogical = in_bLogical && !NumbersSonsSequentially();
    // Goes up to the root even after the logical part has stopped, because allocated weight counts
    // nodes inside collapsed branches too.
    for (KrnNode* pNode = this; pNode; pNode = pNode->m_pParent) {
        pNode->m_Weights.m_lAllocatedWeight += lDelta;
        if (bLogical) {
            pNode->m_Weights.m_lLogicalWeight += lDelta;
        }
        bLogical = bLogical && !pNode->IsCollapsed();
    }
}

// Works like AddLogicalWeight but also updates the child state of each node it changes. The weight
// must change first, since the state is derived from it: going from 1 to 2 turns a leaf into a
// node with children. With in_bApply false nothing changes.
void KrnNode::AddLogicalWeightAndStates(std::int32_t in_lDelta, bool in_bApply) {
    bool bApply = in_bApply;
    for (KrnNode* pNode = this; pNode; pNode = pNode->m_pParent) {
        if (bApply) {
            pNode->m_Weights.m_lLogicalWeight += in_lDelta;
            pNode->RefreshChildState();
        }
        bApply = bApply && !pNode->IsCollapsed();
    }
}

// Counts the sons not yet created just to the left. Numbers 3 and 7 side by side leave a gap of 3;
// a first son numbered 4 has 4 missing sons before it, 0 to 3.
std::int32_t KrnNode::GetGapBefore() const {
    if (!UseSequentialNumber()) {
        return 0;
    }
    return m_pLeftBrother ? m_lNumberAmongBrothers - m_pLeftBrother->m_lNumberAmongBrothers - 1
                          : m_lNumberAmongBrothers;
}

// The last son measures against the parent's count: number 7 of 10 sons leaves a gap of 2, for 8
// and 9.
std::int32_t KrnNode::GetGapAfter() const {
    if (!UseSequentialNumber()) {
        return 0;
    }
    return m_pRightBrother ? m_pRightBrother->m_lNumberAmongBrothers - m_lNumberAmongBrothers - 1
                           : m_pParent->GetNumberOfChildren() - m_lNumberAmongBrothers - 1;
}

// Sums what is shown under the same parent before this node, each missing son counting as one. For
// son 5 with only a collapsed son 2 before it, that is 2 for the gap, 1 for the son and 2 for the
// gap before it: 5 in all.
std::int32_t KrnNode::GetWeightBefore() const {
    std::int32_t lWeight = GetGapBefore();
    for (const KrnNode* pLeft = m_pLeftBrother; pLeft; pLeft = pLeft->m_pLeftBrother) {
        lWeight += pLeft->GetLogicalWeight() + pLeft->GetGapBefore();
    }
    return lWeight;
}

std::int32_t KrnNode::GetWeightAfter() const {
    std::int32_t lWeight = GetGapAfter();
    for (const KrnNode* pRight = m_pRightBrother; pRight; pRight = pRight->m_pRightBrother) {
        lWeight += pRight->GetLogicalWeight() + pRight->GetGapAfter();
    }
    return lWeight;
}

// Moves this node's number by in_lShift and pushes the brothers on the chosen side as far as
// needed. A first walk without storing finds out whether the shift is refused. False does not by
// itself mean that nothing was stored: moving the last son up enlarges the count and also answers
// false.
bool KrnNode::ShiftNumbers(std::int32_t in_lShift, bool in_bRightwards, bool in_bDryRun) {
    if (!m_pParent || m_pParent->GetNumberOfChildren() <= 0) {
        KRN_REPORT("0");
        return false;
    }
    if (!in_bDryRun && WalkShift(in_lShift, in_bRightwards, false).m_bRefused) {
        // Storing would leave the sons half renumbered: nothing is changed.
        KRN_REPORT("0");
        return false;
    }
    return WalkShift(in_lShift, in_bRightwards, !in_bDryRun).m_bResult;
}

KrnNode::ShiftWalk KrnNode::WalkShift(std::int32_t in_lShift, bool in_bRightwards, bool in_bStore) {
    ShiftWalk walk;
    const std::int64_t lCountAtStart = m_pParent->GetNumberOfChildren();
    // What the walk would leave: the count after the last son moved, and the largest number.
    std::int64_t lCountAfter = lCountAtStart;
    std::int64_t lLargest = -1;
    KrnNode* pCurrent = this;
    KrnNode* pTmp = nullptr;  // the node shifted just before the current one
    std::int64_t lShift = in_lShift;
    while (pCurrent && lShift != 0) {
        KrnNode* pNext = in_bRightwards ? pCurrent->m_pRightBrother : pCurrent->m_pLeftBrother;
        std::int64_t lPassOn = lShift;
        // Without a gap the neighbour takes the whole shift, so a run of adjacent numbers moves as
        // a block. A gap absorbs part of a shift towards the neighbour but keeps one place: 4 and
        // 8 shifted right by 5 become 9 and 11, since 5 - 3 + 1 = 3 is passed on. A shift away
        // from the neighbour stops at the gap.
        if (pNext) {
            std::int64_t lGap =
                std::llabs(static_cast<std::int64_t>(pCurrent->m_lNumberAmongBrothers) -
                           pNext->m_lNumberAmongBrothers) -
                1;
            KRN_CHECK(lGap >= 0);
            if (lGap > 0) {
                if (in_bRightwards) {
                    lPassOn = lShift > 0 ? std::max<std::int64_t>(lShift - lGap + 1, 0) : 0;
                } else {
                    lPassOn = lShift < 0 ? std::min<std::int64_t>(lShift + lGap - 1, 0) : 0;
                }
            }
        }
        if (pCurrent->m_lNumberAmongBrothers == m_pParent->GetNumberOfChildren() - 1) {
            // The last son by number: the count moves with it.
            lCountAfter = lCountAtStart + lShift;
            if (in_bStore) {
                m_pParent->m_Weights.m_lNumberOfChildren += static_cast<std::int32_t>(lShift);
                m_pParent->AddLogicalWeight(static_cast<std::int32_t>(lShift));
            }
        }
        // Computed in 64 bits, so that a large shift shows up as out of range in the tests below
        // instead of overflowing.
        const std::int64_t lNewNumber = pCurrent->m_lNumberAmongBrothers + lShift;
        lLargest = std::max(lLargest, lNewNumber);
        if (lNewNumber >= lCountAtStart) {
            walk.m_bResult = false;
        }
        if (lNewNumber < 0) {
            walk.m_bResult = false;
            walk.m_bRefused = true;
            if (in_bStore) {
                KRN_REPORT("0");
                return walk;
            }
        }
        if (in_bStore) {
            pCurrent->m_lNumberAmongBrothers = static_cast<std::int32_t>(lNewNumber);
            // The previous node can be checked only now that its neighbour has its new number as
            // well; before that their order may be broken for a moment. The upper bound is left
            // out because the count may not have been adjusted yet.
            if (pTmp) {
                KRN_CHECK(pTmp->CheckNodeValidity(false));
            }
        }
        pTmp = pCurrent;
        pCurrent = pNext;
        lShift = lPassOn;
    }
    // Only the son holding the last number takes the count along. With 10 sons, moving son 9 by 3
    // gives number 12 and a count of 13, which fits; moving son 7 by 3 gives 10 while the count
    // stays 10, so it is refused.
    if (lLargest >= lCountAfter) {
        walk.m_bRefused = true;
    }
    return walk;
}

// Tests the number's range, the object's presence and the order against both brothers. Brothers
// whose objects compare equal must have adjacent numbers: 4 and 5 pass, 4 and 6 do not. A root has
// no place among brothers and answers false.
bool KrnNode::CheckNodeValidity(bool in_bCheckUpperBound) const {
    if (!m_pParent) {
        return false;
    }
    const std::int32_t lNumber = GetNumberAmongBrothers();
    if (lNumber < 0 || (in_bCheckUpperBound && lNumber >= m_pParent->GetNumberOfChildren())) {
        return false;
    }
    if (!m_pDO) {
        return false;
    }
    if (m_pLeftBrother) {
        const std::int32_t lLeft = m_pLeftBrother->GetNumberAmongBrothers();
        if (lLeft >= lNumber || !m_pLeftBrother->m_pDO) {
            return false;
        }
        KrdDOCompareResult order = m_pLeftBrother->m_pDO->Compare(*m_pDO, true);
        if (order == kDOAfter || (order == kDOEqual && lLeft != lNumber - 1)) {
            return false;
        }
    }
    if (m_pRightBrother) {
        const std::int32_t lRight = m_pRightBrother->GetNumberAmongBrothers();
        if (lRight <= lNumber || !m_pRightBrother->m_pDO) {
            return false;
        }
        KrdDOCompareResult order = m_pRightBrother->m_pDO->Compare(*m_pDO, true);
        if (order == kDOBefore || (order == kDOEqual && lRight != lNumber + 1)) {
            return false;
        }
    }
    return true;
}

// Exchanges the contents of two brothers while the nodes keep their places, numbers and brother
// links. A pointer to either node therefore stands for the other object afterwards. The shared
// parent keeps the ancestors' weights and the levels of the sons correct, and the collapsed flag
// travels with the weights.
void KrnNode::SwapWith(KrnNode* in_pSecond) {
    if (!KRN_CHECK(GetParent()) || !KRN_CHECK(in_pSecond) ||
        !KRN_CHECK(GetParent() == in_pSecond->GetParent()) ||
        !KRN_CHECK(Level() == in_pSecond->Level())) {
        return;
    }
    std::swap(m_pLeftSon, in_pSecond->m_pLeftSon);
    std::swap(m_pRightSon, in_pSecond->m_pRightSon);
    m_Sons.Swap(in_pSecond->m_Sons);
    std::swap(m_pDO, in_pSecond->m_pDO);
    std::swap(m_pHierarchical, in_pSecond->m_pHierarchical);
    std::swap(m_pDataSource, in_pSecond->m_pDataSource);
    std::swap(m_Weights, in_pSecond->m_Weights);
    // How the sons are numbered goes with the sons: a numbering count over sons that are not
    // numbered (or the other way round) would corrupt the weights.
    std::swap(m_bSequential, in_pSecond->m_bSequential);
    // The sons changed hands but still point to their former parent, so both chains are
    // redirected.
    for (KrnNode* pSon = m_pLeftSon; pSon; pSon = pSon->m_pRightBrother) {
        pSon->m_pParent = this;
    }
    for (KrnNode* pSon = in_pSecond->m_pLeftSon; pSon; pSon = pSon->m_pRightBrother) {
        pSon->m_pParent = in_pSecond;
    }
}

bool KrnNode::UpdatePositionInDS() {
    return MoveInDS(GetNumberAmongBrothers());
}

// Moves the entry in the parent's data source, the one that lists this node and its brothers; the
// tree itself is not changed.
bool KrnNode::MoveInDS(std::int32_t in_lNumber) {
    KrnNode* pParent = m_pParent;
    if (!KRN_CHECK(pParent)) {
        return false;
    }
    auto* pHierarchicalDS = dynamic_cast<KrdHierarchicalDS*>(pParent->GetDataSource());
    KrdDO* pDO = m_pDO.get();
    if (!KRN_CHECK(pHierarchicalDS) || !KRN_CHECK(pDO) || !KRN_CHECK(in_lNumber >= 0)) {
        return false;
    }
    // The data source counts positions from 1 and the tree from 0, so son 0 becomes position 1.
    return pHierarchicalDS->MoveEntry(*pDO, static_cast<std::uint32_t>(in_lNumber) + 1);
}

// Puts a fresh copy of the object in place and destroys the old one, so pointers to the old object
// end here. Level, child state and child data-source type describe the object's place in this
// tree, so they are copied from the old object first. A null argument leaves the node as it was.
bool KrnNode::ReplaceDO(std::unique_ptr<KrdDO> in_pUpdatedDO) {
    if (!KRN_CHECK(in_pUpdatedDO)) {
        return false;
    }
    KrdDO* pOldDO = m_pDO.get();
    if (KRN_CHECK(pOldDO)) {
        if (auto* pNew = dynamic_cast<KrdHierarchicalDO*>(in_pUpdatedDO.get())) {
            auto* pOldHierarchicalDO = dynamic_cast<KrdHierarchicalDO*>(pOldDO);
            if (KRN_CHECK(pOldHierarchicalDO)) {
                pNew->SetLevel(pOldHierarchicalDO->GetLevel());
                pNew->SetChildState(pOldHierarchicalDO->GetChildState());
                pNew->SetChildDSType(pOldHierarchicalDO->GetChildDSType());
            }
        }
        // A note reread from its table is shown as the old one was (open or closed).
        if (auto* pNewNote = dynamic_cast<KrdAnnotationDO*>(in_pUpdatedDO.get())) {
            auto* pOldAnnotationDO = dynamic_cast<KrdAnnotationDO*>(pOldDO);
            if (KRN_CHECK(pOldAnnotationDO)) {
                pNewNote->SetViewState(pOldAnnotationDO->GetViewState());
            }
        }
    }
    m_pHierarchical = in_pUpdatedDO->AsHierarchical();
    m_pDO = std::move(in_pUpdatedDO);
    return true;
}

// Gives the next node in depth-first order: the first son, else the right brother of the nearest
// node on the way up that has one, else null. It visits collapsed branches, skips sons without a
// node, and does not stop at the end of the subtree where a walk began.
KrnNode* KrnNode::NextInTree() const {
    if (m_pLeftSon) {
        return m_pLeftSon;
    }
    for (const KrnNode* pNode = this; pNode; pNode = pNode->m_pParent) {
        if (pNode->m_pRightBrother) {
            return pNode->m_pRightBrother;
        }
    }
    return nullptr;
}

// Climbs from in_pNode to the root, so the cost is its depth; null gives false.
bool KrnNode::IsAncestorOrSelfOf(const KrnNode* in_pNode) const {
    for (const KrnNode* pNode = in_pNode; pNode; pNode = pNode->m_pParent) {
        if (pNode == this) {
            return true;
        }
    }
    return false;
}

bool KrnNode::IsAmiMedia() const {
    const KrdMediaDO* pMedia = m_pDO ? m_pDO->AsMedia() : nullptr;
    return pMedia && pMedia->GetPlacement() == kMediaPlacementAMI;
}

// Only the four placements listed count; any other, or an object that is not media, gives false.
bool KrnNode::IsPlacedMedia() const {
    const KrdMediaDO* pMedia = m_pDO ? m_pDO->AsMedia() : nullptr;
    if (!pMedia) {
        return false;
    }
    switch (pMedia->GetPlacement()) {
        case kMediaPlacementMC:
        case kMediaPlacementME:
        case kMediaPlacementMB:
        case kMediaPlacementMG:
            return true;
        default:
            return false;
    }
}

#undef KRN_CHECK_UNIT
