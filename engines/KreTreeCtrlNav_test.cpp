// The tree control navigator: selection, marker, position classes, clicks that release the
// selection, deletion of the selected item and the walk navigator, over a flat list of ten
// items (position n has weight n).

#include "engines/KreTreeCtrlNav.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "library/KrdLibrary.h"

namespace {

class TreeCtrlNavTest : public ::testing::Test {
protected:
    TreeCtrlNavTest() : m_Tower(&m_Library) {
        krn::testing::CreatorSettings settings;
        settings.m_lRootSons = 10;
        m_pList = std::make_unique<KrnDONav>(std::make_unique<KrnImpDONav>(
            &m_Tower, krn::testing::TestCreator::Maker(&m_Tower, settings)));
        m_pPane = std::make_unique<KreTreeCtrlNav>(*m_pList, true);
    }

    KrnDONav* Position(std::int32_t in_lPosition) {
        m_Kept.push_back(std::make_unique<KrnDONav>(*m_pList, true));
        EXPECT_TRUE(m_Kept.back()->GoToPosition(in_lPosition));
        return m_Kept.back().get();
    }

    static std::int32_t WeightOf(KrnDONav* in_pNav) {
        return in_pNav != nullptr ? in_pNav->GetAccumulatedWeight() : -1;
    }

    krn::testing::CheckCapture m_Checks;
    KrdLibrary m_Library;
    KrnControlTower m_Tower;
    std::unique_ptr<KrnDONav> m_pList;
    std::unique_ptr<KreTreeCtrlNav> m_pPane;
    std::vector<std::unique_ptr<KrnDONav>> m_Kept;
};

TEST_F(TreeCtrlNavTest, SelectionAndMarkerFollowTheirTargets) {
    KreTreeCtrlNav& pane = *m_pPane;
    EXPECT_EQ(nullptr, pane.GetSelection());
    // The marker without a selection sets the selection.
    EXPECT_TRUE(pane.SetMarker(Position(4)));
    EXPECT_EQ(4, WeightOf(pane.GetSelection()));
    EXPECT_EQ(nullptr, pane.GetMarker());
    // Null selects the navigator's own position; the selection navigator is moved, not made
    // anew.
    KrnDONav* pSelection = pane.GetSelection();
    pane.GoToPosition(2);
    EXPECT_TRUE(pane.SetSelection(nullptr));
    EXPECT_EQ(pSelection, pane.GetSelection());
    EXPECT_EQ(2, WeightOf(pane.GetSelection()));
    // The selection navigator itself: false, nothing changes.
    EXPECT_FALSE(pane.SetSelection(pane.GetSelection()));
    EXPECT_EQ(2, WeightOf(pane.GetSelection()));

    EXPECT_TRUE(pane.SetMarker(Position(7)));
    EXPECT_EQ(7, WeightOf(pane.GetMarker()));
    EXPECT_FALSE(pane.SetMarker(pane.GetMarker()));
    pane.GetRangeSet().Insert(NavRange(Position(5), Position(8)));
    const int expected[] = {0, 0, 1, 0, 0, 3, 3, 2, 3, 0};
    for (std::int32_t lPosition = 0; lPosition < 10; ++lPosition) {
        EXPECT_EQ(expected[lPosition], pane.ClassifyPosition(Position(lPosition))) << lPosition;
    }
    EXPECT_TRUE(pane.SetMarker(nullptr));
    EXPECT_EQ(nullptr, pane.GetMarker());
    EXPECT_EQ(3, pane.ClassifyPosition(Position(7)));

    // A position on another tree: the selection is replaced by a navigator on that tree.
    KrnDONav other(*m_pList, false);
    other.GoToFirst();
    EXPECT_TRUE(pane.SetSelection(&other));
    ASSERT_NE(nullptr, pane.GetSelection());
    EXPECT_TRUE(pane.GetSelection()->IsAtSameLocation(&other));
    EXPECT_EQ("", m_Checks.Take());
}

TEST_F(TreeCtrlNavTest, ClickReleasesASelectionItTookOut) {
    KreTreeCtrlNav& pane = *m_pPane;
    pane.SetSelection(Position(3));
    EXPECT_EQ(NavSet::kAdded, pane.Click(Position(3), false, false));
    EXPECT_NE(nullptr, pane.GetSelection());
    // Both modifiers: from the selection to the position.
    EXPECT_EQ(NavSet::kAdded, pane.Click(Position(6), true, true));
    for (std::int32_t lPosition : {3, 4, 5, 6}) {
        EXPECT_TRUE(pane.GetRangeSet().Contains(Position(lPosition))) << lPosition;
    }
    // Taking the selected position out of the set releases the selection.
    EXPECT_EQ(NavSet::kRemoved, pane.Click(Position(3), true, false));
    EXPECT_EQ(nullptr, pane.GetSelection());
    EXPECT_FALSE(pane.GetRangeSet().Contains(Position(3)));
    // Without a selection nothing is released.
    EXPECT_EQ(NavSet::kRemoved, pane.Click(Position(5), false, false));
    // A selection that was not in the set stays.
    pane.SetSelection(Position(9));
    EXPECT_EQ(NavSet::kReplaced, pane.Click(Position(1), false, true));
    EXPECT_EQ(9, WeightOf(pane.GetSelection()));

    pane.ClearSelection(false);
    EXPECT_EQ(0u, pane.GetRangeSet().RangeCount());
    EXPECT_NE(nullptr, pane.GetSelection());
    pane.ClearSelection(true);
    EXPECT_EQ(nullptr, pane.GetSelection());
    EXPECT_EQ("", m_Checks.Take());
}

TEST_F(TreeCtrlNavTest, DeletingTheSelectedItemReleasesTheSelection) {
    KreTreeCtrlNav& pane = *m_pPane;
    pane.GoToPosition(4);
    pane.SetSelection(Position(6));
    EXPECT_TRUE(pane.DeleteCurrent());
    EXPECT_EQ(9, pane.GetNumberOfObjects());
    EXPECT_NE(nullptr, pane.GetSelection());
    pane.SetSelection(nullptr);
    EXPECT_TRUE(pane.DeleteCurrent());
    EXPECT_EQ(8, pane.GetNumberOfObjects());
    EXPECT_EQ(nullptr, pane.GetSelection());
    EXPECT_EQ("", m_Checks.Take());
}

TEST_F(TreeCtrlNavTest, TheWalkNavigatorStartsAtThePanesPositionAndIsReused) {
    KreTreeCtrlNav& pane = *m_pPane;
    pane.GoToPosition(3);
    KrnDONav* pWalk = pane.GetWalkNav();
    EXPECT_EQ(3, WeightOf(pWalk));
    pWalk->GoToLast();
    EXPECT_EQ(3, pane.GetAccumulatedWeight());
    pane.GoToPosition(5);
    EXPECT_EQ(pWalk, pane.GetWalkNav());
    EXPECT_EQ(5, WeightOf(pWalk));
    EXPECT_EQ("", m_Checks.Take());
}

}  // namespace
