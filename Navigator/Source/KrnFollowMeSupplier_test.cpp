// The follow-me supplier over the media fixture book: one source per book kept between calls,
// handed back before another book's is asked for, and the candidates that the root accepts
// (its own sons) found from the key on.
#include "Navigator/Source/KrnFollowMeSupplier.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/MediaNavigationFixture.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "datamodel/KrdDS.h"
#include "datamodel/KrdDSFactory.h"
#include "library/KrdLibrary.h"

namespace {

using krn::testing::CheckCapture;

// A factory that records what it is asked for (the DS type and the parent's name) and hands
// out the library's source of the fixture book, whichever book is named; with m_bRefuse it
// makes nothing.
class RecordingFactory : public KrdDSFactory {
public:
    RecordingFactory(KrdLibrary& io_Library, KrdDO* in_pFixtureBook)
        : m_rLibrary(io_Library), m_pFixtureBook(in_pFixtureBook) {}

    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pValue, KrdDO* in_pParent) override {
        return m_rLibrary.CreateDS(in_lDSType, in_pValue, in_pParent);
    }
    KrdDS* CreateChildDS(KrdDO* in_pObject, KrdDO* in_pParent) override {
        return m_rLibrary.CreateChildDS(in_pObject, in_pParent);
    }
    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pParent) override {
        m_Events.push_back("create " + std::to_string(in_lDSType) + " " +
                           (in_pParent ? NarrowText(in_pParent->GetName()) : "null"));
        return m_bRefuse ? nullptr : m_rLibrary.CreateDS(in_lDSType, m_pFixtureBook);
    }
    bool ReleaseDS(KrdDS* in_pSource) override {
        m_Events.push_back("release " + std::to_string(in_pSource ? in_pSource->GetDSType() : -1));
        return m_rLibrary.ReleaseDS(in_pSource);
    }

    std::vector<std::string> m_Events;
    bool m_bRefuse = false;

private:
    KrdLibrary& m_rLibrary;
    KrdDO* m_pFixtureBook;
};

class FollowMeSupplierTest : public krn::testing::MediaNavigationTest {
protected:
    void SetUp() override {
        MediaNavigationTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        m_pFactory = std::make_unique<RecordingFactory>(m_Library, BookDO());
        m_pOtherBook = BookDO()->Clone();
        m_pOtherBook->SetName(u"Another book");
    }
    void TearDown() override {
        m_pOtherBook.reset();
        m_pFactory.reset();
        MediaNavigationTest::TearDown();
    }

    std::unique_ptr<RecordingFactory> m_pFactory;
    std::unique_ptr<KrdDO> m_pOtherBook;
};

// Following within one book asks for one source; it goes back when the supplier goes.
TEST_F(FollowMeSupplierTest, OneBookAsksTheFactoryForOneSource) {
    const std::string book = NameOf(BookDO());
    {
        KrnFollowMeSupplier supplier(m_pFactory.get());
        const auto pRoot = Article(kReadingRoom);
        EXPECT_EQ("Reading lamp photo",
                  NameOf(supplier.FindMedia(pRoot.get(), BookDO(), u"Reading lamp").get()));
        EXPECT_EQ("Reading notes",
                  NameOf(supplier.FindMedia(pRoot.get(), BookDO(), u"reading n").get()));
        EXPECT_EQ(std::vector<std::string>{"create 13 " + book}, m_pFactory->m_Events);
    }
    EXPECT_EQ((std::vector<std::string>{"create 13 " + book, "release 13"}), m_pFactory->m_Events);
}

// Another book's source is asked for only after the first one went back.
TEST_F(FollowMeSupplierTest, AnotherBookHandsTheFirstSourceBackBeforeAsking) {
    const std::string book = NameOf(BookDO());
    KrnFollowMeSupplier supplier(m_pFactory.get());
    const auto pRoot = Article(kReadingRoom);
    ASSERT_TRUE(supplier.FindMedia(pRoot.get(), BookDO(), u"Reading"));
    ASSERT_TRUE(supplier.FindMedia(pRoot.get(), m_pOtherBook.get(), u"Reading"));
    EXPECT_EQ(
        (std::vector<std::string>{"create 13 " + book, "release 13", "create 13 Another book"}),
        m_pFactory->m_Events);
    ASSERT_TRUE(supplier.GetBookDO());
    EXPECT_TRUE(supplier.GetBookDO()->IsSame(*m_pOtherBook));
}

// The candidates run in name order from the key; only the root's own sons are taken.
TEST_F(FollowMeSupplierTest, TheFirstMatchThatTheRootHoldsIsTaken) {
    struct Case {
        std::uint32_t m_lRoot;
        const char16_t* m_pKey;
        const char* m_pExpected;
    } const kCases[] = {
        // "Card catalogue picture" and "Catalogue drawer photo" lie in another chapter.
        {kReadingRoom, u"Card", "Reading chair photo"},
        // "Desk drawer" lies deeper in the chapter, below "Reading desk": not a son.
        {kReadingRoom, u"Desk", "Reading chair photo"},
        {kReadingRoom, u"READING CLOCK PHOTO", "Reading clock photo"},
        {kReadingRoom, u"Reading desk", "Reading desk"},
        {kReadingDesk, u"A", "Desk drawer"},
        {kDeskDrawer, u"Drawer", "Drawer key"},
        // Past every son's name: the list runs out.
        {kReadingRoom, u"Reading room", "null"},
        {kReadingRoom, u"Zebra", "null"},
        {kDrawerKey, u"A", "null"},
        {kTopArticle, u"Reading", "Reading room"},
    };
    KrnFollowMeSupplier supplier(m_pFactory.get());
    CheckCapture checks;
    for (const Case& test : kCases) {
        const auto pRoot = Article(test.m_lRoot);
        EXPECT_EQ(test.m_pExpected,
                  NameOf(supplier.FindMedia(pRoot.get(), BookDO(), test.m_pKey).get()))
            << test.m_lRoot << " " << NarrowText(test.m_pKey);
    }
    EXPECT_EQ("", checks.Take());
    EXPECT_EQ(1u, m_pFactory->m_Events.size());
}

// Missing pieces give null; a factory without the list keeps no book, so the next call asks
// again.
TEST_F(FollowMeSupplierTest, MissingPiecesGiveNothing) {
    KrnFollowMeSupplier supplier(m_pFactory.get());
    const auto pRoot = Article(kReadingRoom);
    CheckCapture checks;
    EXPECT_FALSE(supplier.FindMedia(pRoot.get(), nullptr, u"Reading"));
    EXPECT_EQ("in_pBookDO", checks.Take());
    EXPECT_FALSE(supplier.FindMedia(nullptr, BookDO(), u"Reading"));
    EXPECT_EQ("in_pRootDO", checks.Take());
    EXPECT_FALSE(supplier.FindMedia(BookDO(), BookDO(), u"Reading"));
    EXPECT_EQ("pRootMediaDO", checks.Take());
    EXPECT_FALSE(supplier.FindMedia(pRoot.get(), BookDO(), u""));
    EXPECT_EQ("", checks.Take());
    EXPECT_TRUE(m_pFactory->m_Events.empty());

    m_pFactory->m_bRefuse = true;
    EXPECT_FALSE(supplier.FindMedia(pRoot.get(), BookDO(), u"Reading"));
    EXPECT_EQ("m_pListDS", checks.Take());
    EXPECT_FALSE(supplier.GetBookDO());
    m_pFactory->m_bRefuse = false;
    EXPECT_EQ("Reading room",
              NameOf(supplier.FindMedia(Article(kTopArticle).get(), BookDO(), u"Reading").get()));
    EXPECT_EQ(2u, m_pFactory->m_Events.size());

    KrnFollowMeSupplier orphan(nullptr);
    EXPECT_FALSE(orphan.FindMedia(pRoot.get(), BookDO(), u"Reading"));
    EXPECT_EQ("m_pDSFactory", checks.Take());
}

}  // namespace
