// The navigator facade: the neutral results and reports without an implementation, navigators
// sharing a tree (and the last one freeing it), Disconnect, and navigators over a small library
// (shelves from the hierarchical bookcase source): sharing, filter kind 6 with a type-4 shelf,
// and a reload that makes again exactly the nodes of a saved path.
#include "Navigator/Source/KrnDONav.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnCurrentLocation.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/NavigatorLibraryFixture.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "datamodel/KrdDOType.h"
#include "library/KrdLibrary.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::CreatorSettings;
using krn::testing::NameOf;
using krn::testing::PathOf;
using krn::testing::TestCreator;

// Turns a possibly null object into text, so that a missing object and a wrong one can both be
// compared as plain strings; "null" stands for no object.
std::string DONavName(const KrdDO* in_pDO) {
    return in_pDO ? NarrowText(in_pDO->GetName()) : "null";
}

// Every operation of a navigator without implementation: its neutral result and the check it
// reports (none for GetLocationDO, CreateMediaDOForBook, ExpandToLevel and GetType).
TEST(NavigatorFacadeTest, WithoutImplementationEveryOperationIsNeutral) {
    // Declared before the navigators so that it outlives them: the destructor of a navigator
    // without implementation reports "m_pImp" too, after the last comparison below.
    CheckCapture checks;
    KrnDONav nav{std::unique_ptr<KrnImpDONav>{}};
    KrnDONav other{std::unique_ptr<KrnImpDONav>{}};
    // A real object for the calls that take one, so that a neutral result comes from the missing
    // implementation and not from a null argument.
    auto item = krn::testing::MakeItem("x");
    // This and the next helper bring every return type to text, which lets one table hold all the
    // cases.
    auto b = [](bool in_b) { return std::string(in_b ? "true" : "false"); };
    // The 64-bit parameter takes the signed 32-bit counts as well as the unsigned one of
    // GetResultCount without changing a value.
    auto n = [](std::int64_t in_l) { return std::to_string(in_l); };
    // Targets for the two count calls; their contents are not compared, just the results and the
    // reports.
    std::uint32_t lFound = 0;
    std::uint32_t lTotal = 0;
    // One row of the table: the call, its result as text ("-" for a call that returns nothing) and
    // the text of the failed check, empty where the operation stays silent.
    struct Case {
        const char* m_pName;
        std::function<std::string()> m_Call;
        const char* m_pResult;
        const char* m_pReport;
    };
    // The lambdas capture by reference and run later, in table order, on the same navigator.
    // Disconnect stands among them and changes nothing for the rows after it, which still expect
    // their reports.
    const Case cases[] = {
        {"GetCurrentDO", [&] { return DONavName(nav.GetCurrentDO()); }, "null", "false"},
        {"GoToNext", [&] { return DONavName(nav.GoToNext()); }, "null", "false"},
        {"GoToPrevious", [&] { return DONavName(nav.GoToPrevious()); }, "null", "false"},
        {"GoToFirst", [&] { return DONavName(nav.GoToFirst()); }, "null", "false"},
        {"GoToLast", [&] { return DONavName(nav.GoToLast()); }, "null", "false"},
        {"CommitBooks", [&] { return b(nav.CommitBooks()); }, "false", "m_pImp"},
        {"SetScrollingRange",
         [&] {
             // Nothing comes back from a void call, so the fixed "-" matches by itself and the row
             // really tests the report.
             nav.SetScrollingRange(5);
             return std::string("-");
         },
         "-", "m_pImp"},
        {"GetNumberOfObjects", [&] { return n(nav.GetNumberOfObjects()); }, "0", "m_pImp"},
        {"ScrollTo", [&] { return b(nav.ScrollTo(3)); }, "true", "m_pImp"},
        {"GetScrollPosition", [&] { return n(nav.GetScrollPosition()); }, "0", "m_pImp"},
        {"GetLocationDO", [&] { return DONavName(nav.GetLocationDO()); }, "null", ""},
        {"GetResultCount", [&] { return n(nav.GetResultCount(nullptr)); }, "0", "m_pImp"},
        {"ToggleCurrent", [&] { return b(nav.ToggleCurrent()); }, "false", "m_pImp"},
        {"SetLocationFrom", [&] { return DONavName(nav.SetLocationFrom(&other)); }, "null",
         "m_pImp"},
        {"Disconnect",
         [&] {
             // Here Disconnect does report, because there is no implementation to empty; on a
             // navigator that has one it is silent, even when called twice (see
             // UnsharedNavigatorsAndDisconnect).
             nav.Disconnect();
             return std::string("-");
         },
         "-", "m_pImp"},
        {"GoToParent", [&] { return DONavName(nav.GoToParent()); }, "null", "m_pImp"},
        {"HasParent", [&] { return b(nav.HasParent()); }, "false", "m_pImp"},
        {"GoToLeftBrother", [&] { return DONavName(nav.GoToLeftBrother()); }, "null", "false"},
        {"GoToRightBrother", [&] { return DONavName(nav.GoToRightBrother()); }, "null", "m_pImp"},
        {"HasLeftBrother", [&] { return b(nav.HasLeftBrother()); }, "false", "m_pImp"},
        {"HasRightBrother", [&] { return b(nav.HasRightBrother()); }, "false", "m_pImp"},
        {"GoToLeftSon", [&] { return DONavName(nav.GoToLeftSon()); }, "null", "false"},
        {"GoToBrotherNumber", [&] { return DONavName(nav.GoToBrotherNumber(2)); }, "null", "false"},
        {"GetNumberAmongBrothers", [&] { return n(nav.GetNumberAmongBrothers()); }, "0", "false"},
        {"GetNumberOfBrothers", [&] { return n(nav.GetNumberOfBrothers()); }, "1", "false"},
        {"GetCurrentLevel", [&] { return n(nav.GetCurrentLevel()); }, "0", "false"},
        {"SetMaxLevel",
         [&] {
             nav.SetMaxLevel(2);
             return std::string("-");
         },
         "-", "false"},
        {"SetRootVisible",
         [&] {
             nav.SetRootVisible(true);
             return std::string("-");
         },
         "-", "m_pImp"},
        {"IsRootVisible", [&] { return b(nav.IsRootVisible()); }, "false", "m_pImp"},
        {"GetRootVisible", [&] { return b(nav.GetRootVisible()); }, "false", "m_pImp"},
        {"GetType", [&] { return n(nav.GetType()); }, "1", ""},
        {"SetFilterKind", [&] { return DONavName(nav.SetFilterKind(6)); }, "null", "m_pImp"},
        {"GetFilterKind", [&] { return n(nav.GetFilterKind()); }, "0", "m_pImp"},
        {"IsFiltered", [&] { return b(nav.IsFiltered()); }, "false", "m_pImp"},
        {"GoToPosition", [&] { return b(nav.GoToPosition(4)); }, "true", "m_pImp"},
        {"GetAccumulatedWeight", [&] { return n(nav.GetAccumulatedWeight()); }, "0", "m_pImp"},
        {"IsEmpty", [&] { return b(nav.IsEmpty()); }, "true", "false"},
        {"IsAtSameLocation", [&] { return b(nav.IsAtSameLocation(&other)); }, "false", "m_pImp"},
        {"IsAtOtherLocation", [&] { return b(nav.IsAtOtherLocation(&other)); }, "false", "m_pImp"},
        {"InsertDO", [&] { return b(nav.InsertDO(item.get(), true, true)); }, "false", "false"},
        {"AddAllFrom", [&] { return b(nav.AddAllFrom(&other, true)); }, "false", "false"},
        {"MoveCurrentTo", [&] { return b(nav.MoveCurrentTo(&other, false, true)); }, "false",
         "false"},
        {"SwapCurrentWith", [&] { return b(nav.SwapCurrentWith(&other)); }, "false", "false"},
        {"MoveCurrent", [&] { return b(nav.MoveCurrent(true)); }, "false", "m_pImp"},
        {"DeleteCurrent", [&] { return b(nav.DeleteCurrent(true)); }, "false", "m_pImp"},
        {"Sort", [&] { return b(nav.Sort(true)); }, "false", "m_pImp"},
        {"GetSortKey", [&] { return n(nav.GetSortKey()); }, "0", "false"},
        {"SetSortKey", [&] { return b(nav.SetSortKey(2)); }, "false", "false"},
        {"SaveCurrent", [&] { return b(nav.SaveCurrent()); }, "false", "m_pImp"},
        {"SetCheckDuplicates",
         [&] {
             nav.SetCheckDuplicates(true);
             return std::string("-");
         },
         "-", "false"},
        {"SetHistoryListSize", [&] { return b(nav.SetHistoryListSize(5)); }, "false", "m_pImp"},
        {"GoToDO", [&] { return b(nav.GoToDO(item.get())); }, "false", "m_pImp"},
        {"GoToLocation",
         [&] {
             nav.GoToLocation(u"key");
             return std::string("-");
         },
         "-", "m_pImp"},
        {"ContainsDO", [&] { return b(nav.ContainsDO(item.get())); }, "false", "m_pImp"},
        {"ContainsDOOf", [&] { return b(nav.ContainsDOOf(&other)); }, "false", "m_pImp"},
        {"CollapseAll",
         [&] {
             nav.CollapseAll();
             return std::string("-");
         },
         "-", "m_pImp"},
        {"SetAllCollapsed",
         [&] {
             nav.SetAllCollapsed(true);
             return std::string("-");
         },
         "-", "m_pImp"},
        {"ExpandToLevel",
         [&] {
             // A void call that is also silent, so this row shows no more than that the call
             // returns without a report.
             nav.ExpandToLevel(3);
             return std::string("-");
         },
         "-", ""},
        {"IsCurrentHidden", [&] { return b(nav.IsCurrentHidden()); }, "false", "m_pImp"},
        {"PruneAndExpand",
         [&] {
             nav.PruneAndExpand();
             return std::string("-");
         },
         "-", "false"},
        {"Rebuild",
         [&] {
             nav.Rebuild();
             return std::string("-");
         },
         "-", "m_pImp"},
        {"ReleaseAllNodes", [&] { return b(nav.ReleaseAllNodes()); }, "false", "false"},
        {"AreAllSonsValid", [&] { return b(nav.AreAllSonsValid()); }, "false", "m_pImp"},
        {"NotifyChanged", [&] { return b(nav.NotifyChanged()); }, "false", "m_pImp"},
        {"NotifyRemoved", [&] { return b(nav.NotifyRemoved()); }, "false", "m_pImp"},
        {"NotifyBookActivation", [&] { return b(nav.NotifyBookActivation()); }, "false", "m_pImp"},
        {"NotifyBinderChange", [&] { return b(nav.NotifyBinderChange(true)); }, "false", "m_pImp"},
        {"ApplyQuery", [&] { return b(nav.ApplyQuery(nullptr, &lFound, &lTotal)); }, "false",
         "m_pImp"},
        {"GetSupplierCounts",
         [&] {
             nav.GetSupplierCounts(&lFound, &lTotal);
             return std::string("-");
         },
         "-", "m_pImp"},
        {"IsCurrentNodeApproximate", [&] { return b(nav.IsCurrentNodeApproximate()); }, "false",
         "m_pImp"},
        {"IsCurrentAmiMedia", [&] { return b(nav.IsCurrentAmiMedia()); }, "false", "false"},
        {"IsCurrentPlacedMedia", [&] { return b(nav.IsCurrentPlacedMedia()); }, "false", "false"},
        {"IsCurrentMediaInLoadedBook", [&] { return b(nav.IsCurrentMediaInLoadedBook()); }, "false",
         "m_pImp"},
        {"CreateMediaDOForBook",
         [&] { return DONavName(nav.CreateMediaDOForBook(item.get(), nullptr).get()); }, "null",
         ""},
        {"GoToMediaDO", [&] { return b(nav.GoToMediaDO(item.get(), nullptr)); }, "false", "m_pImp"},
        {"CreateMediaSiblingsNav",
         [&] { return std::string(nav.CreateMediaSiblingsNav(true) ? "nav" : "null"); }, "null",
         "false"},
    };
    for (const Case& c : cases) {
        // The call has to run before the reports are read. The expected C string is compared with
        // a std::string, hence by content and not by address.
        EXPECT_EQ(c.m_pResult, c.m_Call()) << c.m_pName;
        // Each operation may report at most once. Being an assertion, it ends the test at the
        // first row that breaks this, before later rows add to the confusion.
        ASSERT_LE(checks.Reports().size(), 1u) << c.m_pName;
        // Silent operations leave the list empty, and front() on an empty vector is undefined.
        if (!checks.Reports().empty()) {
            EXPECT_EQ("Navigator\\Source\\KrnDONav", checks.Reports().front().m_Unit) << c.m_pName;
        }
        // Take comes last because it empties the capture: the unit is read from the report before
        // it, and the next row starts from zero reports.
        EXPECT_EQ(c.m_pReport, checks.Take()) << c.m_pName;
    }
}

// Runs navigators over a tree from TestCreator instead of a library's data, so that the number of
// sons and their names ("item 000004" at position 4) are known in advance.
class NavigatorSharingTest : public ::testing::Test {
protected:
    NavigatorSharingTest() : m_Tower(&m_Library) {}

    // Makes a navigator with a new tree on each call, through the constructor that takes a
    // finished implementation. Two navigators on one tree come from the sharing constructor
    // instead, never from calling this twice.
    std::unique_ptr<KrnDONav> Make(std::int32_t in_lSons = 10) {
        CreatorSettings settings;
        settings.m_lRootSons = in_lSons;
        return std::make_unique<KrnDONav>(std::make_unique<KrnImpDONav>(
            &m_Tower, TestCreator::Maker(&m_Tower, settings, &m_pCreator)));
    }

    // The order of the members matters: the tower is constructed with the library's address, so
    // the library comes first and is destroyed after it.
    KrdLibrary m_Library;
    KrnControlTower m_Tower;
    TestCreator* m_pCreator = nullptr;
    // A member, so it outlives the navigators that are locals of the tests and also takes in what
    // their destructors report.
    CheckCapture m_Checks;
};

// A shared navigator starts where the other stands, then moves on its own; either may go
// first and the other keeps working; the last one frees the tree (AddressSanitizer checks
// that the nodes went with it).
TEST_F(NavigatorSharingTest, SharedNavigatorsWalkOneTreeEachFromItsOwnPlace) {
    // The tree must survive whichever navigator goes first, the one that made it or the one that
    // joined it, so the whole scenario runs once for each order.
    for (bool bFirstGoesFirst : {true, false}) {
        SCOPED_TRACE(bFirstGoesFirst);
        auto pFirst = Make();
        // Positions count from 0, so 4 is the fifth son, "item 000004". Moving off the first son
        // shows that the sharing constructor copies the position and does not start afresh.
        pFirst->GoToPosition(4);
        auto pSecond = std::make_unique<KrnDONav>(*pFirst, true);
        // A plain pointer that does not count as a reference. It stays usable after one navigator
        // goes because the other still holds the tree; after the last reset it must not be
        // touched.
        KrnContainer* pContainer = pFirst->GetImp()->GetContainer();
        EXPECT_EQ(pContainer, pSecond->GetImp()->GetContainer());
        EXPECT_EQ(2, pContainer->GetReferenceCount());
        EXPECT_EQ("item 000004", DONavName(pSecond->GetCurrentDO()));
        EXPECT_TRUE(pFirst->IsAtSameLocation(pSecond.get()));
        // Moves the second navigator from 4 to 5; the first must still answer 4, since the tree is
        // common but the position is not.
        pSecond->GoToNext();
        EXPECT_EQ("item 000004", DONavName(pFirst->GetCurrentDO()));
        EXPECT_EQ("item 000005", DONavName(pSecond->GetCurrentDO()));
        EXPECT_TRUE(pFirst->IsAtOtherLocation(pSecond.get()));
        // Brings the first navigator from 4 to 5 and answers the object at the new place. Both now
        // stand on the same node, which the steps after the reset rely on.
        EXPECT_EQ("item 000005", DONavName(pFirst->SetLocationFrom(pSecond.get())));
        // Five items (0 to 4) come before this one, so the weight equals the position that
        // GoToPosition would take.
        EXPECT_EQ(5, pFirst->GetAccumulatedWeight());
        // References to the two unique_ptrs, so that the resets below act on the originals and not
        // on copies.
        std::unique_ptr<KrnDONav>& pGone = bFirstGoesFirst ? pFirst : pSecond;
        std::unique_ptr<KrnDONav>& pStays = bFirstGoesFirst ? pSecond : pFirst;
        pGone.reset();
        EXPECT_EQ(1, pContainer->GetReferenceCount());
        // The result is the same in both rounds because both navigators stood on item 5 before one
        // of them went.
        EXPECT_EQ("item 000006", DONavName(pStays->GoToNext()));
        EXPECT_EQ(10, pStays->GetNumberOfObjects());
        pStays->GoToPosition(9);
        EXPECT_EQ("item 000009", DONavName(pStays->GetCurrentDO()));
        // The last reference goes here, and the nodes with it; pContainer dangles from this point
        // on.
        pStays.reset();
        EXPECT_EQ("", m_Checks.Take());
    }
}

// A navigator built without sharing has a tree of its own over the same root object, starting
// on its root; after Disconnect a navigator answers neutrally without reports, and the tree
// goes with the last navigator still on it.
TEST_F(NavigatorSharingTest, UnsharedNavigatorsAndDisconnect) {
    auto pFirst = Make();
    pFirst->GoToPosition(3);
    // The first navigator stands at 3, yet this one starts on the root: without sharing, the
    // position is not taken over, just the kind of tree.
    KrnDONav own(*pFirst, false);
    EXPECT_NE(pFirst->GetImp()->GetContainer(), own.GetImp()->GetContainer());
    EXPECT_EQ("root", PathOf(own.GetImp()->GetCurrentNode()));
    EXPECT_EQ(pFirst->GetType(), own.GetType());
    EXPECT_FALSE(pFirst->IsAtSameLocation(&own));
    // A position on another tree cannot be taken over. The answer is null and the first navigator
    // stays at 3, as the navigator shared from it below confirms with "item 000003".
    EXPECT_EQ("null", DONavName(pFirst->SetLocationFrom(&own)));

    // Has to be made before the Disconnect: it holds the tree alive and takes its position from
    // the first navigator while that still has one.
    KrnDONav shared(*pFirst, true);
    pFirst->Disconnect();
    EXPECT_EQ(nullptr, pFirst->GetCurrentDO());
    EXPECT_TRUE(pFirst->IsEmpty());
    EXPECT_EQ(1, pFirst->GetType());
    EXPECT_EQ(0, pFirst->GetNumberOfObjects());
    EXPECT_TRUE(pFirst->GoToPosition(2));
    // A disconnected navigator counts as being elsewhere, so this is true; without an
    // implementation the same question is answered false.
    EXPECT_TRUE(pFirst->IsAtOtherLocation(&shared));
    // A second Disconnect finds nothing left to let go of and must pass without a report.
    pFirst->Disconnect();
    EXPECT_EQ("", m_Checks.Take());
    // The shared one still works on the tree; a navigator made from a disconnected one is empty.
    EXPECT_EQ("item 000003", DONavName(shared.GetCurrentDO()));
    // Sharing with a disconnected navigator gives an equally empty one: there is no tree to join,
    // and this is not reported.
    KrnDONav fromEmpty(*pFirst, true);
    EXPECT_EQ(nullptr, fromEmpty.GetCurrentDO());
    EXPECT_EQ(1, fromEmpty.GetType());
    EXPECT_EQ("", m_Checks.Take());
    // A second navigator without implementation is reported as such.
    KrnDONav none{std::unique_ptr<KrnImpDONav>{}};
    // Here the asking navigator is in order and the other one is at fault, which has its own check
    // name. The three calls leave two reports, joined by " | " in the text taken below.
    EXPECT_FALSE(shared.IsAtSameLocation(&none));
    EXPECT_FALSE(shared.IsAtOtherLocation(nullptr));
    EXPECT_FALSE(shared.ContainsDOOf(nullptr));
    EXPECT_EQ("pImpSecondNav | pImpSecondNav", m_Checks.Take());
}

// Navigators over the small library.
class LibraryNavigatorTest : public krn::testing::NavigatorLibraryTest {
protected:
    // The null root object means the library level, and no query-type object is given; a maximum
    // level of 0 sets no limit.
    std::unique_ptr<KrnDONav> MakeNav(int in_lType, std::int16_t in_sMaxLevel = 0) {
        return std::make_unique<KrnDONav>(m_pTower.get(), in_lType, nullptr, nullptr, in_sMaxLevel);
    }

    // Lists the names in walking order, indented by two blanks for each level, with the root's
    // sons at level 0. It moves the navigator, which is left on the last object, because a
    // GoToNext that answers null keeps the position.
    static std::vector<std::string> Walk(KrnDONav& io_Nav) {
        std::vector<std::string> names;
        for (KrdDO* pDO = io_Nav.GoToFirst(); pDO; pDO = io_Nav.GoToNext()) {
            // The level belongs to the current position, so it is read before the loop moves on.
            names.push_back(std::string(2 * io_Nav.GetCurrentLevel(), ' ') + DONavName(pDO));
        }
        return names;
    }
};

// Shared navigators over the bookcase: the same objects, positions that agree with the walk,
// and the tree with its data sources freed by the last navigator whichever goes first.
TEST_F(LibraryNavigatorTest, SharedNavigatorsOverTheBookcase) {
    CheckCapture checks;
    for (bool bFirstGoesFirst : {true, false}) {
        auto pFirst = MakeNav(8);
        const std::vector<std::string> expected = {"Alpha",       "  The Librarian's Handbook",
                                                   "  Inner",     "Beta",
                                                   "  Beta book", "Gamma",
                                                   "Delta",       "  Gamma book"};
        // Shares the tree before the shelves are opened. The walk through this navigator then
        // shows that the collapsed state belongs to the common nodes and not to a navigator.
        auto pSecond = std::make_unique<KrnDONav>(*pFirst, true);
        // The shelves stand collapsed: expand each to walk into it.
        KrnContainer* pContainer = pFirst->GetImp()->GetContainer();
        for (KrnNode* pShelf = pContainer->GetRoot()->GetLeftSon(); pShelf;
             pShelf = pShelf->GetRightBrother()) {
            pShelf->SetCollapsed(false);
        }
        EXPECT_EQ(expected, Walk(*pSecond));
        // Four shelves at the top and four entries below them; the empty Gamma shelf counts as
        // one.
        EXPECT_EQ(8, pFirst->GetNumberOfObjects());
        // Goes from position to object and back: GetAccumulatedWeight must return the number that
        // GoToPosition was given, for shelves and their contents alike.
        for (std::int32_t lPosition = 0; lPosition < 8; ++lPosition) {
            pFirst->GoToPosition(lPosition);
            const std::string& name = expected[static_cast<std::size_t>(lPosition)];
            // Strips the level indentation: "  Beta book" has its first other character at index
            // 2, which leaves "Beta book".
            EXPECT_EQ(name.substr(name.find_first_not_of(' ')), DONavName(pFirst->GetCurrentDO()));
            EXPECT_EQ(lPosition, pFirst->GetAccumulatedWeight());
        }
        EXPECT_EQ("Gamma book", DONavName(pSecond->GetCurrentDO()));  // where its walk ended
        (bFirstGoesFirst ? pFirst : pSecond).reset();
        auto& pStays = bFirstGoesFirst ? pSecond : pFirst;
        EXPECT_EQ("Alpha", DONavName(pStays->GoToFirst()));
        // Brother numbers count from 0, so 1 is the second shelf. Contents of Alpha lie between
        // the two in the walk but are not brothers.
        EXPECT_EQ("Beta", DONavName(pStays->GoToBrotherNumber(1)));
        pStays.reset();
    }
    EXPECT_EQ("", checks.Take());
}

// The sons of a sorted list's root pass the node's validity test as the creator made them; two
// sons out of their order fail it; a tree without sons is valid.
TEST_F(LibraryNavigatorTest, TheRootsSonsAreCheckedInOrder) {
    CheckCapture checks;
    auto pNav = MakeNav(16);  // the loaded books, by name
    EXPECT_TRUE(pNav->AreAllSonsValid());
    EXPECT_EQ("", checks.Take());
    KrnNode* pFirst = pNav->GetImp()->GetContainer()->GetRoot()->GetLeftSon();
    // The swap needs two sons, and a null pointer here would crash the test instead of failing it.
    ASSERT_TRUE(pFirst && pFirst->GetRightBrother());
    KrnNode* pSecond = pFirst->GetRightBrother();
    // Reads from the inside out: the first node gives up its object, the second takes it and hands
    // back its own, which goes to the first. The nodes keep their numbers, so it is the order of
    // the objects that becomes wrong. Running it twice restores the start.
    const auto swapObjects = [&] { pFirst->SetDO(pSecond->SetDO(pFirst->SetDO(nullptr))); };
    swapObjects();  // the two books out of their order
    // The capture is not read again until the end of the test, where it must be empty: a wrong
    // order makes the answer false without a report.
    EXPECT_FALSE(pNav->AreAllSonsValid());
    swapObjects();
    EXPECT_TRUE(pNav->AreAllSonsValid());

    KrnDONav empty(m_pTower.get(), 22, nullptr, nullptr, 0);
    EXPECT_TRUE(empty.AreAllSonsValid());
    EXPECT_EQ("", checks.Take());
}

// Filter kind 6 over a bookcase whose first shelf has shelf type 4: the count and the positions
// leave that shelf out, and the walk never meets it.
TEST_F(LibraryNavigatorTest, KindSixLeavesOutTheTypeFourShelf) {
    // In each row the second value is the first value of the parent's row, the third the place
    // among the brothers and the fourth the number of sons. The short list gives the shelf types
    // by row: {2, 4} makes Delta, the first shelf, the one of type 4.
    WriteBookcase(
        {
            {1, 0, 1, 3, KrdDOType::kBookShelf, u"Bookcase", 0},
            {2, 1, 1, 1, KrdDOType::kBookShelf, u"Delta", 0},
            {3, 1, 2, 1, KrdDOType::kBookShelf, u"Alpha", 0},
            {4, 1, 3, 0, KrdDOType::kBookShelf, u"Beta", 0},
            {5, 2, 1, 0, KrdDOType::kBook, u"Gamma", 3},
            {6, 3, 1, 0, KrdDOType::kBook, u"Handbook", 1},
        },
        {{2, 4}, {3, 1}, {4, 1}});
    CheckCapture checks;
    // With this level limit the walk lists the shelves and none of the books, so the counts and
    // positions below are those of shelves: three before the filter.
    auto pNav = MakeNav(8, 1);
    EXPECT_EQ((std::vector<std::string>{"Delta", "Alpha", "Beta"}), Walk(*pNav));
    EXPECT_EQ(3, pNav->GetNumberOfObjects());
    // Stands on Delta on purpose, the very shelf the filter is about to hide.
    pNav->GoToFirst();
    // The current shelf is hidden now: the next one is the answer.
    EXPECT_EQ("Alpha", DONavName(pNav->SetFilterKind(6)));
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta"}), Walk(*pNav));
    EXPECT_EQ(2, pNav->GetNumberOfObjects());
    // The hidden shelf takes up no position: 0 is now Alpha, which was 1 before the filter, and
    // Beta moves from 2 to 1.
    pNav->GoToPosition(0);
    EXPECT_EQ("Alpha", DONavName(pNav->GetCurrentDO()));
    EXPECT_EQ(0, pNav->GetAccumulatedWeight());
    pNav->GoToPosition(1);
    EXPECT_EQ("Beta", DONavName(pNav->GetCurrentDO()));
    EXPECT_EQ(1, pNav->GetAccumulatedWeight());
    // A position past the end stops at the last visible shelf; with two left, 7 ends on Beta.
    pNav->GoToPosition(7);
    EXPECT_EQ("Beta", DONavName(pNav->GetCurrentDO()));
    EXPECT_EQ("Beta", DONavName(pNav->GoToLast()));
    EXPECT_EQ("Alpha", DONavName(pNav->GoToPrevious()));
    // Delta still lies before Alpha in the tree but is hidden, so there is nothing to go back to.
    // The answer is null and the position stays on Alpha.
    EXPECT_EQ("null", DONavName(pNav->GoToPrevious()));
    EXPECT_EQ("Alpha", DONavName(pNav->GetCurrentDO()));
    // Leaving kind 6 shows the shelf again.
    EXPECT_EQ("Alpha", DONavName(pNav->SetFilterKind(0)));
    EXPECT_EQ(3, pNav->GetNumberOfObjects());
    EXPECT_EQ("", checks.Take());
}

// A reload (kind 9) of the bookcase: each navigator's position is saved as a path, every node
// below the root goes, and reading the position walks the path again (a shelf's sons are
// counted by place: they come back together).
TEST_F(LibraryNavigatorTest, AReloadOfTheBookcaseKeepsEveryPosition) {
    // Alpha is empty and Beta, the second shelf, holds the three books, so the saved path has to
    // lead through a shelf that is not the first.
    WriteBookcase(
        {
            {1, 0, 1, 2, KrdDOType::kBookShelf, u"Bookcase", 0},
            {2, 1, 1, 0, KrdDOType::kBookShelf, u"Alpha", 0},
            {3, 1, 2, 3, KrdDOType::kBookShelf, u"Beta", 0},
            {4, 3, 1, 0, KrdDOType::kBook, u"Handbook", 1},
            {5, 3, 2, 0, KrdDOType::kBook, u"Herbal", 2},
            {6, 3, 3, 0, KrdDOType::kBook, u"Gamma", 3},
        },
        {{2, 1}, {3, 1}});
    CheckCapture checks;
    auto pNav = MakeNav(8);
    KrnContainer* pContainer = pNav->GetImp()->GetContainer();
    pNav->GoToFirst();
    pNav->GoToRightBrother();
    // Shelves start collapsed, so Beta is opened before the navigator steps down to its books.
    pNav->GetImp()->GetCurrentNode()->SetCollapsed(false);
    pNav->GoToLeftSon();
    pNav->GoToBrotherNumber(2);
    EXPECT_EQ("Gamma book", DONavName(pNav->GetCurrentDO()));
    // The path gives the number at each level, counted from 0: shelf 1 is Beta, and book 2 in it
    // is the third.
    EXPECT_EQ("1/2", PathOf(pNav->GetImp()->GetCurrentNode()));
    // Starts on the Gamma book like its source and then goes to Alpha, so that two navigators on
    // one tree have different positions to save.
    KrnDONav atAlpha(*pNav, true);
    atAlpha.GoToFirst();

    // The container is asked only when the navigator answers false; one of the two has to release
    // the nodes for the rest to mean anything.
    ASSERT_TRUE(pNav->ReleaseAllNodes() || pContainer->ReleaseAllNodes());
    EXPECT_EQ(0u, Nodes(*pContainer).size());
    // The nodes are gone, so the position now exists as a saved path alone; it has to be there
    // before the next line reads the object.
    ASSERT_TRUE(pNav->GetImp()->GetCurrentLocation()->GetSavedLocation());
    // Not a plain read: with the nodes gone, this call makes those on the path again, which the
    // listing below then shows.
    EXPECT_EQ("Gamma book", DONavName(pNav->GetCurrentDO()));
    // Shelves count their sons by place, so the brothers on the path come back with it.
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta", "  The Librarian's Handbook",
                                        "  Beta book", "  Gamma book"}),
              Listing(*pContainer));
    // Alpha, Beta and the first two books come before it, which makes 4, the same as in a tree
    // that was never released.
    EXPECT_EQ(4, pNav->GetAccumulatedWeight());
    // The second navigator finds its own place again, unaffected by the first one's return to the
    // Gamma book.
    EXPECT_EQ("Alpha", DONavName(atAlpha.GetCurrentDO()));
    EXPECT_EQ("", checks.Take());
}

}  // namespace
