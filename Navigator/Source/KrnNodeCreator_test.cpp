// The node creator over a small library written through the table classes: three books of
// stored status 0, 1 and 2, a bookcase with shelves of every shelf type 1 to 4, and a
// briefcase with one binder. What each navigator type lists, rebuilds that keep the nodes,
// edits that write through (and a refused one that keeps its node), the history list's bound,
// trimming of a large tree, the rule that decides approximate scrolling, the marks that media
// objects take by type (section titles, the book's name under a medium) and the chain of a
// media object's ancestors.
#include "Navigator/Source/KrnNodeCreator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/NavigatorLibraryFixture.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDSListCursor.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruNormalise.h"
#include "library/BookTestSupport.h"
#include "library/KrdBookDO.h"
#include "library/LibraryTreeTestSupport.h"
#include "library/testsupport/SampleContent.h"
#include "library/testsupport/SampleLibrary.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdQLMediaDO.h"
#include "storage/tables/KrdBriefCaseTable.h"
#include "storage/tables/KrdTreeTable.h"

namespace {

namespace fs = std::filesystem;
using krn::testing::CheckCapture;
using krn::testing::MakeItem;
using krn::testing::NameOf;
using quillora::testing::SampleBookTest;
using quillora::testing::WinPath;

// A media object of the tests, held by a book or by none: it may have a parent, keeps the
// secondary text it is given, and describes a media-table record that no book item shows.
class TestMedia : public KrdMediaDO {
public:
    TestMedia(KrdDSFactory* in_pOwner, const wstring& in_Name, bool in_bHasParent = false)
        : KrdMediaDO(in_pOwner), m_bHasParent(in_bHasParent) {
        SetName(in_Name);
    }
    std::unique_ptr<KrdDO> Clone() const override { return std::make_unique<TestMedia>(*this); }
    std::unique_ptr<KrdDO> GetParent() const override {
        return m_bHasParent ? std::make_unique<TestMedia>(GetOwner(), u"Parent") : nullptr;
    }
    bool SetSecondaryText(const wstring& in_Text) override {
        m_Secondary = in_Text;
        return true;
    }
    std::uint32_t GetMediaDBID() const override { return 999; }

    bool m_bHasParent;
    wstring m_Secondary;
};

// Whether the node's object is a media object shown with its section: "1", else "0".
std::string MarkOf(const KrnNode* in_pNode) {
    const auto* pMedia = dynamic_cast<const KrdMediaDO*>(in_pNode->GetDO());
    return pMedia && pMedia->IsNumberedTitles() ? "1" : "0";
}

// The library of NavigatorLibraryFixture.h, with the marks of its media nodes.
class NodeCreatorTest : public krn::testing::NavigatorLibraryTest {
protected:
    // The marks of every created node below the root in depth-first order (MarkOf).
    static std::string Marks(const KrnContainer& in_Container) {
        std::string marks;
        for (KrnNode* pNode : Nodes(in_Container)) {
            marks += MarkOf(pNode);
        }
        return marks;
    }
};

TEST_F(NodeCreatorTest, EachTypeListsWhatItsSourceShows) {
    struct Case {
        int m_lType;
        std::vector<std::string> m_Expected;
    };
    const Case cases[] = {
        // Every shelf, with the two upper levels merged; a book's entry shows its title.
        {8,
         {"Alpha", "  The Librarian's Handbook", "  Inner", "Beta", "  Beta book", "Gamma", "Delta",
          "  Gamma book"}},
        // Only shelves of type 1 and 4, at either level.
        {9, {"Alpha", "  The Librarian's Handbook", "Delta", "  Gamma book"}},
        {10, {"Herbs", "  Handbook reference"}},
        // Only the book of stored status 0.
        {14, {"The Librarian's Handbook"}},
        // The history list starts empty.
        {15, {}},
        // Books of stored status 0 and 1, not the one being removed (2).
        {16, {"The Librarian's Handbook", "Beta book"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_lType);
        CheckCapture checks;
        std::unique_ptr<KrnContainer> pContainer = MakeContainer(test.m_lType);
        ASSERT_TRUE(pContainer->GetRoot());
        EXPECT_EQ(test.m_Expected, Listing(*pContainer));
        EXPECT_EQ("", checks.Take());
    }
}

TEST_F(NodeCreatorTest, ARebuildFromAnUnchangedSourceKeepsEveryNode) {
    for (int lType : {8, 9, 10, 16}) {
        SCOPED_TRACE(lType);
        CheckCapture checks;
        std::unique_ptr<KrnContainer> pContainer = MakeContainer(lType);
        const std::vector<KrnNode*> before = Nodes(*pContainer);
        const std::vector<std::string> listing = Listing(*pContainer);
        ASSERT_FALSE(before.empty());
        EXPECT_TRUE(pContainer->OnChange(4, nullptr));
        EXPECT_EQ(before, Nodes(*pContainer));
        EXPECT_EQ(listing, Listing(*pContainer));
        EXPECT_EQ("", checks.Take());
    }
}

TEST_F(NodeCreatorTest, ARebuildDropsOnlyWhatLeftTheSource) {
    std::unique_ptr<KrnContainer> pContainer = MakeContainer(16);
    KrnNode* pKept = Find(*pContainer, "The Librarian's Handbook");
    ASSERT_TRUE(pKept);
    {
        std::unique_ptr<KrdTable> pTable = OpenTable(DataFolder() / "library.dbf");
        ASSERT_EQ(0, pTable->SeekUInt32(2, "ID", true));
        ASSERT_EQ(0, pTable->AssignByte("BOOKSTAT", 4));
        ASSERT_EQ(0, pTable->Flush());
    }
    pContainer->GetCreator()->Rebuild(false, true);
    EXPECT_EQ(std::vector<std::string>{"The Librarian's Handbook"}, Listing(*pContainer));
    EXPECT_EQ(pKept, Find(*pContainer, "The Librarian's Handbook"));
    EXPECT_EQ(2, pContainer->GetRoot()->GetAllocatedWeight());
}

TEST_F(NodeCreatorTest, ATypeAboveTheLastReportsAndShowsNothing) {
    CheckCapture checks;
    std::unique_ptr<KrnContainer> pContainer = MakeContainer(37);
    ASSERT_EQ(1u, checks.Reports().size());
    EXPECT_EQ("0", checks.Reports()[0].m_Expression);
    EXPECT_EQ("Navigator\\Source\\KrnNodeCreator", checks.Reports()[0].m_Unit);
    checks.Take();
    EXPECT_TRUE(Listing(*pContainer).empty());
    EXPECT_TRUE(pContainer->IsEmpty());
}

// The behaviour flags each type starts with, as the navigator's table of types gives them:
// B books as root nodes, T trims nodes, A auto-expands, S suppliers list, H bookshelf list,
// N annotation list, D binder list, W writes to the source, O sorted, M moves duplicates,
// E expands the second level, c checks no duplicates. Built without a root object; the types
// that need one (or a query-type object) report that and keep their flags.
TEST_F(NodeCreatorTest, EachTypeStartsWithTheFlagsOfItsRow) {
    const char* const kFlags[] = {"BTA",  "BT",   "BT",   "BST",  "ST", "T",   "ST",  "BST",
                                  "HWE",  "HWE",  "DWE",  "NDWE", "BS", "BST", "BOW", "M",
                                  "BOW",  "BOWN", "BOWN", "BO",   "ST", "ST",  "",    "Wc",
                                  "NW",   "NWE",  "NW",   "NW",   "NW", "NW",  "NW",  "BTNW",
                                  "BTAN", "D",    "DW",   "DW",   "W"};
    static_assert(std::size(kFlags) == KrnNavigatorType::kLast + 1);
    for (int lType = 0; lType <= KrnNavigatorType::kLast; ++lType) {
        SCOPED_TRACE(lType);
        CheckCapture checks;
        std::unique_ptr<KrnContainer> pContainer = MakeContainer(lType);
        const KrnNodeCreator& creator = *pContainer->GetCreator();
        std::string flags;
        const std::pair<char, bool> kSet[] = {{'B', creator.HasBooksAsRootNodes()},
                                              {'T', creator.TrimsNodes()},
                                              {'A', creator.AutoExpands()},
                                              {'S', creator.UsesListOfSuppliers()},
                                              {'H', creator.UsesBookshelfList()},
                                              {'N', creator.UsesAnnotationList()},
                                              {'D', creator.UsesBinderList()},
                                              {'W', creator.WritesToSource()},
                                              {'O', creator.IsSorted()},
                                              {'M', creator.MovesDuplicates()},
                                              {'E', creator.ExpandsSecondLevel()},
                                              {'c', !creator.ChecksDuplicates()}};
        for (const auto& [cFlag, bSet] : kSet) {
            if (bSet) {
                flags += cFlag;
            }
        }
        std::string expected = kFlags[lType];
        std::sort(expected.begin(), expected.end());
        std::sort(flags.begin(), flags.end());
        EXPECT_EQ(expected, flags);
        checks.Take();
    }
}

// A shelf or binder navigator merges the second level only without a root object; a book's
// packets (type 25) always do.
TEST_F(NodeCreatorTest, TheSecondLevelIsMergedByTypeAndRoot) {
    CheckCapture checks;
    std::unique_ptr<KrnContainer> pShelves = MakeContainer(KrnNavigatorType::kShelves);
    KrnNode* pShelf = Find(*pShelves, "Alpha");
    ASSERT_TRUE(pShelf);
    std::unique_ptr<KrnContainer> pBinders = MakeContainer(KrnNavigatorType::kBinders);
    KrnNode* pBinder = Find(*pBinders, "Herbs");
    ASSERT_TRUE(pBinder);
    const struct {
        int m_lType;
        const KrdDO* m_pRoot;
        bool m_bExpected;
    } kCases[] = {
        {KrnNavigatorType::kShelves, nullptr, true},
        {KrnNavigatorType::kShelves, pShelf->GetDO(), false},
        {KrnNavigatorType::kBinders, nullptr, true},
        {KrnNavigatorType::kBinders, pBinder->GetDO(), false},
        {KrnNavigatorType::kBookPackets, nullptr, true},
        {KrnNavigatorType::kBookPackets, pShelf->GetDO(), true},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.m_lType);
        std::unique_ptr<KrnContainer> pContainer = MakeContainer(test.m_lType, test.m_pRoot);
        EXPECT_EQ(test.m_bExpected, pContainer->GetCreator()->ExpandsSecondLevel());
    }
    checks.Take();
}

TEST_F(NodeCreatorTest, RemovingFromTheUsersShelvesDeletesTheRecords) {
    CheckCapture checks;
    std::unique_ptr<KrnContainer> pContainer = MakeContainer(9);
    // Delta stands second among the shown shelves but fourth in the bookcase: the record that
    // goes must be Delta's (with its book), never the hidden Beta standing second there.
    KrnNode* pDelta = Find(*pContainer, "Delta");
    ASSERT_TRUE(pDelta);
    EXPECT_TRUE(pContainer->RemoveNode(pDelta));
    EXPECT_EQ((std::vector<std::string>{"Alpha", "  The Librarian's Handbook"}),
              Listing(*pContainer));
    const auto nodes = quillora::testing::ReadTreeNodes(DataFolder() / "bookcase");
    EXPECT_EQ(0u, nodes.count(5));
    EXPECT_EQ(0u, nodes.count(9));
    EXPECT_EQ(1u, nodes.count(3));
    EXPECT_EQ((std::vector<std::uint32_t>{2, 3, 4}), quillora::testing::ChildrenOf(nodes, 1));
    EXPECT_EQ("", checks.Take());
}

TEST_F(NodeCreatorTest, ARefusedRemovalKeepsTheNodeAndFails) {
    std::unique_ptr<KrnContainer> pShown = MakeContainer(9);
    std::unique_ptr<KrnContainer> pOther = MakeContainer(8);
    // The other view takes the book off Delta first; this view still shows it.
    ASSERT_TRUE(pOther->RemoveNode(Find(*pOther, "Gamma book")));
    KrnNode* pStale = Find(*pShown, "Gamma book");
    ASSERT_TRUE(pStale);
    CheckCapture checks;
    EXPECT_FALSE(pShown->RemoveNode(pStale));
    EXPECT_EQ("bChildDeleted", checks.Take());
    EXPECT_EQ(pStale, Find(*pShown, "Gamma book"));
    const auto nodes = quillora::testing::ReadTreeNodes(DataFolder() / "bookcase");
    EXPECT_EQ(8u, nodes.size());
}

TEST_F(NodeCreatorTest, ARefusedShelfRemovalKeepsTheShelfWithItsBooks) {
    std::unique_ptr<KrnContainer> pShown = MakeContainer(9);
    std::unique_ptr<KrnContainer> pOther = MakeContainer(8);
    ASSERT_TRUE(pOther->RemoveNode(Find(*pOther, "Delta")));
    CheckCapture checks;
    EXPECT_FALSE(pShown->RemoveNode(Find(*pShown, "Delta")));
    EXPECT_EQ("bChildDeleted", checks.Take());
    EXPECT_EQ((std::vector<std::string>{"Alpha", "  The Librarian's Handbook", "Delta"}),
              Listing(*pShown));
}

TEST_F(NodeCreatorTest, InsertingOnAShelfWritesTheRecordAfterTheGivenOne) {
    CheckCapture checks;
    std::unique_ptr<KrnContainer> pContainer = MakeContainer(9);
    KrnNode* pHandbook = Find(*pContainer, "The Librarian's Handbook");
    ASSERT_TRUE(pHandbook);
    KrdBookShelfDO shelf;
    shelf.SetName(u"New shelf");
    KrnNode* pNew = pContainer->InsertNodeFor(pHandbook, &shelf);
    ASSERT_TRUE(pNew);
    EXPECT_EQ(pHandbook, pNew->GetLeftBrother());
    EXPECT_EQ((std::vector<std::string>{"Alpha", "  The Librarian's Handbook", "  New shelf",
                                        "Delta", "  Gamma book"}),
              Listing(*pContainer));
    const auto nodes = quillora::testing::ReadTreeNodes(DataFolder() / "bookcase");
    const std::vector<std::uint32_t> alpha = quillora::testing::ChildrenOf(nodes, 2);
    ASSERT_EQ(3u, alpha.size());
    EXPECT_EQ(6u, alpha[0]);
    EXPECT_EQ(7u, alpha[2]);
    EXPECT_EQ("", checks.Take());
}

TEST_F(NodeCreatorTest, BookEditsWriteTheStatusByType) {
    CheckCapture checks;
    {
        // Type 14 takes a book off by storing status 1, and back on with status 0.
        std::unique_ptr<KrnContainer> pActive = MakeContainer(14);
        KrnNode* pBook = Find(*pActive, "The Librarian's Handbook");
        ASSERT_TRUE(pBook);
        std::unique_ptr<KrdDO> pRecord = pBook->GetDO()->Clone();
        EXPECT_TRUE(pActive->RemoveNode(pBook));
        EXPECT_EQ(1, StoredStatus(1));
        EXPECT_TRUE(Listing(*pActive).empty());
        KrnNode* pBack = pActive->InsertNodeFor(pActive->GetRoot(), pRecord.get());
        ASSERT_TRUE(pBack);
        EXPECT_EQ(0, StoredStatus(1));
        EXPECT_EQ(std::vector<std::string>{"The Librarian's Handbook"}, Listing(*pActive));
    }
    {
        // Type 16 only marks the book for removal: nothing is stored.
        std::unique_ptr<KrnContainer> pBooks = MakeContainer(16);
        KrnNode* pBeta = Find(*pBooks, "Beta book");
        ASSERT_TRUE(pBeta);
        EXPECT_TRUE(pBooks->RemoveNode(pBeta));
        EXPECT_EQ(1, StoredStatus(2));
        EXPECT_EQ(0, StoredStatus(1));
        EXPECT_EQ(std::vector<std::string>{"The Librarian's Handbook"}, Listing(*pBooks));
    }
    EXPECT_EQ("", checks.Take());
}

TEST_F(NodeCreatorTest, TheHistoryListKeepsItsSizeAndOneRoot) {
    CheckCapture checks;
    std::unique_ptr<KrnContainer> pHistory = MakeContainer(15);
    for (int lIndex = 0; lIndex < 60; ++lIndex) {
        std::unique_ptr<KrdDO> pItem = MakeItem(krn::testing::ItemName(lIndex));
        ASSERT_TRUE(pHistory->InsertNodeFor(pHistory->GetRoot(), pItem.get()));
        EXPECT_EQ(std::min(lIndex + 2, 51), pHistory->GetRoot()->GetAllocatedWeight());
    }
    // The newest first; the oldest went.
    EXPECT_EQ(krn::testing::ItemName(59), NameOf(pHistory->GetRoot()->GetLeftSon()));
    EXPECT_EQ(krn::testing::ItemName(10), NameOf(pHistory->GetRoot()->GetRightSon()));
    EXPECT_TRUE(pHistory->SetHistoryListSize(5));
    EXPECT_EQ(6, pHistory->GetRoot()->GetAllocatedWeight());
    EXPECT_EQ(krn::testing::ItemName(55), NameOf(pHistory->GetRoot()->GetRightSon()));
    EXPECT_EQ("", checks.Take());
    EXPECT_FALSE(pHistory->SetHistoryListSize(0));
    EXPECT_EQ("in_sHistoryListSize > 0", checks.Take());
    std::unique_ptr<KrnContainer> pShelves = MakeContainer(8);
    EXPECT_FALSE(pShelves->SetHistoryListSize(5));
    EXPECT_EQ("GetType() == KrnDONav::HistoryList", checks.Take());
}

TEST_F(NodeCreatorTest, NewMediaNodesTakeTheMarksOfTheirType) {
    // Four media nodes made after the sons the type lists: the second "Same" is linked in
    // before the first (its right neighbour), "Other" after them, "Lone" last. The marks read
    // in node order.
    struct Case {
        int m_lType;
        std::string m_Marks;
    };
    const Case cases[] = {
        // Every annotation listed across a book's articles shows its section.
        {24, "1111"},
        {25, "1111"},
        {26, "1111"},
        // Search results and binder lists: only neighbours with equal titles.
        {3, "1100"},
        {4, "1100"},
        {6, "1100"},
        {10, "1100"},
        {11, "1100"},
        {34, "1100"},
        // No marks.
        {8, "0000"},
        {16, "0000"},
        {27, "0000"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_lType);
        CheckCapture checks;
        std::unique_ptr<KrnContainer> pContainer = MakeContainer(test.m_lType);
        KrnNodeCreator* pCreator = pContainer->GetCreator();
        KrnNode* pRoot = pContainer->GetRoot();
        ASSERT_TRUE(pRoot);
        KrnNode* pStart = pRoot->GetRightSon();
        const std::int32_t lFirst = pRoot->GetNumberOfChildren();
        auto make = [&](std::int32_t in_lNumber, KrnNode* in_pLeft, const wstring& in_Name) {
            return pCreator->MakeNode(pRoot, in_lNumber, in_pLeft,
                                      std::make_unique<TestMedia>(nullptr, in_Name));
        };
        KrnNode* pFirstSame = make(lFirst, pStart, u"Same");
        ASSERT_TRUE(pFirstSame);
        KrnNode* pSecondSame = make(lFirst, pStart, u"Same");
        ASSERT_TRUE(pSecondSame);
        ASSERT_EQ(pFirstSame, pSecondSame->GetRightBrother());
        KrnNode* pOther = make(lFirst + 2, pFirstSame, u"Other");
        ASSERT_TRUE(make(lFirst + 3, pOther, u"Lone"));
        std::string marks;
        for (KrnNode* pNode = pSecondSame; pNode; pNode = pNode->GetRightBrother()) {
            marks += MarkOf(pNode);
        }
        EXPECT_EQ(test.m_Marks, marks);
        EXPECT_EQ("", checks.Take());
    }
}

TEST_F(NodeCreatorTest, ItemsUnderAMediumShowTheirSectionAndTheirBook) {
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    const wstring bookName = pBook->GetDisplayName();
    ASSERT_FALSE(bookName.empty());
    // The navigator's root: the media-table record of a picture of the book.
    KrdMediaDBDO record;
    ASSERT_TRUE(record.AttachMediaDO(TestMedia(pBook.get(), u"Picture")));
    struct Case {
        int m_lType;
        // What the items "Article" (with a parent) and "Top" (without) are shown as.
        std::vector<std::string> m_Shown;
        bool m_bPrepared;
    };
    const Case cases[] = {
        {20, {"Article", "Picture"}, true},
        {21, {"Article", "Picture"}, true},
        {16, {"Article", "Top"}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_lType);
        CheckCapture checks;
        std::unique_ptr<KrnContainer> pContainer = MakeContainer(test.m_lType, &record);
        KrnNodeCreator* pCreator = pContainer->GetCreator();
        KrnNode* pRoot = pContainer->GetRoot();
        ASSERT_TRUE(pRoot);
        KrnNode* pArticle = pCreator->MakeNode(
            pRoot, 0, nullptr, std::make_unique<TestMedia>(pBook.get(), u"Article", true));
        KrnNode* pTop = pCreator->MakeNode(pRoot, 1, pArticle,
                                           std::make_unique<TestMedia>(pBook.get(), u"Top"));
        ASSERT_TRUE(pArticle && pTop);
        EXPECT_EQ(test.m_Shown, (std::vector<std::string>{NameOf(pArticle), NameOf(pTop)}));
        for (KrnNode* pNode : {pArticle, pTop}) {
            const auto* pMedia = dynamic_cast<const TestMedia*>(pNode->GetDO());
            ASSERT_TRUE(pMedia);
            EXPECT_EQ(test.m_bPrepared, pMedia->IsNumberedTitles()) << NameOf(pNode);
            EXPECT_EQ(test.m_bPrepared ? bookName : wstring(), pMedia->m_Secondary)
                << NameOf(pNode);
        }
        EXPECT_EQ("", checks.Take());
        if (!test.m_bPrepared) {
            continue;
        }
        // The list's own medium is copied, never marked itself.
        const auto* pValue = dynamic_cast<const KrdMediaDO*>(
            pCreator->GetSuppliersList() ? pCreator->GetSuppliersList()->GetValueDO() : nullptr);
        ASSERT_TRUE(pValue);
        EXPECT_FALSE(pValue->IsNumberedTitles());
        // An object that is no media object is reported and shown as it is.
        KrnNode* pPlain = pCreator->MakeNode(pRoot, 2, pTop, MakeItem("plain"));
        EXPECT_EQ("plain", NameOf(pPlain));
        EXPECT_EQ("false", checks.Take());
    }
}

// The binder "Herbs" also holds three web pages, two of them titled alike.
class BinderMarksTest : public NodeCreatorTest {
protected:
    std::vector<BriefcaseRecord> BriefcaseRecords() const override {
        return {{1, 0, 1, 1, KrdDOType::kBinder, 0, u"Briefcase"},
                {2, 1, 1, 4, KrdDOType::kBinder, 0, u"Herbs"},
                {3, 2, 1, 0, KrdDOType::kBook, 1, u"Handbook reference"},
                {4, 2, 2, 0, KrdDOType::kUrlMedia, 0, u"Mint"},
                {5, 2, 3, 0, KrdDOType::kUrlMedia, 0, u"Mint"},
                {6, 2, 4, 0, KrdDOType::kUrlMedia, 0, u"Sage"}};
    }
};

TEST_F(BinderMarksTest, EqualTitlesInABinderShowTheirSectionsAndKeepThemOverARebuild) {
    CheckCapture checks;
    std::unique_ptr<KrnContainer> pContainer = MakeContainer(10);
    ASSERT_EQ(
        (std::vector<std::string>{"Herbs", "  Handbook reference", "  Mint", "  Mint", "  Sage"}),
        Listing(*pContainer));
    EXPECT_EQ("00110", Marks(*pContainer));
    // The kept nodes take fresh objects, which show as the old ones did.
    const std::vector<KrnNode*> before = Nodes(*pContainer);
    const KrdDO* pOldMint = before[2]->GetDO();
    EXPECT_TRUE(pContainer->OnChange(4, nullptr));
    ASSERT_EQ(before, Nodes(*pContainer));
    EXPECT_NE(pOldMint, before[2]->GetDO());
    EXPECT_EQ("00110", Marks(*pContainer));
    EXPECT_EQ("", checks.Take());
}

// The sample library with its books loaded: the installed book's tree is its root item,
// "Introduction" under it and "Details" under that; two annotations are on the introduction.
class LoadedBookTest : public NodeCreatorTest {
protected:
    void SetUp() override {
        NodeCreatorTest::SetUp();
        {
            std::unique_ptr<KrdTable> pTree = OpenTable(BookFolder() / "tree.dbf");
            ASSERT_EQ(0, pTree->SeekUInt32(2, "ID", true));
            ASSERT_EQ(0, pTree->AssignUInt32("NUMCHILD", 1));
            const wstring name = u"Details";
            ASSERT_TRUE(pTree->AppendStart() == 0 && pTree->Blank() == 0 &&
                        pTree->AssignUInt32("ID", 3) == 0 &&
                        pTree->AssignString("NAME", name) == 0 &&
                        pTree->AssignString("NAMESORT", MakeCompareKey(name)) == 0 &&
                        pTree->AssignUInt32("PARENTID", 2) == 0 &&
                        pTree->AssignUInt32("CHILDNUM", 1) == 0 &&
                        pTree->AssignUInt32("NUMCHILD", 0) == 0 &&
                        pTree->AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                        pTree->Append() == 0);
            ASSERT_EQ(0, pTree->Flush());
        }
        {
            KrdTreeTable tree;
            tree.Attach(WinPath(BookFolder() / "tree"), 1, nullptr);
            ASSERT_TRUE(tree.Reindex(false));
        }
        {
            std::unique_ptr<KrdTable> pNotes = OpenTable(BookFolder() / "annotation.dbf");
            for (const auto& [lId, name] :
                 {std::pair<std::uint32_t, wstring>{1, u"First note"}, {2, u"Second note"}}) {
                ASSERT_TRUE(pNotes->AppendStart() == 0 && pNotes->Blank() == 0 &&
                            pNotes->AssignUInt32("ID", lId) == 0 &&
                            pNotes->AssignUInt32("MOID", 2) == 0 &&
                            pNotes->AssignUInt32("PACKETID", 1) == 0 &&
                            pNotes->AssignString("NAME", name) == 0 &&
                            pNotes->AssignString("NAMESORT", MakeCompareKey(name)) == 0 &&
                            pNotes->Append() == 0);
            }
        }
        ReleaseSampleFiles(WinPath(DataFolder()));
        ASSERT_TRUE(m_Library.LoadBooks());
    }
};

TEST_F(LoadedBookTest, ABooksAnnotationsShowTheirSectionsAcrossARebuild) {
    CheckCapture checks;
    KrdBook* pBook = m_Library.GetBookOfID(1);
    ASSERT_TRUE(pBook && pBook->GetBookDO());
    std::unique_ptr<KrnContainer> pNotes = MakeContainer(24, pBook->GetBookDO());
    ASSERT_EQ((std::vector<std::string>{"First note", "Second note"}), Listing(*pNotes));
    EXPECT_EQ("11", Marks(*pNotes));
    const std::vector<KrnNode*> before = Nodes(*pNotes);
    EXPECT_TRUE(pNotes->OnChange(4, nullptr));
    EXPECT_EQ(before, Nodes(*pNotes));
    EXPECT_EQ("11", Marks(*pNotes));
    EXPECT_EQ("", checks.Take());
}

// The notes of one article: type 27 lists them all, type 28 only those of the user's own packet.
TEST_F(LoadedBookTest, AnArticlesNotesAreListedFromItsBook) {
    {
        std::unique_ptr<KrdTable> pNotes = OpenTable(BookFolder() / "annotation.dbf");
        const wstring name = u"Imported note";
        ASSERT_TRUE(
            pNotes->AppendStart() == 0 && pNotes->Blank() == 0 &&
            pNotes->AssignUInt32("ID", 3) == 0 && pNotes->AssignUInt32("MOID", 2) == 0 &&
            pNotes->AssignUInt32("PACKETID", 2) == 0 && pNotes->AssignString("NAME", name) == 0 &&
            pNotes->AssignString("NAMESORT", MakeCompareKey(name)) == 0 && pNotes->Append() == 0);
        ASSERT_EQ(0, pNotes->Flush());
    }
    KrdBook* pBook = m_Library.GetBookOfID(1);
    ASSERT_TRUE(pBook);
    KrdQLMediaDO introduction(pBook, KrdLocalMOID(2));
    KrdQLMediaDO details(pBook, KrdLocalMOID(3));
    struct Case {
        int m_lType;
        const KrdDO* m_pObject;
        std::vector<std::string> m_Listing;
    };
    const Case cases[] = {
        {27, &introduction, {"First note", "Imported note", "Second note"}},
        {28, &introduction, {"First note", "Second note"}},
        {27, &details, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_lType);
        CheckCapture checks;
        std::unique_ptr<KrnContainer> pContainer = MakeContainer(test.m_lType, test.m_pObject);
        EXPECT_EQ(test.m_Listing, Listing(*pContainer));
        EXPECT_EQ("", checks.Take());
    }
}

TEST_F(LoadedBookTest, AMediaObjectIsShownAsTheChainOfItsAncestors) {
    KrdBook* pBook = m_Library.GetBookOfID(1);
    ASSERT_TRUE(pBook);
    // Item 3 lies under the introduction (2), under the book's root item (1).
    KrdQLMediaDO section(pBook, KrdLocalMOID(3));
    KrdQLMediaDO loose;
    loose.SetName(u"Loose");
    std::unique_ptr<KrdDO> pPlain = MakeItem("plain");
    struct Case {
        const KrdDO* m_pObject;
        std::vector<std::string> m_Listing;
        std::string m_Checks;
    };
    const Case cases[] = {
        {&section, {"The Librarian's Handbook", "  Introduction", "    Details"}, ""},
        // No book's tree holds it: it stands alone.
        {&loose, {"Loose"}, ""},
        // No media object: nothing is shown.
        {pPlain.get(), {}, "pMedia"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_Listing.size());
        CheckCapture checks;
        std::unique_ptr<KrnContainer> pContainer = MakeContainer(22, test.m_pObject);
        EXPECT_EQ(test.m_Listing, Listing(*pContainer));
        EXPECT_EQ(test.m_Checks, checks.Take());
        KrnNode* pRoot = pContainer->GetRoot();
        ASSERT_TRUE(pRoot);
        // Every node is there and counted: the root's weight is what it holds.
        const auto lNodes = static_cast<std::int32_t>(test.m_Listing.size()) + 1;
        EXPECT_EQ(lNodes, pRoot->GetAllocatedWeight());
        EXPECT_EQ(lNodes, pRoot->GetLogicalWeight());
        // Each node above the object holds its one son, expanded; the object is a leaf.
        for (KrnNode* pNode : Nodes(*pContainer)) {
            const bool bLast = !pNode->GetLeftSon();
            EXPECT_EQ(bLast ? 0 : 1, pNode->GetNumberOfChildren()) << NameOf(pNode);
            EXPECT_EQ(bLast, pNode == Nodes(*pContainer).back());
        }
        EXPECT_EQ(pContainer->GetRoot()->GetRightSon(), pContainer->GetRoot()->GetLeftSon());
    }
}

// Appends to a book's tree table the media item of ID in_lId, named by its ID, the
// in_lNumber-th son of in_lParent with in_lChildren sons of its own.
void AppendTreeItem(KrdTable& io_Table, std::uint32_t in_lId, std::uint32_t in_lParent,
                    std::uint32_t in_lNumber, std::uint32_t in_lChildren) {
    const wstring name = WidenText(krn::testing::ItemName(static_cast<int>(in_lId)));
    ASSERT_TRUE(io_Table.AppendStart() == 0 && io_Table.Blank() == 0 &&
                io_Table.AssignUInt32("ID", in_lId) == 0 &&
                io_Table.AssignString("NAME", name) == 0 &&
                io_Table.AssignString("NAMESORT", MakeCompareKey(name)) == 0 &&
                io_Table.AssignUInt32("PARENTID", in_lParent) == 0 &&
                io_Table.AssignUInt32("CHILDNUM", in_lNumber) == 0 &&
                io_Table.AssignUInt32("NUMCHILD", in_lChildren) == 0 &&
                io_Table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                io_Table.AssignString("DUPLICAT", u"0") == 0 && io_Table.Append() == 0);
}

// The installed book's tree made large: its root "Book" with 40 chapters of 45 sections each.
// Book 3, being removed, is not loaded.
class NodeTrimmingTest : public NodeCreatorTest {
protected:
    static constexpr std::uint32_t kChapters = 40;
    static constexpr std::uint32_t kSections = 45;

    void SetUp() override {
        NodeCreatorTest::SetUp();
        ReleaseSampleFiles(WinPath(DataFolder()));
        {
            KrdTreeTable tree;
            CreateSampleTable(tree, SampleBookPath(m_Library, KrdLibraryKind::kMediaTable,
                                                   kInstalledBookIsbn, KrdPathLocation::kDataOnly));
            KrdTable& table = *tree.GetTable();
            AppendTreeItem(table, 1, 0, 1, kChapters);
            std::uint32_t lNextId = 2 + kChapters;
            for (std::uint32_t lChapter = 0; lChapter < kChapters; ++lChapter) {
                AppendTreeItem(table, 2 + lChapter, 1, lChapter + 1, kSections);
                for (std::uint32_t lSection = 0; lSection < kSections; ++lSection) {
                    AppendTreeItem(table, lNextId++, 2 + lChapter, lSection + 1, 0);
                }
            }
        }
        ReleaseSampleFiles(WinPath(DataFolder()));
        ASSERT_TRUE(m_Library.LoadBooks());
    }
};

TEST_F(NodeTrimmingTest, TheNextSonAtTheHighWaterMarkFreesNodesDownToTheLowOne) {
    CheckCapture checks;
    // Type 0 expands every node it walks through and trims.
    std::unique_ptr<KrnContainer> pContainer = MakeContainer(0);
    KrnNode* pRoot = pContainer->GetRoot();
    // The large book first; the new book of the disk set is loaded as well.
    ASSERT_EQ((std::vector<std::string>{"item 000001", "A Small Herbal"}), Listing(*pContainer));
    KrnNode* pNode = pRoot;
    while (pRoot->GetAllocatedWeight() < KrnNodeCreator::kNodeHighWaterMark - 1) {
        pNode = pContainer->NextNode(pNode);
        ASSERT_TRUE(pNode) << pRoot->GetAllocatedWeight() << " " << checks.Take();
    }
    // 1599 nodes: the next son frees nothing.
    KrnNode* pFirstSection = pRoot->GetLeftSon()->GetLeftSon()->GetLeftSon();
    ASSERT_EQ(3, pFirstSection->Level());
    pNode = pContainer->NextNode(pNode);
    ASSERT_TRUE(pNode);
    EXPECT_EQ(KrnNodeCreator::kNodeHighWaterMark, pRoot->GetAllocatedWeight());
    EXPECT_EQ(pFirstSection, pRoot->GetLeftSon()->GetLeftSon()->GetLeftSon());
    // 1600: the next son first frees nodes down to at most 1200; the walk goes on from where
    // it stands, its ancestors and left brother kept.
    const std::string before = NameOf(pNode);
    KrnNode* pNext = pContainer->NextNode(pNode);
    ASSERT_TRUE(pNext);
    EXPECT_LE(pRoot->GetAllocatedWeight(), KrnNodeCreator::kNodeLowWaterMark + 1);
    EXPECT_GT(pRoot->GetAllocatedWeight(), KrnNodeCreator::kNodeLowWaterMark - 50);
    EXPECT_EQ(before,
              NameOf(pNext->GetLeftBrother() ? pNext->GetLeftBrother() : pNext->GetParent()));
    // The first chapter's sections went (level 2 and deeper); the book's root (level 1) stays.
    EXPECT_EQ("item 000001", NameOf(pRoot->GetLeftSon()));
    EXPECT_EQ("", checks.Take());
    // The walk reaches the book's end; counts stay consistent.
    for (KrnNode* pWalk = pNext; pWalk; pWalk = pContainer->NextNode(pWalk)) {
        EXPECT_LE(pRoot->GetAllocatedWeight(), KrnNodeCreator::kNodeHighWaterMark);
    }
    EXPECT_EQ("", checks.Take());
}

TEST_F(NodeTrimmingTest, ABookGivenAsRootRootsTypeOneAtItsRootMediaObject) {
    CheckCapture checks;
    KrdBookDO* pRecord = m_Library.GetBookOfID(1)->GetBookDO();
    ASSERT_TRUE(pRecord);
    std::unique_ptr<KrnContainer> pTree = MakeContainer(1, pRecord);
    EXPECT_TRUE(pTree->GetCreator()->IsBookRoot());
    EXPECT_EQ("item 000001", NameOf(pTree->GetRoot()));
    EXPECT_EQ(static_cast<std::int32_t>(kChapters), pTree->GetRoot()->GetNumberOfChildren());
    EXPECT_EQ("item 000002", NameOf(pTree->GetRoot()->GetLeftSon()));
    EXPECT_TRUE(pTree->RootMatches(pRecord));
    // Type 16 takes the same book as a plain root object.
    std::unique_ptr<KrnContainer> pBooks = MakeContainer(16, pRecord);
    EXPECT_FALSE(pBooks->GetCreator()->IsBookRoot());
    EXPECT_EQ("The Librarian's Handbook", NameOf(pBooks->GetRoot()));
    EXPECT_EQ("", checks.Take());
}

// A book's root media object at the root counts all its sons before they are made, for every
// type that roots a book there, whatever its sons' source.
TEST_F(NodeTrimmingTest, ABooksRootMediaObjectCountsItsSonsBeforeTheyAreMade) {
    KrdBookDO* pRecord = m_Library.GetBookOfID(1)->GetBookDO();
    ASSERT_TRUE(pRecord);
    for (int lType : {0, 1, 2, 31, 32}) {
        SCOPED_TRACE(lType);
        CheckCapture checks;
        std::unique_ptr<KrnContainer> pTree = MakeContainer(lType, pRecord);
        KrnNode* pRoot = pTree->GetRoot();
        ASSERT_TRUE(pRoot);
        EXPECT_EQ("item 000001", NameOf(pRoot));
        EXPECT_TRUE(pRoot->NumbersSonsSequentially());
        EXPECT_EQ(static_cast<std::int32_t>(kChapters), pRoot->GetNumberOfChildren());
        EXPECT_EQ(static_cast<std::int32_t>(kChapters) + 1, pRoot->GetLogicalWeight());
        checks.Take();
    }
}

// The installed book's tree made long and flat: its root with 2,500 sections, section n (from
// 0) of ID n + 2 named by that ID. A navigator over the book makes a node for each section a
// position lands on and trims them at the high-water mark.
class LongBookTest : public NodeCreatorTest {
protected:
    static constexpr std::int32_t kSections = 2500;

    void SetUp() override {
        NodeCreatorTest::SetUp();
        ReleaseSampleFiles(WinPath(DataFolder()));
        {
            KrdTreeTable tree;
            CreateSampleTable(tree, SampleBookPath(m_Library, KrdLibraryKind::kMediaTable,
                                                   kInstalledBookIsbn, KrdPathLocation::kDataOnly));
            KrdTable& table = *tree.GetTable();
            AppendTreeItem(table, 1, 0, 1, kSections);
            for (std::uint32_t n = 1; n <= static_cast<std::uint32_t>(kSections); ++n) {
                AppendTreeItem(table, 1 + n, 1, n, 0);
            }
        }
        ReleaseSampleFiles(WinPath(DataFolder()));
        ASSERT_TRUE(m_Library.LoadBooks());
    }

    // The section a position shows, computed from the table's layout alone.
    static std::string SectionAt(std::int32_t in_lPosition) {
        return krn::testing::ItemName(in_lPosition + 2);
    }
};

// Positions and scroll positions, far jumps, near steps and runs in either direction, serve
// the section at each place while the root's sons are made and trimmed many times over; the
// sons stay in order and each is found by its number.
TEST_F(LongBookTest, PositionsAndScrollPositionsServeTheSectionAtEachPlaceWhileNodesAreTrimmed) {
    CheckCapture checks;
    KrdBookDO* pRecord = m_Library.GetBookOfID(1)->GetBookDO();
    ASSERT_TRUE(pRecord);
    KrnDONav nav(m_pTower.get(), KrnNavigatorType::kBookContents, pRecord, nullptr, 0);
    ASSERT_EQ(kSections, nav.GetNumberOfObjects());
    const std::int32_t lRange = kSections * 10;
    nav.SetScrollingRange(lRange);
    KrnNode* pRoot = nav.GetImp()->GetContainer()->GetRoot();
    ASSERT_TRUE(pRoot);

    std::mt19937 random(20261217);
    auto pick = [&](std::int32_t in_lBelow) {
        return std::uniform_int_distribution<std::int32_t>(0, in_lBelow - 1)(random);
    };
    std::int32_t lPosition = 0;
    std::int32_t lMostAllocated = 0;
    for (int lStep = 0; lStep < 6000; ++lStep) {
        SCOPED_TRACE("step " + std::to_string(lStep));
        const int lKind = pick(5);
        if (lKind == 0) {
            lPosition = pick(kSections);
        } else if (lKind == 1) {
            // Near the last place, on either side.
            lPosition = std::clamp(lPosition + pick(7) - 3, 0, kSections - 1);
        } else if (lKind == 2) {
            // A scroll position: the place is its share of the root's weight (the sections
            // and the hidden root).
            const std::int32_t lScroll = pick(lRange + 1);
            ASSERT_TRUE(nav.ScrollTo(lScroll));
            lPosition = std::min<std::int32_t>(
                static_cast<std::int32_t>(std::int64_t{lScroll} * (kSections + 1) / lRange),
                kSections - 1);
        } else {
            // A run of steps forward (kind 3) or back (kind 4).
            const std::int32_t lRun = 1 + pick(40);
            lPosition = std::clamp(lPosition + (lKind == 3 ? lRun : -lRun), 0, kSections - 1);
        }
        if (lKind != 2) {
            ASSERT_TRUE(nav.GoToPosition(lPosition));
        }
        const KrdDO* pDO = nav.GetCurrentDO();
        ASSERT_TRUE(pDO);
        ASSERT_EQ(SectionAt(lPosition), NarrowText(pDO->GetName()));
        ASSERT_EQ(lPosition, nav.GetAccumulatedWeight());
        ASSERT_LE(pRoot->GetAllocatedWeight(), KrnNodeCreator::kNodeHighWaterMark);
        lMostAllocated = std::max(lMostAllocated, pRoot->GetAllocatedWeight());
        if (lStep % 500 == 0 || lStep == 5999) {
            std::int32_t lLast = -1;
            for (KrnNode* pSon = pRoot->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
                const std::int32_t lNumber = pSon->GetNumberAmongBrothers();
                ASSERT_GT(lNumber, lLast);
                ASSERT_EQ(pSon, pRoot->FirstSonNumberedFrom(lNumber));
                ASSERT_EQ(pSon, pRoot->FirstSonNumberedFrom(lLast + 1));
                ASSERT_EQ(SectionAt(lNumber), NameOf(pSon));
                lLast = lNumber;
            }
        }
    }
    // The trim ran: the root reached the high-water mark and holds fewer nodes now.
    EXPECT_EQ(KrnNodeCreator::kNodeHighWaterMark, lMostAllocated);
    EXPECT_LT(pRoot->GetAllocatedWeight(), KrnNodeCreator::kNodeHighWaterMark);
    EXPECT_EQ("", checks.Take());
}

TEST(NodeCreatorScroller, LargeListsAndPendingScopesAreScrolledApproximately) {
    struct Case {
        std::uint32_t m_lCount;
        bool m_bScopePending;
        bool m_bExpected;
    };
    const Case cases[] = {
        {799, false, false}, {800, false, true}, {1500, false, true}, {700, false, false},
        {11, true, true},    {10, true, false},  {11, false, false},  {0, true, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.m_bExpected,
                  KrnNodeCreator::NeedsApproximateScroller(test.m_lCount, test.m_bScopePending,
                                                           KrnNodeCreator::kLargeListThreshold))
            << test.m_lCount << (test.m_bScopePending ? " pending" : "");
    }
}

}  // namespace
