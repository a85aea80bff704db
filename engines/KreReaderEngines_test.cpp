// The engines and the book handler of a singleton over the navigator's library fixture: three
// books of stored status 0, 1 and 2, shelves of types 1 to 4, a briefcase with one binder.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/NavigatorLibraryFixture.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdRootDO.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreBookEngine.h"
#include "engines/KreHandlerBase.h"
#include "engines/KreReadingContext.h"
#include "engines/KreShelfEngine.h"
#include "engines/KreShelfList.h"
#include "engines/KreTreeCtrlNav.h"
#include "engines/KreTreeEngine.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdAnnotationPacketDO.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "preferences/KrdUserPreferences.h"
#include "search/KrdQuery.h"
#include "storage/KrdTable.h"

namespace {

class ReaderEnginesTest : public krn::testing::NavigatorLibraryTest {
protected:
    void SetUp() override {
        NavigatorLibraryTest::SetUp();
        KreResetImageTables();
        m_pEngine = CreateGuiEngine(quillora::testing::WinPath(m_Root / "Program" / "Engine.dll"));
        ASSERT_NE(nullptr, m_pEngine);
        m_pEngine->SetRootFallback(true);
        ASSERT_TRUE(m_pEngine->OpenLibrary(8));
        m_pEngine->CreateEngines(false);
    }
    void TearDown() override {
        DestroyGuiEngine();
        KreResetImageTables();
        NavigatorLibraryTest::TearDown();
    }

    static std::string Name(const KrdDO* in_pDO) {
        wstring name;
        return in_pDO != nullptr ? NarrowText(in_pDO->GetDisplayName(name, 0)) : "null";
    }

    // Stored statuses of books 1 and 2 as the library table holds them now.
    std::vector<int> StoredStatuses() {
        std::vector<int> statuses;
        std::unique_ptr<KrdTable> pTable = OpenTable(DataFolder() / "library.dbf");
        for (std::uint32_t lId = 1; lId <= 2; ++lId) {
            std::uint8_t status = 99;
            EXPECT_EQ(0, pTable->SeekUInt32(lId, "ID", true));
            EXPECT_EQ(1, pTable->GetBytes("BOOKSTAT", &status, 1));
            statuses.push_back(status);
        }
        return statuses;
    }

    KrGuiEngine* m_pEngine = nullptr;
};

TEST_F(ReaderEnginesTest, BookEngineListsAndCommitsStatuses) {
    // The library's list holds the books of status 0 and 1; opening the library took the
    // removed book (stored status 2) out of it.
    KreBookEngine& books = *m_pEngine->GetBookEngine();
    std::vector<wstring> names;
    std::vector<std::int32_t> statuses;
    std::vector<std::uint8_t> loaded;
    EXPECT_TRUE(books.ListBooks(names, statuses, loaded));
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ(2, books.GetCount());
    EXPECT_EQ((std::vector<int>{0, 1}), StoredStatuses());
    // Copies: a commit rebuilds the list's objects.
    std::unique_ptr<KrdDO> pHandbookCopy, pBetaCopy;
    KrnDONav walk(*books.GetNavigator(), true);
    for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
        auto* pBook = dynamic_cast<KrdBookDO*>(pDO);
        ASSERT_NE(nullptr, pBook);
        (pBook->GetIDValue() == 1 ? pHandbookCopy : pBetaCopy) = pBook->Clone();
    }
    ASSERT_TRUE(pHandbookCopy != nullptr && pBetaCopy != nullptr);
    auto* pHandbook = static_cast<KrdBookDO*>(pHandbookCopy.get());
    auto* pBeta = static_cast<KrdBookDO*>(pBetaCopy.get());
    const std::size_t lHandbook = NarrowText(names[0]) == Name(pHandbook) ? 0 : 1;
    EXPECT_EQ(0, statuses[lHandbook]);
    EXPECT_EQ(1, statuses[1 - lHandbook]);
    EXPECT_EQ(1, loaded[lHandbook]);

    // A book that is not in the list: the requests are reset and nothing is committed.
    KrdBookShelfDO notABook;
    EXPECT_FALSE(books.SetBookStatus(&notABook, 1));
    EXPECT_FALSE(books.CommitBooks());
    EXPECT_EQ((std::vector<int>{0, 1}), StoredStatuses());

    // Three identifiers, the second and third match: they take the first and second statuses.
    EXPECT_TRUE(
        books.ApplyStatusesByID({1, 0, 0}, {u"no-such-isbn", u"0-00-000001-X", u"0-00-000002-7"}));
    EXPECT_TRUE(books.CommitBooks());
    EXPECT_EQ((std::vector<int>{1, 0}), StoredStatuses());

    EXPECT_TRUE(books.RequestAllInactive());
    EXPECT_TRUE(books.CommitBooks());
    EXPECT_EQ((std::vector<int>{1, 1}), StoredStatuses());

    // 2 leaves a book alone; 0 is requested for a book whose search language is usable.
    EXPECT_TRUE(books.ApplyStatuses({2, 2}));
    EXPECT_FALSE(books.CommitBooks());
    EXPECT_TRUE(books.ApplyStatuses({0, 0}));
    EXPECT_TRUE(books.CommitBooks());
    EXPECT_EQ((std::vector<int>{0, 0}), StoredStatuses());

    // SetBookStatus commits by itself.
    EXPECT_EQ(books.GetNavigator(), books.FindDO(pBeta));
    EXPECT_TRUE(books.SetBookStatus(pBeta, 1));
    EXPECT_EQ((std::vector<int>{0, 1}), StoredStatuses());
}

TEST_F(ReaderEnginesTest, ImagePairsByObjectKind) {
    // The tables: entry 5 set on empty tables raises the counter by 6.
    KreSetBookImage(5, 7);
    EXPECT_EQ(6, KreGetRegisteredImageCount());
    KreSetBookImage(5, 8);
    EXPECT_EQ(6, KreGetRegisteredImageCount());
    EXPECT_EQ(7, KreRegisterMediaTypeImage(30));  // code 100
    KreSetMediaTypeImage(5, 31);                  // code 105
    EXPECT_EQ(12, KreGetRegisteredImageCount());
    KreSetBookImage(1, 41);
    KreSetBookImage(2, 42);

    struct MediaCase {
        std::uint32_t m_lCode;
        KreImagePair m_Pair;
    };
    const MediaCase mediaCases[] = {
        {1, {5, -2}},    {2, {6, -2}},   {3, {7, -2}},    {4, {12, -2}},   {5, {10, -2}},
        {6, {8, -2}},    {7, {11, -2}},  {8, {9, -2}},    {9, {4, -2}},    {10, {4, -2}},
        {12, {13, 13}},  {14, {22, -2}}, {16, {24, 24}},  {18, {25, 25}},  {0, {-2, -2}},
        {11, {-2, -2}},  {99, {-2, -2}}, {100, {30, 30}}, {104, {-1, -1}}, {105, {31, 31}},
        {106, {-1, -1}}, {0x80000064u, {-2, -2}},  // a type with its top bit set is below 100
    };
    for (const MediaCase& c : mediaCases) {
        EXPECT_EQ(c.m_Pair, KreTopicEngine::GetMediaTypeImage(static_cast<KrdMediaType>(c.m_lCode)))
            << c.m_lCode;
    }

    KreTopicEngine& topic = *m_pEngine->GetTopicEngine();
    KrdBookShelfDO shelf;
    KrdAnnotationPacketDO packet;
    KrdRootDO root;
    EXPECT_EQ((KreImagePair{17, 17}), topic.ClassifyDO(&shelf));
    EXPECT_EQ((KreImagePair{23, -2}), topic.ClassifyDO(&packet));
    EXPECT_EQ((KreImagePair{-2, -2}), topic.ClassifyDO(&root));
    EXPECT_EQ((KreImagePair{-2, -2}), topic.GetBookImage(&root));

    // The bookcase: its root, the shelves on its first level, the books below them.
    KreBookCaseEngine& bookcase = *m_pEngine->GetBookCaseEngine();
    KrnDONav walk(*bookcase.GetNavigator(), true);
    walk.SetRootVisible(true);
    std::vector<std::string> images;
    for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
        const KreImagePair pair = bookcase.ClassifyDO(pDO);
        images.push_back(Name(pDO) + " " + std::to_string(pair.m_lImage) + "," +
                         std::to_string(pair.m_lSelectedImage));
    }
    EXPECT_FALSE(images.empty());
    EXPECT_EQ((KreImagePair{-1, -1}), bookcase.ClassifyDO(&packet));
    EXPECT_EQ((KreImagePair{0, 0}), bookcase.ClassifyDO(&root));
    KrdBookShelfDO topShelf;
    EXPECT_EQ((KreImagePair{18, 18}), bookcase.ClassifyDO(&topShelf));
    topShelf.SetLevel(1);
    EXPECT_EQ((KreImagePair{17, 17}), bookcase.ClassifyDO(&topShelf));
    EXPECT_EQ((KreImagePair{19, 19}), m_pEngine->GetBookTree()->ClassifyDO(&root));
    // Books of the library list: loaded books by their registered images.
    KrnDONav books(*m_pEngine->GetBookEngine()->GetNavigator(), true);
    for (KrdDO* pDO = books.GoToFirst(); pDO != nullptr; pDO = books.GoToNext()) {
        auto* pBook = dynamic_cast<KrdBookDO*>(pDO);
        ASSERT_NE(nullptr, pBook);
        EXPECT_EQ((KreImagePair{0, 1}), bookcase.ClassifyDO(pBook));
        if (pBook->IsAttributesLoaded()) {
            const std::int32_t lImage = pBook->GetIDValue() == 1 ? 41 : 42;
            EXPECT_EQ((KreImagePair{lImage, lImage}), topic.ClassifyDO(pBook)) << Name(pBook);
        }
    }
    // Activating nothing opens nothing.
    EXPECT_EQ(KreActivation::kNothing, topic.Activate(nullptr));
    EXPECT_EQ(KreActivation::kNothing, m_pEngine->GetBookTree()->Activate(nullptr));
    EXPECT_EQ(KreActivation::kNothing, m_pEngine->GetBookEngine()->Activate(&books));
}

TEST_F(ReaderEnginesTest, BookHandlerModesAndShowFirstBook) {
    KreBookHandler& handler = *m_pEngine->GetBookHandler();
    // No book yet: the display lists nothing.
    ASSERT_NE(nullptr, handler.GetDisplayNav());
    EXPECT_EQ(nullptr, handler.GetDisplayNav()->GoToFirst());
    EXPECT_EQ(handler.GetDisplayNav(), m_pEngine->GetTopicEngine()->GetNavigator());

    // Book 1 (loaded, installed) shown in every mode.
    std::unique_ptr<KrdBookDO> pRecord;
    KrnDONav books(*m_pEngine->GetBookEngine()->GetNavigator(), true);
    for (KrdDO* pDO = books.GoToFirst(); pDO != nullptr; pDO = books.GoToNext()) {
        auto* pBook = dynamic_cast<KrdBookDO*>(pDO);
        if (pBook != nullptr && pBook->GetIDValue() == 1) {
            ASSERT_TRUE(handler.BuildBookNavs(pBook));
            break;
        }
    }
    for (int lMode = 0; lMode < KreBookHandler::kModeCount; ++lMode) {
        SCOPED_TRACE(lMode);
        EXPECT_EQ(lMode, handler.SetMode(lMode));
        KrnDONav* pDisplay = handler.GetDisplayNav();
        ASSERT_NE(nullptr, pDisplay);
        EXPECT_EQ(handler.GetBookNav(lMode), pDisplay);
        EXPECT_EQ(KreBookHandler::kNavTypes[static_cast<std::size_t>(lMode)], pDisplay->GetType());
        EXPECT_TRUE(pDisplay->IsRootVisible());
        EXPECT_NE(nullptr, static_cast<KreTreeCtrlNav*>(pDisplay)->GetSelection());
    }
    // Mode by preference: 1 with annotations in the tree, else 0.
    KrdUserPreferences& preferences = m_pEngine->GetLibrary()->GetUserPreferences();
    for (bool bInTree : {true, false}) {
        preferences.SetAnnotatDisplayInTree(bInTree);
        EXPECT_EQ(bInTree ? 1 : 0, handler.SetMode(KreBookHandler::kModeByPreference));
        EXPECT_EQ(bInTree ? 31 : 1, handler.GetDisplayNav()->GetType());
    }
    // A mode outside 0 to 3 keeps the display.
    KrnDONav* pDisplay = handler.GetDisplayNav();
    EXPECT_EQ(7, handler.SetMode(7));
    EXPECT_EQ(pDisplay, handler.GetDisplayNav());
    handler.SetMode(0);

    // No book: every mode's navigator is empty.
    EXPECT_TRUE(handler.SetBook(nullptr));
    for (int lMode = 0; lMode < KreBookHandler::kModeCount; ++lMode) {
        ASSERT_NE(nullptr, handler.GetBookNav(lMode));
        EXPECT_EQ(nullptr, handler.GetBookNav(lMode)->GoToFirst());
    }

    // The open books: ShowFirstBook selects and shows the first; a second call finds it shown.
    KrnDONav* pOpenBooks = handler.GetListNav();
    ASSERT_NE(nullptr, pOpenBooks);
    const std::int32_t lOpen = pOpenBooks->GetNumberOfObjects();
    EXPECT_TRUE(handler.ShowFirstBook());
    if (lOpen > 0) {
        ASSERT_NE(nullptr, handler.GetSelectedListDO());
        EXPECT_TRUE(handler.GetDisplayNav()->ContainsDO(handler.GetSelectedListDO()));
        EXPECT_FALSE(handler.ShowFirstBook());
        // Child counts: the display's root visibility is restored, the list's stays shown.
        handler.GetDisplayNav()->SetRootVisible(false);
        std::int32_t lChildren = -1;
        handler.GetChildCount(lChildren, nullptr);
        EXPECT_GE(lChildren, 0);
        EXPECT_FALSE(handler.GetDisplayNav()->IsRootVisible());
        pOpenBooks->SetRootVisible(false);
        std::int32_t lListed = -1;
        EXPECT_TRUE(handler.GetListCount(lListed));  // the books under the root
        EXPECT_EQ(lListed, lOpen);
        EXPECT_TRUE(pOpenBooks->IsRootVisible());
        EXPECT_TRUE(pOpenBooks->IsRootVisible());
    }
}

TEST_F(ReaderEnginesTest, ShelfEngineLayerBranches) {
    KreShelfEngine& shelves = *m_pEngine->GetShelfEngine();
    EXPECT_EQ(m_pEngine->GetControlTower(), shelves.GetControlTower());
    // The three lists stand on the singleton's tower.
    EXPECT_NE(nullptr, shelves.GetListNav(KreShelfList::kActiveBooks));
    EXPECT_NE(nullptr, shelves.GetListNav(KreShelfList::kUnshelvedBooks));
    EXPECT_NE(nullptr, shelves.GetListNav(KreShelfList::kListedBooks));

    KreBookHandler& handler = *m_pEngine->GetBookHandler();
    KrnDONav* pOpenBooks = handler.GetListNav();
    const std::int32_t lOpen = pOpenBooks->GetNumberOfObjects();
    // Book 1 leaves the library: off the open books, marked removed in the table.
    std::unique_ptr<KrdDO> pBookOne;
    KrnDONav books(*m_pEngine->GetBookEngine()->GetNavigator(), true);
    for (KrdDO* pDO = books.GoToFirst(); pDO != nullptr; pDO = books.GoToNext()) {
        auto* pBook = dynamic_cast<KrdBookDO*>(pDO);
        if (pBook != nullptr && pBook->GetIDValue() == 1) {
            pBookOne = pBook->Clone();
        }
    }
    ASSERT_NE(nullptr, pBookOne);
    auto& bookOne = static_cast<KrdBookDO&>(*pBookOne);
    EXPECT_TRUE(shelves.RemoveFromEngineList(bookOne));
    EXPECT_LE(pOpenBooks->GetNumberOfObjects(), lOpen);
    EXPECT_FALSE(KreShelfEngine::FindInNav(pOpenBooks, &bookOne, false));

    // The reader reads nothing: a removal sets the reading context's current-media mark.
    KreReadingContext& reading = *m_pEngine->GetReadingContext();
    EXPECT_FALSE(reading.GetCurrentMediaMark());
    EXPECT_TRUE(shelves.RemoveBookFromLibrary(bookOne, true, true));
    EXPECT_TRUE(reading.GetCurrentMediaMark());
    reading.SetCurrentMediaMark(false);
    // Gone from the library's list and from every shelf.
    EXPECT_EQ(1, m_pEngine->GetBookEngine()->GetCount());
    EXPECT_FALSE(
        KreShelfEngine::FindInNav(m_pEngine->GetBookEngine()->GetNavigator(), &bookOne, false));
    EXPECT_FALSE(shelves.IsOnAnyShelf(bookOne));
    // A book the library does not list is not removed.
    EXPECT_FALSE(shelves.RemoveBookFromLibrary(bookOne, false, false));
    EXPECT_FALSE(reading.GetCurrentMediaMark());

    // Without the singleton the branches answer false.
    books.Disconnect();
    DestroyGuiEngine();
    KreShelfEngine alone(m_pTower.get());
    EXPECT_FALSE(alone.RemoveFromEngineList(bookOne));
    EXPECT_FALSE(alone.RemoveBookFromLibrary(bookOne, false, true));
}

TEST_F(ReaderEnginesTest, MediaTypeFilter) {
    KreMediaTypesHandler::ClearFilter();
    struct Case {
        const char* m_pStep;
        std::uint32_t m_lCode;
        int m_lSet;  // -1: IsTypeEnabled, else SetTypeEnabled with this flag
        bool m_bAnswer;
        bool m_bEnabledAfter;
        std::size_t m_lRecordsAfter;
    };
    const Case cases[] = {
        {"an unseen code is enabled first, the flag not applied", 7, 0, false, true, 1},
        {"then the flag applies", 7, 0, true, false, 1},
        {"a code that cannot be filtered is always on", 50, -1, true, true, 1},
        {"nor does setting it add a record", 50, 0, false, true, 1},
        {"an unseen filterable code gets an enabled record", 120, -1, true, true, 2},
        {"code 9 is never filtered", 9, -1, true, true, 2},
        {"code 8 is", 8, 0, false, true, 3},
        {"and disabled on the second call", 8, 0, true, false, 3},
        {"and enabled again", 8, 1, true, true, 3},
    };
    for (const Case& c : cases) {
        const bool bAnswer = c.m_lSet < 0
                                 ? KreMediaTypesHandler::IsTypeEnabled(static_cast<KrdMediaType>(c.m_lCode))
                                 : KreMediaTypesHandler::SetTypeEnabled(static_cast<KrdMediaType>(c.m_lCode),
                                                                       c.m_lSet != 0);
        EXPECT_EQ(c.m_bAnswer, bAnswer) << c.m_pStep;
        EXPECT_EQ(c.m_lRecordsAfter, KreMediaTypesHandler::GetFilterRecordCount()) << c.m_pStep;
        EXPECT_EQ(c.m_bEnabledAfter, KreMediaTypesHandler::IsTypeEnabled(static_cast<KrdMediaType>(c.m_lCode))) << c.m_pStep;
    }

    // Every listed type disabled: no condition, the display gets no query.
    KreMediaTypesHandler& handler = *m_pEngine->GetMediaTypesHandler();
    ASSERT_NE(nullptr, handler.GetListNav());
    const std::size_t lBefore = KreMediaTypesHandler::GetFilterRecordCount();
    EXPECT_TRUE(handler.RegisterListedTypes());
    const std::int16_t sFilterable = handler.CountFilterableTypes();
    EXPECT_EQ(lBefore + static_cast<std::size_t>(sFilterable),
              KreMediaTypesHandler::GetFilterRecordCount());
    std::vector<KrdMediaType> listed;
    KrnDONav walk(*handler.GetListNav(), true);
    for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
        if (auto* pType = dynamic_cast<KrdQryIDDO*>(pDO)) {
            listed.push_back(pType->GetMediaTypeValue());
            KreMediaTypesHandler::SetTypeEnabled(pType->GetMediaTypeValue(), false);
        }
    }
    handler.ApplyFilter();
    EXPECT_EQ(0u, handler.GetQuery()->GetConditionCount());
    EXPECT_TRUE(handler.GetQuery()->IsMediaSearch());
    // One enabled filterable type: one condition without connector.
    std::size_t lEnabled = 0;
    for (KrdMediaType lCode : listed) {
        if (KreMediaTypesHandler::IsFilterable(lCode) && lEnabled == 0) {
            KreMediaTypesHandler::SetTypeEnabled(lCode, true);
            ++lEnabled;
        }
    }
    handler.ApplyFilter();
    EXPECT_EQ(lEnabled, handler.GetQuery()->GetConditionCount());
    if (lEnabled > 0) {
        EXPECT_EQ(KrdQueryCondition::kNoConnector,
                  handler.GetQuery()->GetCondition(0)->GetConnector());
    }
    KreMediaTypesHandler::ClearFilter();
}

}  // namespace

namespace {

// A removed book leaves both history lists: no entry keeps a media object of the unloaded
// book (which a later look at the current media would read).
TEST_F(ReaderEnginesTest, ARemovedBookLeavesTheHistoryLists) {
    KreShelfEngine& shelves = *m_pEngine->GetShelfEngine();
    KreReadingContext& reading = *m_pEngine->GetReadingContext();
    KrdBook* pBookOne = m_pEngine->GetLibrary()->GetBookOfID(1);
    ASSERT_NE(nullptr, pBookOne);
    KrdUrlMediaDO page;
    page.SetName(u"Site");
    page.SetURL(u"http://example.org/");
    for (std::uint32_t lId : {1u, 2u}) {
        KrdQLMediaDO article(pBookOne, KrdLocalMOID(lId));
        ASSERT_TRUE(reading.AddToHistoryA(&article));
        ASSERT_TRUE(reading.AddToHistoryB(&article));
    }
    ASSERT_TRUE(reading.AddToHistoryA(&page));
    ASSERT_TRUE(reading.AddToHistoryB(&page));
    const auto count = [](KrnDONav* in_pList) {
        int lCount = 0;
        KrnDONav walk(*in_pList, true);
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
            ++lCount;
        }
        return lCount;
    };
    ASSERT_EQ(3, count(reading.GetHistoryA()));
    ASSERT_EQ(3, count(reading.GetHistoryB()));

    std::unique_ptr<KrdDO> pBook = pBookOne->GetBookDO()->Clone();
    ASSERT_TRUE(shelves.RemoveBookFromLibrary(static_cast<KrdBookDO&>(*pBook), true, true));
    // The web page stays; asking about what is read touches no freed book.
    EXPECT_EQ(1, count(reading.GetHistoryA()));
    EXPECT_EQ(1, count(reading.GetHistoryB()));
    EXPECT_EQ("Site", Name(reading.GoToHistoryEntryA(0)));
    EXPECT_EQ(nullptr, reading.GetCurrentBook());
    EXPECT_FALSE(reading.HasCurrentBook());
    EXPECT_EQ(nullptr, reading.GoToHistoryEntryA(1));
    EXPECT_EQ(nullptr, reading.GetCurrentBook());
}

// The reading context's current-media mark: a removed book sets it unless the current media
// is of that very book.
TEST_F(ReaderEnginesTest, RemovingABookMarksTheReadingContextUnlessItIsBeingRead) {
    KreShelfEngine& shelves = *m_pEngine->GetShelfEngine();
    KreReadingContext& reading = *m_pEngine->GetReadingContext();
    KrdLibrary& library = *m_pEngine->GetLibrary();
    // The reader reads an article of book 1.
    KrdBook* pBookOne = library.GetBookOfID(1);
    ASSERT_NE(nullptr, pBookOne);
    KrdQLMediaDO article(pBookOne, KrdLocalMOID(1));
    ASSERT_NE(nullptr, article.GetBookDO());
    ASSERT_TRUE(reading.AddToHistoryA(&article));
    ASSERT_NE(nullptr, reading.GetCurrentMedia());

    const auto listedBook = [&](std::uint32_t in_lId) {
        std::unique_ptr<KrdDO> pFound;
        KrnDONav books(*m_pEngine->GetBookEngine()->GetNavigator(), true);
        for (KrdDO* pDO = books.GoToFirst(); pDO != nullptr; pDO = books.GoToNext()) {
            auto* pBook = dynamic_cast<KrdBookDO*>(pDO);
            if (pBook != nullptr && pBook->GetIDValue() == in_lId) {
                pFound = pBook->Clone();
            }
        }
        return pFound;
    };
    struct Case {
        std::uint32_t m_lBook;
        bool m_bMark;
    } const kCases[] = {
        {2, true},   // another book than the one being read
        {1, false},  // the book being read: the reader itself deals with it
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_lBook);
        reading.SetCurrentMediaMark(false);
        std::unique_ptr<KrdDO> pBook = listedBook(test.m_lBook);
        ASSERT_NE(nullptr, pBook);
        EXPECT_TRUE(shelves.RemoveBookFromLibrary(static_cast<KrdBookDO&>(*pBook), false, true));
        EXPECT_EQ(test.m_bMark, reading.GetCurrentMediaMark());
    }
}

}  // namespace
