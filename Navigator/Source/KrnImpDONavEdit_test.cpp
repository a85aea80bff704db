// Editing, order and expansion of navigators over the small library of
// NavigatorLibraryFixture.h (the bookcase comes from the hierarchical bookcase source): sorting
// with the positions stored and one notice, the history list, moves between lists that keep
// the object when a write fails, exchanges, deletions and expansion to a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/KrnNodeCreator.h"
#include "Navigator/Source/NavigatorLibraryFixture.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "foundation/config/KruProduct.h"
#include "library/KrdBookDO.h"
#include "library/LibraryTreeTestSupport.h"
#include "platform/fs/File.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::MakeItem;
using krn::testing::NameOf;
using krn::testing::RecordingConnectable;
using quillora::testing::WinPath;

// Bookcase record IDs of the default bookcase.
constexpr std::uint32_t kBookcase = 1;
constexpr std::uint32_t kAlpha = 2;
constexpr std::uint32_t kBeta = 3;

// Counts the notices that reach the bookshelf list: a container of its own on that list, with
// a recorder as its one navigator.
class NoticeRecorder {
public:
    // On the bookshelf list ("shelves"), or on the book-activation list ("books").
    explicit NoticeRecorder(KrnControlTower* in_pTower, bool in_bBooks = false)
        : m_Recorder(in_bBooks ? "books" : "shelves", &m_Log),
          m_pContainer(std::make_unique<KrnContainer>(
              in_pTower, krn::testing::TestCreator::Maker(in_pTower, ListOf(in_bBooks)))) {
        m_pContainer->AddNavigator(&m_Recorder);
    }
    ~NoticeRecorder() { m_pContainer->RemoveNavigator(&m_Recorder); }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    std::string Take() { return std::exchange(m_Log, std::string()); }

private:
    static krn::testing::CreatorSettings ListOf(bool in_bBooks) {
        krn::testing::CreatorSettings settings;
        settings.m_bBooksAsRootNodes = in_bBooks;
        settings.m_bBookshelfList = !in_bBooks;
        return settings;
    }

    std::string m_Log;
    RecordingConnectable m_Recorder;
    std::unique_ptr<KrnContainer> m_pContainer;
};

class NavigatorEditTest : public krn::testing::NavigatorLibraryTest {
protected:
    std::unique_ptr<KrnDONav> MakeNav(int in_lType, const KrdDO* in_pRoot = nullptr,
                                      std::int16_t in_sMaxLevel = 0) {
        return std::make_unique<KrnDONav>(m_pTower.get(), in_lType, in_pRoot, nullptr,
                                          in_sMaxLevel);
    }

    // The first-level items of a navigator's tree as created, by name.
    static std::vector<std::string> FirstLevel(const KrnDONav& in_Nav) {
        std::vector<std::string> names;
        KrnNode* pRoot = in_Nav.GetImp()->GetContainer()->GetRoot();
        for (KrnNode* pNode = pRoot ? pRoot->GetLeftSon() : nullptr; pNode;
             pNode = pNode->GetRightBrother()) {
            names.push_back(NameOf(pNode));
        }
        return names;
    }

    static std::string Current(KrnDONav& io_Nav) {
        KrdDO* pDO = io_Nav.GetCurrentDO();
        return pDO ? NarrowText(pDO->GetName()) : "null";
    }

    // The children of a bookcase record in their stored order (IDs).
    std::vector<std::uint32_t> StoredChildren(std::uint32_t in_lParent) {
        ReleaseSampleFiles(WinPath(DataFolder()));
        return quillora::testing::ChildrenOf(
            quillora::testing::ReadTreeNodes(DataFolder() / "bookcase"), in_lParent);
    }

    // A bookcase of shelves under the root, named in this order (IDs 2, 3, ...), no books.
    void WriteShelves(const std::vector<std::u16string>& in_Names) {
        std::vector<SampleBookcaseNode> nodes = {{kBookcase, 0, 1,
                                                  static_cast<std::uint32_t>(in_Names.size()),
                                                  KrdDOType::kBookShelf, u"Bookcase", 0}};
        std::vector<krn::testing::ShelfType> types;
        for (std::uint32_t i = 0; i < in_Names.size(); ++i) {
            nodes.push_back({2 + i, kBookcase, 1 + i, 0, KrdDOType::kBookShelf, in_Names[i], 0});
            types.push_back({2 + i, 1});
        }
        ReleaseSampleFiles(WinPath(DataFolder()));
        WriteBookcase(nodes, types);
        ReleaseSampleFiles(WinPath(DataFolder()));
    }

    // A navigator over the children of a first-level shelf of the bookcase (type 8).
    std::unique_ptr<KrnDONav> ShelfNav(const std::string& in_Shelf) {
        std::unique_ptr<KrnDONav> pShelves = MakeNav(8, nullptr, 1);
        for (KrdDO* pDO = pShelves->GoToFirst(); pDO; pDO = pShelves->GoToNext()) {
            if (NarrowText(pDO->GetName()) == in_Shelf) {
                return MakeNav(8, pDO);
            }
        }
        ADD_FAILURE() << "no shelf " << in_Shelf;
        return nullptr;
    }

    static void StandOn(KrnDONav& io_Nav, const std::string& in_Name) {
        for (KrdDO* pDO = io_Nav.GoToFirst(); pDO; pDO = io_Nav.GoToNext()) {
            if (NarrowText(pDO->GetName()) == in_Name) {
                return;
            }
        }
        ADD_FAILURE() << "no item " << in_Name;
    }

    // Every created node in walk order with its state: "+" expanded, "-" collapsed.
    static std::vector<std::string> States(const KrnDONav& in_Nav) {
        std::vector<std::string> lines;
        KrnNode* pRoot = in_Nav.GetImp()->GetContainer()->GetRoot();
        for (KrnNode* pNode = pRoot ? pRoot->NextInTree() : nullptr; pNode;
             pNode = pNode->NextInTree()) {
            lines.push_back(std::string(2 * (pNode->Level() - 1), ' ') + NameOf(pNode) +
                            (pNode->IsCollapsed() ? "-" : "+"));
        }
        return lines;
    }

    // The bookcase table held open elsewhere with writing denied, as another program may hold
    // it: the navigators' sources then open it read-only and every write to it fails. (A
    // read-only attribute would not do: the table layer clears it when it opens a table.)
    std::unique_ptr<KrdTable> HoldBookcaseDenyingWrites() {
        ReleaseSampleFiles(WinPath(DataFolder()));
        std::unique_ptr<KrdTable> pHolder = KrdFactory().CreateTable(1);
        EXPECT_EQ(0, pHolder->Open(WinPath(DataFolder() / "bookcase"), 0, 0, 0, 0));
        return pHolder;
    }
};

TEST_F(NavigatorEditTest, SortStoresThePositionsAndSendsOneNotice) {
    struct Case {
        std::vector<std::u16string> m_Shelves;
        std::string m_StandOn;
        std::vector<std::string> m_Sorted;
        std::vector<std::uint32_t> m_StoredIds;
    };
    const Case cases[] = {
        {{u"B", u"A", u"C"}, "B", {"A", "B", "C"}, {3, 2, 4}},
        {{u"C", u"B", u"A"}, "A", {"A", "B", "C"}, {4, 3, 2}},
        {{u"A", u"B", u"C"}, "C", {"A", "B", "C"}, {2, 3, 4}},
        // Equal names keep their order (a stable sort): the first "B" is ID 2, the first "A" 3.
        {{u"B", u"A", u"B", u"A"}, "B", {"A", "A", "B", "B"}, {3, 5, 2, 4}},
        {{u"Only"}, "Only", {"Only"}, {2}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_StandOn + " of " + std::to_string(test.m_Shelves.size()));
        WriteShelves(test.m_Shelves);
        CheckCapture checks;
        NoticeRecorder notices(m_pTower.get());
        std::unique_ptr<KrnDONav> pNav = MakeNav(8, nullptr, 1);
        while (Current(*pNav) != test.m_StandOn) {
            ASSERT_TRUE(pNav->GoToNext());
        }
        KrdDO* pStoodOn = pNav->GetCurrentDO();
        const std::unique_ptr<KrdDO> pKept = pStoodOn->Clone();
        EXPECT_TRUE(pNav->Sort(true));
        EXPECT_EQ(test.m_Sorted, FirstLevel(*pNav));
        EXPECT_TRUE(pNav->GetCurrentDO()->IsSame(*pKept));
        EXPECT_EQ("shelves:4", notices.Take());
        EXPECT_EQ(test.m_StoredIds, StoredChildren(kBookcase));
        EXPECT_EQ("", checks.Take());
    }
}

TEST_F(NavigatorEditTest, TheHistoryListMovesAPresentObjectToTheFront) {
    CheckCapture checks;
    std::unique_ptr<KrnDONav> pHistory = MakeNav(KrnDONav::HistoryList);
    for (const char* pName : {"A", "B", "C"}) {
        ASSERT_TRUE(pHistory->InsertDO(MakeItem(pName).get(), true, true));
    }
    EXPECT_EQ((std::vector<std::string>{"C", "B", "A"}), FirstLevel(*pHistory));
    // Another navigator stands on the old occurrence of B; it goes, and B is at the front once.
    KrnDONav other(*pHistory, true);
    ASSERT_TRUE(other.GoToDO(MakeItem("B").get()));
    ASSERT_TRUE(pHistory->InsertDO(MakeItem("B").get(), true, true));
    EXPECT_EQ((std::vector<std::string>{"B", "C", "A"}), FirstLevel(*pHistory));
    EXPECT_EQ("B", Current(*pHistory));
    EXPECT_EQ(4, pHistory->GetImp()->GetContainer()->GetRoot()->GetAllocatedWeight());
    EXPECT_EQ("", checks.Take());

    // A list that checks duplicates without moving them refuses and stays as it was.
    std::unique_ptr<KrnDONav> pShelves = MakeNav(8, nullptr, 1);
    const std::vector<std::string> before = FirstLevel(*pShelves);
    KrnDONav finder(*pShelves, true);
    ASSERT_TRUE(finder.GoToNext());
    const std::unique_ptr<KrdDO> pPresent = finder.GetCurrentDO()->Clone();
    EXPECT_FALSE(pShelves->InsertDO(pPresent.get(), true, true));
    EXPECT_EQ(before, FirstLevel(*pShelves));
    EXPECT_EQ((std::vector<std::uint32_t>{2, 3, 4, 5}), StoredChildren(kBookcase));
    EXPECT_EQ("", checks.Take());
}

TEST_F(NavigatorEditTest, MovingAnObjectTheTargetHoldsAlreadyChangesNothing) {
    CheckCapture checks;
    std::unique_ptr<KrnDONav> pAlpha = ShelfNav("Alpha");
    StandOn(*pAlpha, "The Librarian's Handbook");
    std::unique_ptr<KrnDONav> pHistory = MakeNav(KrnDONav::HistoryList);
    ASSERT_TRUE(pHistory->InsertDO(pAlpha->GetCurrentDO(), true, false));
    EXPECT_FALSE(pAlpha->MoveCurrentTo(pHistory.get(), false, true));
    EXPECT_EQ((std::vector<std::string>{"The Librarian's Handbook", "Inner"}), FirstLevel(*pAlpha));
    EXPECT_EQ("The Librarian's Handbook", Current(*pAlpha));
    EXPECT_EQ(std::vector<std::string>{"The Librarian's Handbook"}, FirstLevel(*pHistory));
    EXPECT_EQ((std::vector<std::uint32_t>{6, 7}), StoredChildren(kAlpha));
    EXPECT_EQ("", checks.Take());
}

TEST_F(NavigatorEditTest, MovingABookBetweenShelvesWritesBothAndNotifiesOnce) {
    CheckCapture checks;
    std::unique_ptr<KrnDONav> pAlpha = ShelfNav("Alpha");
    std::unique_ptr<KrnDONav> pBeta = ShelfNav("Beta");
    StandOn(*pAlpha, "The Librarian's Handbook");
    NoticeRecorder notices(m_pTower.get());
    EXPECT_TRUE(pAlpha->MoveCurrentTo(pBeta.get(), false, true));
    EXPECT_EQ("shelves:4", notices.Take());
    EXPECT_EQ(std::vector<std::string>{"Inner"}, FirstLevel(*pAlpha));
    EXPECT_EQ((std::vector<std::string>{"Beta book", "The Librarian's Handbook"}),
              FirstLevel(*pBeta));
    EXPECT_EQ(std::vector<std::uint32_t>{7}, StoredChildren(kAlpha));
    const std::vector<std::uint32_t> beta = StoredChildren(kBeta);
    ASSERT_EQ(2u, beta.size());
    EXPECT_EQ(8u, beta[0]);
    EXPECT_EQ("", checks.Take());
}

// The bookcase cannot be written: every edit that writes to it answers false and the
// shelves keep what they held, shown and stored.
TEST_F(NavigatorEditTest, EditsWhoseWritesFailAnswerFalseAndKeepEverything) {
    std::unique_ptr<KrdTable> pHolder = HoldBookcaseDenyingWrites();
    CheckCapture checks;
    {
        std::unique_ptr<KrnDONav> pAlpha = ShelfNav("Alpha");
        std::unique_ptr<KrnDONav> pBeta = ShelfNav("Beta");
        StandOn(*pAlpha, "The Librarian's Handbook");
        EXPECT_FALSE(pAlpha->MoveCurrentTo(pBeta.get(), false, true));
        EXPECT_EQ("The Librarian's Handbook", Current(*pAlpha));
        EXPECT_FALSE(pBeta->AddAllFrom(pAlpha.get(), true));
        StandOn(*pAlpha, "Inner");
        EXPECT_FALSE(pAlpha->MoveCurrent(true));
        EXPECT_EQ("Inner", Current(*pAlpha));
        EXPECT_FALSE(pAlpha->Sort(true));
        EXPECT_EQ((std::vector<std::string>{"The Librarian's Handbook", "Inner"}),
                  FirstLevel(*pAlpha));
        EXPECT_EQ(std::vector<std::string>{"Beta book"}, FirstLevel(*pBeta));
    }
    // One refused insertion for the move, one for each of the two items added.
    EXPECT_EQ("pNewNode | pNewNode | pNewNode", checks.Take());
    pHolder.reset();
    EXPECT_EQ((std::vector<std::uint32_t>{6, 7}), StoredChildren(kAlpha));
    EXPECT_EQ(std::vector<std::uint32_t>{8}, StoredChildren(kBeta));
}

// A reference leaves a binder (writable) for a shelf that cannot be written: the shelf refuses
// it, so it stays in the binder.
TEST_F(NavigatorEditTest, AnObjectTheTargetRefusesStaysInItsSource) {
    std::unique_ptr<KrdTable> pHolder = HoldBookcaseDenyingWrites();
    CheckCapture checks;
    {
        std::unique_ptr<KrnDONav> pBinders = MakeNav(10, nullptr, 1);
        StandOn(*pBinders, "Herbs");
        std::unique_ptr<KrnDONav> pHerbs = MakeNav(10, pBinders->GetCurrentDO());
        ASSERT_EQ(std::vector<std::string>{"Handbook reference"}, FirstLevel(*pHerbs));
        StandOn(*pHerbs, "Handbook reference");
        std::unique_ptr<KrnDONav> pGamma = ShelfNav("Gamma");
        EXPECT_FALSE(pHerbs->MoveCurrentTo(pGamma.get(), false, true));
        EXPECT_EQ(std::vector<std::string>{"Handbook reference"}, FirstLevel(*pHerbs));
        EXPECT_TRUE(FirstLevel(*pGamma).empty());
    }
    EXPECT_EQ("pNewNode", checks.Take());
    pHolder.reset();
    ReleaseSampleFiles(WinPath(DataFolder()));
    EXPECT_EQ(std::vector<std::uint32_t>{3},
              quillora::testing::ChildrenOf(
                  quillora::testing::ReadTreeNodes(DataFolder() / "briefcase"), 2));
}

TEST_F(NavigatorEditTest, MovingAndDeletingKeepThePositionOnTheRightItem) {
    CheckCapture checks;
    std::unique_ptr<KrnDONav> pShelves = MakeNav(8);
    // The first item cannot move up; the second exchanges with it and keeps its object.
    ASSERT_EQ("Alpha", Current(*pShelves));
    EXPECT_FALSE(pShelves->MoveCurrent(true));
    StandOn(*pShelves, "Beta");
    EXPECT_TRUE(pShelves->MoveCurrent(true));
    EXPECT_EQ("Beta", Current(*pShelves));
    EXPECT_EQ((std::vector<std::string>{"Beta", "Alpha", "Gamma", "Delta"}), FirstLevel(*pShelves));
    EXPECT_EQ((std::vector<std::uint32_t>{3, 2, 4, 5}), StoredChildren(kBookcase));
    EXPECT_TRUE(pShelves->MoveCurrent(false));
    EXPECT_EQ((std::vector<std::uint32_t>{2, 3, 4, 5}), StoredChildren(kBookcase));
    // Deleting an item makes the previous one in walk order current: the last visible
    // descendant of its left brother.
    StandOn(*pShelves, "Alpha");
    ASSERT_TRUE(pShelves->ToggleCurrent());
    StandOn(*pShelves, "Beta");
    EXPECT_TRUE(pShelves->DeleteCurrent(true));
    EXPECT_EQ("Inner", Current(*pShelves));
    // The first item: the next one.
    StandOn(*pShelves, "Alpha");
    EXPECT_TRUE(pShelves->DeleteCurrent(true));
    EXPECT_EQ("Gamma", Current(*pShelves));
    EXPECT_EQ((std::vector<std::uint32_t>{4, 5}), StoredChildren(kBookcase));
    EXPECT_EQ("", checks.Take());
}

TEST_F(NavigatorEditTest, ExpandToLevelOpensTheLevelsAboveIt) {
    std::vector<SampleBookcaseNode> nodes = DefaultBookcase();
    nodes[6].m_lChildren = 1;  // "Inner" holds a shelf that holds a book
    nodes.push_back({10, 7, 1, 1, KrdDOType::kBookShelf, u"Deep", 0});
    nodes.push_back({11, 10, 1, 0, KrdDOType::kBook, u"Herbal", 2});
    ReleaseSampleFiles(WinPath(DataFolder()));
    WriteBookcase(nodes, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {7, 1}, {10, 1}});
    ReleaseSampleFiles(WinPath(DataFolder()));
    struct Case {
        std::int16_t m_sLevel;
        bool m_bRootVisible;
        std::vector<std::string> m_States;
    };
    const std::vector<std::string> untouched = {"Alpha-",       "  The Librarian's Handbook-",
                                                "  Inner-",     "Beta-",
                                                "  Beta book-", "Gamma-",
                                                "Delta-",       "  Gamma book-"};
    const Case cases[] = {
        {3,
         true,
         {"Alpha+", "  The Librarian's Handbook+", "  Inner+", "    Deep-", "Beta+", "  Beta book+",
          "Gamma+", "Delta+", "  Gamma book+"}},
        {11, false, untouched},
        {1, false, untouched},
        {-1, false, untouched},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_sLevel);
        CheckCapture checks;
        std::unique_ptr<KrnDONav> pShelves = MakeNav(8);
        ASSERT_EQ(untouched, States(*pShelves));
        pShelves->ExpandToLevel(test.m_sLevel);
        EXPECT_EQ(test.m_States, States(*pShelves));
        EXPECT_EQ(test.m_bRootVisible, pShelves->GetImp()->IsRootVisible());
        EXPECT_EQ("", checks.Take());
    }
}

// Type 14 lists the active books sorted, the product's primary book first whatever its name
// (its identifier compared without regard to case).
TEST_F(NavigatorEditTest, ThePrimaryBookSortsFirstInTheActiveBooks) {
    {
        std::unique_ptr<KrdTable> pTable = OpenTable(DataFolder() / "library.dbf");
        ASSERT_EQ(0, pTable->SeekUInt32(2, "ID", true));
        ASSERT_EQ(0, pTable->AssignByte("BOOKSTAT", 0));
        ASSERT_EQ(0, pTable->Flush());
    }
    struct Case {
        std::string m_PrimaryBook;
        std::vector<std::string> m_Expected;
    };
    const Case cases[] = {
        {"", {"Beta book", "The Librarian's Handbook"}},
        {"0-00-000001-x", {"The Librarian's Handbook", "Beta book"}},
        {"0-00-000002-7", {"Beta book", "The Librarian's Handbook"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_PrimaryBook);
        KruProduct::ResetForTest();
        // Without a product disk the program folder's settings name the primary book.
        WriteIni(m_Root / "Program" / "Product.ini",
                 "[ProductInformation]\nProduct=Alpha\nPrimaryBook=" + test.m_PrimaryBook + "\n");
        CheckCapture checks;
        std::unique_ptr<KrnDONav> pActive = MakeNav(KrnNavigatorType::kActiveBooks);
        EXPECT_EQ(test.m_Expected, FirstLevel(*pActive));
        // Sorting again keeps the order and stays on the item.
        StandOn(*pActive, test.m_Expected.back());
        EXPECT_TRUE(pActive->Sort(false));
        EXPECT_EQ(test.m_Expected, FirstLevel(*pActive));
        EXPECT_EQ(test.m_Expected.back(), Current(*pActive));
        EXPECT_EQ("", checks.Take());
    }
    KruProduct::ResetForTest();
}

TEST_F(NavigatorEditTest, AddingAllOfAShelfKeepsTheirOrderBehindTheCurrentItem) {
    CheckCapture checks;
    std::unique_ptr<KrnDONav> pAlpha = ShelfNav("Alpha");
    std::unique_ptr<KrnDONav> pBeta = ShelfNav("Beta");
    NoticeRecorder notices(m_pTower.get());
    EXPECT_TRUE(pBeta->AddAllFrom(pAlpha.get(), true));
    EXPECT_EQ("shelves:4", notices.Take());
    EXPECT_EQ((std::vector<std::string>{"Beta book", "The Librarian's Handbook", "Inner"}),
              FirstLevel(*pBeta));
    EXPECT_EQ("Inner", Current(*pBeta));
    EXPECT_EQ(3u, StoredChildren(kBeta).size());
    EXPECT_EQ((std::vector<std::uint32_t>{6, 7}), StoredChildren(kAlpha));
    EXPECT_EQ("", checks.Take());
}

// Pruning keeps in the tree only what passes the filter; it is a view: the records of what
// it drops stay in the bookcase.
TEST_F(NavigatorEditTest, PruningDropsNodesButNoRecords) {
    CheckCapture checks;
    std::unique_ptr<KrnDONav> pShelves = MakeNav(9);
    ASSERT_EQ((std::vector<std::string>{"Alpha", "Delta"}), FirstLevel(*pShelves));
    pShelves->SetFilterKind(6);
    pShelves->PruneAndExpand();
    EXPECT_EQ((std::vector<std::string>{"Alpha+", "  The Librarian's Handbook+"}),
              States(*pShelves));
    EXPECT_EQ("Alpha", Current(*pShelves));
    EXPECT_EQ((std::vector<std::uint32_t>{2, 3, 4, 5}), StoredChildren(kBookcase));
    EXPECT_EQ(std::vector<std::uint32_t>{9}, StoredChildren(5));
    EXPECT_EQ("", checks.Take());
}

// A book taken off the active books whose inactive status cannot be written (a full disk)
// stays active, and so does its node; with room again it goes, its node with it.
TEST_F(NavigatorEditTest, AnActiveBookWhoseStatusCannotBeWrittenKeepsItsNode) {
    std::unique_ptr<KrnDONav> pActive = MakeNav(KrnNavigatorType::kActiveBooks);
    const std::vector<std::string> before = FirstLevel(*pActive);
    ASSERT_EQ(1, std::count(before.begin(), before.end(), "The Librarian's Handbook"));
    StandOn(*pActive, "The Librarian's Handbook");
    {
        CheckCapture checks;
        plat::fs::File::FailWritesAfterForTesting(0);
        const bool bDeleted = pActive->DeleteCurrent(false);
        plat::fs::File::FailWritesAfterForTesting(-1);
        EXPECT_FALSE(bDeleted);
        EXPECT_NE("", checks.Take());
    }
    EXPECT_EQ(before, FirstLevel(*pActive));
    CheckCapture checks;
    StandOn(*pActive, "The Librarian's Handbook");
    EXPECT_TRUE(pActive->DeleteCurrent(false));
    const std::vector<std::string> after = FirstLevel(*pActive);
    EXPECT_EQ(0, std::count(after.begin(), after.end(), "The Librarian's Handbook"));
    EXPECT_EQ("", checks.Take());
}

// Deleting with notification: the library's books as kind 5, the active books as kind 4, and
// type 19, which belongs to no list, reports and sends nothing.
TEST_F(NavigatorEditTest, DeletionsNotifyByTheListsType) {
    struct Case {
        int m_lType;
        std::string m_Notices;
        std::string m_Checks;
    };
    const Case cases[] = {{16, "books:5", ""}, {14, "books:4", ""}, {19, "", "0"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_lType);
        std::unique_ptr<KrnDONav> pBooks = MakeNav(test.m_lType);
        StandOn(*pBooks, "The Librarian's Handbook");
        NoticeRecorder notices(m_pTower.get(), true);
        CheckCapture checks;
        EXPECT_TRUE(pBooks->DeleteCurrent(true));
        EXPECT_EQ(test.m_Checks, checks.Take());
        EXPECT_EQ(test.m_Notices, notices.Take());
    }
}

TEST_F(NavigatorEditTest, CommittingBooksWritesPendingStatusesAndNotifiesOnce) {
    CheckCapture checks;
    std::unique_ptr<KrnDONav> pBooks = MakeNav(16);
    StandOn(*pBooks, "Beta book");
    auto* pBook = dynamic_cast<KrdBookDO*>(pBooks->GetCurrentDO());
    ASSERT_TRUE(pBook);
    ASSERT_TRUE(pBook->RequestStatus(KrdBookDO::kStatusActive));
    NoticeRecorder notices(m_pTower.get(), true);
    EXPECT_TRUE(pBooks->CommitBooks());
    EXPECT_EQ(0, StoredStatus(2));
    EXPECT_EQ("books:4", notices.Take());
    // Nothing is pending any more.
    EXPECT_FALSE(pBooks->CommitBooks());
    EXPECT_EQ("", notices.Take());
    EXPECT_EQ("", checks.Take());
}

// Collapsing everything keeps the current item's ancestors open (the current node itself
// closes); toggling the first item opens it again, and an item inside a collapsed one is hidden.
TEST_F(NavigatorEditTest, CollapseAllKeepsThePathToTheCurrentItemOpen) {
    CheckCapture checks;
    std::unique_ptr<KrnDONav> pShelves = MakeNav(8);
    pShelves->ExpandToLevel(3);
    StandOn(*pShelves, "Inner");
    pShelves->CollapseAll();
    EXPECT_EQ(
        (std::vector<std::string>{"Alpha+", "  The Librarian's Handbook-", "  Inner-", "Beta-",
                                  "  Beta book+", "Gamma-", "Delta-", "  Gamma book+"}),
        States(*pShelves));
    EXPECT_FALSE(pShelves->IsCurrentHidden());
    KrnDONav first(*pShelves, true);
    first.GoToFirst();
    // Both ways the answer is that the item has sons.
    EXPECT_TRUE(first.ToggleCurrent());
    EXPECT_TRUE(pShelves->IsCurrentHidden());
    EXPECT_TRUE(first.ToggleCurrent());
    EXPECT_FALSE(pShelves->IsCurrentHidden());
    EXPECT_EQ("", checks.Take());
}

}  // namespace
