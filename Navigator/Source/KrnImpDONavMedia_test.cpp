// Media navigation over the media fixture book with its "Reading room" chapter: the tests of
// the current medium, the media siblings, the merging parent, going down a medium's chain and
// following a key to a medium.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/MediaNavigationFixture.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "library/KrdLibrary.h"
#include "preferences/KrdUserPreferences.h"

namespace {

using krn::testing::CheckCapture;

class MediaNavigationTest : public krn::testing::MediaNavigationTest {
protected:
    // A navigator standing on the article (the last item of the article's chain).
    std::unique_ptr<KrnDONav> StandingOn(std::uint32_t in_lID) {
        auto pNav = std::make_unique<KrnDONav>(m_pTower.get(), KrnNavigatorType::kMediaChain,
                                               Article(in_lID).get(), nullptr, 0);
        pNav->GoToLast();
        EXPECT_TRUE(pNav->GetCurrentDO() && pNav->GetCurrentDO()->IsSame(*Article(in_lID)))
            << in_lID;
        return pNav;
    }

    // The names of a navigator's items in walk order, from its first.
    static std::vector<std::string> Items(KrnDONav& io_Nav) {
        std::vector<std::string> names;
        for (KrdDO* pDO = io_Nav.GoToFirst(); pDO; pDO = io_Nav.GoToNext()) {
            names.push_back(NameOf(pDO));
        }
        return names;
    }

    static std::vector<KrnNode*> Nodes(KrnDONav& io_Nav) {
        std::vector<KrnNode*> nodes;
        KrnNode* pRoot = io_Nav.GetImp()->GetContainer()->GetRoot();
        for (KrnNode* pNode = pRoot ? pRoot->NextInTree() : nullptr; pNode;
             pNode = pNode->NextInTree()) {
            nodes.push_back(pNode);
        }
        return nodes;
    }

    void SetSubArticles(bool in_bOn, std::uint16_t in_wMergingLevel) {
        ASSERT_TRUE(m_Library.IsUserPreferencesOpen());
        m_Library.GetUserPreferences().SetSubArticles(in_bOn);
        BookDO()->SetMergingLevel(in_wMergingLevel);
    }
};

const std::vector<std::string> kReadingRoomAmi = {"Reading lamp photo", "Reading chair photo",
                                                  "Reading clock photo"};

// The placement tests read the current medium; a medium's book is loaded and active.
TEST_F(MediaNavigationTest, TheCurrentMediumIsTestedByItsPlacement) {
    struct Case {
        std::uint32_t m_lID;
        bool m_bAmi, m_bPlaced;
    } const kCases[] = {
        {kLampPhoto, true, false},
        {kReadingRoom, false, true},
        {kReadingNotes, false, true},
        {kDrawerKey, false, true},
    };
    CheckCapture checks;
    for (const Case& test : kCases) {
        std::unique_ptr<KrnDONav> pNav = StandingOn(test.m_lID);
        EXPECT_EQ(test.m_bAmi, pNav->IsCurrentAmiMedia()) << test.m_lID;
        EXPECT_EQ(test.m_bPlaced, pNav->IsCurrentPlacedMedia()) << test.m_lID;
        EXPECT_TRUE(pNav->IsCurrentMediaInLoadedBook()) << test.m_lID;
    }
    // A list of books holds no media.
    KrnDONav books(m_pTower.get(), KrnNavigatorType::kLibraryBooks, nullptr, nullptr, 0);
    ASSERT_TRUE(books.GetCurrentDO());
    EXPECT_FALSE(books.IsCurrentAmiMedia());
    EXPECT_FALSE(books.IsCurrentPlacedMedia());
    EXPECT_FALSE(books.IsCurrentMediaInLoadedBook());
    EXPECT_EQ("", checks.Take());
}

// The siblings are the AMI media below the parent medium, in walk order, and the list stands
// on the current medium when it is one of them.
TEST_F(MediaNavigationTest, MediaSiblingsAreTheAmiMediaBelowTheParent) {
    struct Case {
        bool m_bSubArticles;
        std::uint16_t m_wMergingLevel;
        std::uint32_t m_lCurrent;
        std::vector<std::string> m_Expected;
        const char* m_pStandsOn;
    } const kCases[] = {
        // An AMI medium: its parent's media.
        {false, 0, kChairPhoto, kReadingRoomAmi, "Reading chair photo"},
        {false, 0, kLampPhoto, kReadingRoomAmi, "Reading lamp photo"},
        // Another medium lists its own; it is not among them, so the list stands on the first.
        {false, 0, kReadingRoom, kReadingRoomAmi, "Reading lamp photo"},
        {false, 0, kReadingNotes, {}, "null"},
        // "SubArticles": the parent is the chain's item at the merging level.
        {true, 2, kDrawerKey, kReadingRoomAmi, "Reading lamp photo"},
        {true, 2, kClockPhoto, kReadingRoomAmi, "Reading clock photo"},
        {true, 3, kDrawerKey, {}, "null"},
        {true, 0, kChairPhoto, {}, "null"},
    };
    CheckCapture checks;
    for (const Case& test : kCases) {
        SCOPED_TRACE(std::to_string(test.m_lCurrent) + " level " +
                     std::to_string(test.m_wMergingLevel));
        SetSubArticles(test.m_bSubArticles, test.m_wMergingLevel);
        std::unique_ptr<KrnDONav> pNav = StandingOn(test.m_lCurrent);
        std::unique_ptr<KrnDONav> pSiblings = pNav->CreateMediaSiblingsNav(false);
        EXPECT_EQ("", checks.Take());
        if (test.m_Expected.empty()) {
            EXPECT_FALSE(pSiblings);
            continue;
        }
        ASSERT_TRUE(pSiblings);
        EXPECT_EQ(test.m_pStandsOn, NameOf(pSiblings->GetCurrentDO()));
        EXPECT_EQ(test.m_Expected, Items(*pSiblings));
        // The list holds no data source, so nothing reloads it.
        for (KrnNode* pNode = pSiblings->GetImp()->GetContainer()->GetRoot(); pNode;
             pNode = pNode->NextInTree()) {
            EXPECT_EQ(nullptr, pNode->GetDataSource());
        }
    }
}

// The walk opens every medium below the parent, so an AMI medium further down joins the list
// in its place in walk order.
TEST_F(MediaNavigationTest, AnAmiMediumFurtherDownJoinsInWalkOrder) {
    AppendArticle({209, kDeskDrawer, 2, 0, 3, 101, u"Drawer key photo"});
    SetStoredNumber(kDeskDrawer, "NUMCHILD", 2);
    CheckCapture checks;
    std::unique_ptr<KrnDONav> pSiblings = StandingOn(kChairPhoto)->CreateMediaSiblingsNav(true);
    ASSERT_TRUE(pSiblings);
    EXPECT_TRUE(pSiblings->GetRootVisible());
    EXPECT_EQ("Reading chair photo", NameOf(pSiblings->GetCurrentDO()));
    pSiblings->SetRootVisible(false);
    EXPECT_EQ((std::vector<std::string>{"Reading lamp photo", "Drawer key photo",
                                        "Reading chair photo", "Reading clock photo"}),
              Items(*pSiblings));
    EXPECT_EQ("", checks.Take());
}

// The merging parent is the chain's item at the book's merging level (counting the top of the
// book as 1) when that item is placed in its page.
TEST_F(MediaNavigationTest, TheMergingParentIsTheChainsItemAtTheMergingLevel) {
    struct Case {
        std::uint32_t m_lMedium;
        std::uint16_t m_wLevel;
        const char* m_pExpected;
    } const kCases[] = {
        {kDrawerKey, 2, "Reading room"},
        {kDrawerKey, 3, "Reading desk"},
        {kDrawerKey, 5, "Drawer key"},
        // Past the chain's end, and a book that merges nothing.
        {kDrawerKey, 6, "null"},
        {kDrawerKey, 0, "null"},
        // The item at the level is an AMI medium.
        {kLampPhoto, 3, "null"},
    };
    KrnDONav nav(m_pTower.get(), KrnNavigatorType::kBookContents, BookDO(), nullptr, 0);
    CheckCapture checks;
    for (const Case& test : kCases) {
        BookDO()->SetMergingLevel(test.m_wLevel);
        std::unique_ptr<KrdDO> pParent = nav.FindMergingParent(Article(test.m_lMedium).get());
        EXPECT_EQ(test.m_pExpected, NameOf(pParent.get()))
            << test.m_lMedium << " level " << test.m_wLevel;
    }
    EXPECT_EQ("", checks.Take());
    EXPECT_FALSE(nav.FindMergingParent(BookDO()));
    EXPECT_EQ("pBookDO", checks.Take());
}

// Going to a medium four levels down makes exactly the nodes of its chain below the node the
// descent starts from, and the medium's node holds the fresh object.
TEST_F(MediaNavigationTest, GoingToAMediumMakesExactlyTheNodesOfItsChain) {
    const std::vector<std::string> kFromTop = {"Reading room", "Reading desk", "Desk drawer",
                                               "Drawer key"};
    struct Case {
        const char* m_pName;
        int m_lType;
        bool m_bArticleRoot;
        std::vector<std::string> m_NewNodes;
    } const kCases[] = {
        {"a book's tree", KrnNavigatorType::kBookContents, false, kFromTop},
        {"the books' trees", KrnNavigatorType::kBookContentsExpanding, false, kFromTop},
        {"a chapter's tree",
         KrnNavigatorType::kBookContents,
         true,
         {"Reading desk", "Desk drawer", "Drawer key"}},
    };
    CheckCapture checks;
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_pName);
        const std::unique_ptr<KrdDO> pChapter = Article(kReadingRoom);
        const KrdDO* pRootDO = test.m_lType == KrnNavigatorType::kBookContentsExpanding ? nullptr
                               : test.m_bArticleRoot ? pChapter.get()
                                                     : BookDO();
        KrnDONav nav(m_pTower.get(), test.m_lType, pRootDO, nullptr, 0);
        const std::vector<KrnNode*> before = Nodes(nav);
        const std::map<KrnNode*, KrdDO*> objectsBefore = [&] {
            std::map<KrnNode*, KrdDO*> objects;
            for (KrnNode* pNode : before) {
                objects[pNode] = pNode->GetDO();
            }
            return objects;
        }();

        ASSERT_TRUE(nav.GoToMediaDO(Article(kDrawerKey).get(), BookDO()));
        std::vector<std::string> made;
        for (KrnNode* pNode : Nodes(nav)) {
            auto it = objectsBefore.find(pNode);
            if (it == objectsBefore.end()) {
                made.push_back(NameOf(pNode->GetDO()));
            } else {
                EXPECT_EQ(it->second, pNode->GetDO()) << "an object of another node was replaced";
            }
        }
        EXPECT_EQ(test.m_NewNodes, made);
        KrnNode* pCurrent = nav.GetImp()->GetCurrentNode();
        ASSERT_TRUE(pCurrent && pCurrent->GetDO());
        EXPECT_TRUE(pCurrent->GetDO()->IsSame(*Article(kDrawerKey)));
        EXPECT_EQ(pCurrent->GetDO(), nav.GetCurrentDO());
        EXPECT_EQ("", checks.Take());
    }
}

// A chain that the tree cannot follow (a place among the brothers that the parent does not
// count, or that holds another medium) answers false and changes no node.
TEST_F(MediaNavigationTest, AChainBrokenInTheMiddleChangesNothing) {
    struct Case {
        std::uint32_t m_lArticle;
        std::uint32_t m_lChildNumber;
    } const kCases[] = {
        {kDeskDrawer, 2},   // "Reading desk" counts one son
        {kReadingDesk, 9},  // "Reading room" counts five
        {kReadingDesk, 1},  // the place of "Reading lamp photo"
    };
    CheckCapture checks;
    for (const Case& test : kCases) {
        SCOPED_TRACE(std::to_string(test.m_lArticle) + " at " +
                     std::to_string(test.m_lChildNumber));
        std::uint32_t lStored = 0;
        ASSERT_EQ(0, TreeAt(test.m_lArticle)->GetUInt32("CHILDNUM", lStored));
        SetStoredNumber(test.m_lArticle, "CHILDNUM", test.m_lChildNumber);
        {
            KrnDONav nav(m_pTower.get(), KrnNavigatorType::kBookContents, BookDO(), nullptr, 0);
            struct State {
                KrdDO* m_pDO;
                bool m_bCollapsed;
            };
            std::map<KrnNode*, State> before;
            for (KrnNode* pNode : Nodes(nav)) {
                before[pNode] = {pNode->GetDO(), pNode->IsCollapsed()};
            }
            KrnNode* pCurrent = nav.GetImp()->GetCurrentNode();

            EXPECT_FALSE(nav.GoToMediaDO(Article(kDrawerKey).get(), BookDO()));
            EXPECT_EQ(pCurrent, nav.GetImp()->GetCurrentNode());
            for (KrnNode* pNode : Nodes(nav)) {
                EXPECT_FALSE(pNode->GetDO()->IsSame(*Article(kDrawerKey)));
                auto it = before.find(pNode);
                if (it != before.end()) {
                    EXPECT_EQ(it->second.m_pDO, pNode->GetDO()) << NameOf(pNode->GetDO());
                    EXPECT_EQ(it->second.m_bCollapsed, pNode->IsCollapsed())
                        << NameOf(pNode->GetDO());
                } else {
                    EXPECT_TRUE(pNode->IsCollapsed()) << NameOf(pNode->GetDO());
                }
            }
        }
        SetStoredNumber(test.m_lArticle, "CHILDNUM", lStored);
        EXPECT_EQ("", checks.Take());
    }
}

// A medium that the navigator's filter passes over cannot be stood on: the answer is false and
// the navigator stays where it was, in a book's tree as in the list of books (where the next
// shown item may be another book's, and after the book's last medium there is none). A medium
// the filter shows is reached as ever.
TEST_F(MediaNavigationTest, AMediumTheFilterPassesOverIsNotStoodOn) {
    constexpr std::int32_t kPlacedOnly = 1, kAmiOnly = 2, kShown = 3;
    struct Case {
        int m_lType;
        std::int32_t m_lFilter;
        std::uint32_t m_lMedium;
        bool m_bReached;
    } const kCases[] = {
        // An AMI medium amid placed ones, and the book's last medium.
        {KrnNavigatorType::kBookContents, kPlacedOnly, kLampPhoto, false},
        {KrnNavigatorType::kBookContents, kPlacedOnly, kClockPhoto, false},
        {KrnNavigatorType::kBookContentsExpanding, kPlacedOnly, kClockPhoto, false},
        {KrnNavigatorType::kBookContents, kAmiOnly, kReadingNotes, false},
        {KrnNavigatorType::kBookContents, kAmiOnly, kChairPhoto, true},
        {KrnNavigatorType::kBookContents, kShown, kDrawerKey, true},
        {KrnNavigatorType::kBookContentsExpanding, kShown, kDrawerKey, true},
    };
    CheckCapture checks;
    for (const Case& test : kCases) {
        SCOPED_TRACE("type " + std::to_string(test.m_lType) + " filter " +
                     std::to_string(test.m_lFilter) + " medium " + std::to_string(test.m_lMedium));
        KrnDONav nav(m_pTower.get(), test.m_lType,
                     test.m_lType == KrnNavigatorType::kBookContentsExpanding ? nullptr : BookDO(),
                     nullptr, 0);
        nav.SetFilterKind(test.m_lFilter);
        nav.GoToFirst();
        KrnNode* pNodeBefore = nav.GetImp()->GetCurrentNode();
        ASSERT_TRUE(pNodeBefore);

        const bool bReached = nav.GoToMediaDO(Article(test.m_lMedium).get(), BookDO());
        EXPECT_EQ(test.m_bReached, bReached);
        if (test.m_bReached) {
            ASSERT_TRUE(nav.GetCurrentDO());
            EXPECT_TRUE(nav.GetCurrentDO()->IsSame(*Article(test.m_lMedium)))
                << NameOf(nav.GetCurrentDO());
        } else {
            EXPECT_EQ(pNodeBefore, nav.GetImp()->GetCurrentNode())
                << NameOf(nav.GetImp()->GetCurrentNode()->GetDO());
        }
        EXPECT_EQ("", checks.Take());
    }
}

// A key follows to the first son of the book's top article from the key on; an empty key goes
// to the first item, and a key that names none leaves the navigator on the first-level item.
TEST_F(MediaNavigationTest, AKeyFollowsToAMediumOfTheBook) {
    KrnDONav nav(m_pTower.get(), KrnNavigatorType::kBookContents, BookDO(), nullptr, 0);
    const std::string first = NameOf(nav.GoToFirst());
    struct Case {
        const char16_t* m_pKey;
        std::string m_Expected;
    } const kCases[] = {
        {u"", first},
        {u"Reading", "Reading room"},
        {u"READING ROOM", "Reading room"},
        {u"Zebra", "Reading room"},
    };
    CheckCapture checks;
    for (const Case& test : kCases) {
        ASSERT_TRUE(nav.GoToMediaDO(Article(kDrawerKey).get(), BookDO()));
        nav.GoToLocation(test.m_pKey);
        EXPECT_EQ(test.m_Expected, NameOf(nav.GetCurrentDO())) << NarrowText(test.m_pKey);
    }
    // Following goes down to the node of the medium found.
    nav.GoToFirst();
    nav.GoToLocation(u"Reading r");
    KrnNode* pCurrent = nav.GetImp()->GetCurrentNode();
    ASSERT_TRUE(pCurrent);
    EXPECT_EQ(1, pCurrent->Level());
    EXPECT_EQ("", checks.Take());
}

}  // namespace
