// The library's data sources by type number: the shared library-wide sources and their counts,
// the sources it makes for each request, the requests it passes on to the bookcase, the
// briefcase and the loaded books, and a library opened without some of them.
#include <gtest/gtest.h>

#include "datamodel/KrdBookListDS.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdNetworkUserDO.h"
#include "datamodel/KrdTagListDS.h"
#include "library/KrdBook.h"
#include "library/KrdBookCase.h"
#include "library/KrdBookDO.h"
#include "library/KrdBriefCase.h"
#include "library/LibraryRegistryTestSupport.h"
#include "pages/KrdAnnotationPacketDO.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::LibraryRegistryTest;

class LibraryDSTest : public LibraryRegistryTest {
protected:
    void SetUp() override {
        LibraryRegistryTest::SetUp();
        WriteLibrary({{1, kInstalledBookIsbn}, {3, IsbnOf(3)}});
        OpenLibrary(4);
        ASSERT_TRUE(m_pLibrary->LoadBooks());
    }

    KrdLibrary& Library() { return *m_pLibrary; }
};

TEST_F(LibraryDSTest, SharedLibrarySourcesAreCountedPerHandOut) {
    for (int lType : {1, 14, 24}) {
        SCOPED_TRACE(lType);
        KrdDS* pFirst = Library().CreateDS(lType, nullptr);
        ASSERT_NE(pFirst, nullptr);
        EXPECT_EQ(pFirst->GetDSType(), lType);
        KrdDS* pSecond = Library().CreateDS(lType, nullptr);
        EXPECT_EQ(pSecond, pFirst);
        EXPECT_EQ(pFirst->GetShareCount(), 2);
        // A source of the type that is not the library's own is refused and left alone.
        KrdTagListDS stranger(lType);
        EXPECT_FALSE(Library().ReleaseDS(&stranger));
        EXPECT_TRUE(Library().ReleaseDS(pFirst));
        EXPECT_EQ(pFirst->GetShareCount(), 1);
        EXPECT_TRUE(Library().ReleaseDS(pSecond));
        // Gone with the last hand-out: a new request opens anew.
        KrdDS* pThird = Library().CreateDS(lType, nullptr);
        ASSERT_NE(pThird, nullptr);
        EXPECT_EQ(pThird->GetShareCount(), 1);
        EXPECT_TRUE(Library().ReleaseDS(pThird));
        // With a parent: no source.
        KrdBookDO parent;
        EXPECT_EQ(Library().CreateDS(lType, &parent), nullptr);
    }
}

TEST_F(LibraryDSTest, TheLibraryListsItsBooksPurchaseRecordsAndNetworkUsers) {
    auto* pBooks = dynamic_cast<KrdTagListDS*>(Library().CreateDS(1, nullptr));
    ASSERT_NE(pBooks, nullptr);
    std::unique_ptr<KrdDO> pRecord = pBooks->First();
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->GetDOType(), KrdDOType::kBook);
    EXPECT_EQ(pRecord->GetChildDSType(), 10);
    // A book record has no children to list.
    EXPECT_EQ(Library().CreateChildDS(pRecord.get(), nullptr), nullptr);
    Library().ReleaseDS(pBooks);

    // The purchase records' table is made on the first request: an empty list.
    EXPECT_FALSE(fs::exists(DataFolder() / "bookrights.dbf"));
    auto* pRights = dynamic_cast<KrdListDS*>(Library().CreateDS(14, nullptr));
    ASSERT_NE(pRights, nullptr);
    EXPECT_TRUE(fs::exists(DataFolder() / "bookrights.dbf"));
    EXPECT_EQ(pRights->First(), nullptr);
    Library().ReleaseDS(pRights);

    // Network users: objects of DO type 20 that belong to no library.
    auto* pUsers = dynamic_cast<KrdListDS*>(Library().CreateDS(24, nullptr));
    ASSERT_NE(pUsers, nullptr);
    EXPECT_EQ(pUsers->GetOwner(), nullptr);
    KrdNetworkUserDO user;
    user.SetName(u"reader");
    ASSERT_TRUE(pUsers->Append(user));
    std::unique_ptr<KrdDO> pUser = pUsers->First();
    ASSERT_NE(pUser, nullptr);
    EXPECT_EQ(pUser->GetDOType(), KrdDOType::kNetworkUser);
    EXPECT_EQ(pUser->GetName(), u"reader");
    Library().ReleaseDS(pUsers);
}

// Each type-9 list is its own, and holds one hand-out of the shared book list while it lives.
TEST_F(LibraryDSTest, EveryBookRootsListIsNewAndHoldsTheSharedBookList) {
    KrdDS* pFirst = Library().CreateDS(9, nullptr);
    KrdDS* pSecond = Library().CreateDS(9, nullptr);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pFirst, pSecond);
    EXPECT_NE(dynamic_cast<KrdBookListDS*>(pFirst), nullptr);
    KrdDS* pShared = Library().CreateDS(1, nullptr);
    EXPECT_EQ(pShared->GetShareCount(), 3);
    EXPECT_TRUE(Library().ReleaseDS(pFirst));
    EXPECT_EQ(pShared->GetShareCount(), 2);
    EXPECT_TRUE(Library().ReleaseDS(pSecond));
    EXPECT_EQ(pShared->GetShareCount(), 1);
    EXPECT_TRUE(Library().ReleaseDS(pShared));
}

// The exported packet information lives in the user's Export folder, which nothing else makes.
TEST_F(LibraryDSTest, PacketInformationMakesTheUsersExportFolderAndTable) {
    ASSERT_FALSE(fs::exists(m_Root / "User" / "Export"));
    KrdDS* pInfo = Library().CreateDS(20, nullptr);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_TRUE(fs::exists(m_Root / "User" / "Export" / "anpcktinfo.dbf"));
    EXPECT_EQ(pInfo->GetDSType(), 20);
    EXPECT_TRUE(Library().ReleaseDS(pInfo));
    KrdDS* pAgain = Library().CreateDS(20, nullptr);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_NE(pAgain, nullptr);
    EXPECT_TRUE(Library().ReleaseDS(pAgain));
}

// Per-book types go to the loaded book the parent belongs to.
TEST_F(LibraryDSTest, PerBookTypesGoToTheParentsBook) {
    KrdBook* pBook = Library().GetBookOfID(3);
    ASSERT_NE(pBook, nullptr);
    // A record of book 3 (the objects of the book's own tables name it alike).
    KrdBookDO media(*pBook->GetBookDO());
    KrdDS* pTree = Library().CreateDS(5, &media);
    ASSERT_NE(pTree, nullptr);
    EXPECT_EQ(Library().CreateDS(5, &media), pTree);  // the book's one tree
    EXPECT_EQ(pTree->GetShareCount(), 2);
    EXPECT_TRUE(Library().ReleaseDS(pTree));
    EXPECT_TRUE(Library().ReleaseDS(pTree));

    // No parent, a type nobody serves, a book that is not loaded: no source.
    EXPECT_EQ(Library().CreateDS(3, nullptr), nullptr);
    EXPECT_EQ(Library().CreateDS(6, &media), nullptr);
    EXPECT_EQ(Library().CreateDS(25, &media), nullptr);
    KrdBookDO other;
    other.SetID(KrdBookID(2));
    EXPECT_EQ(Library().CreateDS(5, &other), nullptr);
    EXPECT_EQ(Library().CreateDS(12, &media, nullptr), nullptr);
    EXPECT_EQ(Library().CreateDS(4, &media, &media), nullptr);

    // An annotation packet's children: the book of the parent, with the packet as the value.
    KrdAnnotationPacketDO packet(*pBook->GetBookDO());
    packet.SetID(KrdDOID(1));
    KrdDS* pEntries = Library().CreateChildDS(&packet, &media);
    ASSERT_NE(pEntries, nullptr);
    EXPECT_EQ(pEntries->GetDSType(), 16);
    EXPECT_TRUE(Library().ReleaseDS(pEntries));

    // Nothing to give back for type 10; a book's source whose book went is refused.
    KrdTagListDS none(10);
    EXPECT_TRUE(Library().ReleaseDS(&none));
    KrdTagListDS orphan(15);
    const KrdBookID gone(2);
    orphan.SetOwner(pBook);
    orphan.SetBookID(&gone);
    EXPECT_FALSE(Library().ReleaseDS(&orphan));
}

TEST_F(LibraryDSTest, BookcaseAndBriefcaseTypesGoToThem) {
    KrdDS* pBookcase = Library().CreateDS(2, nullptr);
    ASSERT_NE(pBookcase, nullptr);
    EXPECT_EQ(pBookcase, Library().GetBookCase()->GetSharedDS());
    // A bookshelf's children: the bookcase's source.
    KrdBookShelfDO shelf;
    EXPECT_EQ(Library().CreateChildDS(&shelf, nullptr), pBookcase);
    EXPECT_EQ(pBookcase->GetShareCount(), 2);
    EXPECT_TRUE(Library().ReleaseDS(pBookcase));
    EXPECT_TRUE(Library().ReleaseDS(pBookcase));

    for (int lType : {7, 21, 22, 23}) {
        SCOPED_TRACE(lType);
        KrdDS* pSource = Library().CreateDS(lType, nullptr);
        ASSERT_NE(pSource, nullptr);
        EXPECT_EQ(pSource->GetDSType(), lType);
        EXPECT_TRUE(Library().ReleaseDS(pSource));
        KrdBookDO parent;
        EXPECT_EQ(Library().CreateDS(lType, &parent), nullptr);
    }
}

// A library opened without a bookcase and briefcase has none to ask.
TEST_F(LibraryDSTest, ALibraryWithoutBookcaseOrBriefcaseAnswersNone) {
    OpenLibrary(5);
    EXPECT_EQ(Library().GetBookCase(), nullptr);
    EXPECT_EQ(Library().GetBriefCase(), nullptr);
    for (int lType : {2, 7, 21, 22, 23}) {
        EXPECT_EQ(Library().CreateDS(lType, nullptr), nullptr) << lType;
        KrdTagListDS source(lType);
        EXPECT_FALSE(Library().ReleaseDS(&source)) << lType;
    }
    KrdBookShelfDO shelf;
    EXPECT_EQ(Library().CreateChildDS(&shelf, nullptr), nullptr);
    EXPECT_FALSE(Library().UpgradeBriefcase());
    // Without a library table there is no book list.
    m_pLibrary.reset();
    fs::remove(DataFolder() / "library.dbf");
    OpenLibrary(5);
    EXPECT_EQ(Library().CreateDS(1, nullptr), nullptr);
}

}  // namespace
