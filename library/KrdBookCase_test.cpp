// The bookcase over the sample library: its one shared tree source (class, owner, counting,
// release of what it did not hand out, a missing table), and the removal of a book's entries
// from the shelves with the shelves' numbering kept whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "library/BookTestSupport.h"
#include "library/KrdBookCase.h"
#include "library/KrdBookDO.h"
#include "library/LibraryTreeTestSupport.h"
#include "library/testsupport/SampleContent.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ReadTreeNodes;
using quillora::testing::SampleBookTest;
using quillora::testing::TreeShape;
using quillora::testing::WinPath;
using Shape = std::map<std::uint32_t, std::vector<std::uint32_t>>;

class BookCaseTest : public SampleBookTest {
protected:
    void SetUp() override {
        SampleBookTest::SetUp();
        m_BookCase.SetLibrary(&m_Library);
    }

    fs::path BookcaseBase() const { return DataFolder() / "bookcase"; }

    // Replaces the sample's bookcase: two shelves under the root; book 1 stands on both, book
    // 2 on the first; below the second shelf a shelf whose record names book 1 as well.
    void WriteTwoShelves() {
        ReleaseSampleFiles(WinPath(DataFolder()));
        WriteSampleBookcase(WinPath(BookcaseBase()),
                            {
                                {1, 0, 1, 2, KrdDOType::kBookShelf, u"Bookcase", 0},
                                {2, 1, 1, 2, KrdDOType::kBookShelf, u"Reference", 0},
                                {3, 1, 2, 2, KrdDOType::kBookShelf, u"Herbs", 0},
                                {4, 2, 1, 0, KrdDOType::kBook, u"Handbook", 1},
                                {5, 2, 2, 0, KrdDOType::kBook, u"Herbal", 2},
                                {6, 3, 1, 0, KrdDOType::kBook, u"Handbook", 1},
                                {7, 3, 2, 0, KrdDOType::kBookShelf, u"Odd shelf", 1},
                            });
        m_Library.ClearPathCache();
    }

    // A record of the book of that identifier, as the library hands it to the removal.
    static std::unique_ptr<KrdBookDO> BookRecord(std::uint32_t in_lBookId) {
        auto pBook = std::make_unique<KrdBookDO>();
        pBook->SetID(KrdBookID(in_lBookId));
        return pBook;
    }

    KrdBookCase m_BookCase;
};

TEST_F(BookCaseTest, TheTreeIsSharedCountedAndMadeAnewAfterTheLastRelease) {
    KrdDS* pFirst = m_BookCase.CreateDS(KrdDSType::kBookcase, nullptr);
    ASSERT_NE(nullptr, pFirst);
    auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pFirst);
    ASSERT_NE(nullptr, pTree);
    EXPECT_EQ(KrdDSType::kBookcase, pTree->GetDSType());
    EXPECT_EQ(&m_Library, pTree->GetOwner());
    EXPECT_TRUE(pTree->GetPackAfterRemoval());
    EXPECT_EQ(1u, pTree->GetShareCount());
    // Each record's DOTYPE chooses its object: the root and the shelves are bookshelves.
    std::unique_ptr<KrdDO> pRoot = pTree->GetRoot();
    ASSERT_TRUE(pRoot);
    EXPECT_EQ(KrdDOType::kBookShelf, pRoot->GetDOType());
    EXPECT_EQ(u"Bookcase", pRoot->GetName());

    KrdDS* pSecond = m_BookCase.CreateDS(KrdDSType::kBookcase, nullptr);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(2u, pFirst->GetShareCount());
    EXPECT_TRUE(m_BookCase.ReleaseDS(pSecond));
    EXPECT_EQ(pFirst, m_BookCase.GetSharedDS());
    EXPECT_EQ(1u, pFirst->GetShareCount());
    EXPECT_TRUE(m_BookCase.ReleaseDS(pFirst));
    EXPECT_EQ(nullptr, m_BookCase.GetSharedDS());

    KrdDS* pThird = m_BookCase.CreateDS(KrdDSType::kBookcase, nullptr);
    ASSERT_NE(nullptr, pThird);
    EXPECT_EQ(1u, pThird->GetShareCount());
    EXPECT_TRUE(m_BookCase.ReleaseDS(pThird));
}

TEST_F(BookCaseTest, ServesOnlyItsTreeAndTakesBackOnlyWhatItHandedOut) {
    for (int lType : {0, 1, 3, 5, 7, 9, 21, 23, 24}) {
        EXPECT_EQ(nullptr, m_BookCase.CreateDS(lType, nullptr)) << lType;
    }
    KrdBookDO shelfEntry;
    EXPECT_EQ(nullptr, m_BookCase.CreateDS(KrdDSType::kBookcase, &shelfEntry, nullptr));
    EXPECT_EQ(nullptr, m_BookCase.CreateChildDS(&shelfEntry, nullptr));

    KrdDS* pShared = m_BookCase.CreateDS(KrdDSType::kBookcase, nullptr);
    ASSERT_NE(nullptr, pShared);
    KrdHierarchicalDS stranger(KrdDSType::kBookcase);
    EXPECT_FALSE(m_BookCase.ReleaseDS(&stranger));
    EXPECT_FALSE(m_BookCase.ReleaseDS(nullptr));
    EXPECT_EQ(1u, pShared->GetShareCount());
    EXPECT_TRUE(m_BookCase.ReleaseDS(pShared));
}

TEST_F(BookCaseTest, WithoutLibraryOrTableThereIsNoTreeAndNoRemoval) {
    KrdBookCase unattached;
    EXPECT_EQ(nullptr, unattached.CreateDS(KrdDSType::kBookcase, nullptr));
    EXPECT_FALSE(unattached.RemoveBookEntries(*BookRecord(1)));

    ReleaseSampleFiles(WinPath(DataFolder()));
    // Neither the data folder nor the secondary data folder holds one.
    for (const fs::path& base : {BookcaseBase(), DiskData() / "bookcase"}) {
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            fs::remove(fs::path(base.string() + pExtension));
        }
    }
    m_Library.ClearPathCache();
    EXPECT_EQ(nullptr, m_BookCase.CreateDS(KrdDSType::kBookcase, nullptr));
    EXPECT_EQ(nullptr, m_BookCase.GetSharedDS());
    EXPECT_FALSE(m_BookCase.RemoveBookEntries(*BookRecord(1)));
}

TEST_F(BookCaseTest, RemovingABookTakesEveryEntryOfItAndKeepsTheShelvesWhole) {
    WriteTwoShelves();
    // A caller holds the tree during the removal; it keeps its hand-out.
    KrdDS* pHeld = m_BookCase.CreateDS(KrdDSType::kBookcase, nullptr);
    ASSERT_NE(nullptr, pHeld);

    EXPECT_TRUE(m_BookCase.RemoveBookEntries(*BookRecord(1)));
    EXPECT_EQ(pHeld, m_BookCase.GetSharedDS());
    EXPECT_EQ(1u, pHeld->GetShareCount());
    // Entries 4 and 6 are gone; the shelf record that names book 1 stays, and book 2's entry
    // moves up to the first place on its shelf.
    EXPECT_EQ((Shape{{1, {2, 3}}, {2, {5}}, {3, {7}}}), TreeShape(ReadTreeNodes(BookcaseBase())));

    // The held source sees the same tree.
    auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pHeld);
    ASSERT_NE(nullptr, pTree);
    std::unique_ptr<KrdDO> pShelf = pTree->GetDOByID(KrdBookShelfID(2));
    ASSERT_TRUE(pShelf);
    std::unique_ptr<KrdDO> pFirstBook = pTree->GetChild(*pShelf, 1);
    ASSERT_TRUE(pFirstBook);
    EXPECT_EQ(2u, pFirstBook->GetBookID()->GetValue());
    EXPECT_EQ(nullptr, pTree->GetChild(*pShelf, 2));
    EXPECT_TRUE(m_BookCase.ReleaseDS(pHeld));
    EXPECT_EQ(nullptr, m_BookCase.GetSharedDS());
}

TEST_F(BookCaseTest, ABookWithoutEntriesOrIdentifierChangesNothing) {
    WriteTwoShelves();
    const Shape before = TreeShape(ReadTreeNodes(BookcaseBase()));
    // No entry of book 9: true, and the tree source is gone again afterwards.
    EXPECT_TRUE(m_BookCase.RemoveBookEntries(*BookRecord(9)));
    EXPECT_EQ(nullptr, m_BookCase.GetSharedDS());
    // An object that names no book: nothing can be matched.
    KrdBookDO noBook;
    EXPECT_FALSE(m_BookCase.RemoveBookEntries(noBook));
    EXPECT_EQ(before, TreeShape(ReadTreeNodes(BookcaseBase())));
    // Removing a book twice: the second time there is nothing left to take.
    EXPECT_TRUE(m_BookCase.RemoveBookEntries(*BookRecord(2)));
    EXPECT_TRUE(m_BookCase.RemoveBookEntries(*BookRecord(2)));
    EXPECT_EQ((Shape{{1, {2, 3}}, {2, {4}}, {3, {6, 7}}}),
              TreeShape(ReadTreeNodes(BookcaseBase())));
}

TEST_F(BookCaseTest, AFailedRemovalIsReportedAndTheOtherEntriesStillGo) {
    // Book 1's entry on the first shelf claims a child that is not there: its removal fails.
    ReleaseSampleFiles(WinPath(DataFolder()));
    WriteSampleBookcase(WinPath(BookcaseBase()),
                        {
                            {1, 0, 1, 2, KrdDOType::kBookShelf, u"Bookcase", 0},
                            {2, 1, 1, 1, KrdDOType::kBookShelf, u"Reference", 0},
                            {3, 1, 2, 2, KrdDOType::kBookShelf, u"Herbs", 0},
                            {4, 2, 1, 1, KrdDOType::kBook, u"Handbook", 1},
                            {5, 3, 1, 0, KrdDOType::kBook, u"Handbook", 1},
                            {6, 3, 2, 0, KrdDOType::kBook, u"Herbal", 2},
                        });
    m_Library.ClearPathCache();

    EXPECT_FALSE(m_BookCase.RemoveBookEntries(*BookRecord(1)));
    const auto nodes = ReadTreeNodes(BookcaseBase());
    EXPECT_EQ(1u, nodes.count(4));
    EXPECT_EQ(0u, nodes.count(5));
    EXPECT_EQ((std::vector<std::uint32_t>{6}), quillora::testing::ChildrenOf(nodes, 3));
    EXPECT_EQ(nullptr, m_BookCase.GetSharedDS());
}

TEST_F(BookCaseTest, ASourceStillHeldOutlivesTheBookcase) {
    KrdDS* pHeld = nullptr;
    {
        KrdBookCase bookcase;
        bookcase.SetLibrary(&m_Library);
        pHeld = bookcase.CreateDS(KrdDSType::kBookcase, nullptr);
        ASSERT_NE(nullptr, pHeld);
        ASSERT_EQ(pHeld, bookcase.CreateDS(KrdDSType::kBookcase, nullptr));
    }
    // The bookcase gave back its own hand-out; the caller's stays usable, cut loose from the
    // library.
    EXPECT_EQ(1u, pHeld->GetShareCount());
    EXPECT_EQ(nullptr, pHeld->GetOwner());
    auto* pTree = dynamic_cast<KrdHierarchicalDS*>(pHeld);
    ASSERT_NE(nullptr, pTree);
    EXPECT_TRUE(pTree->GetRoot());
    EXPECT_EQ(0u, pHeld->ReleaseShare());
    delete pHeld;
}

}  // namespace
