// Navigator locations over the node creator double: paths saved while the tree is reloaded and
// walked again (making only the nodes on the path), where a location goes when its node is
// deleted, comparisons of nodes and paths, and distances read from the weights.
#include "Navigator/Source/KrnCurrentLocation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnLocation.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "library/KrdLibrary.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::CreatorSettings;
using krn::testing::PathOf;
using krn::testing::TestCreator;

// The root numbers five sons, each numbering four sons of its own, which have none.
CreatorSettings FiveByFour() {
    CreatorSettings settings;
    settings.m_lRootSons = 5;
    settings.m_SonsOf = [](const KrnNode* in_pParent, std::int32_t) {
        return in_pParent->Level() == 0 ? 4 : 0;
    };
    return settings;
}

class LocationTest : public ::testing::Test {
protected:
    LocationTest() : m_Tower(&m_Library) {}

    void Make(CreatorSettings in_Settings = FiveByFour()) {
        m_pNav = std::make_unique<KrnDONav>(std::make_unique<KrnImpDONav>(
            &m_Tower, TestCreator::Maker(&m_Tower, std::move(in_Settings), &m_pCreator)));
    }

    KrnContainer& Container() { return *m_pNav->GetImp()->GetContainer(); }
    KrnCurrentLocation& Location() { return *m_pNav->GetImp()->GetCurrentLocation(); }

    // The node at a path of numbers, each node on the way expanded, made where missing.
    KrnNode* At(const std::vector<std::int32_t>& in_Path) {
        KrnNode* pNode = Container().GetRoot();
        for (std::int32_t lNumber : in_Path) {
            pNode->SetCollapsed(false);
            pNode = Container().SonByNumber(pNode, lNumber, nullptr);
            if (!pNode) {
                return nullptr;
            }
        }
        return pNode;
    }

    std::string Current() { return PathOf(m_pNav->GetImp()->GetCurrentNode()); }

    KrdLibrary m_Library;
    KrnControlTower m_Tower;
    TestCreator* m_pCreator = nullptr;
    std::unique_ptr<KrnDONav> m_pNav;
    CheckCapture m_Checks;
};

// A reload (kind 9) saves the position as a path; the next read makes exactly the nodes on
// the path again and stands on the new node. A second navigator on the tree keeps its own.
TEST_F(LocationTest, AReloadMakesOnlyTheNodesOfTheSavedPath) {
    Make();
    m_pNav->GetImp()->SetCurrentNode(At({1, 2}));
    KrnDONav other(*m_pNav, true);
    other.GetImp()->SetCurrentNode(At({3}));
    ASSERT_TRUE(Container().ReleaseAllNodes());
    EXPECT_EQ(nullptr, Container().GetRoot()->GetLeftSon());
    ASSERT_TRUE(Location().GetSavedLocation());
    EXPECT_EQ(2, Location().GetSavedLocation()->GetLength());
    EXPECT_EQ("item 000001", NarrowText(Location().GetSavedLocation()->GetSavedDO()->GetName()));
    const int lCreated = m_pCreator->m_lCreated;
    EXPECT_EQ("item 000001/item 000002", NarrowText(m_pNav->GetCurrentDO()->GetName()));
    EXPECT_EQ(lCreated + 2, m_pCreator->m_lCreated);
    EXPECT_EQ("1/2", Current());
    EXPECT_EQ(nullptr, Location().GetSavedLocation());
    // The other navigator's path is resolved when it is read: one node more.
    EXPECT_EQ("3", PathOf(other.GetImp()->GetCurrentNode()));
    EXPECT_EQ(lCreated + 3, m_pCreator->m_lCreated);
    EXPECT_EQ("", m_Checks.Take());
}

// A path that cannot be walked again (no node may be made) keeps the path and reports
// "pNode"; the position is then read from the path: with collapsed first-level items and a
// path to first-level son 4, four items stand before it (five with the root).
TEST_F(LocationTest, APathThatCannotBeMadeAgainStillHasItsPosition) {
    Make();
    m_pNav->GetImp()->SetCurrentNode(At({4}));
    At({4})->SetCollapsed(true);
    ASSERT_TRUE(Container().ReleaseAllNodes());
    m_pCreator->m_Settings.m_bMayCreateNodes = false;
    EXPECT_EQ(5, Location().DistanceTo(Container().GetRoot()));
    EXPECT_EQ(4, m_pNav->GetAccumulatedWeight());
    EXPECT_EQ("pNode", m_Checks.Take());
    EXPECT_TRUE(Location().GetSavedLocation());
    // An expanded son before the place counts with its sons; the gaps count one each.
    m_pCreator->m_Settings.m_bMayCreateNodes = true;
    KrnNode* pRoot = Container().GetRoot();
    KrnNode* pOne = Container().CreateSon(pRoot, 1, nullptr);
    pOne->SetCollapsed(false);
    EXPECT_EQ(1 + 1 + 4 + 2 + 1, Location().DistanceTo(pRoot));
    EXPECT_EQ("", m_Checks.Take());
    EXPECT_EQ(8, m_pNav->GetAccumulatedWeight());
    EXPECT_EQ("4", Current());
}

// Where a location goes when its node is asked about, by node-change kind: kept (0, 1), to the
// left brother or else the parent (2, 5, 6), saved as a path (9), to the previous item in walk
// order or else the next one (the others). The navigator stands on first-level son 2, or on
// son 0 (first item), or on son 3/1 or 3/0; son 1 is expanded. Below the first level the
// location moves only to nodes that exist (there the parent may be going too): from 3/1, whose
// left brother was never made, to the parent.
TEST_F(LocationTest, ALocationLeavesTheNodeByKind) {
    struct Case {
        std::vector<std::int32_t> m_Start;
        int m_lKind;
        bool m_bAnswer;
        const char* m_pAfter;
    };
    const Case cases[] = {
        {{2}, 0, false, "2"},   {{2}, 1, false, "2"},   {{2}, 2, true, "1"},
        {{2}, 5, true, "1"},    {{2}, 6, true, "1"},    {{0}, 2, true, "root"},
        {{2}, 9, true, "null"}, {{2}, 4, true, "1/3"},  {{2}, 7, true, "1/3"},
        {{2}, 8, true, "1/3"},  {{2}, 11, true, "1/3"}, {{0}, 4, true, "1"},
        {{3, 1}, 4, true, "3"}, {{3, 0}, 4, true, "3"}, {{3, 1}, 2, true, "3"},
        {{2}, 3, true, "root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_lKind) + " at " + std::to_string(c.m_Start.front()));
        Make();
        At({1})->SetCollapsed(false);
        m_pNav->GetImp()->SetCurrentNode(At(c.m_Start));
        KrnNode* pNode = m_pNav->GetImp()->GetCurrentNode();
        EXPECT_EQ(c.m_bAnswer, Location().OnNodeChange(pNode, c.m_lKind));
        if (c.m_lKind == 9) {
            EXPECT_EQ(nullptr, Location().GetStoredNode());
            EXPECT_TRUE(Location().GetSavedLocation());
        } else {
            EXPECT_EQ(c.m_pAfter, PathOf(Location().GetNode()));
        }
        EXPECT_EQ("", m_Checks.Take());
    }
}

// Kind 1 refuses the deletion of the current node and of its ancestors only.
TEST_F(LocationTest, KindOneKeepsTheCurrentNodeAndItsAncestors) {
    Make();
    KrnNode* pCurrent = At({2, 3});
    m_pNav->GetImp()->SetCurrentNode(pCurrent);
    EXPECT_FALSE(m_pNav->GetImp()->OnNodeChange(pCurrent, 1));
    EXPECT_FALSE(m_pNav->GetImp()->OnNodeChange(At({2}), 1));
    EXPECT_TRUE(m_pNav->GetImp()->OnNodeChange(At({2, 2}), 1));
    EXPECT_TRUE(m_pNav->GetImp()->OnNodeChange(At({1}), 1));
    EXPECT_EQ("2/3", Current());
}

// Deleting the current first-level node (kind 4, through the node creator) moves the location
// to the previous item - the deepest last visible descendant of the left brother - or, on the
// first item, to the next one; a navigator inside a deleted subtree climbs out of it without
// making nodes under the parent being deleted.
TEST_F(LocationTest, DeletingTheCurrentNodeMovesToThePreviousItem) {
    Make();
    At({1})->SetCollapsed(false);
    KrnNode* pTwo = At({2});
    m_pNav->GetImp()->SetCurrentNode(pTwo);
    KrnDONav first(*m_pNav, true);
    first.GetImp()->SetCurrentNode(At({0}));
    KrnDONav inside(*m_pNav, true);
    KrnNode* pThree = At({3});
    inside.GetImp()->SetCurrentNode(At({3, 2}));
    ASSERT_TRUE(Container().DeleteNode(pTwo, 4));
    EXPECT_EQ("1/3", Current());
    ASSERT_TRUE(Container().DeleteNode(At({0}), 4));
    EXPECT_EQ("1", PathOf(first.GetImp()->GetCurrentNode()));
    // From 3/2 to its parent (3/1 was never made), then, when 3 goes, to the item before it:
    // son 2 again (a deletion without removal leaves its number in the list).
    ASSERT_TRUE(Container().DeleteNode(pThree, 4));
    EXPECT_EQ("2", PathOf(inside.GetImp()->GetCurrentNode()));
    EXPECT_EQ("", m_Checks.Take());
}

// Comparing locations: a saved path equals a location on the node at that path, and
// afterwards both hold the node; paths compare level by level; different containers never
// compare equal.
TEST_F(LocationTest, LocationsCompareByNodeOrPath) {
    Make();
    m_pNav->GetImp()->SetCurrentNode(At({1, 2}));
    KrnDONav other(*m_pNav, true);
    Location().SaveLocation(At({1, 2}));
    KrnCurrentLocation& otherLocation = *other.GetImp()->GetCurrentLocation();
    EXPECT_TRUE(Location().IsEqual(otherLocation));
    EXPECT_EQ(At({1, 2}), Location().GetStoredNode());
    EXPECT_EQ(nullptr, Location().GetSavedLocation());
    EXPECT_TRUE(m_pNav->IsAtSameLocation(&other));
    EXPECT_FALSE(m_pNav->IsAtOtherLocation(&other));
    otherLocation.SaveLocation(At({1, 2}));
    EXPECT_TRUE(Location().IsEqual(otherLocation));  // a node against a saved path
    EXPECT_TRUE(otherLocation.GetSavedLocation());
    Location().SaveLocation(At({1, 3}));
    EXPECT_FALSE(Location().IsEqual(otherLocation));
    EXPECT_TRUE(Location().IsAt(At({1, 3})));
    EXPECT_FALSE(Location().IsAt(nullptr));

    const KrnLocation deep(At({1, 2}));
    const KrnLocation same(At({1, 2}));
    const KrnLocation shallow(At({1}));
    const KrnLocation aside(At({2, 2}));
    const KrnLocation root(Container().GetRoot());
    EXPECT_TRUE(deep.IsSamePath(same));
    EXPECT_FALSE(deep.IsSamePath(shallow));
    EXPECT_TRUE(deep.IsBelow(shallow));
    EXPECT_FALSE(shallow.IsBelow(deep));
    EXPECT_FALSE(deep.IsBelow(aside));
    EXPECT_EQ(0, root.GetLength());
    EXPECT_TRUE(root.IsSamePath(KrnLocation(nullptr)));
    EXPECT_TRUE(deep.IsBelow(root));

    // A location of another tree.
    auto pStranger = std::make_unique<KrnDONav>(
        std::make_unique<KrnImpDONav>(&m_Tower, TestCreator::Maker(&m_Tower, FiveByFour())));
    EXPECT_FALSE(Location().IsEqual(*pStranger->GetImp()->GetCurrentLocation()));
    EXPECT_EQ(nullptr, Location().Assign(*pStranger->GetImp()->GetCurrentLocation()));
    EXPECT_EQ("m_pContainer == in_rSecondLocation.m_pContainer", m_Checks.Take());
    EXPECT_EQ(nullptr, m_pNav->SetLocationFrom(pStranger.get()));
    EXPECT_EQ("", m_Checks.Take());
}

// The distance from a node to the location in items, both ways, through expanded and
// collapsed sons and gaps.
TEST_F(LocationTest, DistancesComeFromTheWeights) {
    Make();
    At({1})->SetCollapsed(false);
    At({3})->SetCollapsed(false);
    struct Case {
        std::vector<std::int32_t> m_From;
        std::vector<std::int32_t> m_To;
        std::int32_t m_lDistance;
    };
    // Walk order: root, 0, 1, 1/0..1/3, 2, 3, 3/0..3/3, 4.
    const Case cases[] = {
        {{}, {0}, 1},        {{}, {1, 2}, 5},      {{}, {4}, 13},    {{0}, {4}, 12},
        {{1, 3}, {2}, 1},    {{2}, {1, 3}, -1},    {{1}, {1, 2}, 3}, {{1, 2}, {1}, -3},
        {{1, 1}, {3, 2}, 7}, {{3, 2}, {1, 1}, -7}, {{4}, {4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PathOf(At(c.m_From)) + " to " + PathOf(At(c.m_To)));
        m_pNav->GetImp()->SetCurrentNode(At(c.m_To));
        EXPECT_EQ(c.m_lDistance, Location().DistanceTo(At(c.m_From)));
        Location().SaveLocation(At(c.m_To));
        EXPECT_EQ(c.m_lDistance, Location().DistanceTo(At(c.m_From)));
    }
    EXPECT_EQ("", m_Checks.Take());
}

}  // namespace
