/*
 * Checks the node tree by building small trees by hand and comparing weights, numbers and links
 * with values worked out in advance. One fixture holds the root and a capture of failed rule
 * checks: a test makes a root, hangs sons below it, expands or changes nodes, and then reads both
 * the node figures and the captured text. Constructing a son links it into its parent, so the
 * order of construction and of expanding shapes the weights that follow. The last fixture does the
 * same over a real table, to see a node's place carried into its data source.
 */
#include "Navigator/Source/KrnNode.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Navigator/Source/NavigatorTestSupport.h"
#include "datamodel/DataSourceTestSupport.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdQLMediaDO.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::DeleteSubtree;
using krn::testing::ItemName;
using krn::testing::MakeItem;
using krn::testing::NameOf;

// A tree built by hand: the root (numbering its sons when asked) and sons by number.
class NodeTest : public ::testing::Test {
protected:
    // Frees whatever tree the test left. A test that deletes its root itself must set m_pRoot to
    // null, or the tree would be deleted twice. The members outlive this body, so m_Checks is
    // still there while the nodes go.
    ~NodeTest() override {
        if (m_pRoot) {
            DeleteSubtree(m_pRoot);
        }
    }

    // Overwrites m_pRoot without freeing the tree held before, so a test that calls this in a loop
    // deletes each tree first. in_lSons is the count of numbered sons and matters for the weights
    // when in_bSequential is set.
    KrnNode* MakeRoot(std::int32_t in_lSons, bool in_bSequential) {
        m_pRoot =
            new KrnNode(nullptr, 0, in_lSons, MakeItem("root"), nullptr, nullptr, in_bSequential);
        // A new node is collapsed and would show a weight of 1 whatever hangs below it; expanded,
        // the root shows the sums that the tests compare.
        m_pRoot->SetCollapsed(false);
        return m_pRoot;
    }

    // The son numbers its own sons only when in_lSons is above 0. in_pLeft is the brother to link
    // after, and null is accepted even when brothers exist. The object is named after the number,
    // which lets a test recognise it after a swap.
    static KrnNode* Son(KrnNode* in_pParent, std::int32_t in_lNumber, std::int32_t in_lSons = 0,
                        KrnNode* in_pLeft = nullptr) {
        return new KrnNode(in_pParent, in_lNumber, in_lSons, MakeItem(ItemName(in_lNumber)),
                           nullptr, in_pLeft, in_lSons > 0);
    }

    // The numbers of the created sons, left to right.
    static std::string Numbers(const KrnNode* in_pParent) {
        // Numbers that have no created son simply do not appear: sons 1 and 3 of five give "1 3",
        // and a node without created sons gives an empty text.
        std::string text;
        for (KrnNode* pSon = in_pParent->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
            text += (text.empty() ? "" : " ") + std::to_string(pSon->GetNumberAmongBrothers());
        }
        return text;
    }

    KrnNode* m_pRoot = nullptr;
    // Take hands over the failed checks gathered so far and starts afresh, several being joined by
    // " | ". An empty text therefore means that no rule was broken since the last Take.
    CheckCapture m_Checks;
};

TEST_F(NodeTest, CollapsedNodeCountsOneAndExpandingPassesItsSonsUp) {
    KrnNode* pRoot = MakeRoot(0, false);
    KrnNode* pMiddle = Son(pRoot, 0);
    KrnNode* pNode = Son(pMiddle, 0);
    pMiddle->SetCollapsed(false);
    KrnNode* pLeft = nullptr;
    for (int i = 0; i < 10; ++i) {
        // Each son is passed number 0, but this parent does not number its sons sequentially:
        // their numbers follow from their places, as the second son's number 1 shows below.
        pLeft = new KrnNode(pNode, 0, 0, MakeItem(ItemName(i)), nullptr, pLeft, false);
    }
    // The node is collapsed and shows 1 despite its ten sons, so the middle shows 1 + 1 = 2 and
    // the root 1 + 2 = 3. Allocated weights ignore collapsing: 1 + 10 = 11 here, and 13 at the
    // root with the middle and the root itself.
    EXPECT_EQ(pNode->GetLogicalWeight(), 1);
    EXPECT_EQ(pNode->GetAllocatedWeight(), 11);
    EXPECT_EQ(pMiddle->GetLogicalWeight(), 2);
    EXPECT_EQ(pRoot->GetLogicalWeight(), 3);
    EXPECT_EQ(pRoot->GetAllocatedWeight(), 13);

    // A hierarchical object learns that the node has sons and is expanded.
    EXPECT_TRUE(pNode->SetCollapsed(false));
    EXPECT_EQ(dynamic_cast<KrdHierarchicalDO*>(pNode->GetDO())->GetChildState(), 1);
    EXPECT_EQ(pNode->GetLogicalWeight(), 11);
    EXPECT_EQ(pMiddle->GetLogicalWeight(), 12);
    EXPECT_EQ(pRoot->GetLogicalWeight(), 13);
    EXPECT_EQ(pNode->GetNumberOfChildren(), 10);
    EXPECT_EQ(pNode->GetLeftSon()->GetRightBrother()->GetNumberAmongBrothers(), 1);

    // Collapsing the middle node hides the whole subtree from the root, not from the middle.
    pMiddle->SetCollapsed(true);
    // The root counts itself and 1 for the collapsed middle. The stored weight of the middle keeps
    // 12, ready for when it is expanded again.
    EXPECT_EQ(pRoot->GetLogicalWeight(), 2);
    EXPECT_EQ(pMiddle->GetStoredLogicalWeight(), 12);
    // A leaf: state 2, and the answer says so.
    EXPECT_FALSE(pLeft->SetCollapsed(false));
    EXPECT_EQ(dynamic_cast<KrdHierarchicalDO*>(pLeft->GetDO())->GetChildState(), 2);
    EXPECT_EQ(pMiddle->GetStoredLogicalWeight(), 12);
    EXPECT_EQ(m_Checks.Take(), "");
}

TEST_F(NodeTest, NumberedSonsCountBeforeTheyExistAndGapsFillTheWeights) {
    KrnNode* pRoot = MakeRoot(0, false);
    KrnNode* pNode = Son(pRoot, 0, 5);
    pNode->SetCollapsed(false);
    // No son exists yet, but the five numbers count 1 each: 1 + 5 = 6, and 7 at the root.
    EXPECT_EQ(pNode->GetLogicalWeight(), 6);
    EXPECT_EQ(pRoot->GetLogicalWeight(), 7);

    KrnNode* pThree = Son(pNode, 3);
    // Creating a numbered son replaces a gap: logical weights stay, allocated ones grow.
    EXPECT_EQ(pNode->GetLogicalWeight(), 6);
    EXPECT_EQ(pRoot->GetLogicalWeight(), 7);
    EXPECT_EQ(pNode->GetAllocatedWeight(), 2);
    EXPECT_EQ(pRoot->GetAllocatedWeight(), 3);
    // Numbers 0, 1 and 2 are free to the left of son 3, and only 4 to its right, as the count is
    // 5. With no other son created, the weights on both sides equal the gaps.
    EXPECT_EQ(pThree->GetGapBefore(), 3);
    EXPECT_EQ(pThree->GetGapAfter(), 1);
    EXPECT_EQ(pThree->GetWeightBefore(), 3);
    EXPECT_EQ(pThree->GetWeightAfter(), 1);

    // Son 1 with three numbered sons of its own, expanded: the weights around it follow.
    KrnNode* pOne = Son(pNode, 1, 3, pThree);  // a hint past its place: linked by number
    EXPECT_EQ(Numbers(pNode), "1 3");
    pOne->SetCollapsed(false);
    // Son 1 now shows 1 + 3 = 4, son 3 shows 1, and the numbers 0, 2 and 4 are gaps: 1 + 4 + 1 + 3
    // = 9.
    EXPECT_EQ(pNode->GetLogicalWeight(), 9);
    EXPECT_EQ(pThree->GetGapBefore(), 1);
    EXPECT_EQ(pThree->GetWeightBefore(), 1 + 4 + 1);
    EXPECT_EQ(pOne->GetWeightAfter(), 1 + 1 + 1);
    // What lies before a son, the son itself and what lies after it make up the parent without its
    // own 1: 1 + 4 + 3 = 8 = 9 - 1.
    EXPECT_EQ(pOne->GetWeightBefore() + pOne->GetLogicalWeight() + pOne->GetWeightAfter(),
              pNode->GetLogicalWeight() - 1);

    // Deleting a son gives its number back as a gap.
    ASSERT_TRUE(DeleteSubtree(pOne));
    // The expanded son took 4 with it and its number returns as a gap of 1: 9 - 4 + 1 = 6.
    EXPECT_EQ(pNode->GetLogicalWeight(), 6);
    EXPECT_EQ(pNode->GetAllocatedWeight(), 2);
    EXPECT_EQ(pThree->GetWeightBefore(), 3);
    EXPECT_EQ(m_Checks.Take(), "");
}

TEST_F(NodeTest, SonsBelowANumberedSonCountInTheNumberingAncestors) {
    // A numbering root over a son whose own sons are not numbered (a list under a tree).
    KrnNode* pRoot = MakeRoot(100, true);
    KrnNode* pList = new KrnNode(pRoot, 7, 0, MakeItem("list"), nullptr, nullptr, false);
    pList->SetCollapsed(false);
    // The list takes the place of one of the 100 numbers, so the root still shows 1 + 99 + 1. With
    // its two sons the list shows 3, which makes 1 + 99 + 3 = 103.
    EXPECT_EQ(pRoot->GetLogicalWeight(), 101);
    KrnNode* pFirst = new KrnNode(pList, 0, 0, MakeItem("a"), nullptr, nullptr, false);
    new KrnNode(pList, 0, 0, MakeItem("b"), nullptr, pFirst, false);
    EXPECT_EQ(pList->GetLogicalWeight(), 3);
    EXPECT_EQ(pRoot->GetLogicalWeight(), 103);
    EXPECT_EQ(pRoot->GetAllocatedWeight(), 4);
    ASSERT_TRUE(DeleteSubtree(pFirst));
    EXPECT_EQ(pRoot->GetLogicalWeight(), 102);
    pList->SetCollapsed(true);
    EXPECT_EQ(pRoot->GetLogicalWeight(), 100 + 1);
    EXPECT_EQ(m_Checks.Take(), "");
}

TEST_F(NodeTest, ConstructionAndDestructionReportBrokenRules) {
    KrnNode* pRoot = MakeRoot(4, true);
    Son(pRoot, 2);
    EXPECT_EQ(m_Checks.Take(), "");

    struct Case {
        const char* m_pName;
        std::function<void()> m_Act;
        const char* m_pReported;
    };
    // A broken rule is reported but does not stop the construction, so each case gets a real node
    // back and has to delete it. With a count of 4 the valid numbers are 0 to 3, which makes 4 the
    // first one beyond.
    const std::vector<Case> cases = {
        {"a root with a number",
         [] { delete new KrnNode(nullptr, 3, 0, MakeItem("r"), nullptr, nullptr, false); },
         "!in_lNumberAmongBrothers"},
        {"a son numbered beyond the count", [&] { ASSERT_TRUE(DeleteSubtree(Son(pRoot, 4))); },
         "m_pParent->GetNumberOfChildren() > GetNumberAmongBrothers()"},
        {"a number taken already", [&] { ASSERT_TRUE(DeleteSubtree(Son(pRoot, 2))); },
         "currentLeft->GetNumberAmongBrothers() < GetNumberAmongBrothers() | "
         "in_pLeftBrother->GetNumberAmongBrothers() < GetNumberAmongBrothers()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        c.m_Act();
        EXPECT_EQ(m_Checks.Take(), c.m_pReported);
    }
    // The faulty nodes were linked and removed again without disturbing the son that was there
    // before them.
    EXPECT_EQ(Numbers(pRoot), "2");
}

TEST_F(NodeTest, SwapWithExchangesObjectsSubtreesAndWeights) {
    KrnNode* pRoot = MakeRoot(0, false);
    KrnNode* pA = Son(pRoot, 0, 4);
    KrnNode* pB = new KrnNode(pRoot, 0, 0, MakeItem("b"), nullptr, pA, false);
    KrnNode* pA2 = Son(pA, 2);
    pA->SetCollapsed(false);
    KrnNode* pB0 = new KrnNode(pB, 0, 0, MakeItem("b0"), nullptr, nullptr, false);
    KrnNode* pB1 = new KrnNode(pB, 0, 0, MakeItem("b1"), nullptr, pB0, false);
    // Before the swap the expanded A shows 1 + 4 = 5 and the collapsed B shows 1, so the root has
    // 7; six nodes are allocated. The swap only exchanges these shares between two brothers, so
    // both sums must come out the same.
    const std::int32_t lRootWeight = pRoot->GetLogicalWeight();
    const std::int32_t lRootAllocated = pRoot->GetAllocatedWeight();

    pA->SwapWith(pB);
    // The pointers keep their places among the brothers while the objects, the sons and the
    // collapsed state change sides: pA now holds "b" with B's two sons, and is collapsed as B was.
    EXPECT_EQ(NameOf(pA), "b");
    EXPECT_EQ(NameOf(pB), ItemName(0));
    // The numbering went with the sons: B now numbers four sons, of which 2 exists.
    EXPECT_TRUE(pB->NumbersSonsSequentially());
    EXPECT_FALSE(pA->NumbersSonsSequentially());
    EXPECT_EQ(pB->GetNumberOfChildren(), 4);
    EXPECT_EQ(pA->GetNumberOfChildren(), 2);
    EXPECT_EQ(pA2->GetParent(), pB);
    EXPECT_EQ(pB0->GetParent(), pA);
    EXPECT_EQ(pB1->GetNumberAmongBrothers(), 1);
    EXPECT_EQ(pA2->GetNumberAmongBrothers(), 2);
    EXPECT_EQ(pB->GetLogicalWeight(), 5);
    EXPECT_TRUE(pA->IsCollapsed());
    EXPECT_EQ(pA->GetAllocatedWeight(), 3);
    // Brothers keep their places, and the parent's weights do not change.
    EXPECT_EQ(pRoot->GetLeftSon(), pA);
    EXPECT_EQ(pRoot->GetLogicalWeight(), lRootWeight);
    EXPECT_EQ(pRoot->GetAllocatedWeight(), lRootAllocated);
    EXPECT_EQ(m_Checks.Take(), "");

    // Nodes of different parents or levels are refused.
    pA->SwapWith(pA2);
    // A2 hangs below pB since the swap, while pA hangs below the root. The root in the next call
    // has no parent at all, so an earlier check stops it.
    EXPECT_EQ(m_Checks.Take(), "GetParent() == in_pSecond->GetParent()");
    pRoot->SwapWith(pA);
    EXPECT_EQ(m_Checks.Take(), "GetParent()");
    EXPECT_EQ(NameOf(pA), "b");
}

// ShiftNumbers over a numbering root of ten sons with sons at the given numbers; the shift is
// applied to the son at in_lStart.
struct ShiftCase {
    const char* m_pName;
    std::vector<std::int32_t> m_Sons;
    // The number of the son to shift, not its index in m_Sons; it must occur there, or the test
    // stops.
    std::int32_t m_lStart;
    std::int32_t m_lShift;
    // The side on which brothers are pushed along. In the cases below it agrees with the sign of
    // m_lShift.
    bool m_bRightwards;
    bool m_bDryRun;
    // The expected answer of ShiftNumbers. False does not by itself mean that nothing was stored:
    // see the case where the count grows.
    bool m_bResult;
    const char* m_pNumbersAfter;
    std::int32_t m_lCountAfter;
    const char* m_pReported;
};

TEST_F(NodeTest, ShiftNumbersLetsGapsAbsorbTheMoveAndNeverStopsHalfWay) {
    // In these cases a gap gives up its free numbers except one. Sons 3 and 6 have 4 and 5 between
    // them, so a shift of 2 loses 1 there: 3 becomes 5, 6 becomes 7, and the adjacent 7 passes the
    // 1 on to become 8. Between 3 and 5 only 4 is free, so nothing is absorbed and both move by 2.
    // In the last case son 9 is the last of ten numbers; it goes to 11 and the count to 12, yet
    // the answer is false.
    const std::vector<ShiftCase> cases = {
        {"dry run absorbed by a gap", {3, 9}, 3, 2, true, true, true, "3 9", 10, ""},
        {"absorbed by a gap", {3, 9}, 3, 2, true, false, true, "5 9", 10, ""},
        {"adjacent brothers move together", {3, 4, 5}, 3, 1, true, false, true, "4 5 6", 10, ""},
        {"a gap of one passes the whole shift", {3, 5}, 3, 2, true, false, true, "5 7", 10, ""},
        {"a wider gap passes less", {3, 6, 7}, 3, 2, true, false, true, "5 7 8", 10, ""},
        {"leftwards", {2, 3, 6}, 6, -1, false, false, true, "2 3 5", 10, ""},
        {"leftwards into adjacent brothers", {1, 2, 3}, 3, -1, false, false, true, "0 1 2", 10, ""},
        {"dry run below 0", {0, 1, 2}, 2, -1, false, true, false, "0 1 2", 10, ""},
        // The sons 2 and 1 would be stored before son 0 went below 0: nothing is stored.
        {"real run below 0 changes nothing",
         {0, 1, 2},
         2,
         -1,
         false,
         false,
         false,
         "0 1 2",
         10,
         "0"},
        {"dry run beyond the count", {7, 8}, 7, 2, true, true, false, "7 8", 10, ""},
        // Not the last number: the count cannot follow, so nothing is stored.
        {"real run beyond the count changes nothing",
         {7, 8},
         7,
         2,
         true,
         false,
         false,
         "7 8",
         10,
         "0"},
        // The last number moves: the count and the weights follow it.
        {"the last son grows the count", {8, 9}, 8, 2, true, false, false, "10 11", 12, ""},
    };
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(c.m_pName);
        KrnNode* pRoot = MakeRoot(10, true);
        KrnNode* pStart = nullptr;
        KrnNode* pLeft = nullptr;
        for (std::int32_t lNumber : c.m_Sons) {
            pLeft = Son(pRoot, lNumber, 0, pLeft);
            if (lNumber == c.m_lStart) {
                pStart = pLeft;
            }
        }
        ASSERT_NE(pStart, nullptr);
        EXPECT_EQ(pStart->ShiftNumbers(c.m_lShift, c.m_bRightwards, c.m_bDryRun), c.m_bResult);
        EXPECT_EQ(Numbers(pRoot), c.m_pNumbersAfter);
        EXPECT_EQ(pRoot->GetNumberOfChildren(), c.m_lCountAfter);
        // Created or not, each numbered son counts 1 here, so the weight has to be the count plus
        // the root itself, also after a refused shift.
        EXPECT_EQ(pRoot->GetLogicalWeight(), c.m_lCountAfter + 1);
        EXPECT_EQ(m_Checks.Take(), c.m_pReported);
        ASSERT_TRUE(DeleteSubtree(pRoot));
        // The tree is gone; without this the fixture would delete it again at the end of the test.
        m_pRoot = nullptr;
    }
}

TEST_F(NodeTest, ShiftOfTheLastSonUnderANestedNodePassesTheCountUp) {
    KrnNode* pRoot = MakeRoot(0, false);
    KrnNode* pNode = Son(pRoot, 0, 4);
    pNode->SetCollapsed(false);
    KrnNode* pLast = Son(pNode, 3);
    EXPECT_EQ(pRoot->GetLogicalWeight(), 6);
    // Son 3 is the last of four and becomes 4, so the count grows to 5 and the extra 1 climbs to
    // the root: 6 becomes 7. The answer is false although the move was made.
    EXPECT_FALSE(pLast->ShiftNumbers(1, true, false));
    EXPECT_EQ(pNode->GetNumberOfChildren(), 5);
    EXPECT_EQ(pNode->GetLogicalWeight(), 6);
    EXPECT_EQ(pRoot->GetLogicalWeight(), 7);
    // Collapsed, the node keeps the new count for when it opens again.
    pNode->SetCollapsed(true);
    EXPECT_FALSE(pLast->ShiftNumbers(1, true, false));
    // The count is now 6 and the stored weight 1 + 6 = 7, but the root sees only the collapsed
    // node: 1 + 1 = 2.
    EXPECT_EQ(pNode->GetStoredLogicalWeight(), 7);
    EXPECT_EQ(pRoot->GetLogicalWeight(), 2);
    EXPECT_EQ(m_Checks.Take(), "");
    // A root has no brothers to be numbered among, so the shift is refused and reported.
    EXPECT_FALSE(pRoot->ShiftNumbers(1, true, false));
    EXPECT_EQ(m_Checks.Take(), "0");
}

TEST_F(NodeTest, CheckNodeValidityComparesNumbersAndObjects) {
    struct Case {
        const char* m_pName;
        std::vector<std::pair<std::int32_t, std::string>> m_Sons;  // number and name
        bool m_bUpper;
        bool m_bValid;  // of the middle son
    };
    // Names must not fall from left to right, and equal names are accepted only on adjacent
    // numbers: "a" at 1, 2 and 3 passes, while "a" at 1 and 3 fails because number 2 lies between
    // them.
    const std::vector<Case> cases = {
        {"ordered with gaps", {{1, "a"}, {4, "b"}, {7, "c"}}, true, true},
        {"equal names next to each other", {{1, "a"}, {2, "a"}, {3, "a"}}, true, true},
        {"equal names apart", {{1, "a"}, {3, "a"}, {4, "b"}}, true, false},
        {"left brother sorts after", {{1, "c"}, {4, "b"}, {7, "d"}}, true, false},
        {"right brother sorts before", {{1, "a"}, {4, "c"}, {7, "b"}}, true, false},
        {"equal to the right brother apart", {{1, "a"}, {4, "c"}, {6, "c"}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        KrnNode* pRoot = MakeRoot(10, true);
        KrnNode* pLeft = nullptr;
        for (const auto& son : c.m_Sons) {
            pLeft = new KrnNode(pRoot, son.first, 0, MakeItem(son.second), nullptr, pLeft, false);
        }
        EXPECT_EQ(pRoot->GetLeftSon()->GetRightBrother()->CheckNodeValidity(c.m_bUpper),
                  c.m_bValid);
        ASSERT_TRUE(DeleteSubtree(pRoot));
        m_pRoot = nullptr;
    }
    KrnNode* pRoot = MakeRoot(10, true);
    KrnNode* pSon = Son(pRoot, 9);
    EXPECT_TRUE(pSon->CheckNodeValidity(true));
    pSon->SetNumberAmongBrothers(10);
    // Number 10 is one past the last of ten. The argument decides whether that upper limit is
    // tested; a number below 0 fails without it too.
    EXPECT_FALSE(pSon->CheckNodeValidity(true));
    EXPECT_TRUE(pSon->CheckNodeValidity(false));
    pSon->SetNumberAmongBrothers(-1);
    EXPECT_FALSE(pSon->CheckNodeValidity(false));
    pSon->SetNumberAmongBrothers(9);
    EXPECT_FALSE(pRoot->CheckNodeValidity(false));
}

TEST_F(NodeTest, ReplaceDOKeepsTheTreeStateOfTheObject) {
    KrnNode* pRoot = MakeRoot(3, true);
    KrnNode* pSon = Son(pRoot, 1, 2);
    auto* pOld = dynamic_cast<KrdHierarchicalDO*>(pSon->GetDO());
    pOld->SetLevel(1);
    pOld->SetChildDSType(19);
    pSon->SetCollapsed(false);
    auto pNew = MakeItem("fresh");

    EXPECT_TRUE(pSon->ReplaceDO(std::move(pNew)));
    // Asked for again from the node, because pOld pointed to the object that was just replaced.
    // Level, child type and child state must have been copied to the new one.
    auto* pHeld = dynamic_cast<KrdHierarchicalDO*>(pSon->GetDO());
    EXPECT_EQ(NameOf(pSon), "fresh");
    EXPECT_EQ(pHeld->GetLevel(), 1);
    EXPECT_EQ(pHeld->GetChildDSType(), 19);
    EXPECT_EQ(pHeld->GetChildState(), 1);
    EXPECT_EQ(m_Checks.Take(), "");

    EXPECT_FALSE(pSon->ReplaceDO(nullptr));
    EXPECT_EQ(m_Checks.Take(), "in_pUpdatedDO");
    EXPECT_EQ(NameOf(pSon), "fresh");
}

// A note that replaces a note keeps how the old one was shown; a note that replaces another
// kind of object is reported and keeps its own state.
TEST_F(NodeTest, ReplaceDOCarriesTheViewStateOfANote) {
    KrnNode* pRoot = MakeRoot(0, false);
    auto pOld = std::make_unique<KrdAnnotationDO>();
    pOld->SetViewState(1);
    KrnNode* pNote = new KrnNode(pRoot, 0, 0, std::move(pOld), nullptr, nullptr, false);
    auto pFresh = std::make_unique<KrdAnnotationDO>();
    // The fresh note starts at 0, so the 1 found afterwards can only come from the note it
    // replaced.
    ASSERT_EQ(0, pFresh->GetViewState());
    EXPECT_TRUE(pNote->ReplaceDO(std::move(pFresh)));
    auto* pHeld = dynamic_cast<KrdAnnotationDO*>(pNote->GetDO());
    ASSERT_TRUE(pHeld);
    EXPECT_EQ(1, pHeld->GetViewState());
    EXPECT_EQ(m_Checks.Take(), "");

    KrnNode* pItem = Son(pRoot, 1, 0, pNote);
    auto pStranger = std::make_unique<KrdAnnotationDO>();
    pStranger->SetViewState(2);
    // The replacement succeeds in spite of the report: there is no old note to copy from, so the
    // new one keeps its own 2.
    EXPECT_TRUE(pItem->ReplaceDO(std::move(pStranger)));
    EXPECT_EQ(m_Checks.Take(), "pOldAnnotationDO");
    EXPECT_EQ(2, dynamic_cast<KrdAnnotationDO*>(pItem->GetDO())->GetViewState());
}

TEST_F(NodeTest, WalkingTheCreatedTreeAndAncestry) {
    KrnNode* pRoot = MakeRoot(0, false);
    KrnNode* pA = Son(pRoot, 0, 3);
    KrnNode* pA1 = Son(pA, 1);
    KrnNode* pB = new KrnNode(pRoot, 0, 0, MakeItem("b"), nullptr, pA, false);
    // The walk goes to the first created son, then to the right brother, then to the right brother
    // of an ancestor: A1 has neither son nor brother and leads up to B. The numbers 0 and 2 of A
    // have no nodes and are passed over, and A being collapsed does not hide A1.
    EXPECT_EQ(pRoot->NextInTree(), pA);
    EXPECT_EQ(pA->NextInTree(), pA1);
    EXPECT_EQ(pA1->NextInTree(), pB);
    EXPECT_EQ(pB->NextInTree(), nullptr);
    EXPECT_TRUE(pRoot->IsAncestorOrSelfOf(pA1));
    EXPECT_TRUE(pA1->IsAncestorOrSelfOf(pA1));
    EXPECT_FALSE(pB->IsAncestorOrSelfOf(pA1));
    EXPECT_EQ(pB->GetNumberAmongBrothers(), 1);
    EXPECT_EQ(pA1->Level(), 2);
}

TEST_F(NodeTest, AddLogicalWeightAndStatesStopsApplyingAtACollapsedNode) {
    KrnNode* pRoot = MakeRoot(0, false);
    KrnNode* pA = Son(pRoot, 0, 3);
    KrnNode* pA1 = Son(pA, 1, 2);
    pA1->SetCollapsed(false);
    // A is collapsed: A1 and A take the delta, the root no longer.
    pA1->AddLogicalWeightAndStates(2, true);
    // A1 goes from 3 to 5. A had 1 + 2 gaps + 3 = 6 stored and takes the 2 as well, but shows 1 to
    // the root, which stays at 1 + 1 = 2.
    EXPECT_EQ(pA1->GetStoredLogicalWeight(), 5);
    EXPECT_EQ(pA->GetStoredLogicalWeight(), 8);
    EXPECT_EQ(pRoot->GetStoredLogicalWeight(), 2);
    EXPECT_EQ(dynamic_cast<KrdHierarchicalDO*>(pA->GetDO())->GetChildState(), 0);
    pA1->AddLogicalWeightAndStates(-2, true);
    EXPECT_EQ(pA->GetStoredLogicalWeight(), 6);
}

TEST_F(NodeTest, MediaTestsReadThePlacement) {
    KrnNode* pRoot = MakeRoot(8, true);
    // Placement: AMI, placed in the page, neither.
    const std::vector<std::tuple<std::uint8_t, bool, bool>> cases = {
        {0, false, false}, {1, false, true}, {2, false, true}, {3, true, false},
        {4, false, false}, {5, false, true}, {6, false, true}};
    for (const auto& [placement, bAmi, bPlaced] : cases) {
        SCOPED_TRACE(static_cast<int>(placement));
        auto pMedia = std::make_unique<KrdQLMediaDO>();
        pMedia->SetPlacement(placement);
        // The placement serves as the son's number too, which keeps the numbers distinct and below
        // the root's 8.
        KrnNode* pNode =
            new KrnNode(pRoot, placement, 0, std::move(pMedia), nullptr, nullptr, false);
        EXPECT_EQ(pNode->IsAmiMedia(), bAmi);
        EXPECT_EQ(pNode->IsPlacedMedia(), bPlaced);
    }
    EXPECT_FALSE(pRoot->IsAmiMedia());
    EXPECT_FALSE(pRoot->IsPlacedMedia());
}

class NodeDataSourceTest : public krd::testing::DataSourceTest {};

TEST_F(NodeDataSourceTest, MoveInDSMovesTheRecordToTheSonsPlace) {
    const wstring path =
        CreateTreeTable({{1, "root", 0, 1, StoredDOType(KrdDOType::kQLMedia).GetValue()},
                         {2, "a", 1, 1, StoredDOType(KrdDOType::kQLMedia).GetValue()},
                         {3, "b", 1, 2, StoredDOType(KrdDOType::kQLMedia).GetValue()},
                         {4, "c", 1, 3, StoredDOType(KrdDOType::kQLMedia).GetValue()}});
    KrdHierarchicalDS source(5);
    ASSERT_TRUE(source.Open(path, 1, 0, KrdDOType::kPerRecord, true));
    CheckCapture checks;

    // This tree belongs to the test, not to a fixture that frees it, so it must be deleted below.
    KrnNode* pRoot = new KrnNode(nullptr, 0, 3, source.GetRoot(), &source, nullptr, true);
    auto pObject = std::make_unique<KrdQLMediaDO>();
    pObject->SetID(KrdLocalMOID(2));
    // Node numbers start at 0 and places in the source at 1. The record "a" lies at place 1 but
    // its node is made with number 2, so updating the position has to move it to place 3, behind
    // "b" and "c".
    KrnNode* pSon = new KrnNode(pRoot, 2, 0, std::move(pObject), nullptr, nullptr, false);
    EXPECT_TRUE(pSon->UpdatePositionInDS());
    auto pThird = source.GetChild(*pRoot->GetDO(), 3);
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(NarrowText(pThird->GetName()), "a");
    EXPECT_EQ(checks.Take(), "");

    // A parent without a tree source, a number below 0.
    pRoot->SetDataSource(nullptr);
    EXPECT_FALSE(pSon->MoveInDS(0));
    EXPECT_EQ(checks.Take(), "pHierarchicalDS");
    // With the source back in place, only the negative number can be the reason for the next
    // refusal.
    pRoot->SetDataSource(&source);
    EXPECT_FALSE(pSon->MoveInDS(-1));
    EXPECT_EQ(checks.Take(), "in_lNumber >= 0");
    // The tree goes first, while the source that its root points to is still open.
    ASSERT_TRUE(DeleteSubtree(pRoot));
    ASSERT_EQ(0, source.GetTable()->Close());
}

}  // namespace
