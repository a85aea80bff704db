/*
 * Tests how a node container walks, creates, counts and releases its nodes, and how it passes
 * changes on to navigators. Make builds a container over a creator whose settings describe the
 * tree, and At prepares nodes by path before a test takes its step. Nodes come into being on
 * demand, so the tests check which sons exist afterwards as well as the node reached. Reports of
 * failed checks gather in m_Checks; Take returns them joined by a bar and leaves the capture
 * empty, so it is read right after the calls whose reports are expected.
 */
#include "Navigator/Source/KrnContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnBaseList.h"
#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnImpControlTower.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "library/KrdLibrary.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::CreatorSettings;
using krn::testing::PathOf;
using krn::testing::RecordingConnectable;
using krn::testing::SmallWalkTree;
using krn::testing::TestCreator;

// Tests hold their containers as locals, so a container is gone before the tower it was built on.
class ContainerTest : public ::testing::Test {
protected:
    ContainerTest() : m_Tower(&m_Library) {}

    // The address of m_pCreator goes to the maker, so that field speaks for the container made
    // last. The settings are taken by value: a later change to the caller's copy does not reach a
    // container already built.
    std::unique_ptr<KrnContainer> Make(CreatorSettings in_Settings) {
        return std::make_unique<KrnContainer>(
            &m_Tower, TestCreator::Maker(&m_Tower, std::move(in_Settings), &m_pCreator));
    }

    // The node at a path of numbers from the root, each node on the way expanded, made where
    // missing.
    static KrnNode* At(KrnContainer& io_Container, const std::vector<std::int32_t>& in_Path) {
        // The node returned is not expanded itself: {5, 2} expands the root and son 5 but leaves
        // 5/2 as it was made. An empty path gives the root.
        KrnNode* pNode = io_Container.GetRoot();
        for (std::int32_t lNumber : in_Path) {
            // Must come before the lookup, because SonByNumber answers null for a closed node.
            pNode->SetCollapsed(false);
            pNode = io_Container.SonByNumber(pNode, lNumber, nullptr);
            if (!pNode) {
                return nullptr;
            }
        }
        return pNode;
    }

    // The numbers of a node's created sons.
    static std::string Sons(const KrnNode* in_pNode) {
        std::string text;
        // Follows the brother links already there and asks the container for nothing, so reading
        // makes no son. A gap shows as a missing number: "0 1 5" means 2, 3 and 4 were not made.
        for (KrnNode* pSon = in_pNode->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
            text += (text.empty() ? "" : " ") + std::to_string(pSon->GetNumberAmongBrothers());
        }
        return text;
    }

    // Declared before m_Tower because the tower is constructed with its address.
    KrdLibrary m_Library;
    KrnControlTower m_Tower;
    TestCreator* m_pCreator = nullptr;
    CheckCapture m_Checks;
};

// The walking steps over the tree of WalkSettings: each case arranges the tree, takes one
// step and shows the node reached and the root's created sons.
TEST_F(ContainerTest, WalkingStepsFollowTheTreeAndFillItsGaps) {
    struct Case {
        const char* m_pName;
        // Null where the case uses the tree unchanged; the loop tests for that, since calling an
        // empty std::function throws.
        std::function<void(CreatorSettings&)> m_Settings;
        std::function<KrnNode*(KrnContainer&, TestCreator&)> m_Step;
        // Numbers from the root joined by slashes, such as "0/1"; "root" for the root itself and
        // "null" when no node was reached.
        const char* m_pReached;
        const char* m_pRootSons;
    };
    const std::vector<Case> cases = {
        {"RightBrother fills the gap after son 0", nullptr,
         [](KrnContainer& c, TestCreator&) {
             // Sons 5 and 0 exist before the step and 1 to 4 do not. Only the direct neighbour of
             // 0 is made, so the root ends with 0, 1 and 5.
             At(c, {5});
             return c.RightBrother(At(c, {0}));
         },
         "1", "0 1 5"},
        {"LeftBrother fills the gap before son 5", nullptr,
         [](KrnContainer& c, TestCreator&) {
             At(c, {0});
             return c.LeftBrother(At(c, {5}));
         },
         "4", "0 4 5"},
        {"RightBrother without a created brother makes the next number", nullptr,
         [](KrnContainer& c, TestCreator&) { return c.RightBrother(At(c, {2})); }, "3", "2 3"},
        {"LeftBrother without a created brother makes the number before", nullptr,
         [](KrnContainer& c, TestCreator&) { return c.LeftBrother(At(c, {2})); }, "1", "1 2"},
        {"RightBrother of the last son", nullptr,
         [](KrnContainer& c, TestCreator&) { return c.RightBrother(At(c, {5})); }, "null", "5"},
        {"LeftBrother of son 0", nullptr,
         [](KrnContainer& c, TestCreator&) { return c.LeftBrother(At(c, {0})); }, "null", "0"},
        {"RightBrother that may not create skips the gap", nullptr,
         [](KrnContainer& c, TestCreator& creator) {
             At(c, {5});
             KrnNode* pNode = At(c, {0});
             // Creation is forbidden only after At has made both sons, because At itself relies on
             // SonByNumber making what is missing.
             creator.m_Settings.m_bMayCreateNodes = false;
             return c.RightBrother(pNode);
         },
         "5", "0 5"},
        {"LeftBrother that may not create and has no brother", nullptr,
         [](KrnContainer& c, TestCreator& creator) {
             KrnNode* pNode = At(c, {3});
             // Son 3 has no created brother to fall back on, unlike the case before, so the answer
             // is null.
             creator.m_Settings.m_bMayCreateNodes = false;
             return c.LeftBrother(pNode);
         },
         "null", "3"},
        {"NextNode descends into an expanded son", nullptr,
         [](KrnContainer& c, TestCreator&) {
             KrnNode* pNode = At(c, {0});
             // At leaves son 0 collapsed; without this line the step would go on to son 1, as the
             // next case shows.
             pNode->SetCollapsed(false);
             return c.NextNode(pNode);
         },
         "0/0", "0"},
        {"NextNode passes a collapsed son's sons", nullptr,
         [](KrnContainer& c, TestCreator&) { return c.NextNode(At(c, {0})); }, "1", "0 1"},
        {"NextNode from the last son of a son climbs to the son's brother", nullptr,
         [](KrnContainer& c, TestCreator&) {
             // 0/1 is the last son of 0, so the walk goes up to 0 and makes its right brother 1.
             return c.NextNode(At(c, {0, 1}));
         },
         "1", "0 1"},
        {"NextNode from the very last item", nullptr,
         [](KrnContainer& c, TestCreator&) {
             // 5/2 ends son 5 and son 5 ends the root's list, so climbing finds no further
             // brother.
             return c.NextNode(At(c, {5, 2}));
         },
         "null", "5"},
        {"NextNode does not descend at the maximum level",
         [](CreatorSettings& s) { s.m_sMaxLevel = 1; },
         [](KrnContainer& c, TestCreator&) {
             // The root is level 0 and its sons level 1, so with a maximum of 1 even an expanded
             // son 0 is passed over in favour of son 1.
             KrnNode* pNode = At(c, {0});
             pNode->SetCollapsed(false);
             return c.NextNode(pNode);
         },
         "1", "0 1"},
        {"PreviousNode of the first item under a hidden root", nullptr,
         [](KrnContainer& c, TestCreator&) { return c.PreviousNode(At(c, {0})); }, "null", "0"},
        {"PreviousNode of the first item under a visible root",
         [](CreatorSettings& s) { s.m_bRootVisible = true; },
         [](KrnContainer& c, TestCreator&) { return c.PreviousNode(At(c, {0})); }, "root", "0"},
        {"PreviousNode goes to the last item of the expanded brother", nullptr,
         [](KrnContainer& c, TestCreator&) {
             // Son 0 is expanded but has no created sons yet; the step itself makes its last one,
             // 0/1.
             At(c, {0})->SetCollapsed(false);
             return c.PreviousNode(At(c, {1}));
         },
         "0/1", "0 1"},
        {"PreviousNode of a first son is its parent", nullptr,
         [](KrnContainer& c, TestCreator&) {
             return c.PreviousNode(At(c, {5, 0}));
         },
         "5", "5"},
        {"FirstSon of a type-5 root does not make a son", [](CreatorSettings& s) { s.m_lType = 5; },
         [](KrnContainer& c, TestCreator&) { return c.FirstSon(c.GetRoot()); }, "null", ""},
        {"FirstSon of another root makes son 0", nullptr,
         [](KrnContainer& c, TestCreator&) { return c.FirstSon(c.GetRoot()); }, "0", "0"},
        {"FirstSon of a type-5 root with sons makes son 0 before them",
         [](CreatorSettings& s) { s.m_lType = 5; },
         [](KrnContainer& c, TestCreator&) {
             // A created son changes the answer for type 5: with son 3 present, son 0 is made in
             // front of it instead of null being returned.
             At(c, {3});
             return c.FirstSon(c.GetRoot());
         },
         "0", "0 3"},
        {"FirstSon of a collapsed node", nullptr,
         [](KrnContainer& c, TestCreator&) { return c.FirstSon(At(c, {0})); }, "null", "0"},
        {"FirstSon of a collapsed node that expands automatically",
         [](CreatorSettings& s) { s.m_bAutoExpand = true; },
         [](KrnContainer& c, TestCreator&) { return c.FirstSon(At(c, {0})); }, "0/0", "0"},
        {"LastDescendant stops at a collapsed last son", nullptr,
         [](KrnContainer& c, TestCreator&) { return c.LastDescendant(c.GetRoot()); }, "5", "5"},
        {"LastDescendant goes down through expanding sons",
         [](CreatorSettings& s) { s.m_bAutoExpand = true; },
         [](KrnContainer& c, TestCreator&) {
             // Son 1 shows that the step goes straight to the end: it makes 5 and then 5/2,
             // leaving 2 to 4 unmade.
             At(c, {1});
             return c.LastDescendant(c.GetRoot());
         },
         "5/2", "1 5"},
        {"LastDescendant of a leaf", nullptr,
         [](KrnContainer& c, TestCreator&) { return c.LastDescendant(At(c, {2})); }, "null", "2"},
        {"SonByNumber finds a son made before", nullptr,
         [](KrnContainer& c, TestCreator& creator) {
             KrnNode* pFour = At(c, {4});
             At(c, {1});
             // Read after both nodes are prepared, so any rise in the count belongs to the lookup.
             int lMade = creator.m_lCreated;
             KrnNode* pFound = c.SonByNumber(c.GetRoot(), 4, nullptr);
             // A wrong node or a needless creation is turned into null, which then fails against
             // the expected "4".
             return pFound == pFour && creator.m_lCreated == lMade ? pFound : nullptr;
         },
         "4", "1 4"},
        {"SonByNumber of a closed node", nullptr,
         [](KrnContainer& c, TestCreator&) { return c.SonByNumber(At(c, {5}), 1, nullptr); },
         "null", "5"},
        {"SonByNumber that may not create", nullptr,
         [](KrnContainer& c, TestCreator& creator) {
             creator.m_Settings.m_bMayCreateNodes = false;
             return c.SonByNumber(c.GetRoot(), 2, nullptr);
         },
         "null", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        // Each case gets fresh settings and a fresh container, so nodes and changed settings do
        // not carry over.
        CreatorSettings settings = SmallWalkTree();
        if (c.m_Settings) {
            c.m_Settings(settings);
        }
        auto pContainer = Make(settings);
        KrnNode* pReached = c.m_Step(*pContainer, *m_pCreator);
        EXPECT_EQ(PathOf(pReached), c.m_pReached);
        // Read after the step, so it covers the sons the step made as well as those arranged for
        // it.
        EXPECT_EQ(Sons(pContainer->GetRoot()), c.m_pRootSons);
        EXPECT_EQ(m_Checks.Take(), "");
    }
}

// Creation must keep pace with the walk, not with the list's length: FirstSon makes son 0 and 500
// steps make sons 1 to 500, which is 501 nodes out of 100000.
TEST_F(ContainerTest, WalkingALongListMakesOneNodePerItem) {
    CreatorSettings settings;
    settings.m_lRootSons = 100000;
    auto pContainer = Make(settings);
    KrnNode* pNode = pContainer->FirstSon(pContainer->GetRoot());
    int lSteps = 0;
    // The bound keeps the walk short of the list's end; an early null also stops it and then fails
    // the path check.
    for (; pNode && lSteps < 500; ++lSteps) {
        pNode = pContainer->NextNode(pNode);
    }
    EXPECT_EQ(PathOf(pNode), "500");
    EXPECT_EQ(m_pCreator->m_lCreated, 501);
    // This weight counts the root and all 100000 items, whether or not their nodes exist.
    EXPECT_EQ(pContainer->GetRootWeight(), 100001);
    // A jump to the end and back makes the last son and the one before it only.
    KrnNode* pLast = pContainer->LastDescendant(pContainer->GetRoot());
    EXPECT_EQ(PathOf(pLast), "99999");
    EXPECT_EQ(PathOf(pContainer->PreviousNode(pLast)), "99998");
    EXPECT_EQ(m_pCreator->m_lCreated, 503);
    // The allocated weight counts existing nodes with the root: 503 made by the creator plus 1.
    EXPECT_EQ(pContainer->GetRoot()->GetAllocatedWeight(), 504);
}

TEST_F(ContainerTest, NavigatorsRegisterAndAreCounted) {
    auto pContainer = Make(SmallWalkTree());
    std::string log;
    RecordingConnectable first("first", &log);
    RecordingConnectable second("second", &log);
    EXPECT_TRUE(pContainer->IsUnused());
    pContainer->AddNavigator(&first);
    pContainer->AddNavigator(&second);
    EXPECT_EQ(pContainer->GetReferenceCount(), 2);
    // The node creator asks the navigators before it deletes a node.
    second.m_bAnswer = false;
    EXPECT_FALSE(pContainer->NotifyNavigators(pContainer->GetRoot(), 2));
    // Resolving sends kind 10 to both navigators, and the second one's refusal makes this answer
    // false too.
    EXPECT_TRUE(pContainer->ResolveLocations() == false);
    EXPECT_EQ(log, "first:2 second:2 first:10 second:10");
    pContainer->RemoveNavigator(&first);
    EXPECT_EQ(pContainer->GetReferenceCount(), 1);
    EXPECT_FALSE(pContainer->IsUnused());
    pContainer->RemoveNavigator(&second);
    EXPECT_TRUE(pContainer->IsUnused());
    // The second navigator has already left. The count stays at 0 instead of going to -1, and two
    // reports are raised.
    pContainer->RemoveNavigator(&second);
    EXPECT_EQ(m_Checks.Take(), "0 | m_wReferenceCounter >= 0");
    EXPECT_EQ(pContainer->GetReferenceCount(), 0);
}

TEST_F(ContainerTest, ChangesRebuildByKindAndPassOnToTheNavigators) {
    struct Case {
        int m_lKind;
        int m_lType;
        bool m_bHandlesBookActivation;
        // The first three are counts, the last a run of kinds with nothing between them. "0 0 0 8"
        // is no rebuild, refresh or annotation change and one binder change of kind 8; a trailing
        // space means there was no binder change.
        const char* m_pCreatorCalls;  // rebuilds, refreshes, annotation changes, binder changes
        bool m_bPassedOn;
        bool m_bPending;
    };
    // The same kind acts differently by type: kind 4 does nothing for type 3, leaves a rebuild
    // pending for type 13 and rebuilds at once for type 8. Kind 6 is acted on where the creator
    // handles book activation.
    const std::vector<Case> cases = {
        {4, 3, false, "0 0 0 ", false, false},  {4, 13, false, "0 1 0 ", false, true},
        {4, 8, false, "1 0 0 ", true, false},   {5, 16, false, "1 0 0 ", true, false},
        {6, 12, true, "0 1 0 ", true, false},   {6, 16, false, "0 0 0 ", false, false},
        {7, 17, false, "0 0 1 ", true, false},  {8, 10, false, "0 0 0 8", true, false},
        {9, 10, false, "0 0 0 9", true, false}, {10, 8, false, "1 0 0 ", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.m_lKind) + " type " + std::to_string(c.m_lType));
        CreatorSettings settings = SmallWalkTree();
        settings.m_lType = c.m_lType;
        settings.m_bHandlesBookActivation = c.m_bHandlesBookActivation;
        auto pContainer = Make(settings);
        std::string log;
        RecordingConnectable navigator("nav", &log);
        pContainer->AddNavigator(&navigator);
        // Refusing makes the two outcomes differ: a change kept back answers true, one passed on
        // answers false.
        navigator.m_bAnswer = false;
        // Not passed on, a change answers true; passed on, the navigators' answer.
        EXPECT_EQ(pContainer->OnChange(c.m_lKind, nullptr), !c.m_bPassedOn);
        EXPECT_EQ(std::to_string(m_pCreator->m_lRebuilds) + " " +
                      std::to_string(m_pCreator->m_lRefreshes) + " " +
                      std::to_string(m_pCreator->m_lAnnotationChanges) + " " +
                      m_pCreator->m_BinderChanges,
                  c.m_pCreatorCalls);
        EXPECT_EQ(log, c.m_bPassedOn ? "nav:" + std::to_string(c.m_lKind) : "");
        EXPECT_EQ(pContainer->IsRebuildPending(), c.m_bPending);
        // The navigator is a local that is destroyed before the container, so it has to leave the
        // list first.
        pContainer->RemoveNavigator(&navigator);
    }
    EXPECT_EQ(m_Checks.Take(), "");
}

TEST_F(ContainerTest, APendingRebuildWaitsForRebuild) {
    CreatorSettings settings = SmallWalkTree();
    settings.m_lType = 13;
    auto pContainer = Make(settings);
    EXPECT_FALSE(pContainer->IsEmpty());  // the root stands for six items
    // For type 13 this only marks the rebuild as pending and takes the root away.
    pContainer->OnChange(4, nullptr);
    EXPECT_EQ(pContainer->GetRoot(), nullptr);
    EXPECT_TRUE(pContainer->IsEmpty());
    // Work still pending in the creator counts as content, so the container is not empty although
    // it has no root.
    m_pCreator->m_bPendingWork = true;
    EXPECT_FALSE(pContainer->IsEmpty());
    pContainer->SetWaitingForQuery(true);
    EXPECT_FALSE(pContainer->IsEmpty());
    pContainer->SetWaitingForQuery(false);
    // Carries out the waiting rebuild once, clears the mark and brings the root back.
    pContainer->Rebuild();
    EXPECT_FALSE(pContainer->IsRebuildPending());
    EXPECT_EQ(m_pCreator->m_lRebuilds, 1);
    EXPECT_NE(pContainer->GetRoot(), nullptr);
    pContainer->Rebuild();  // nothing pending: nothing done
    EXPECT_EQ(m_pCreator->m_lRebuilds, 1);

    // Affects the second container only; the first was built from its own copy. With no items
    // below the root, a container counts as empty without any rebuild pending.
    settings.m_lRootSons = 0;
    auto pEmpty = Make(settings);
    EXPECT_TRUE(pEmpty->IsEmpty());
    EXPECT_EQ(m_Checks.Take(), "");
}

TEST_F(ContainerTest, ReleaseAllNodesAsksTheNavigatorsWithKindNine) {
    auto pContainer = Make(SmallWalkTree());
    std::string log;
    RecordingConnectable navigator("nav", &log);
    pContainer->AddNavigator(&navigator);
    // Makes two nodes, 0 and 0/1. With son 3 that is three below the root, hence three notices;
    // the root is not asked about and remains, giving the allocated weight of 1.
    At(*pContainer, {0, 1});
    At(*pContainer, {3});
    EXPECT_TRUE(pContainer->ReleaseAllNodes());
    EXPECT_EQ(log, "nav:9 nav:9 nav:9");
    EXPECT_EQ(Sons(pContainer->GetRoot()), "");
    EXPECT_EQ(pContainer->GetRoot()->GetAllocatedWeight(), 1);
    // A navigator that refuses keeps its node.
    At(*pContainer, {2});
    navigator.m_bAnswer = false;
    EXPECT_FALSE(pContainer->ReleaseAllNodes());
    EXPECT_EQ(Sons(pContainer->GetRoot()), "2");
    pContainer->RemoveNavigator(&navigator);
    EXPECT_EQ(m_Checks.Take(), "");
}

TEST_F(ContainerTest, WithoutACreatorTheContainerReportsAndTakesItsFallbacks) {
    auto pContainer = Make(SmallWalkTree());
    EXPECT_TRUE(pContainer->IsRegistered());
    pContainer->DestroyCreator();
    EXPECT_EQ(pContainer->GetRoot(), nullptr);
    // Leaving the creator also left the tower's lists.
    EXPECT_FALSE(pContainer->IsRegistered());
    EXPECT_EQ(m_Tower.GetImp()->GetBookshelfChangeList()->GetNumberOfNodes(), 0);
    EXPECT_EQ(m_Checks.Take(), "");
    // From here the container has no creator: a change answers true, the container is empty, its
    // type is 0 and no son is made. These four calls leave four reports in all.
    EXPECT_TRUE(pContainer->OnChange(4, nullptr));
    EXPECT_TRUE(pContainer->IsEmpty());
    EXPECT_EQ(pContainer->GetType(), 0);
    EXPECT_EQ(pContainer->CreateSon(nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(m_Checks.Take(), "false | false | m_pCreator | m_pCreator");
    // Destroying a container whose creator has already gone must raise no further report.
    pContainer.reset();
    EXPECT_EQ(m_Checks.Take(), "");
}

TEST_F(ContainerTest, DetachTearsTheNavigatorListDown) {
    auto pContainer = Make(SmallWalkTree());
    std::string log;
    // Made with new because Detach deletes the navigators still in the list; a local or an owning
    // pointer would be destroyed twice.
    auto* pNavigator = new RecordingConnectable("nav", &log);
    pContainer->AddNavigator(pNavigator);
    pContainer->Detach();  // deletes the navigator (AddressSanitizer sees a leak otherwise)
    // With the list gone nobody can be asked, so the answer is false and the missing list is
    // reported.
    EXPECT_FALSE(pContainer->NotifyNavigators(pContainer->GetRoot(), 2));
    EXPECT_EQ(m_Checks.Take(), "m_pConnectedNavigators");
}

}  // namespace
