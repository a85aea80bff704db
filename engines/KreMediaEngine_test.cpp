// The media, related and tab engines, and the reading context's operations through the
// singleton, on a GUI engine over the media fixture book with its "Reading room" chapter.

#include "engines/KreMediaEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/MediaNavigationFixture.h"
#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdRootDO.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreBookEngine.h"
#include "engines/KreHandlerBase.h"
#include "engines/KreReadingContext.h"
#include "engines/KreTabEngines.h"
#include "engines/KreTreeCtrlNav.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "testsupport/TestEnvironment.h"

namespace {

using Names = std::vector<std::string>;

class MediaEnginesTest : public krn::testing::MediaNavigationTest {
protected:
    void SetUp() override {
        MediaNavigationTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        KreResetImageTables();
        m_pEngine = CreateGuiEngine(quillora::testing::WinPath(ProgramFolder() / "Engine.dll"));
        ASSERT_NE(nullptr, m_pEngine);
        m_pEngine->SetRootFallback(true);
        ASSERT_TRUE(m_pEngine->OpenLibrary(8));
        m_pEngine->CreateEngines(false);
        ASSERT_NE(nullptr, EngineBook());
    }
    void TearDown() override {
        DestroyGuiEngine();
        KreResetImageTables();
        MediaNavigationTest::TearDown();
    }

    KrdBook* EngineBook() {
        return m_pEngine->GetLibrary()->GetBookOfID(quillora::testing::kFixtureBookID);
    }
    // An article of the singleton's own book.
    std::unique_ptr<KrdQLMediaDO> Item(std::uint32_t in_lID) {
        return std::make_unique<KrdQLMediaDO>(EngineBook(), KrdLocalMOID(in_lID));
    }
    // A media navigator (type 32, filter kind 3) standing on the article.
    std::unique_ptr<KrnDONav> NavAt(std::uint32_t in_lID) {
        auto pNav =
            std::make_unique<KrnDONav>(m_pEngine->GetControlTower(), 32, nullptr, nullptr, 0);
        pNav->SetFilterKind(3);
        auto pItem = Item(in_lID);
        EXPECT_TRUE(pNav->GoToMediaDO(pItem.get(), pItem->GetBookDO())) << in_lID;
        return pNav;
    }
    // The names a navigator lists, first to last, its own position kept.
    static Names Listed(KrnDONav* in_pNav) {
        Names names;
        if (in_pNav == nullptr) {
            return {"(none)"};
        }
        KrnDONav walk(*in_pNav, true);
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
            names.push_back(NameOf(pDO));
        }
        return names;
    }

    KrGuiEngine* m_pEngine = nullptr;
};

// The pane lists the AMI items of the article read (of its parent for an AMI item), with that
// article as the shown root, and stands on the item; an AMI item is shown from the first
// item and the position keeps its place. An article without AMI items leaves the pane empty.
TEST_F(MediaEnginesTest, MediaSiblingsAndThePositionOfAnAmiItem) {
    const Names kRoom = {"Reading room", "Reading lamp photo", "Reading chair photo",
                         "Reading clock photo"};
    struct Case {
        std::uint32_t m_lItem;
        std::int32_t m_lPosition;
    } const kCases[] = {
        {kReadingRoom, 0},
        {kLampPhoto, 1},
        {kChairPhoto, 2},
        {kClockPhoto, 3},
    };
    KreMediaEngine& media = *m_pEngine->GetMediaEngine();
    EXPECT_TRUE(media.IsMediaEngine());
    EXPECT_EQ(nullptr, media.GetNavigator());
    EXPECT_FALSE(media.HasListedItems());
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_lItem);
        std::unique_ptr<KrnDONav> pNav = NavAt(test.m_lItem);
        media.SetFromNavigator(pNav.get());
        ASSERT_NE(nullptr, media.GetNavigator());
        EXPECT_EQ(kRoom, Listed(media.GetNavigator()));
        EXPECT_EQ("Reading room", NameOf(media.GetCurrentDO()));
        EXPECT_EQ(test.m_lPosition, media.GetPosition());
        EXPECT_TRUE(media.HasListedItems());
    }
    // Between the items: brothers on either side.
    const struct Step {
        std::string m_Item;
        bool m_bPrevious, m_bNext;
    } kSteps[] = {{"Reading lamp photo", false, true},
                  {"Reading chair photo", true, true},
                  {"Reading clock photo", true, false}};
    for (const Step& step : kSteps) {
        EXPECT_EQ(step.m_Item, NameOf(media.GetNavigator()->GoToNext()));
        EXPECT_EQ(step.m_bPrevious, media.HasPrevious()) << step.m_Item;
        EXPECT_EQ(step.m_bNext, media.HasNext()) << step.m_Item;
    }

    // Articles without AMI items: nothing to list.
    for (std::uint32_t lItem : {kReadingDesk, kReadingNotes, kDrawerKey}) {
        KreMediaEngine other;
        std::unique_ptr<KrnDONav> pNav = NavAt(lItem);
        other.SetFromNavigator(pNav.get());
        EXPECT_EQ(nullptr, other.GetNavigator()) << lItem;
        EXPECT_FALSE(other.HasListedItems()) << lItem;
        EXPECT_EQ(0, other.GetPosition()) << lItem;
    }

    // A copy shares the list and keeps the position.
    KreMediaEngine copy(media);
    EXPECT_EQ(Listed(media.GetNavigator()), Listed(copy.GetNavigator()));
    EXPECT_EQ(media.GetPosition(), copy.GetPosition());

    // The root takes a name on the shared list; null empties the pane.
    EXPECT_TRUE(media.RenameRoot(u"Den"));
    EXPECT_EQ("Den", Listed(copy.GetNavigator()).front());
    media.SetFromNavigator(nullptr);
    EXPECT_EQ(nullptr, media.GetNavigator());
    EXPECT_EQ(nullptr, media.GetCurrentDO());
    EXPECT_FALSE(media.HasNext());
    EXPECT_FALSE(media.RenameRoot(u"Den"));
}

// Activating: items the pane does not open answer 0, or 6 for a web page; an item of another
// placement opens in the reading context and the work folder loses its files, not its
// folders.
TEST_F(MediaEnginesTest, ActivatingOpensOnlyTheItemsOfTheMediaPane) {
    namespace fs = std::filesystem;
    KreMediaEngine& media = *m_pEngine->GetMediaEngine();
    KreReadingContext& reading = *m_pEngine->GetReadingContext();
    const fs::path work = ProgramFolder() / "Temp";
    const auto scratch = [&] {
        std::ofstream(work / "page.htm") << "x";
        fs::create_directories(work / "kept");
        std::ofstream(work / "kept" / "file.htm") << "y";
    };

    KrnDONav pages(m_pEngine->GetControlTower(), KrnDONav::HistoryList, nullptr, nullptr, 0);
    KrdUrlMediaDO page;
    page.SetName(u"Site");
    page.SetURL(u"http://example.org/");
    ASSERT_TRUE(pages.InsertDO(&page, true, false));
    EXPECT_EQ(KreActivation::kNothing, media.Activate(nullptr));
    EXPECT_EQ(KreActivation::kInternetPage, media.Activate(&pages));

    struct Case {
        std::uint32_t m_lItem;
        std::int32_t m_lCode;
        std::string m_PaneRoot;  // what the pane then lists first
    } const kCases[] = {
        {kReadingDesk, KreActivation::kNothing, ""},                    // MC
        {kChairPhoto, KreActivation::kOpenedInReader, "Reading room"},  // AMI
        {kReadingNotes, KreActivation::kOpenedInReader, "(none)"},      // ME, no AMI items
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_lItem);
        scratch();
        std::unique_ptr<KrnDONav> pNav = NavAt(test.m_lItem);
        EXPECT_EQ(test.m_lCode, media.Activate(pNav.get()));
        const bool bOpened = test.m_lCode == KreActivation::kOpenedInReader;
        EXPECT_EQ(!bOpened, fs::exists(work / "page.htm"));
        EXPECT_TRUE(fs::exists(work / "kept" / "file.htm"));
        if (bOpened) {
            // The reading context's topic stands on the item and the pane shows its siblings.
            ASSERT_NE(nullptr, reading.GetTopicNav());
            EXPECT_EQ(NameOf(Item(test.m_lItem).get()),
                      NameOf(reading.GetTopicNav()->GetCurrentDO()));
            EXPECT_EQ(test.m_PaneRoot, Listed(media.GetNavigator()).front());
        }
    }
}

// The topic engine opens what the user activates in the reading context: an article as
// read, a web page as a web page; a media object that cannot be copied is not looked for.
TEST_F(MediaEnginesTest, TheTopicEngineOpensItemsInTheReadingContext) {
    KreTopicEngine& topic = *m_pEngine->GetTopicEngine();
    KreReadingContext& reading = *m_pEngine->GetReadingContext();
    std::unique_ptr<KrnDONav> pNav = NavAt(kChairPhoto);
    EXPECT_EQ(KreActivation::kOpenedInReader, topic.Activate(pNav.get()));
    ASSERT_NE(nullptr, reading.GetTopicNav());
    EXPECT_EQ("Reading chair photo", NameOf(reading.GetTopicNav()->GetCurrentDO()));
    EXPECT_EQ("Reading room", NameOf(m_pEngine->GetMediaEngine()->GetCurrentDO()));

    KrnDONav pages(m_pEngine->GetControlTower(), KrnDONav::HistoryList, nullptr, nullptr, 0);
    KrdUrlMediaDO page;
    page.SetName(u"Site");
    page.SetURL(u"http://example.org/");
    ASSERT_TRUE(pages.InsertDO(&page, true, false));
    EXPECT_EQ(KreActivation::kInternetPage, topic.Activate(&pages));
    EXPECT_EQ("Site", NameOf(reading.GetTopicNav()->GetCurrentDO()));

    // The media base itself has no copy: no book's object stands for it.
    KrdMediaDO bare;
    EXPECT_EQ(nullptr, pNav->CreateMediaDOForBook(&bare, EngineBook()->GetBookDO()));
}

// The related engine lists the objects related to the current media, from the first; without
// a current media it lists nothing.
TEST_F(MediaEnginesTest, RelatedItemsOfTheCurrentMedia) {
    KreRelatedEngine& related = *m_pEngine->GetRelatedEngine();
    KreReadingContext& reading = *m_pEngine->GetReadingContext();
    EXPECT_TRUE(related.IsMediaEngine());
    EXPECT_EQ(nullptr, related.ShowRelated(0, true));
    EXPECT_EQ(nullptr, related.GetNavigator());

    ASSERT_TRUE(reading.AddToHistoryA(Item(kReadingDesk).get()));
    for (bool bRelated : {true, false}) {
        SCOPED_TRACE(bRelated);
        KrdDO* pFirst = related.ShowRelated(0, bRelated);
        ASSERT_NE(nullptr, related.GetNavigator());
        EXPECT_EQ(bRelated ? KrnNavigatorType::kRelatedMedia : KrnNavigatorType::kLinkedMedia,
                  related.GetNavigator()->GetType());
        EXPECT_EQ(pFirst, related.GetCurrentDO());
    }
}

// The reference object is a copy, of the wrapped media object for a media-table record.
TEST_F(MediaEnginesTest, TheReferenceIsACopy) {
    KreMediaEngine& media = *m_pEngine->GetMediaEngine();
    EXPECT_EQ(nullptr, media.GetReference());
    {
        auto pDesk = Item(kReadingDesk);
        media.SetReference(pDesk.get());
    }
    EXPECT_EQ("Reading desk", NameOf(media.GetReference()));
    media.SetReference(nullptr);
    EXPECT_EQ("Reading desk", NameOf(media.GetReference()));
    KrdMediaDBDO record;
    record.SetName(u"Record");
    media.SetReference(&record);
    EXPECT_NE(nullptr, dynamic_cast<const KrdMediaDBDO*>(media.GetReference()));
}

// The tab engines show their handlers' displays and give their roots their own images; the
// binder tab shows a book's item at its top level with the book's image.
TEST_F(MediaEnginesTest, TabEnginesShowTheirHandlersWithTheirImages) {
    KreBookTabEngine& books = *m_pEngine->GetBookTabEngine();
    KreMediaTabEngine& mediaTab = *m_pEngine->GetMediaTabEngine();
    KreBinderTabEngine& binders = *m_pEngine->GetBinderTabEngine();
    EXPECT_EQ(m_pEngine->GetBookHandler()->GetDisplayNav(), books.GetNavigator());
    EXPECT_EQ(m_pEngine->GetMediaTypesHandler()->GetDisplayNav(), mediaTab.GetNavigator());
    EXPECT_EQ(m_pEngine->GetBinderHandler()->GetDisplayNav(), binders.GetNavigator());

    const std::uint32_t lBookImageIndex = EngineBook()->GetBookDO()->GetIDValue();
    KrdRootDO root;
    KrdBinderDO binder;
    auto pRoom = Item(kReadingRoom);  // media type 9, placement MC
    pRoom->SetLevel(1);
    auto pDeep = Item(kReadingRoom);
    pDeep->SetLevel(2);
    auto pNotes = Item(kReadingNotes);  // media type 1
    pNotes->SetLevel(1);
    KrdUrlMediaDO page;  // media type 12 or 16, no book

    const KreImagePair kNone{};
    struct Case {
        const char* m_pLabel;
        KrdDO* m_pDO;
        std::int32_t m_lBookImage;  // the book's entry in the book image table
        KreImagePair m_Book, m_Media, m_Binder;
    } const kCases[] = {
        {"root", &root, 0, {19, 19}, {15, 15}, {16, 16}},
        {"binder", &binder, 0, kNone, kNone, {16, 16}},
        // An MC article takes its book's image by the topic rule too; the binder tab shows
        // image 0 as 4 at its top level.
        {"top item, image 0", pRoom.get(), 0, {0, 0}, {0, 0}, {4, 4}},
        {"top item, image 7", pRoom.get(), 7, {7, 7}, {7, 7}, {7, 7}},
        {"deeper item", pDeep.get(), 0, {0, 0}, {0, 0}, {0, 0}},
        {"another media type", pNotes.get(), 0, {5, -2}, {5, -2}, {5, -2}},
        {"web page", &page, 0, {13, 13}, {13, 13}, {13, 13}},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_pLabel);
        KreSetBookImage(lBookImageIndex, test.m_lBookImage);
        EXPECT_EQ(test.m_Book, books.ClassifyDO(test.m_pDO));
        EXPECT_EQ(test.m_Media, mediaTab.ClassifyDO(test.m_pDO));
        EXPECT_EQ(test.m_Binder, binders.ClassifyDO(test.m_pDO));
    }
}

// The reading context's questions and moves that go through the singleton's handlers.
TEST_F(MediaEnginesTest, ReadingContextShowsMediaAndBooksThroughTheHandlers) {
    KreReadingContext& reading = *m_pEngine->GetReadingContext();
    KrdBookDO* pBook = EngineBook()->GetBookDO();

    // Unavailable: never without a topic; a media-table record the media tab does not list;
    // an item of a loaded book is available.
    KrdMediaDBDO record;
    record.SetName(u"Record");
    ASSERT_TRUE(reading.AddToHistoryA(&record));
    EXPECT_FALSE(reading.IsCurrentUnavailable());
    std::unique_ptr<KrnDONav> pNav = NavAt(kReadingNotes);
    reading.OpenTopic(pNav.get());
    ASSERT_NE(nullptr, reading.GetTopicNav());
    EXPECT_TRUE(reading.IsCurrentMediaTableRecord());
    EXPECT_TRUE(reading.IsCurrentUnavailable());
    EXPECT_EQ("Record", NameOf(reading.GetAnnotatedMedia()));
    ASSERT_TRUE(reading.AddToHistoryA(Item(kReadingNotes).get()));
    EXPECT_FALSE(reading.IsCurrentUnavailable());
    EXPECT_EQ("Reading notes", NameOf(reading.GetAnnotatedMedia()));

    // An item is shown in the book tab; a record the media tab does not list is not shown.
    EXPECT_FALSE(KreReadingContext::ShowMedia(nullptr));
    EXPECT_FALSE(KreReadingContext::ShowMedia(&record));
    auto pDesk = Item(kReadingDesk);
    EXPECT_TRUE(KreReadingContext::ShowMedia(pDesk.get()));
    KrnDONav* pDisplay = m_pEngine->GetBookHandler()->GetDisplayNav();
    ASSERT_NE(nullptr, pDisplay);
    EXPECT_EQ("Reading desk", NameOf(pDisplay->GetCurrentDO()));

    // Books: known when listed; shown in the book tree and the book tab.
    KrdBookDO stranger;
    struct Case {
        const char* m_pLabel;
        KrdDO* m_pDO;
        bool m_bKnown, m_bShown;
    } const kCases[] = {
        {"null", nullptr, false, false},
        {"the fixture book", pBook, true, true},
        {"a book the library lacks", &stranger, false, false},
        {"an article", pDesk.get(), false, false},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_pLabel);
        EXPECT_EQ(test.m_bKnown, KreReadingContext::IsKnownBook(test.m_pDO));
        EXPECT_EQ(test.m_bShown, KreReadingContext::ShowBookInBookTree(test.m_pDO));
    }
    KrnDONav* pTree = m_pEngine->GetBookTree()->GetNavigator();
    ASSERT_NE(nullptr, pTree);
    EXPECT_EQ(NameOf(pBook), NameOf(pTree->GetCurrentDO()));
    EXPECT_TRUE(m_pEngine->GetBookHandler()->GetDisplayNav()->ContainsDO(pBook));

    // Names by ISBN.
    const struct Isbn {
        const char* m_pIsbn;
        bool m_bFound;
    } kIsbns[] = {{"", false}, {"0-00-000001-X", true}, {"9-99-999999-9", false}};
    for (const Isbn& test : kIsbns) {
        wstring name = u"stale";
        KreReadingContext::GetBookNameByIsbn(name, test.m_pIsbn);
        EXPECT_EQ(test.m_bFound, !name.empty()) << test.m_pIsbn << " " << NarrowText(name);
    }
}

}  // namespace

namespace {

// Opening a media object by its ids: one the book holds is shown and goes first into both
// history lists; an id the book's tree does not hold, or a book the library lacks, answers
// false and changes nothing (no nameless entry in either list, the current media kept).
TEST_F(MediaEnginesTest, OpeningAMissingMediaObjectChangesNothing) {
    KreReadingContext& reading = *m_pEngine->GetReadingContext();
    const std::uint32_t lBook = quillora::testing::kFixtureBookID;
    ASSERT_TRUE(reading.OpenMediaObject(kReadingDesk, lBook));
    // History list A, history list B, the current media.
    auto state = [&] {
        Names names = Listed(reading.GetHistoryA());
        names.push_back("|");
        for (const std::string& name : Listed(reading.GetHistoryB())) {
            names.push_back(name);
        }
        names.push_back("|");
        names.push_back(NameOf(reading.GetCurrentMedia()));
        return names;
    };
    const Names before = state();
    EXPECT_EQ(before.back(), "Reading desk");
    EXPECT_EQ(before.front(), "Reading desk");
    const struct {
        std::uint32_t m_lMedia;
        std::uint32_t m_lBook;
    } kCases[] = {{99999, lBook}, {0, lBook}, {kReadingDesk, 99999}, {kReadingDesk, 0}};
    for (const auto& test : kCases) {
        SCOPED_TRACE(testing::Message() << test.m_lMedia << " in " << test.m_lBook);
        EXPECT_FALSE(reading.OpenMediaObject(test.m_lMedia, test.m_lBook));
        EXPECT_EQ(state(), before);
    }
}

}  // namespace
