// The navigator's walking, positions and counts over the node creator double: positions are
// read from weights (one node made per position visited), the walk and the positions agree,
// the filter kinds, the settings shared through the tree, and the edge cases of empty lists,
// hidden roots and brothers by number.
#include "Navigator/Source/KrnImpDONav.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnCurrentLocation.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnSettingsKeeper.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdBookShelfDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaDO.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::CreatorSettings;
using krn::testing::NameOf;
using krn::testing::PathOf;
using krn::testing::SmallWalkTree;
using krn::testing::TestCreator;

// A missing object becomes the text "null", so a step that answers nothing can be compared with a
// plain string, and a failure prints both sides readably.
std::string Name(const KrdDO* in_pDO) {
    return in_pDO ? NarrowText(in_pDO->GetName()) : "null";
}

// Each test builds its own navigators as locals over this fixture's tower. The locals go out of
// scope before the fixture is destroyed, so the tower and the library outlive the navigators that
// point to them.
class NavigatorTest : public ::testing::Test {
protected:
    NavigatorTest() : m_Tower(&m_Library) {}

    // The maker gets the address of m_pCreator as well as the settings, which is how a test
    // reaches the creator inside the navigator it was given. The settings are taken by value, so a
    // caller may go on using its own copy.
    std::unique_ptr<KrnDONav> Make(CreatorSettings in_Settings) {
        return std::make_unique<KrnDONav>(std::make_unique<KrnImpDONav>(
            &m_Tower, TestCreator::Maker(&m_Tower, std::move(in_Settings), &m_pCreator)));
    }

    // Expands the first-level sons given (made where missing).
    static void Expand(KrnDONav& io_Nav, const std::vector<std::int32_t>& in_Sons) {
        KrnContainer* pContainer = io_Nav.GetImp()->GetContainer();
        for (std::int32_t lSon : in_Sons) {
            // SonByNumber counts sons from 0 and makes the node if it is not there yet, so a son
            // can be expanded before any walk has reached it. The ASSERT leaves this helper and
            // not the calling test: after a failure the test goes on with the remaining sons still
            // collapsed.
            KrnNode* pNode = pContainer->SonByNumber(pContainer->GetRoot(), lSon, nullptr);
            ASSERT_TRUE(pNode);
            pNode->SetCollapsed(false);
        }
    }

    // The path gives son numbers from the first level down, as in "5/2" for the third son of son
    // 5, and "root" for the root itself. It reads the node, not the object, so it works even where
    // the navigator gives no current object.
    static std::string Current(KrnDONav& io_Nav) {
        return PathOf(io_Nav.GetImp()->GetCurrentNode());
    }

    // The order of declaration matters: the tower is built from the library's address, and members
    // are constructed from the top down and destroyed from the bottom up.
    KrdLibrary m_Library;
    KrnControlTower m_Tower;
    // Not owned: the creator belongs to the navigator's side, so the pointer is good while that
    // navigator lives. Making another navigator points it at the newer creator.
    TestCreator* m_pCreator = nullptr;
    // Take gives the texts of the checks that failed since the last Take, joined by " | ", and
    // empties the store. An expected "" therefore says that no check failed in between.
    CheckCapture m_Checks;
};

// Positions over the small tree with sons 0 and 5 expanded (11 items, root hidden; 12 with the
// root shown): the item reached, its position read back, and that a position beyond either
// end is clamped.
TEST_F(NavigatorTest, PositionsFindTheItemAndReadBackTheirPosition) {
    struct Case {
        bool m_bRootVisible;
        std::int32_t m_lPosition;
        const char* m_pPath;
        std::int32_t m_lReadBack;
    };
    // With the root hidden, son 0 and its two sons hold positions 0 to 2, sons 1 to 4 hold 3 to 6,
    // and son 5 with its three sons holds 7 to 10. A shown root takes position 0 and moves
    // everything else up by one, so "1" goes from 3 to 4. The position read back differs from the
    // one asked for where that one lies outside the list.
    const Case cases[] = {
        {false, -3, "0", 0},    {false, 0, "0", 0},       {false, 1, "0/0", 1},
        {false, 2, "0/1", 2},   {false, 3, "1", 3},       {false, 6, "4", 6},
        {false, 7, "5", 7},     {false, 8, "5/0", 8},     {false, 10, "5/2", 10},
        {false, 11, "5/2", 10}, {false, 1000, "5/2", 10}, {true, 0, "root", 0},
        {true, 1, "0", 1},      {true, 4, "1", 4},        {true, 11, "5/2", 11},
        {true, 12, "5/2", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_lPosition) + (c.m_bRootVisible ? " shown" : " hidden"));
        CreatorSettings settings = SmallWalkTree();
        settings.m_bRootVisible = c.m_bRootVisible;
        auto pNav = Make(settings);
        Expand(*pNav, {0, 5});
        // Six first-level sons, two below son 0 and three below son 5 make 11; the shown root is
        // the twelfth.
        EXPECT_EQ(c.m_bRootVisible ? 12 : 11, pNav->GetNumberOfObjects());
        // A clamped position still answers true, so the answer does not tell a caller that the
        // position was outside the list.
        EXPECT_TRUE(pNav->GoToPosition(c.m_lPosition));
        EXPECT_EQ(c.m_pPath, Current(*pNav));
        EXPECT_EQ(c.m_lReadBack, pNav->GetAccumulatedWeight());
    }
    EXPECT_EQ("", m_Checks.Take());
}

// A hidden, expanded root numbering 1,000 sons, none made: a position makes exactly the son
// it lands on, between the sons already made, and reading positions makes nothing.
TEST_F(NavigatorTest, APositionMakesOnlyTheSonItLandsOn) {
    CreatorSettings settings;
    settings.m_lRootSons = 1000;
    auto pNav = Make(settings);
    struct Step {
        std::int32_t m_lPosition;
        int m_lCreatedAfter;
        const char* m_pSons;
    };
    // The order of the steps matters, since each builds on the sons left by those before. 499 has
    // to go in to the left of a made son, the second 500 finds its node and makes none, 0 goes in
    // before all the others, and 250 lands in a gap between two made sons.
    const Step steps[] = {
        {500, 1, "500"},         {499, 2, "499 500"},     {500, 2, "499 500"},
        {999, 3, "499 500 999"}, {0, 4, "0 499 500 999"}, {250, 5, "0 250 499 500 999"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_lPosition);
        EXPECT_TRUE(pNav->GoToPosition(step.m_lPosition));
        // The counter stands at 1 after the first step, so it counts the sons made and leaves out
        // the root.
        EXPECT_EQ(step.m_lCreatedAfter, m_pCreator->m_lCreated);
        EXPECT_EQ(step.m_lPosition, pNav->GetAccumulatedWeight());
        // No son is expanded here, so a son's number and its position are the same.
        EXPECT_EQ(krn::testing::ItemName(step.m_lPosition), Name(pNav->GetCurrentDO()));
        std::string sons;
        // The loop follows the links between nodes that exist already. Going through SonByNumber
        // instead would make the missing sons and spoil the count being tested.
        for (KrnNode* pSon = pNav->GetImp()->GetContainer()->GetRoot()->GetLeftSon(); pSon;
             pSon = pSon->GetRightBrother()) {
            sons += (sons.empty() ? "" : " ") + std::to_string(pSon->GetNumberAmongBrothers());
        }
        EXPECT_EQ(step.m_pSons, sons);
        EXPECT_EQ(1000, pNav->GetNumberOfObjects());
        // The counter is compared a second time because the lines above have read the position,
        // the object and the total. The total of 1000 has to come from the weights, with no more
        // than five sons made.
        EXPECT_EQ(step.m_lCreatedAfter, m_pCreator->m_lCreated);
    }
    EXPECT_EQ("", m_Checks.Take());
}

// Scroll positions: 0 is the first item, the range the last, and the position read back after
// ScrollTo (p) never exceeds p, for every p of the range and for lists shorter and longer
// than the range.
TEST_F(NavigatorTest, ScrollPositionsStayAtOrBelowTheOneScrolledTo) {
    // The sizes lie on both sides of the default range of 100: with 1 or 7 sons many scroll
    // positions share an item, at 100 and 101 the two scales almost match, and with 99999 most
    // items have no scroll position of their own.
    for (std::int32_t lSons : {1, 7, 100, 101, 1000, 99999}) {
        for (bool bRootVisible : {false, true}) {
            SCOPED_TRACE(std::to_string(lSons) + (bRootVisible ? " shown" : " hidden"));
            CreatorSettings settings;
            settings.m_lRootSons = lSons;
            settings.m_bRootVisible = bRootVisible;
            auto pNav = Make(settings);
            ASSERT_TRUE(pNav->ScrollTo(0));
            EXPECT_EQ(bRootVisible ? "root" : krn::testing::ItemName(0),
                      Name(pNav->GetImp()->GetCurrentNode()->GetDO()));
            ASSERT_TRUE(pNav->ScrollTo(100));
            EXPECT_EQ(krn::testing::ItemName(lSons - 1), Name(pNav->GetCurrentDO()));
            for (std::int32_t lScroll = 0; lScroll <= 100; ++lScroll) {
                pNav->ScrollTo(lScroll);
                // Going to an item and reading back each divide and round down, so the result can
                // fall below the position asked for but not rise above it. A scroll bar fed with
                // the value read back would otherwise creep forward by itself.
                ASSERT_LE(pNav->GetScrollPosition(), lScroll);
            }
        }
    }
    // The default tree has ten sons, items 0 to 9, under a hidden root. The weight of 11 used
    // below is one more than the items shown, as it takes in the root.
    auto pNav = Make(CreatorSettings{});
    pNav->SetScrollingRange(10);
    pNav->ScrollTo(5);
    // Weight 5 * 11 / 10 = 5 is position 5; it reads back as 5 * 10 / 11 = 4.
    EXPECT_EQ(krn::testing::ItemName(5), Name(pNav->GetCurrentDO()));
    EXPECT_EQ(4, pNav->GetScrollPosition());
    EXPECT_EQ("", m_Checks.Take());
    // One call on each side of the range 0 to 10, each failing a different check. A failed check
    // does not stop the move: the navigator stood on item 5 before these calls and ends on item 9,
    // the last.
    pNav->ScrollTo(-1);
    pNav->ScrollTo(11);
    EXPECT_EQ("in_lPosition >= 0 | in_lPosition <= m_pContainer->GetScrollingRange()",
              m_Checks.Take());
    EXPECT_EQ(krn::testing::ItemName(9), Name(pNav->GetCurrentDO()));
}

// Walking steps and their edge cases, each from a fresh navigator over the small tree (sons 0
// and 5 expanded unless the case says otherwise).
TEST_F(NavigatorTest, WalkingStepsAndTheirEdgeCases) {
    // m_Arrange changes the settings before the navigator is made, m_Act takes the steps, and
    // m_pChecks holds the text of the checks expected to fail, "" for none.
    struct Case {
        const char* m_pName;
        std::function<void(CreatorSettings&)> m_Arrange;
        std::function<std::string(KrnDONav&)> m_Act;  // answers what the step gave
        const char* m_pResult;
        const char* m_pCurrent;  // path of the current node afterwards
        const char* m_pChecks;
    };
    auto none = [](CreatorSettings&) {};
    const Case cases[] = {
        {"first", none, [](KrnDONav& n) { return Name(n.GoToFirst()); }, "item 000000", "0", ""},
        {"last", none, [](KrnDONav& n) { return Name(n.GoToLast()); }, "item 000005/item 000002",
         "5/2", ""},
        {"next from the last stays", none,
         [](KrnDONav& n) {
             n.GoToLast();
             return Name(n.GoToNext());
         },
         "null", "5/2", ""},
        {"previous from the first stays", none,
         [](KrnDONav& n) {
             n.GoToFirst();
             return Name(n.GoToPrevious());
         },
         "null", "0", ""},
        {"previous enters the last descendant", none,
         [](KrnDONav& n) {
             // Position 3 is son 1. The item before it is the last son of the expanded son 0, not
             // son 0 itself.
             n.GoToPosition(3);
             return Name(n.GoToPrevious());
         },
         "item 000000/item 000001", "0/1", ""},
        {"next below the maximum level climbs first", [](CreatorSettings& s) { s.m_sMaxLevel = 1; },
         [](KrnDONav& n) {
             n.GoToPosition(2);  // 0/1, made visible before the level was limited
             // The current node lies deeper than the limit allows, so its neighbours on that level
             // are out of reach. The step climbs to son 0 first and goes on to that son's right
             // brother.
             return Name(n.GoToNext());
         },
         "item 000001", "1", ""},
        {"empty list: first", [](CreatorSettings& s) { s.m_lRootSons = 0; },
         [](KrnDONav& n) {
             std::string result = Name(n.GoToFirst());
             // With the root hidden, levels are counted from the first level as 0. The navigator
             // of an empty list stays on the root node, which gives -1.
             return result + " " + std::to_string(n.GetNumberOfObjects()) + " " +
                    std::to_string(n.GetCurrentLevel()) + " " + (n.IsEmpty() ? "empty" : "-");
         },
         "null 0 -1 empty", "root", ""},
        {"empty list: last", [](CreatorSettings& s) { s.m_lRootSons = 0; },
         [](KrnDONav& n) {
             std::string result = Name(n.GoToLast());
             // The current node is the root, yet there is no current object: a hidden root is not
             // handed out as an item.
             return result + " " + Name(n.GetCurrentDO());
         },
         "null null", "root", ""},
        {"parent of a first-level item, root hidden", none,
         [](KrnDONav& n) {
             n.GoToPosition(3);
             return Name(n.GoToParent()) + (n.HasParent() ? " has" : " none");
         },
         "null none", "1", ""},
        {"parent of a first-level item, root shown",
         [](CreatorSettings& s) { s.m_bRootVisible = true; },
         [](KrnDONav& n) {
             n.GoToPosition(4);
             // HasParent has to be asked before the move, because GoToParent leaves the navigator
             // on the root.
             std::string result = n.HasParent() ? "has " : "none ";
             return result + Name(n.GoToParent());
         },
         "has root", "root", ""},
        {"levels and brothers", none,
         [](KrnDONav& n) {
             // Position 9 is "5/1", since son 5 stands at 7 and its first son at 8. The result
             // reads level 1, number 1 (counted from 0) of 3 brothers, with a brother on either
             // side.
             n.GoToPosition(9);
             return std::to_string(n.GetCurrentLevel()) + " " +
                    std::to_string(n.GetNumberAmongBrothers()) + "/" +
                    std::to_string(n.GetNumberOfBrothers()) + " " +
                    (n.HasLeftBrother() ? "L" : "-") + (n.HasRightBrother() ? "R" : "-");
         },
         "1 1/3 LR", "5/1", ""},
        {"the last son has no right brother", none,
         [](KrnDONav& n) {
             n.GoToPosition(10);
             return std::string(n.HasLeftBrother() ? "L" : "-") + (n.HasRightBrother() ? "R" : "-");
         },
         "L-", "5/2", ""},
        {"brother by number beyond the made sons", none,
         [](KrnDONav& n) {
             // Sons 0 and 5 were made by Expand and son 1 by this step; brother 3 does not exist
             // until it is asked for.
             n.GoToPosition(3);
             return Name(n.GoToBrotherNumber(3));
         },
         "item 000003", "3", ""},
        {"brother by number to the left", none,
         [](KrnDONav& n) {
             n.GoToPosition(7);
             n.GoToBrotherNumber(3);
             std::string result = Name(n.GoToBrotherNumber(2));
             return result + " " + Name(n.GoToBrotherNumber(0));
         },
         "item 000002 item 000000", "0", ""},
        {"brother by number, negative", none,
         [](KrnDONav& n) {
             n.GoToPosition(3);
             return Name(n.GoToBrotherNumber(-1));
         },
         "null", "1", "false"},
        {"brother by number beyond the count", none,
         [](KrnDONav& n) {
             // The brothers are numbered 0 to 5, so 6 is the first number past the end. The
             // refusal reports a check and leaves the navigator on son 1.
             n.GoToPosition(3);
             return Name(n.GoToBrotherNumber(6));
         },
         "null", "1", "false"},
        {"brother by number at the root", [](CreatorSettings& s) { s.m_bRootVisible = true; },
         [](KrnDONav& n) {
             // The root has no brothers and counts as its own number 0. Asking for number 1 fails
             // the check but still answers the root, which is why the result has it twice.
             n.GoToPosition(0);
             std::string result = Name(n.GoToBrotherNumber(0));
             return result + " " + Name(n.GoToBrotherNumber(1));
         },
         "root root", "root", "(in_lBrotherNumber == 0) && (lCurrentNumber == 0)"},
        {"right brother fills the gap", none,
         [](KrnDONav& n) {
             // The nearest node made to the right of son 1 is son 5. The right brother has to be
             // the next by number, so son 2 is made rather than son 5 returned.
             n.GoToPosition(3);
             std::string result = Name(n.GoToRightBrother());
             return result + " " + Name(n.GoToRightBrother());
         },
         "item 000002 item 000003", "3", ""},
        {"left son of a collapsed son", [](CreatorSettings&) {},
         [](KrnDONav& n) {
             n.GoToPosition(3);
             return Name(n.GoToLeftSon());
         },
         "null", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        CreatorSettings settings = SmallWalkTree();
        std::int16_t sMaxLevel = -1;
        c.m_Arrange(settings);
        // The limit is taken out of the settings, which get -1 in its place, and is set on the
        // navigator after Expand. For the case with limit 1 the sons of 0 and 5 are thus opened
        // first and the limit comes into force on a tree that is already deeper.
        std::swap(sMaxLevel, settings.m_sMaxLevel);
        auto pNav = Make(settings);
        // The cases with an empty list have no sons 0 and 5, and expanding them would fail the
        // assertion in Expand.
        if (settings.m_lRootSons > 5) {
            Expand(*pNav, {0, 5});
        }
        if (sMaxLevel > 0) {
            pNav->SetMaxLevel(sMaxLevel);
        }
        EXPECT_EQ(c.m_pResult, c.m_Act(*pNav));
        EXPECT_EQ(c.m_pCurrent, Current(*pNav));
        // Taking the reports here also empties them, so a case that expects a failed check does
        // not pass its text on to the next.
        EXPECT_EQ(c.m_pChecks, m_Checks.Take());
    }
}

// A walk from the first item with GoToNext meets the items in position order, and GoToPrevious
// from the last meets them backwards; every item is made once.
TEST_F(NavigatorTest, TheWalkAndThePositionsAgree) {
    CreatorSettings settings;
    settings.m_lRootSons = 40;
    // Sons whose number divides by 3 get three sons of their own, on the first two levels. Son 9
    // has sons 0 to 2, of which number 0 again has three; on the third level nothing has sons, so
    // the tree ends there.
    settings.m_SonsOf = [](const KrnNode* in_pParent, std::int32_t in_lNumber) {
        return in_pParent->Level() < 2 && in_lNumber % 3 == 0 ? 3 : 0;
    };
    auto pNav = Make(settings);
    Expand(*pNav, {0, 3, 9, 39});
    KrnContainer* pContainer = pNav->GetImp()->GetContainer();
    pContainer->SonByNumber(pContainer->SonByNumber(pContainer->GetRoot(), 9, nullptr), 0, nullptr)
        ->SetCollapsed(false);
    const std::int32_t lCount = pNav->GetNumberOfObjects();
    // 40 first-level sons, three below each of the four expanded ones, and three below "9/0" give
    // 55.
    EXPECT_EQ(40 + 4 * 3 + 3, lCount);
    // The second navigator works on the same tree but has its own place, so sending it to a
    // position does not disturb the walk that pNav is in the middle of.
    KrnDONav positions(*pNav, true);
    std::vector<std::string> forward;
    for (KrdDO* pDO = pNav->GoToFirst(); pDO; pDO = pNav->GoToNext()) {
        // Before the push, the number of names gathered is the position of the item just reached,
        // counted from 0.
        ASSERT_EQ(static_cast<std::int32_t>(forward.size()), pNav->GetAccumulatedWeight());
        positions.GoToPosition(static_cast<std::int32_t>(forward.size()));
        ASSERT_EQ(Name(pDO), Name(positions.GetCurrentDO()));
        forward.push_back(Name(pDO));
    }
    EXPECT_EQ(lCount, static_cast<std::int32_t>(forward.size()));
    std::vector<std::string> backward;
    for (KrdDO* pDO = pNav->GoToLast(); pDO; pDO = pNav->GoToPrevious()) {
        // Putting each name at the front turns the backward walk round, so both lists can be
        // compared as they are.
        backward.insert(backward.begin(), Name(pDO));
    }
    EXPECT_EQ(forward, backward);
    EXPECT_EQ("", m_Checks.Take());
}

// The filter kinds over each kind of data object.
TEST(NavigatorFilterTest, EachKindPassesItsObjects) {
    // Plain numbers are cast to the media type so that the rows can also build a medium of type 0,
    // which stands for one without a type.
    auto media = [](int in_lType, std::uint8_t in_Placement) {
        auto pMedia = std::make_unique<KrdMediaDO>();
        pMedia->SetMediaType(static_cast<KrdMediaType>(in_lType));
        pMedia->SetPlacement(in_Placement);
        return std::unique_ptr<KrdDO>(std::move(pMedia));
    };
    auto shelf = [](int in_lType) {
        auto pShelf = std::make_unique<KrdBookShelfDO>();
        pShelf->SetShelfType(static_cast<KrdShelfType>(in_lType));
        return std::unique_ptr<KrdDO>(std::move(pShelf));
    };
    auto binder = [](std::uint32_t in_lChildren) {
        auto pBinder = std::make_unique<KrdBinderDO>();
        pBinder->SetNumChildren(in_lChildren);
        return std::unique_ptr<KrdDO>(std::move(pBinder));
    };
    struct Row {
        const char* m_pName;
        std::unique_ptr<KrdDO> m_pDO;
        const char* m_pPasses;  // kinds 0 to 7, "1" passes
    };
    // Read down the columns: kinds 0 and 7 pass each object here, kind 1 typed media with
    // placement 1, 2, 5 or 6, kind 2 those with placement 3, and kind 3 both groups. Kind 4 leaves
    // out typed media with placement 3, kind 5 passes the binder that has children, and kind 6
    // leaves out the type-4 shelf. A null object passes no kind, not even 0.
    Row rows[] = {
        {"null", nullptr, "00000000"},
        {"plain", krn::testing::MakeItem("x"), "10001011"},
        {"media MC", media(5, 1), "11011011"},
        {"media ME", media(5, 2), "11011011"},
        {"media AMI", media(5, 3), "10110011"},
        {"media EMB", media(5, 4), "10001011"},
        {"media MB", media(5, 5), "11011011"},
        {"media MG", media(5, 6), "11011011"},
        {"media without type, MC", media(0, 1), "10001011"},
        {"media without type, AMI", media(0, 3), "10001011"},
        {"binder with children", binder(2), "10001111"},
        {"empty binder", binder(0), "10001011"},
        {"shelf type 4", shelf(4), "10001001"},
        {"shelf type 1", shelf(1), "10001011"},
    };
    for (const Row& row : rows) {
        std::string passes;
        for (std::int32_t lKind = 0; lKind <= 7; ++lKind) {
            passes += KrnImpDONav::PassesFilter(row.m_pDO.get(), lKind) ? "1" : "0";
        }
        EXPECT_EQ(row.m_pPasses, passes) << row.m_pName;
    }
}

// A creator double whose sons are bookshelves: son 0 of the root has shelf type 4, the others
// type 1; each shelf numbers two books.
class ShelfCreator : public TestCreator {
public:
    using TestCreator::TestCreator;

    KrnNode* CreateSon(KrnNode* in_pParent, std::int32_t in_lNumber,
                       KrnNode* in_pLeftBrother) override {
        // The base class makes the node first, and then its object is exchanged for a shelf. Nodes
        // below the first level keep the object the base gave them.
        KrnNode* pNode = TestCreator::CreateSon(in_pParent, in_lNumber, in_pLeftBrother);
        if (pNode && in_pParent->Level() == 0) {
            auto pShelf = std::make_unique<KrdBookShelfDO>();
            pShelf->SetName(u"shelf " + WidenText(std::to_string(in_lNumber)));
            pShelf->SetShelfType(in_lNumber == 0 ? KrdShelfType::kDefault : KrdShelfType::kUser);
            pNode->SetDO(std::move(pShelf));
        }
        return pNode;
    }
};

class ShelfFilterTest : public NavigatorTest {
protected:
    std::unique_ptr<KrnDONav> MakeShelves(bool in_bRootVisible) {
        CreatorSettings settings;
        settings.m_lRootSons = 4;
        settings.m_bRootVisible = in_bRootVisible;
        settings.m_SonsOf = [](const KrnNode* in_pParent, std::int32_t) {
            return in_pParent->Level() == 0 ? 2 : 0;
        };
        // The settings are captured by copy because the local ones end with this function, while
        // the fixture is reached through this and must outlive the maker's use.
        auto maker = [this, settings](KrnContainer& io_Container) {
            auto pCreator = std::make_unique<ShelfCreator>(io_Container, &m_Tower, settings);
            // The pointer is noted before ownership leaves with the return value.
            m_pCreator = pCreator.get();
            return pCreator;
        };
        return std::make_unique<KrnDONav>(std::make_unique<KrnImpDONav>(&m_Tower, maker));
    }
};

// Filter kind 6 hides the type-4 shelf that stands first: the count leaves it out, position 0
// is the second shelf and reads back as 0, the walk never meets the hidden shelf, and with the
// root shown position 0 is the root.
TEST_F(ShelfFilterTest, KindSixHidesTheTypeFourShelfThatStandsFirst) {
    auto pNav = MakeShelves(false);
    // Shelf 0 does not pass, so setting the filter answers shelf 1, the first that does.
    EXPECT_EQ("shelf 1", Name(pNav->SetFilterKind(6)));
    EXPECT_TRUE(pNav->IsFiltered());
    // Four shelves less the hidden one. Their books do not count, as no shelf is expanded.
    EXPECT_EQ(3, pNav->GetNumberOfObjects());
    for (std::int32_t lPosition = 0; lPosition < 3; ++lPosition) {
        pNav->GoToPosition(lPosition);
        EXPECT_EQ("shelf " + std::to_string(lPosition + 1), Name(pNav->GetCurrentDO()));
        EXPECT_EQ(lPosition, pNav->GetAccumulatedWeight());
    }
    // The clamp works on the filtered list: the last position is 2, not the 3 that shelf 3 has
    // among its brothers.
    pNav->GoToPosition(99);
    EXPECT_EQ("shelf 3", Name(pNav->GetCurrentDO()));
    EXPECT_EQ(2, pNav->GetAccumulatedWeight());
    std::vector<std::string> walk;
    for (KrdDO* pDO = pNav->GoToFirst(); pDO; pDO = pNav->GoToNext()) {
        walk.push_back(Name(pDO));
    }
    EXPECT_EQ((std::vector<std::string>{"shelf 1", "shelf 2", "shelf 3"}), walk);
    // At the end GoToNext answers null and stays on the last passing item.
    EXPECT_EQ("shelf 3", Name(pNav->GetCurrentDO()));
    std::vector<std::string> back;
    for (KrdDO* pDO = pNav->GoToLast(); pDO; pDO = pNav->GoToPrevious()) {
        back.push_back(Name(pDO));
    }
    EXPECT_EQ((std::vector<std::string>{"shelf 3", "shelf 2", "shelf 1"}), back);
    // The hidden shelf 0 still lies to the left of shelf 1. The backward walk must find that
    // nothing there passes and stay where it is, not stop on the hidden shelf.
    EXPECT_EQ("shelf 1", Name(pNav->GetCurrentDO()));

    auto pShown = MakeShelves(true);
    pShown->SetFilterKind(6);
    pShown->GoToPosition(0);
    EXPECT_EQ("root", PathOf(pShown->GetImp()->GetCurrentNode()));
    EXPECT_EQ(0, pShown->GetAccumulatedWeight());
    pShown->GoToPosition(1);
    EXPECT_EQ("shelf 1", Name(pShown->GetCurrentDO()));
    EXPECT_EQ(1, pShown->GetAccumulatedWeight());
    // The shown root counts along with the three shelves that pass, and its own place at position
    // 0 is not subject to the filter.
    EXPECT_EQ(4, pShown->GetNumberOfObjects());
    EXPECT_EQ("", m_Checks.Take());
}

// Settings belong to the shared tree: a second navigator sees them, and a keeper restores
// both after a walk over the first level.
TEST_F(NavigatorTest, SettingsAreSharedAndTheKeeperRestoresThem) {
    auto pNav = Make(SmallWalkTree());
    KrnDONav shared(*pNav, true);
    pNav->SetRootVisible(true);
    pNav->SetMaxLevel(3);
    EXPECT_TRUE(shared.IsRootVisible());
    EXPECT_TRUE(shared.GetRootVisible());
    {
        // The inner block sets the keeper's lifetime: the settings come back when it is destroyed
        // at the closing brace, which is why they are compared again right after it.
        KrnSettingsKeeper keeper(*shared.GetImp());
        keeper.WalkFirstLevel();
        // The keeper was built on the second navigator, yet pNav sees the change, because the walk
        // over the first level hides the root and limits the depth to 1 in the tree they share.
        EXPECT_FALSE(pNav->IsRootVisible());
        EXPECT_EQ(1, pNav->GetImp()->GetMaxLevel());
    }
    EXPECT_TRUE(pNav->IsRootVisible());
    EXPECT_EQ(3, pNav->GetImp()->GetMaxLevel());
    // A maximum level of 0 means no limit: the value reads back as 0 and the container reports
    // that it has none.
    pNav->SetMaxLevel(0);
    EXPECT_EQ(0, shared.GetImp()->GetMaxLevel());
    EXPECT_FALSE(pNav->GetImp()->GetContainer()->HasMaxLevel());
    EXPECT_EQ(0, pNav->GetFilterKind());
    EXPECT_EQ("", m_Checks.Take());
}

}  // namespace
