// The reading context over the media fixture book with its "Reading room" chapter: the two
// history lists, self links, and moving the topic through the book with a recording media
// engine.

#include "engines/KreReadingContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/MediaNavigationFixture.h"
#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdTagListDS.h"
#include "engines/KreMediaShow.h"
#include "engines/KreTreeCtrlNav.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdMediaDO.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "preferences/KrdUserPreferences.h"
#include "search/KrdQuery.h"

namespace {

// The media engine's stand-in: the name of each item it is asked to show ("null" for none).
class RecordingShow : public KreMediaShow {
public:
    void SetFromNavigator(KrnDONav* in_pNavigator) override {
        KrdDO* pItem = in_pNavigator != nullptr ? in_pNavigator->GetCurrentDO() : nullptr;
        m_Shown.push_back(pItem != nullptr ? NarrowText(pItem->GetName()) : "null");
    }
    KrnDONav* GetNavigator() override { return m_pNavigator; }

    std::vector<std::string> m_Shown;
    KrnDONav* m_pNavigator = nullptr;
};

class ReadingContextTest : public krn::testing::MediaNavigationTest {
protected:
    void SetUp() override {
        MediaNavigationTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        m_pContext =
            std::make_unique<KreReadingContext>(m_pTower.get(), &m_Library.GetUserPreferences());
        m_pContext->SetMediaShow(&m_Show);
    }
    void TearDown() override {
        m_pContext.reset();
        MediaNavigationTest::TearDown();
    }

    // The names of a history list's entries, first to last; the list's own position is kept.
    static std::vector<std::string> Entries(KrnDONav* in_pList) {
        std::vector<std::string> names;
        KrnDONav walk(*in_pList, true);
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
            names.push_back(NameOf(pDO));
        }
        return names;
    }

    std::unique_ptr<KreReadingContext> m_pContext;
    RecordingShow m_Show;
};

using Names = std::vector<std::string>;

// List A: each visit comes first, a visit again moves the entry to the front; the current
// media is A's current entry.
TEST_F(ReadingContextTest, HistoryAKeepsEachVisitOnceNewestFirst) {
    EXPECT_EQ(nullptr, m_pContext->GetCurrentMedia());
    EXPECT_FALSE(m_pContext->HistoryAHasSeveral());
    struct Step {
        std::uint32_t m_lVisit;
        Names m_Entries;
    } const kSteps[] = {
        {kReadingRoom, {"Reading room"}},
        {kReadingDesk, {"Reading desk", "Reading room"}},
        {kReadingNotes, {"Reading notes", "Reading desk", "Reading room"}},
        {kReadingRoom, {"Reading room", "Reading notes", "Reading desk"}},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.m_lVisit);
        EXPECT_TRUE(m_pContext->AddToHistoryA(Article(step.m_lVisit).get()));
        EXPECT_EQ(step.m_Entries, Entries(m_pContext->GetHistoryA()));
        EXPECT_EQ(NameOf(Article(step.m_lVisit).get()), NameOf(m_pContext->GetCurrentMedia()));
    }
    EXPECT_TRUE(m_pContext->HistoryAHasSeveral());
    EXPECT_EQ(BookDO(), m_pContext->GetCurrentBook());

    // Entry n counts from the first; past the end there is none.
    const struct Entry {
        std::uint32_t m_lEntry;
        std::string m_Name;
    } kEntries[] = {{0, "Reading room"}, {2, "Reading desk"}, {3, "null"}, {1, "Reading notes"}};
    for (const Entry& entry : kEntries) {
        EXPECT_EQ(entry.m_Name, NameOf(m_pContext->GoToHistoryEntryA(entry.m_lEntry)))
            << entry.m_lEntry;
    }
    EXPECT_EQ("Reading notes", NameOf(m_pContext->GetCurrentMedia()));

    // Finding makes the entry current; removing takes it out, a second time finds nothing.
    EXPECT_EQ("Reading desk", NameOf(m_pContext->FindInHistoryA(Article(kReadingDesk).get())));
    EXPECT_EQ("Reading desk", NameOf(m_pContext->GetCurrentMedia()));
    EXPECT_EQ(nullptr, m_pContext->FindInHistoryA(Article(kDrawerKey).get()));
    EXPECT_TRUE(m_pContext->RemoveCurrentMediaFromHistoryA());
    EXPECT_EQ((Names{"Reading room", "Reading notes"}), Entries(m_pContext->GetHistoryA()));
    auto pNotes = Article(kReadingNotes);
    EXPECT_TRUE(m_pContext->RemoveFromHistoryA(pNotes.get()));
    EXPECT_FALSE(m_pContext->RemoveFromHistoryA(pNotes.get()));
    EXPECT_EQ(Names{"Reading room"}, Entries(m_pContext->GetHistoryA()));
    EXPECT_FALSE(m_pContext->HistoryAHasSeveral());

    // Replacing: the old entry goes, the new one comes; an unlisted old one changes nothing.
    m_pContext->ReplaceInHistoryA(Article(kDrawerKey).get(), Article(kDeskDrawer).get());
    EXPECT_EQ(Names{"Reading room"}, Entries(m_pContext->GetHistoryA()));
    m_pContext->ReplaceInHistoryA(Article(kReadingRoom).get(), Article(kDeskDrawer).get());
    EXPECT_EQ(Names{"Desk drawer"}, Entries(m_pContext->GetHistoryA()));

    // Recording: the topic's item, or with replay A the current entry of list B.
    EXPECT_FALSE(m_pContext->RecordInHistoryA());  // no topic yet
    ASSERT_TRUE(m_pContext->AddToHistoryB(Article(kLampPhoto).get()));
    m_pContext->SetReplayA(true);
    EXPECT_TRUE(m_pContext->RecordInHistoryA());
    EXPECT_EQ((Names{"Reading lamp photo", "Desk drawer"}), Entries(m_pContext->GetHistoryA()));
    m_pContext->SetReplayA(false);
}

// List B: every visit is kept, newest first; a visit made after going back drops the entries
// in front of the one gone back to.
TEST_F(ReadingContextTest, HistoryBDropsTheEntriesInFrontOfPositionB) {
    enum Op { kAdd, kGoTo, kRecord, kReinsert };
    struct Step {
        Op m_Op;
        std::uint32_t m_lValue;  // the article added or recorded, or the entry gone to
        bool m_bResult;
        Names m_Entries;
        std::uint32_t m_lPositionB;
        std::string m_Current;
    } const kSteps[] = {
        {kAdd, kReadingRoom, true, {"Reading room"}, 0, "Reading room"},
        {kAdd, kReadingDesk, true, {"Reading desk", "Reading room"}, 0, "Reading desk"},
        {kAdd,
         kReadingNotes,
         true,
         {"Reading notes", "Reading desk", "Reading room"},
         0,
         "Reading notes"},
        // The current entry again: nothing changes.
        {kAdd,
         kReadingNotes,
         true,
         {"Reading notes", "Reading desk", "Reading room"},
         0,
         "Reading notes"},
        {kGoTo, 2, true, {"Reading notes", "Reading desk", "Reading room"}, 2, "Reading room"},
        // A visit after going back: the two entries in front of position B go.
        {kAdd, kDrawerKey, true, {"Drawer key", "Reading room"}, 0, "Drawer key"},
        // A visit already listed further back is listed again, not moved.
        {kAdd,
         kReadingRoom,
         true,
         {"Reading room", "Drawer key", "Reading room"},
         0,
         "Reading room"},
        // Past the end: no entry; B stays on its last one.
        {kGoTo, 5, false, {"Reading room", "Drawer key", "Reading room"}, 5, "Reading room"},
        {kGoTo, 1, true, {"Reading room", "Drawer key", "Reading room"}, 1, "Drawer key"},
    };
    KrnDONav* pB = m_pContext->GetHistoryB();
    for (const Step& step : kSteps) {
        SCOPED_TRACE(testing::Message() << step.m_Op << " " << step.m_lValue);
        bool bResult = false;
        switch (step.m_Op) {
            case kAdd:
                bResult = m_pContext->AddToHistoryB(Article(step.m_lValue).get());
                break;
            case kGoTo:
                bResult = m_pContext->GoToHistoryEntryB(step.m_lValue) != nullptr;
                break;
            case kRecord:
                bResult = m_pContext->RecordInHistoryB();
                break;
            case kReinsert:
                bResult = m_pContext->ReinsertInHistoryB(step.m_lValue);
                break;
        }
        EXPECT_EQ(step.m_bResult, bResult);
        EXPECT_EQ(step.m_Entries, Entries(pB));
        EXPECT_EQ(step.m_lPositionB, m_pContext->GetPositionB());
        EXPECT_EQ(step.m_Current, NameOf(pB->GetCurrentDO()));
    }

    // Peeking and stepping from the entry "Drawer key" (entry 1 of 3).
    EXPECT_EQ("Drawer key", NameOf(m_pContext->GetCurrentOfHistoryB()));
    EXPECT_TRUE(m_pContext->HasNextInHistoryB());
    EXPECT_TRUE(m_pContext->HasPreviousInHistoryB());
    EXPECT_EQ("Reading room", NameOf(m_pContext->PeekPreviousInHistoryB()));
    EXPECT_EQ("Drawer key", NameOf(m_pContext->GetCurrentOfHistoryB()));
    EXPECT_EQ("Reading room", NameOf(m_pContext->StepNextInHistoryB()));
    EXPECT_FALSE(m_pContext->HasNextInHistoryB());
    EXPECT_EQ(nullptr, m_pContext->StepNextInHistoryB());
    EXPECT_EQ("Reading room", NameOf(m_pContext->GetCurrentOfHistoryB()));

    // Without a topic, recording and reinserting without replay do nothing.
    EXPECT_FALSE(m_pContext->RecordInHistoryB());
    EXPECT_FALSE(m_pContext->ReinsertInHistoryB(0));
    // With replay B: reinserting entry 1 lists its item first and B stands on the first entry;
    // recording lists the item at position B (still 1) first again, dropping nothing since B
    // stands on its first entry.
    m_pContext->SetReplayB(true);
    EXPECT_TRUE(m_pContext->ReinsertInHistoryB(1));
    EXPECT_EQ((Names{"Drawer key", "Reading room", "Drawer key", "Reading room"}), Entries(pB));
    EXPECT_EQ(1u, m_pContext->GetPositionB());
    EXPECT_EQ("Drawer key", NameOf(pB->GetCurrentDO()));
    EXPECT_TRUE(m_pContext->RecordInHistoryB());
    EXPECT_EQ((Names{"Reading room", "Drawer key", "Reading room", "Drawer key", "Reading room"}),
              Entries(pB));
    m_pContext->SetReplayB(false);

    // Taking an item out takes its first listing.
    auto pDrawerKey = Article(kDrawerKey);
    EXPECT_TRUE(m_pContext->RemoveFromHistoryB(pDrawerKey.get()));
    EXPECT_EQ((Names{"Reading room", "Reading room", "Drawer key", "Reading room"}), Entries(pB));
    EXPECT_EQ("Drawer key", NameOf(m_pContext->FindInHistoryB(pDrawerKey.get())));
}

TEST_F(ReadingContextTest, SelfLinksNameTheTextBetweenTheFirstDotAndTheLastHash) {
    struct Case {
        const char16_t* m_pLink;
        bool m_bResult;
        const char16_t* m_pText;
    } const kCases[] = {
        {u"page.Lake%20Geneva#top", true, u"Lake Geneva"},
        {u"a.b.c", true, u"b.c"},
        {u"Alps", true, u"Alps"},
        {u"a.b#c#d", true, u"b#c"},
        {u"Lake%20%20Geneva", true, u"Lake  Geneva"},
        {u"x.myself", false, u"x.myself"},
        {u"self", false, u"self"},
        {u"self.Jura", true, u"Jura"},
        {u"#top.Jura", true, u""},  // the "#" stands in front of the first "."
        {u"", true, u""},
    };
    for (const Case& test : kCases) {
        wstring link = test.m_pLink;
        EXPECT_EQ(test.m_bResult, KreReadingContext::ParseSelfLink(link))
            << NarrowText(test.m_pLink);
        EXPECT_EQ(wstring(test.m_pText), link) << NarrowText(test.m_pLink);
    }
}

// The map query of a "self" link: the media type of maps, then the title, or the
// alternatives bracketed together; the title keeps its last alternative.
TEST_F(ReadingContextTest, MapSearchAsksForMapsOfTheLinksTitles) {
    struct Condition {
        std::string m_Title;
        char m_cConnector;
        std::int32_t m_lGrouping;
    };
    struct Case {
        const char16_t* m_pLink;
        const char16_t* m_pTitleLeft;
        std::vector<Condition> m_Titles;
    } const kCases[] = {
        {u"Alps|Jura|Vosges", u"Vosges", {{"Alps", '&', 2}, {"Jura", '|', 1}, {"Vosges", '|', 3}}},
        {u"page.Lake%20Geneva#top", u"Lake Geneva", {{"Lake Geneva", '&', 1}}},
        {u"|Alps", u"|Alps", {{"|Alps", '&', 1}}},  // a "|" at the start counts no alternative
        {u"Alps|Jura", u"Jura", {{"Alps", '&', 2}, {"Jura", '|', 3}}},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(NarrowText(test.m_pLink));
        wstring title = test.m_pLink;
        // No book is being read: no map, but the query is built.
        EXPECT_EQ(nullptr, m_pContext->FindMap(title));
        EXPECT_EQ(wstring(test.m_pTitleLeft), title);
        KrdQuery* pQuery = m_pContext->GetMapQuery();
        ASSERT_NE(nullptr, pQuery);
        ASSERT_EQ(test.m_Titles.size() + 1, pQuery->GetConditionCount());
        const KrdQueryCondition* pMedia = pQuery->GetCondition(0);
        EXPECT_EQ(KrdQryTypeDO(KrdQueryKind::kMedia).GetQueryType(),
                  pMedia->GetFieldType().GetQueryType());
        EXPECT_EQ('0', pMedia->GetConnector());
        for (std::size_t l = 0; l < test.m_Titles.size(); ++l) {
            const KrdQueryCondition* pCondition = pQuery->GetCondition(l + 1);
            const auto* pText = dynamic_cast<const KrdQryStringDO*>(pCondition->GetCriterion());
            ASSERT_NE(nullptr, pText);
            EXPECT_EQ(test.m_Titles[l].m_Title, NarrowText(pText->GetName()));
            EXPECT_EQ(KrdQryTypeDO(KrdQueryKind::kTitle).GetQueryType(),
                      pCondition->GetFieldType().GetQueryType());
            EXPECT_EQ(test.m_Titles[l].m_cConnector, pCondition->GetConnector());
            EXPECT_EQ(test.m_Titles[l].m_lGrouping, pCondition->GetGrouping());
            EXPECT_FALSE(pCondition->IsNegated());
        }
    }
    // A link ending with "self" adds no title and finds nothing.
    wstring title = u"x.self";
    EXPECT_EQ(nullptr, m_pContext->FindMap(title));
    EXPECT_EQ(1u, m_pContext->GetMapQuery()->GetConditionCount());
}

// A topic opened on an article of the book moves over the media navigator, passing over the
// AMI items, and the media engine shows every stop.
TEST_F(ReadingContextTest, TopicMovesThroughTheBookAndIsShown) {
    // Nothing to move without a topic.
    EXPECT_FALSE(m_pContext->TopicNext());
    EXPECT_EQ(0, m_pContext->GetNavigationBarMode());
    EXPECT_FALSE(m_pContext->ApplyMergingLevel());
    EXPECT_FALSE(m_pContext->OpenMediaDO(Article(kReadingDesk).get()));

    auto pNav =
        std::make_unique<KrnDONav>(m_pTower.get(), 22, Article(kReadingDesk).get(), nullptr, 0);
    pNav->GoToLast();
    ASSERT_EQ("Reading desk", NameOf(pNav->GetCurrentDO()));
    m_pContext->OpenTopic(pNav.get());
    ASSERT_NE(nullptr, m_pContext->GetTopicNav());
    EXPECT_EQ(KrnNavigatorType::kMediaItems, m_pContext->GetTopicNav()->GetType());
    EXPECT_EQ(Names{"Reading desk"}, m_Show.m_Shown);
    wstring bookName;
    EXPECT_FALSE(m_pContext->GetCurrentBookName(bookName).empty());
    EXPECT_EQ(BookDO(), m_pContext->GetCurrentBook());
    EXPECT_EQ(3, m_pContext->GetNavigationBarMode());

    // Forward: "Reading chair photo" is AMI and passed over.
    m_Show.m_Shown.clear();
    Names reached;
    while (m_pContext->TopicNext()) {
        reached.push_back(NameOf(m_pContext->GetTopicNav()->GetCurrentDO()));
    }
    ASSERT_FALSE(reached.empty());
    EXPECT_EQ(reached, m_Show.m_Shown);
    for (const std::string& name : reached) {
        EXPECT_EQ(std::string::npos, name.find("photo")) << name;
    }

    // Opening an article goes there within its book; a link to an AMI item is followed and
    // says so, a link to nothing fails.
    m_Show.m_Shown.clear();
    EXPECT_TRUE(m_pContext->OpenMediaDO(Article(kReadingNotes).get()));
    EXPECT_EQ(Names{"Reading notes"}, m_Show.m_Shown);
    bool bAmi = false;
    EXPECT_TRUE(m_pContext->FollowLink(u"ql:000000204", &bAmi, false));
    EXPECT_TRUE(bAmi);
    EXPECT_EQ("Reading chair photo", NameOf(m_pContext->GetTopicNav()->GetCurrentDO()));
    EXPECT_FALSE(m_pContext->FollowLink(u"ql:000099999", &bAmi, false));

    // Synchronising with list A: the topic goes to the current media and selects it.
    ASSERT_TRUE(m_pContext->AddToHistoryA(Article(kDeskDrawer).get()));
    m_Show.m_Shown.clear();
    m_pContext->SyncTopicWithHistory();
    EXPECT_EQ(Names{"Desk drawer"}, m_Show.m_Shown);
    ASSERT_NE(nullptr, m_pContext->GetTopicNav()->GetSelection());
    EXPECT_EQ("Desk drawer", NameOf(m_pContext->GetTopicNav()->GetSelection()->GetCurrentDO()));

    // Attaching to the media engine's navigator: the topic stands where it stands.
    KrnDONav shown(*pNav, true);
    m_Show.m_pNavigator = &shown;
    m_pContext->AttachTopicToMediaEngine();
    EXPECT_EQ("Reading desk", NameOf(m_pContext->GetTopicNav()->GetCurrentDO()));
    m_Show.m_pNavigator = nullptr;
    EXPECT_TRUE(m_pContext->ApplyMergingLevel());
}

// Going to an entry of a history list shows it when it is an AMI or a placed item.
TEST_F(ReadingContextTest, GoingToHistoryEntriesShowsTheirItems) {
    ASSERT_TRUE(m_pContext->AddToHistoryA(Article(kReadingNotes).get()));
    ASSERT_TRUE(m_pContext->AddToHistoryA(Article(kChairPhoto).get()));
    ASSERT_TRUE(m_pContext->AddToHistoryB(Article(kDeskDrawer).get()));
    ASSERT_TRUE(m_pContext->AddToHistoryB(Article(kReadingRoom).get()));
    struct Case {
        char m_List;
        std::uint32_t m_lValue;
        bool m_bResult;
        std::string m_Topic;
    } const kCases[] = {
        {'A', 1, true, "Reading notes"},        {'A', 0, true, "Reading chair photo"},
        {'A', 2, false, "Reading chair photo"},  // past the end: nothing moves
        {'B', 1, true, "Desk drawer"},           // the entry after B's current one
        {'B', 2, false, "Desk drawer"},          // none before the first
        {'B', 0, true, "Reading room"},          // B's current entry
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(testing::Message() << test.m_List << test.m_lValue);
        m_Show.m_Shown.clear();
        const bool bResult = test.m_List == 'A' ? m_pContext->GoToHistoryItemA(test.m_lValue)
                                                : m_pContext->GoToHistoryItemB(test.m_lValue);
        EXPECT_EQ(test.m_bResult, bResult);
        ASSERT_NE(nullptr, m_pContext->GetTopicNav());
        EXPECT_EQ(test.m_Topic, NameOf(m_pContext->GetTopicNav()->GetCurrentDO()));
        EXPECT_EQ(test.m_bResult ? Names{test.m_Topic} : Names{}, m_Show.m_Shown);
    }
    m_Show.m_Shown.clear();
    // A web page: the caller shows it itself.
    KrdUrlMediaDO page;
    EXPECT_TRUE(m_pContext->ShowMediaItem(&page));
    EXPECT_EQ(Names{}, m_Show.m_Shown);
    // Without the singleton's library no media object is opened.
    EXPECT_FALSE(m_pContext->OpenMediaObject(kReadingRoom, 1));
}

// The navigation bar in a media topic: the book's first item has only a next one, its last
// shown item only a previous one ("Reading notes" is followed by AMI items alone).
TEST_F(ReadingContextTest, NavigationBarModeFollowsThePlaceInTheBook) {
    KrnDONav start(m_pTower.get(), 22, Article(kReadingDesk).get(), nullptr, 0);
    start.GoToLast();
    m_pContext->OpenTopic(&start);
    struct Case {
        std::uint32_t m_lArticle;
        int m_lMode;
        bool m_bNext;
    } const kCases[] = {
        {kTopArticle, 2, true},
        {kReadingDesk, 3, true},
        {kReadingNotes, 1, false},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_lArticle);
        ASSERT_TRUE(m_pContext->OpenMediaDO(Article(test.m_lArticle).get()));
        EXPECT_EQ(test.m_lMode, m_pContext->GetNavigationBarMode());
        // TopicNext agrees with the bar; running out leaves it false.
        EXPECT_EQ(test.m_bNext, m_pContext->TopicNext());
    }
}

// The questions about the current media (list A's current entry), with and without a topic.
TEST_F(ReadingContextTest, QuestionsAboutTheCurrentMedia) {
    struct Answers {
        bool m_bHasBook, m_bActive, m_bPrintable, m_bAmi, m_bNotMc, m_bNotAnimation, m_bTable;
    };
    const auto answers = [&] {
        return Answers{m_pContext->HasCurrentBook(),           m_pContext->IsCurrentBookActive(),
                       m_pContext->IsCurrentPrintable(),       m_pContext->IsCurrentAmiPlacement(),
                       m_pContext->IsCurrentNotMcPlacement(),  m_pContext->IsCurrentNotAnimation(),
                       m_pContext->IsCurrentMediaTableRecord()};
    };
    const auto expect = [](const Answers& in_Expected, const Answers& in_Actual) {
        EXPECT_EQ(in_Expected.m_bHasBook, in_Actual.m_bHasBook);
        EXPECT_EQ(in_Expected.m_bActive, in_Actual.m_bActive);
        EXPECT_EQ(in_Expected.m_bPrintable, in_Actual.m_bPrintable);
        EXPECT_EQ(in_Expected.m_bAmi, in_Actual.m_bAmi);
        EXPECT_EQ(in_Expected.m_bNotMc, in_Actual.m_bNotMc);
        EXPECT_EQ(in_Expected.m_bNotAnimation, in_Actual.m_bNotAnimation);
        EXPECT_EQ(in_Expected.m_bTable, in_Actual.m_bTable);
    };
    // An empty list A and no topic: the defaults.
    expect({false, false, true, false, false, true, false}, answers());
    EXPECT_EQ(0, m_pContext->GetKeywordCount());
    EXPECT_EQ(62, m_pContext->GetFullScreenWidth());
    EXPECT_FALSE(m_pContext->IsCurrentInInactiveBook());
    EXPECT_FALSE(m_pContext->CurrentHasSeveral());
    wstring title = u"x";
    EXPECT_TRUE(m_pContext->GetCurrentMediaTitle(title).empty());

    // A topic on the book; list A decides the current media.
    KrnDONav start(m_pTower.get(), 22, Article(kReadingDesk).get(), nullptr, 0);
    start.GoToLast();
    m_pContext->OpenTopic(&start);
    struct Case {
        std::uint32_t m_lCurrent;
        Answers m_Answers;
    } const kCases[] = {
        {kReadingDesk, {true, true, true, false, false, true, false}},   // MC
        {kReadingNotes, {true, true, true, false, true, false, false}},  // ME, an animation
        {kChairPhoto, {true, true, true, true, true, true, false}},      // AMI
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_lCurrent);
        ASSERT_TRUE(m_pContext->AddToHistoryA(Article(test.m_lCurrent).get()));
        expect(test.m_Answers, answers());
        EXPECT_EQ(NameOf(Article(test.m_lCurrent).get()),
                  NarrowText(m_pContext->GetCurrentMediaTitle(title)));
        EXPECT_EQ(BookDO()->GetFullScreenWidth(), m_pContext->GetFullScreenWidth());
    }
    EXPECT_FALSE(m_pContext->IsCurrentInInactiveBook());
}

// The media a note annotates is the item before the note in the note's chain of ancestors;
// any other current media answers itself.
TEST_F(ReadingContextTest, TheAnnotatedMediaOfANoteIsItsArticle) {
    EXPECT_EQ(nullptr, m_pContext->GetAnnotatedMedia());
    std::unique_ptr<KrdQLMediaDO> pDesk = Article(kReadingDesk);
    ASSERT_TRUE(m_pContext->AddToHistoryA(pDesk.get()));
    EXPECT_EQ(NameOf(pDesk.get()), NameOf(m_pContext->GetAnnotatedMedia()));

    // A note on the desk, written through the book's list of notes and read back.
    KrdAnnotationDO fresh(pDesk.get(), nullptr);
    fresh.SetOwner(Book());
    fresh.SetName(u"On the desk");
    KrdDS* pNotes = Book()->CreateDS(15, nullptr);
    auto* pList = dynamic_cast<KrdTagListDS*>(pNotes);
    ASSERT_NE(nullptr, pList);
    ASSERT_TRUE(pList->Append(fresh));
    Book()->ReleaseDS(pNotes);
    ASSERT_NE(nullptr, fresh.GetID(nullptr, false));
    KrdAnnotationDO note(Book(), *fresh.GetID(nullptr, false));
    ASSERT_TRUE(m_pContext->AddToHistoryA(&note));
    ASSERT_EQ("On the desk", NameOf(m_pContext->GetCurrentMedia()));
    KrdMediaDO* pAnnotated = m_pContext->GetAnnotatedMedia();
    ASSERT_NE(nullptr, pAnnotated);
    EXPECT_EQ(NameOf(pDesk.get()), NameOf(pAnnotated));
    EXPECT_EQ(kReadingDesk, pAnnotated->GetLocalIDValue());
}

// A web page of list A is found by its URL exactly; any other URL makes a new page.
TEST_F(ReadingContextTest, WebPagesComeFromListAOrAreMade) {
    KrdUrlMediaDO listed;
    listed.SetURL(u"http://example.test/a");
    listed.SetName(u"Listed page");
    ASSERT_TRUE(m_pContext->AddToHistoryA(&listed));
    ASSERT_TRUE(m_pContext->AddToHistoryA(Article(kReadingDesk).get()));
    struct Case {
        const char16_t* m_pURL;
        std::string m_Name;
    } const kCases[] = {
        {u"http://example.test/a", "Listed page"},
        {u"http://example.test/A", "http://example.test/A"},
        {u"http://example.test/b", "http://example.test/b"},
    };
    for (const Case& test : kCases) {
        std::unique_ptr<KrdUrlMediaDO> pPage = m_pContext->FindOrCreateUrlMedia(test.m_pURL);
        ASSERT_NE(nullptr, pPage);
        EXPECT_EQ(wstring(test.m_pURL), pPage->GetURL());
        EXPECT_EQ(test.m_Name, NameOf(pPage.get()));
    }
}

// An article the media navigator's filter passes over (one without a media type) cannot be
// stood on: every way of reaching it answers false, or shows nothing, and no other article
// is shown in its place.
TEST_F(ReadingContextTest, AnArticleTheMediaNavigatorPassesOverIsNeverShown) {
    constexpr std::uint32_t kUntyped = 209;
    AppendArticle({kUntyped, kDeskDrawer, 2, 0, 1, 0, u"Untyped note"});
    SetStoredNumber(kDeskDrawer, "NUMCHILD", 2);
    auto standingOn = [&](std::uint32_t in_lID) {
        auto pNav =
            std::make_unique<KrnDONav>(m_pTower.get(), 22, Article(in_lID).get(), nullptr, 0);
        pNav->GoToLast();
        return pNav;
    };
    // A topic to start from, so that each caller has one.
    std::unique_ptr<KrnDONav> pStart = standingOn(kReadingDesk);
    m_pContext->OpenTopic(pStart.get());
    ASSERT_EQ(Names{"Reading desk"}, m_Show.m_Shown);

    struct Case {
        const char* m_pName;
        std::function<bool()> m_Reach;  // false: the caller said it failed
        Names m_Shown;
    } const kCases[] = {
        {"OpenMediaDO", [&] { return m_pContext->OpenMediaDO(Article(kUntyped).get()); }, {}},
        {"FollowLink",
         [&] {
             bool bAmi = false;
             return m_pContext->FollowLink(u"ql:000000209", &bAmi, false);
         },
         {}},
        {"ShowMediaItem", [&] { return m_pContext->ShowMediaItem(Article(kUntyped).get()); }, {}},
        {"SyncTopicWithHistory",
         [&] {
             EXPECT_TRUE(m_pContext->AddToHistoryA(Article(kUntyped).get()));
             m_pContext->SyncTopicWithHistory();
             return false;
         },
         {}},
        // The topic is opened on the caller's navigator, and the media engine shows nothing.
        {"OpenTopic",
         [&] {
             std::unique_ptr<KrnDONav> pOn = standingOn(kUntyped);
             m_pContext->OpenTopic(pOn.get());
             return false;
         },
         {"null"}},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_pName);
        m_Show.m_Shown.clear();
        EXPECT_FALSE(test.m_Reach());
        EXPECT_EQ(test.m_Shown, m_Show.m_Shown);
    }
}

// A topic on something that is no media item of a known book shows nothing.
TEST_F(ReadingContextTest, ATopicOutsideTheBooksShowsNothing) {
    KrnDONav books(m_pTower.get(), 16, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, books.GetCurrentDO());
    m_pContext->OpenTopic(&books);
    EXPECT_NE(nullptr, m_pContext->GetTopicNav());
    EXPECT_EQ(Names{"null"}, m_Show.m_Shown);
    EXPECT_FALSE(m_pContext->ApplyMergingLevel());
    EXPECT_EQ(0, m_pContext->GetNavigationBarMode());
    wstring bookName = u"x";
    EXPECT_TRUE(m_pContext->GetCurrentBookName(bookName).empty());
}

}  // namespace
