/*
 * Turns a request for one numbered son of the root into list reads and node placements. CreateSon
 * first tries WalkTo, which steps through NextSon or PrevSon, and falls back on JumpTo. Each of
 * these gets an item from the list and hands it to MakeSonFor, which makes a node, answers an
 * existing one or shifts numbers. The list cursor and m_pSavedDO are shared state: methods that
 * take an item call Save before they return, because StepFrom trusts the clone to tell where the
 * list stands. Root children are therefore best reached through these methods, as moving the list
 * without Save breaks the next step.
 */
#include "Navigator/Source/KrnApproximateScroller.h"

#include <algorithm>
#include <cstdlib>

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/KrnNodeCreator.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdDSListCursor.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnApproximateScroller"

namespace {

// Equality here is the sort order's, which is weaker than IsSame: two different list items can
// compare equal. A null left side counts as unequal, so callers can pass the result of a peek or a
// node's object unchecked.
bool IsEqual(const KrdDO* in_pA, const KrdDO& in_B) {
    return in_pA && in_pA->Compare(in_B, true) == kDOEqual;
}

// Whether two made sons hold objects that compare equal.
bool AreEqual(const KrnNode* in_pA, const KrnNode* in_pB) {
    // The null tests let loops over brothers run off either end of the row and simply stop there.
    return in_pA && in_pB && in_pB->GetDO() && IsEqual(in_pA->GetDO(), *in_pB->GetDO());
}

}  // namespace

// The gap comes from integer division: 80 / 3 = 26. The floor of 1 matters because with a gap of 0
// RefineNear would see every pair of neighbours as far apart.
KrnApproximateScroller::KrnApproximateScroller(KrnNodeCreator* in_pCreator,
                                               KrdDSListCursor* in_pSuppliersList)
    : m_pCreator(in_pCreator),
      m_pSuppliersList(in_pSuppliersList),
      m_lGap(std::max<std::int32_t>(kStepWindow / 3, 1)) {
    KRN_CHECK(m_pCreator);
    KRN_CHECK(m_pSuppliersList);
}

KrnApproximateScroller::~KrnApproximateScroller() {
    KRN_CHECK(m_pCreator);
    KRN_CHECK(m_pSuppliersList);
    m_pCreator = nullptr;
    m_pSuppliersList = nullptr;
}

// The root is asked of the creator on each call and not cached here, so callers must be ready for
// null.
KrnNode* KrnApproximateScroller::Root() const {
    return m_pCreator ? m_pCreator->Root() : nullptr;
}

// Without a root the count is 0, so the range tests of the form "number >= GetSonCount()" reject
// every number from 0 up.
std::int32_t KrnApproximateScroller::GetSonCount() const {
    KrnNode* pRoot = Root();
    return pRoot ? pRoot->GetNumberOfChildren() : 0;
}

// The left neighbour may carry the number itself, so callers compare its number before they treat
// the place as free. With sons 0, 5 and 9, number 5 gives 5 and 9, number 7 gives 5 and 9 as well,
// and number 12 gives 9 and null.
KrnApproximateScroller::Neighbours KrnApproximateScroller::NeighboursOf(
    std::int32_t in_lNumber) const {
    Neighbours neighbours;
    KrnNode* pRoot = Root();
    if (!pRoot) {
        return neighbours;
    }
    neighbours.m_pRight = pRoot->FirstSonNumberedFrom(in_lNumber + 1);
    neighbours.m_pLeft =
        neighbours.m_pRight ? neighbours.m_pRight->GetLeftBrother() : pRoot->GetRightSon();
    return neighbours;
}

// A clone is kept because the item itself is moved into a node right afterwards, so Save has to
// run before that move. Saving null makes the next StepFrom re-read the list instead of relying on
// its present place.
void KrnApproximateScroller::Save(const KrdDO* in_pItem) {
    m_pSavedDO = in_pItem ? in_pItem->Clone() : nullptr;
}

// ---- Starting and making sons

bool KrnApproximateScroller::Start() {
    if (!KRN_CHECK(m_pSuppliersList) || !KRN_CHECK(Root())) {
        return false;
    }
    Save(nullptr);
    KrnNode* pTmp = NextSon(nullptr);
    // Son 0 has to exist with number 0 before the end of the list is made, since the walk back
    // below stops at number 1 on the strength of it.
    if (!KRN_CHECK(pTmp && !pTmp->GetNumberAmongBrothers())) {
        return false;
    }
    // The end of the list: its last item and the items just before it, so that a walk back
    // from the end and a jump near it find their sons.
    KrnNode* pLast = PrevSon(nullptr);
    // The loop runs at most 25 times after the last item. With 1000 distinct items it makes sons
    // 999 down to 974; with 5 items it makes 4, 3, 2 and 1 and stops. A walk that breaks off early
    // does not make Start fail.
    for (std::int32_t lStep = 1; lStep < m_lGap && pLast && pLast->GetNumberAmongBrothers() > 1;
         ++lStep) {
        pLast = PrevSon(pLast);
    }
    return true;
}

// The son answered need not carry the number asked for: an item that meets a made son can lead to
// that son being answered, with or without renumbering. Callers should read the number from the
// result.
KrnNode* KrnApproximateScroller::CreateSon(KrnNode* in_pParent, std::int32_t in_lNumber,
                                           KrnNode* in_pLeftBrother) {
    if (!KRN_CHECK(in_pParent == Root()) || !KRN_CHECK(in_pParent->Level() == 0)) {
        return nullptr;
    }
    // The list's last item is always made: nothing lies after it.
    if (in_pLeftBrother && in_pLeftBrother == in_pParent->GetRightSon() &&
        in_pLeftBrother->GetNumberAmongBrothers() >= GetSonCount() - 1) {
        return nullptr;
    }
    // A negative number is a caller's error and is reported, while a number past the end is an
    // ordinary miss.
    if (!KRN_CHECK(in_lNumber >= 0) || in_lNumber >= GetSonCount()) {
        return nullptr;
    }
    // Null from the walk means either that no made son is near enough or that the walk broke off.
    // Both lead to the jump; if the walk has shrunk the count in the meantime, MakeSonFor refuses
    // a number that now lies outside it.
    KrnNode* pNode = WalkTo(in_pParent, in_lNumber, in_pLeftBrother);
    if (!pNode) {
        pNode = JumpTo(in_pLeftBrother, in_lNumber);
    }
    if (pNode) {
        KRN_CHECK(pNode->CheckNodeValidity(true));
    }
    return pNode;
}

// The neighbours are looked up afresh by number, so the brother passed in has no influence on the
// walk.
KrnNode* KrnApproximateScroller::WalkTo(KrnNode* /*in_pRoot*/, std::int32_t in_lNodeNumber,
                                        KrnNode* /*in_pLeftBrother*/) {
    const Neighbours neighbours = NeighboursOf(in_lNodeNumber);
    KrnNode* pLeft = neighbours.m_pLeft;
    KrnNode* pRight = neighbours.m_pRight;
    // In an empty row only the first item can be walked to, because there is no made son to count
    // from.
    if (!pLeft && !pRight) {
        if (!KRN_CHECK(in_lNodeNumber == 0)) {
            return nullptr;
        }
        return NextSon(nullptr);
    }
    if (pLeft && pLeft->GetNumberAmongBrothers() == in_lNodeNumber) {
        return pLeft;
    }
    KrnNode* pNode = nullptr;
    // The left side is tried first, even when the right one is nearer. With sons 100 and 200,
    // number 175 is walked 75 steps forward from 100; number 185 is 85 away from 100 and is walked
    // 15 steps back from 200. With sons 100 and 300, number 185 is out of reach on both sides and
    // needs a jump.
    if (pLeft && in_lNodeNumber - pLeft->GetNumberAmongBrothers() < m_lStepWindow) {
        pNode = pLeft;
        for (std::int32_t lSteps = in_lNodeNumber - pLeft->GetNumberAmongBrothers();
             lSteps > 0 && pNode; --lSteps) {
            pNode = NextSon(pNode);
        }
        return pNode;
    }
    // No left neighbour means that son 0 is not made, so the walk starts with the list's first
    // item and then takes as many steps as the number says.
    if (!pLeft && in_lNodeNumber < m_lStepWindow) {
        pNode = NextSon(nullptr);
        for (std::int32_t lSteps = in_lNodeNumber; lSteps > 0 && pNode; --lSteps) {
            pNode = NextSon(pNode);
        }
        return pNode;
    }
    if (pRight && pRight->GetNumberAmongBrothers() - in_lNodeNumber < m_lStepWindow) {
        pNode = pRight;
        for (std::int32_t lSteps = pRight->GetNumberAmongBrothers() - in_lNodeNumber;
             lSteps > 0 && pNode; --lSteps) {
            pNode = PrevSon(pNode);
        }
        return pNode;
    }
    return nullptr;
}

KrnNode* KrnApproximateScroller::JumpTo(KrnNode* /*in_pLeftBrother*/, std::int32_t in_lNumber) {
    std::unique_ptr<KrdDO> pItem = m_pSuppliersList->GoTo(in_lNumber);
    // Save comes before the null test so that a failed jump also clears the clone: the list has
    // moved, and the old clone would no longer describe its place.
    Save(pItem.get());
    if (!pItem) {
        return nullptr;
    }
    KrnNode* pNode = MakeSonFor(std::move(pItem), in_lNumber, kDirect);
    if (pNode) {
        Normalise(pNode);
    }
    return pNode;
}

// The count is read again in each round because NextSon can shrink it when the list ends early.
// Sons that are made already use up a round but cost no list read.
void KrnApproximateScroller::Normalise(KrnNode* in_pNode) {
    KrnNode* pNode = in_pNode;
    for (std::int32_t lStep = 0;
         lStep < kNormaliseCount && pNode && pNode->GetNumberAmongBrothers() < GetSonCount() - 1;
         ++lStep) {
        pNode = NextSon(pNode);
    }
}

std::unique_ptr<KrdDO> KrnApproximateScroller::StepFrom(const KrdDO& in_Object, bool in_bForward,
                                                        std::int32_t in_lIndex) {
    std::unique_ptr<KrdDO> pItem;
    // This is the cheap path that makes a long walk linear: as long as consecutive steps start
    // from the item just taken, nothing is re-read. After a turn the object itself may come up
    // again, which the loop at the end passes over.
    if (m_pSavedDO && m_pSavedDO->IsSame(in_Object)) {
        // The list stands just after the object in the direction it last ran.
        if (m_pSuppliersList->IsForward() != in_bForward) {
            m_pSuppliersList->ToggleDirection();
        }
        pItem = m_pSuppliersList->TakeCurrent(in_lIndex);
    } else {
        // Re-read from the start at the object (it is taken, or the first item after it when
        // it is no longer in the list).
        pItem = m_pSuppliersList->OnChange(in_Object, KrdDSListCursor::kEventFindLike);
        if (!in_bForward) {
            if (pItem) {
                // Taking the same item once more backwards leaves the list on its predecessor.
                m_pSuppliersList->ToggleDirection();
            } else {
                // Every item lies before the object: the last one comes first backwards.
                m_pSuppliersList->SetDirection(false);
                m_pSuppliersList->SortSources();
            }
            // Both backward cases only set up the direction above; the candidate is taken here and
            // replaces whatever the re-read answered.
            pItem = m_pSuppliersList->TakeCurrent(in_lIndex);
        } else if (pItem && pItem->IsSame(in_Object)) {
            // Only when the re-read answered the object itself is another item taken. If the
            // object has left the list, the answer is already its successor, and taking once more
            // would skip that item.
            pItem = m_pSuppliersList->TakeCurrent(in_lIndex);
        }
    }
    // Items on the wrong side of the object, and the object itself, are passed over.
    const KrdDOCompareResult wrongSide = in_bForward ? kDOBefore : kDOAfter;
    // Equal items that are not the same object pass this test, so duplicates are stepped through
    // one by one. Going forward from an object, an item that sorts before it is dropped, while a
    // different item with equal order is accepted.
    while (pItem && (pItem->IsSame(in_Object) || pItem->Compare(in_Object, true) == wrongSide)) {
        pItem = m_pSuppliersList->TakeCurrent(in_lIndex);
    }
    Save(pItem.get());
    return pItem;
}

// The direction is set before SortSources and the item is taken after it; starting from the front
// in NextSon follows the same order. The item found this way is numbered by the caller as the last
// one, whatever its true position is.
std::unique_ptr<KrdDO> KrnApproximateScroller::LastItem() {
    const std::int32_t lCount = GetSonCount();
    std::unique_ptr<KrdDO> pItem = lCount > 0 ? m_pSuppliersList->GoTo(lCount - 1) : nullptr;
    if (!pItem) {
        // No item at the last number (the count was an estimate): backwards from the end.
        m_pSuppliersList->SetDirection(false);
        m_pSuppliersList->SortSources();
        pItem = m_pSuppliersList->TakeCurrent(lCount - 1);
    }
    Save(pItem.get());
    return pItem;
}

KrnNode* KrnApproximateScroller::NextSon(KrnNode* in_pNode) {
    if (!in_pNode) {
        m_pSuppliersList->SetDirection(true);
        m_pSuppliersList->SortSources();
        std::unique_ptr<KrdDO> pItem = m_pSuppliersList->TakeCurrent(0);
        Save(pItem.get());
        return pItem ? MakeSonFor(std::move(pItem), 0, kForward) : nullptr;
    }
    const std::int32_t lNumber = in_pNode->GetNumberAmongBrothers();
    KrnNode* pRight = in_pNode->GetRightBrother();
    // A made neighbour is answered without touching the list or the clone. The next step from that
    // neighbour then usually finds a clone of some other item and re-reads.
    if (pRight && pRight->GetNumberAmongBrothers() == lNumber + 1) {
        return pRight;
    }
    if (lNumber + 1 >= GetSonCount() || !KRN_CHECK(in_pNode->GetDO())) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pItem = StepFrom(*in_pNode->GetDO(), true, lNumber + 1);
    if (!pItem) {
        // The list ends here although the numbers went on: the count was an estimate.
        if (!pRight) {
            // The node is the last item, so the count becomes its number plus one: if nothing
            // follows son 41, the count is 42. With a made son further right the count is left
            // alone, since shrinking it would put that son's number outside the range.
            ShrinkCount(lNumber + 1);
        }
        return nullptr;
    }
    return MakeSonFor(std::move(pItem), lNumber + 1, kForward);
}

KrnNode* KrnApproximateScroller::PrevSon(KrnNode* in_pNode) {
    if (!in_pNode) {
        std::unique_ptr<KrdDO> pItem = LastItem();
        return pItem ? MakeSonFor(std::move(pItem), GetSonCount() - 1, kBackward) : nullptr;
    }
    const std::int32_t lNumber = in_pNode->GetNumberAmongBrothers();
    KrnNode* pLeft = in_pNode->GetLeftBrother();
    if (pLeft && pLeft->GetNumberAmongBrothers() == lNumber - 1) {
        return pLeft;
    }
    if (lNumber <= 0 || !KRN_CHECK(in_pNode->GetDO())) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pItem = StepFrom(*in_pNode->GetDO(), false, lNumber - 1);
    if (!pItem) {
        // Nothing comes before it: it is the first item, and its number says so.
        if (!pLeft) {
            // The node's number is also the distance to 0. If nothing comes before son 3, a shift
            // by -3 turns the row 3, 4, 7 into 0, 1, 4.
            Renumber(in_pNode, -lNumber, true);
        }
        return nullptr;
    }
    return MakeSonFor(std::move(pItem), lNumber - 1, kBackward);
}

// The number and the left brother must already fit together, as nothing is checked here against
// the neighbours. The item's ownership goes on to the creator.
KrnNode* KrnApproximateScroller::NewSon(std::unique_ptr<KrdDO> in_pItem, std::int32_t in_lNumber,
                                        KrnNode* in_pLeft) {
    KrnNode* pRoot = Root();
    if (!KRN_CHECK(pRoot)) {
        return nullptr;
    }
    return m_pCreator->MakeNode(pRoot, in_lNumber, in_pLeft, std::move(in_pItem));
}

// The item is consumed in every case: when an existing son is answered, the item is simply
// destroyed. Its clone was saved by the caller, so the list's place stays known.
KrnNode* KrnApproximateScroller::MakeSonFor(std::unique_ptr<KrdDO> in_pItem,
                                            std::int32_t in_lNumber, int in_lMode) {
    if (!in_pItem || !KRN_CHECK(in_lNumber >= 0) || in_lNumber >= GetSonCount()) {
        return nullptr;
    }
    const Neighbours neighbours = NeighboursOf(in_lNumber);
    KrnNode* pLeft = neighbours.m_pLeft;
    KrnNode* pRight = neighbours.m_pRight;
    if (pLeft && pLeft->GetNumberAmongBrothers() == in_lNumber && pLeft->GetDO() &&
        pLeft->GetDO()->IsSame(*in_pItem)) {
        return pLeft;
    }
    bool bCollides = false;
    // An item collides when its number is taken or the sort order contradicts the numbers. An
    // equal son on the side the walk came from is normal, because duplicates follow each other; an
    // equal son on the side ahead is taken to be the item itself. Modes that are not walks treat
    // equality on either side as a collision.
    if (pLeft && pLeft->GetDO()) {
        const KrdDOCompareResult order = pLeft->GetDO()->Compare(*in_pItem, true);
        bCollides = pLeft->GetNumberAmongBrothers() >= in_lNumber || order == kDOAfter ||
                    (in_lMode != kForward && order == kDOEqual);
    }
    if (!bCollides && pRight && pRight->GetDO()) {
        const KrdDOCompareResult order = pRight->GetDO()->Compare(*in_pItem, true);
        bCollides = pRight->GetNumberAmongBrothers() <= in_lNumber || order == kDOBefore ||
                    (in_lMode != kBackward && order == kDOEqual);
    }
    if (!bCollides) {
        KrnNode* pNode = NewSon(std::move(in_pItem), in_lNumber, pLeft);
        // The repair looks in the direction the list has just been run, since only there can it
        // peek at the following items.
        return pNode ? RepairOrder(pNode, in_lMode != kBackward) : nullptr;
    }
    switch (in_lMode) {
        case kForward: {
            // The made son on the right is the item: the items between were fewer than the
            // numbers said, and it moves up to follow its left neighbour.
            if (!pRight) {
                return nullptr;
            }
            // A missing left neighbour counts as number -1, so a right son numbered 3 moves by 1 -
            // 4 = -3 to number 0. With sons 10 and 15 the distance is 5, and the right one moves
            // by -4 to 11.
            const std::int32_t lPrevious = pLeft ? pLeft->GetNumberAmongBrothers() : -1;
            const std::int32_t lDeltaBetweenNextAndPrev =
                pRight->GetNumberAmongBrothers() - lPrevious;
            if (!KRN_CHECK(lDeltaBetweenNextAndPrev >= 1)) {
                return pRight;
            }
            Renumber(pRight, 1 - lDeltaBetweenNextAndPrev, true);
            return pRight;
        }
        case kBackward: {
            // The made son on the left is the item: it moves to just before its right
            // neighbour (or to the last number).
            if (!pLeft) {
                return nullptr;
            }
            // The mirror case: with sons 10 and 15 the left one moves by 5 - 1 = 4 to 14. Without
            // a right neighbour the son count serves as the bound, so in a list of 100 a left son
            // numbered 90 moves by 9 to 99.
            const std::int32_t lNext = pRight ? pRight->GetNumberAmongBrothers() : GetSonCount();
            const std::int32_t lDeltaBetweenNextAndCurrent =
                lNext - pLeft->GetNumberAmongBrothers();
            if (!KRN_CHECK(lDeltaBetweenNextAndCurrent >= 1)) {
                return pLeft;
            }
            Renumber(pLeft, lDeltaBetweenNextAndCurrent - 1, false);
            return pLeft;
        }
        // A jump changes no numbers on a collision: the position came from the list's count and is
        // no better evidence than the numbers already given.
        case kDirect:
            return pLeft ? pLeft : pRight;
        default:
            return PlaceByCompare(Root(), pLeft, std::move(in_pItem), in_lNumber);
    }
}

// The left son passed in is only a starting point. The search first goes left to a son that sorts
// before the object and then right across the rest, so a hint on either side of the right place
// still leads there.
KrnNode* KrnApproximateScroller::PlaceByCompare(KrnNode* in_pRoot, KrnNode* in_pLeft,
                                                std::unique_ptr<KrdDO> in_pDO,
                                                std::int32_t in_lNumber) {
    if (!KRN_CHECK(in_pRoot) || !KRN_CHECK(in_pDO)) {
        return nullptr;
    }
    // The last made son before the object...
    KrnNode* pBefore = in_pLeft ? in_pLeft : in_pRoot->GetLeftSon();
    while (pBefore && pBefore->GetDO()->Compare(*in_pDO, true) != kDOBefore) {
        pBefore = pBefore->GetLeftBrother();
    }
    // ...then the run of sons equal to it, up to the first son after it.
    KrnNode* pLastBefore = pBefore;
    KrnNode* pAfter = pBefore ? pBefore->GetRightBrother() : in_pRoot->GetLeftSon();
    while (pAfter) {
        const KrdDOCompareResult order = pAfter->GetDO()->Compare(*in_pDO, true);
        if (order == kDOAfter) {
            break;
        }
        // The same object must not get a second son, so the made one is answered and the new copy
        // is dropped.
        if (order == kDOEqual && pAfter->GetDO()->IsSame(*in_pDO)) {
            return pAfter;
        }
        pLastBefore = pAfter;
        pAfter = pAfter->GetRightBrother();
    }
    // The bounds -1 and the son count stand for the missing neighbours. A number is free between
    // the bounds only if they differ by at least 2.
    std::int32_t lLow = pLastBefore ? pLastBefore->GetNumberAmongBrothers() : -1;
    std::int32_t lHigh = pAfter ? pAfter->GetNumberAmongBrothers() : GetSonCount();
    if (lHigh - lLow < 2) {
        // No free number between them: the sons after it move right, or those before it left.
        if (pAfter && Renumber(pAfter, 1, true)) {
            ++lHigh;
        } else if (pLastBefore && Renumber(pLastBefore, -1, false)) {
            --lLow;
        } else {
            // With no number to give, a neighbouring son is answered in place of the object, and
            // callers that need the very object have to check with IsSame.
            return pLastBefore ? pLastBefore : pAfter;
        }
    }
    // The room made above is what keeps the lower limit from exceeding the upper one, which
    // std::clamp requires. Between sons 10 and 20, a wish for 25 gives 19 and a wish for 5 gives
    // 11.
    std::int32_t lNumber = std::clamp(in_lNumber, lLow + 1, lHigh - 1);
    // Equal objects stand on neighbouring numbers.
    if (pLastBefore && IsEqual(pLastBefore->GetDO(), *in_pDO)) {
        lNumber = lLow + 1;
    } else if (pAfter && IsEqual(pAfter->GetDO(), *in_pDO)) {
        lNumber = lHigh - 1;
    }
    KrnNode* pNode = NewSon(std::move(in_pDO), lNumber, pLastBefore);
    return pNode ? RepairOrder(pNode, true) : nullptr;
}

// The node answered is the one passed in, however many equal sons are added. Each round needs the
// list to stand just after the previous son's item and to run in the walking direction; otherwise
// the run of equals is not looked for.
KrnNode* KrnApproximateScroller::RepairOrder(KrnNode* in_pNode, bool in_bForward) {
    if (!KRN_CHECK(in_pNode) || !KRN_CHECK(in_pNode->GetDO())) {
        return in_pNode;
    }
    const KrdDO& object = *in_pNode->GetDO();
    KrnNode* pNeighbour = in_bForward ? in_pNode->GetRightBrother() : in_pNode->GetLeftBrother();
    if (pNeighbour && pNeighbour->GetDO()) {
        const KrdDOCompareResult order = pNeighbour->GetDO()->Compare(object, true);
        if (order == (in_bForward ? kDOBefore : kDOAfter)) {
            KRN_REPORT("0");
            return in_pNode;
        }
    }
    // Items equal to the node's that follow it in the list become the sons next to it, while
    // the list stands just after the last of them.
    KrnNode* pPrevious = in_pNode;
    const std::int32_t lStep = in_bForward ? 1 : -1;
    while (m_pSavedDO && m_pSavedDO->IsSame(*pPrevious->GetDO()) &&
           m_pSuppliersList->IsForward() == in_bForward) {
        KrdDO* pPeek = m_pSuppliersList->GetCurrent();
        // The item is only peeked at until it is known to belong to the run, so an item that sorts
        // elsewhere stays in the list for the next step. Being offered the same item again also
        // ends the run.
        if (!IsEqual(pPeek, object) || pPeek->IsSame(*pPrevious->GetDO())) {
            break;
        }
        // Going forward from son 10, two more equal items become 11 and 12; going backward they
        // become 9 and 8.
        std::int32_t lNumber = pPrevious->GetNumberAmongBrothers() + lStep;
        if (lNumber < 0) {
            // The run would start before the first number: it moves right by one.
            if (!Renumber(pPrevious, 1, true)) {
                break;
            }
            lNumber = 0;
        }
        if (lNumber >= GetSonCount()) {
            break;
        }
        const Neighbours neighbours = NeighboursOf(lNumber);
        if (neighbours.m_pLeft && neighbours.m_pLeft->GetNumberAmongBrothers() == lNumber) {
            // A son is made there already: the run ends unless it is this very item.
            if (!neighbours.m_pLeft->GetDO() || !neighbours.m_pLeft->GetDO()->IsSame(*pPeek)) {
                break;
            }
            // The item is taken although its son exists, because the list and the clone must move
            // on together for the loop condition to hold in the next round.
            Save(m_pSuppliersList->TakeCurrent(lNumber).get());
            pPrevious = neighbours.m_pLeft;
            continue;
        }
        std::unique_ptr<KrdDO> pItem = m_pSuppliersList->TakeCurrent(lNumber);
        Save(pItem.get());
        // NewSon is used directly because MakeSonFor would call this method again for each item of
        // the run.
        KrnNode* pSon = pItem ? NewSon(std::move(pItem), lNumber, neighbours.m_pLeft) : nullptr;
        if (!pSon) {
            break;
        }
        pPrevious = pSon;
    }
    // A gap of one towards an equal son is closed: equal objects stand on neighbouring numbers.
    KrnNode* pNext = in_bForward ? pPrevious->GetRightBrother() : pPrevious->GetLeftBrother();
    // Going forward, with equal sons 12 and 14, son 12 and its left brothers move up by one, so 13
    // stands next to 14. Going backward, with 12 and 10, son 12 and its right brothers move down
    // to 11. Wider gaps stay, as they may hold items that are not made yet.
    if (AreEqual(pNext, pPrevious) &&
        std::abs(pNext->GetNumberAmongBrothers() - pPrevious->GetNumberAmongBrothers()) == 2) {
        Renumber(pPrevious, lStep, !in_bForward);
    }
    return in_pNode;
}

// A change of 0 succeeds without marking the positions estimated; any other change sets the mark
// even if no number can move.
bool KrnApproximateScroller::Renumber(KrnNode* in_pNode, std::int32_t in_lChange,
                                      bool in_bForward) {
    if (in_lChange == 0 || !KRN_CHECK(in_pNode)) {
        return in_lChange == 0;
    }
    m_bPositionEstimated = true;
    // Dry runs on both sides first: a refused real run would leave the numbers half moved.
    if (in_pNode->ShiftNumbers(in_lChange, in_bForward, true)) {
        return in_pNode->ShiftNumbers(in_lChange, in_bForward, false);
    }
    KrnNode* pOther = in_bForward ? in_pNode->GetLeftBrother() : in_pNode->GetRightBrother();
    if (in_bForward) {
        KRN_CHECK(in_lChange < 0);
    }
    // Moving the other side the opposite way gives the same distance. To bring 15 next to 10,
    // either 15 goes down by 4 to 11 or 10 goes up by 4 to 14.
    if (pOther && pOther->ShiftNumbers(-in_lChange, !in_bForward, true)) {
        return pOther->ShiftNumbers(-in_lChange, !in_bForward, false);
    }
    // Neither side can move: the numbers stay, and the positions stay marked estimated.
    return false;
}

void KrnApproximateScroller::ShrinkCount(std::int32_t in_lCount) {
    KrnNode* pRoot = Root();
    if (!pRoot || in_lCount >= pRoot->GetNumberOfChildren() || in_lCount < 1) {
        return;
    }
    // The difference must be computed before the new count is set. Going from 1000 to 940 adds -60
    // to the logical weight, which keeps it in step with the count.
    const std::int32_t lChange = in_lCount - pRoot->GetNumberOfChildren();
    pRoot->SetNumberOfChildren(in_lCount);
    pRoot->AddLogicalWeight(lChange);
    m_bPositionEstimated = true;
}

// ---- Refinement and finding

bool KrnApproximateScroller::RefineNear(const KrnNode* in_pNode) {
    KrnNode* pRoot = Root();
    if (!pRoot || !pRoot->GetLeftSon()) {
        return false;
    }
    const std::int32_t lCount = GetSonCount();
    // The division is integral: a list of 5000 is refined while the weight is below 500, and for
    // fewer than 10 items the limit is 0, so nothing is refined.
    if (pRoot->GetAllocatedWeight() >= lCount / 10 ||
        pRoot->GetAllocatedWeight() >= m_pCreator->m_lNodeHighWaterMark) {
        return false;
    }
    const KrnNode* pFrom = in_pNode;
    if (!pFrom || pFrom == pRoot) {
        pFrom = pRoot->GetLeftSon();
    }
    while (pFrom->GetParent() && pFrom->GetParent() != pRoot) {
        pFrom = pFrom->GetParent();
    }
    if (pFrom->GetParent() != pRoot) {
        return false;
    }
    for (KrnNode* pSon = pFrom->GetRightBrother(); pSon; pSon = pSon->GetRightBrother()) {
        KrnNode* pLeft = pSon->GetLeftBrother();
        // With a gap of 26, sons 100 and 126 count as far apart and son 101 is tried. The right
        // side is searched first, and the first wide gap there ends that search whether or not it
        // can be used.
        if (pSon->GetNumberAmongBrothers() - pLeft->GetNumberAmongBrothers() >= m_lGap) {
            if (pLeft->GetNumberAmongBrothers() + 1 < lCount - 1) {
                return NextSon(pLeft) != nullptr;
            }
            break;
        }
    }
    for (const KrnNode* pSon = pFrom; pSon && pSon->GetLeftBrother();
         pSon = pSon->GetLeftBrother()) {
        KrnNode* pLeft = pSon->GetLeftBrother();
        if (pSon->GetNumberAmongBrothers() - pLeft->GetNumberAmongBrothers() >= m_lGap) {
            if (pSon->GetNumberAmongBrothers() - 1 >= 1) {
                return PrevSon(const_cast<KrnNode*>(pSon)) != nullptr;
            }
            break;
        }
    }
    return false;
}

KrnNode* KrnApproximateScroller::FindByKey(const wstring& in_Key) {
    KrnNode* pRoot = Root();
    if (!KRN_CHECK(pRoot)) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pItem = m_pSuppliersList->SeekTo(in_Key, 0, 0, true, true);
    Save(pItem.get());
    if (!pItem) {
        return nullptr;
    }
    KrnNode* pLast = pRoot->GetRightSon();
    // The item sorts after the rightmost made son, so that son is answered and no new one is made.
    if (pLast && pLast->GetDO() && pLast->GetDO()->Compare(*pItem, true) == kDOBefore) {
        return pLast;
    }
    // The position is one past the item just taken, so 43 gives number 42. It has to be read
    // before Normalise moves the list on.
    const std::int32_t lNumber = m_pSuppliersList->GetPosition() - 1;
    KrnNode* pNode = MakeSonFor(std::move(pItem), lNumber, kKeyed);
    if (!pNode) {
        return nullptr;
    }
    Normalise(pNode);
    // Only equal sons on directly adjoining numbers are followed, so the answer is the start of an
    // unbroken run.
    while (AreEqual(pNode->GetLeftBrother(), pNode) &&
           pNode->GetLeftBrother()->GetNumberAmongBrothers() ==
               pNode->GetNumberAmongBrothers() - 1) {
        pNode = pNode->GetLeftBrother();
    }
    return pNode;
}

// No son is made, but the list still moves, which is why the clone has to be renewed here too.
std::unique_ptr<KrdDO> KrnApproximateScroller::MakeDOForKey(const wstring& in_Key) {
    std::unique_ptr<KrdDO> pItem = m_pSuppliersList->SeekTo(in_Key, 0, 0, true, true);
    Save(pItem.get());
    return pItem;
}

KrnNode* KrnApproximateScroller::FindDO(const KrdDO& in_DO, int in_lMode) {
    std::unique_ptr<KrdDO> pItem =
        m_pSuppliersList->OnChange(in_DO, KrdDSListCursor::kEventFindLike);
    Save(pItem.get());
    // When the object is gone, the re-read answers an item after it; the comparison turns that
    // into a miss.
    if (!pItem || in_DO.Compare(*pItem, true) != kDOEqual) {
        return nullptr;
    }
    const std::int32_t lNumber = m_pSuppliersList->GetPosition() - 1;
    KrnNode* pNode = MakeSonFor(std::move(pItem), lNumber, in_lMode);
    // Among the son and its equal neighbours, the one that holds the object: right, then left.
    KrnNode* pFound = nullptr;
    // The son answered may hold a different item that merely compares equal, so the run around it
    // is searched for the object itself. If no made son there holds it, the answer is null.
    for (KrnNode* pSon = pNode; pSon && !pFound && IsEqual(pSon->GetDO(), in_DO);
         pSon = pSon->GetRightBrother()) {
        if (pSon->GetDO()->IsSame(in_DO)) {
            pFound = pSon;
        }
    }
    for (KrnNode* pSon = pNode ? pNode->GetLeftBrother() : nullptr;
         pSon && !pFound && IsEqual(pSon->GetDO(), in_DO); pSon = pSon->GetLeftBrother()) {
        if (pSon->GetDO()->IsSame(in_DO)) {
            pFound = pSon;
        }
    }
    if (pFound) {
        Normalise(pFound);
    }
    return pFound;
}

// ---- Trimming

bool KrnApproximateScroller::IsKept(const KrnNode* in_pNode) const {
    KrnNode* pRoot = Root();
    if (!in_pNode || !pRoot || in_pNode->GetParent() != pRoot) {
        return false;
    }
    const std::int32_t lNumber = in_pNode->GetNumberAmongBrothers();
    if (lNumber == 0 || lNumber >= GetSonCount() - 1) {
        return false;
    }
    // From this weight on the distance to the left brother no longer counts, but the first and
    // last numbers have already been excluded above.
    if (pRoot->GetAllocatedWeight() >= kKeepLimit) {
        return true;
    }
    const KrnNode* pLeft = in_pNode->GetLeftBrother();
    return pLeft && lNumber - pLeft->GetNumberAmongBrothers() < m_lGap;
}

bool KrnApproximateScroller::DeleteSon(KrnNode* in_pNode) {
    return m_pCreator->DeleteSubtree(in_pNode, KrnNodeCreator::kDeleteTrim);
}

KrnNode* KrnApproximateScroller::NextToTrim(KrnNode* in_pNode, const KrnNode* in_pProtected,
                                            const KrnNode* in_pAlsoProtected) {
    if (!in_pNode) {
        return nullptr;
    }
    auto isProtected = [&](const KrnNode* in_pSon) {
        return (in_pProtected && in_pSon->IsAncestorOrSelfOf(in_pProtected)) ||
               (in_pAlsoProtected && in_pSon->IsAncestorOrSelfOf(in_pAlsoProtected));
    };
    // Nodes below the first level and protected ones are stepped over, so the caller's loop still
    // advances.
    if (in_pNode->GetParent() != Root() || isProtected(in_pNode)) {
        return in_pNode->NextInTree();
    }
    // The run of brothers equal to the node goes as a whole: equal objects keep neighbouring
    // numbers only while all of them are made.
    KrnNode* pFirst = in_pNode;
    while (AreEqual(pFirst->GetLeftBrother(), pFirst)) {
        pFirst = pFirst->GetLeftBrother();
    }
    KrnNode* pLast = in_pNode;
    while (AreEqual(pLast->GetRightBrother(), pLast)) {
        pLast = pLast->GetRightBrother();
    }
    // The node after the run is fetched before any deletion, because the run's last son may be
    // gone by the time it is needed.
    KrnNode* pAfter = pLast->GetRightBrother();
    bool bDeletable = pFirst->GetNumberAmongBrothers() != 0 &&
                      pLast->GetNumberAmongBrothers() < GetSonCount() - 1;
    for (KrnNode* pSon = pFirst; bDeletable && pSon != pAfter; pSon = pSon->GetRightBrother()) {
        bDeletable = !isProtected(pSon);
    }
    if (!bDeletable) {
        return in_pNode->NextInTree();
    }
    for (KrnNode* pSon = pFirst; pSon != pAfter;) {
        // The brother must be read first, since a successful DeleteSon leaves the node unusable.
        KrnNode* pNext = pSon->GetRightBrother();
        // Sons of the run deleted before the refusal stay deleted.
        if (!DeleteSon(pSon)) {
            // A navigator keeps it: the trim goes on after the run.
            return pAfter;
        }
        pSon = pNext;
    }
    return pAfter;
}

#undef KRN_CHECK_UNIT
