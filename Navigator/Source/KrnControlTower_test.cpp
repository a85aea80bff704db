/*
 * Tests how the tower's change lists carry a broadcast to the containers that joined them and on
 * to their navigators. Add builds a container whose creator settings decide which lists it joins,
 * and gives it navigators that write to one shared log. A test then broadcasts through Imp and
 * compares the log, whose order shows who was told when, with the counters of the creators.
 * Containers have to leave the lists while the tower still exists.
 */
#include "Navigator/Source/KrnControlTower.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnBaseList.h"
#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnImpControlTower.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "library/KrdLibrary.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::CreatorSettings;
using krn::testing::RecordingConnectable;
using krn::testing::TestCreator;

// Which change lists a node creator asks for.
struct Lists {
    bool m_bBooks = false;
    bool m_bShelves = false;
    bool m_bAnnotations = false;
    bool m_bBinders = false;
};

// A container on the tower with its own navigators; the navigators log "name:kind".
struct Member {
    std::unique_ptr<KrnContainer> m_pContainer;
    TestCreator* m_pCreator = nullptr;
    std::vector<std::unique_ptr<RecordingConnectable>> m_Navigators;

    // The navigators belong to this struct and are destroyed before m_pContainer, being declared
    // after it. Taking them out first keeps the container from holding pointers to deleted
    // navigators.
    ~Member() {
        for (auto& pNavigator : m_Navigators) {
            if (m_pContainer) {
                m_pContainer->RemoveNavigator(pNavigator.get());
            }
        }
    }
};

class ControlTowerTest : public ::testing::Test {
protected:
    ControlTowerTest() : m_Tower(&m_Library) {}
    ~ControlTowerTest() override { m_Members.clear(); }

    // Navigators are numbered from 1, so "a" with two gives a1 and a2. The reference stays good
    // while m_Members grows, since the vector moves only the owning pointers; it ends when the
    // member is cleared or reset.
    Member& Add(const std::string& in_Name, int in_lType, Lists in_Lists, int in_lNavigators = 1) {
        CreatorSettings settings;
        settings.m_lType = in_lType;
        settings.m_bBooksAsRootNodes = in_Lists.m_bBooks;
        settings.m_bBookshelfList = in_Lists.m_bShelves;
        settings.m_bAnnotationList = in_Lists.m_bAnnotations;
        settings.m_bBinderList = in_Lists.m_bBinders;
        settings.m_lRootSons = 3;
        auto pMember = std::make_unique<Member>();
        // The member is already on the heap, so the address of its m_pCreator stays valid when the
        // owning pointer moves into m_Members.
        pMember->m_pContainer = std::make_unique<KrnContainer>(
            &m_Tower, TestCreator::Maker(&m_Tower, settings, &pMember->m_pCreator));
        for (int i = 0; i < in_lNavigators; ++i) {
            pMember->m_Navigators.push_back(
                std::make_unique<RecordingConnectable>(in_Name + std::to_string(i + 1), &m_Log));
            pMember->m_pContainer->AddNavigator(pMember->m_Navigators.back().get());
        }
        m_Members.push_back(std::move(pMember));
        return *m_Members.back();
    }

    KrnImpControlTower& Imp() { return *m_Tower.GetImp(); }

    // How many containers each list holds: "books shelves annotations binders".
    std::string Counts() {
        return std::to_string(Imp().GetBookActivationChangeList()->GetNumberOfNodes()) + " " +
               std::to_string(Imp().GetBookshelfChangeList()->GetNumberOfNodes()) + " " +
               std::to_string(Imp().GetAnnotationChangeList()->GetNumberOfNodes()) + " " +
               std::to_string(Imp().GetBinderChangeList()->GetNumberOfNodes());
    }

    // Declared first and so destroyed last: it still captures while the tower is being torn down.
    CheckCapture m_Checks;
    KrdLibrary m_Library;
    KrnControlTower m_Tower;
    std::string m_Log;
    std::vector<std::unique_ptr<Member>> m_Members;
};

TEST_F(ControlTowerTest, ContainersJoinTheListsTheirCreatorAsksFor) {
    struct Case {
        const char* m_pName;
        int m_lType;
        Lists m_Lists;
        const char* m_pCounts;
    };
    const std::vector<Case> cases = {
        {"the library's books", 16, {true, false, false, false}, "1 0 0 0"},
        {"bookshelves", 8, {false, true, false, false}, "0 1 0 0"},
        {"annotations and binders", 11, {false, false, true, true}, "0 0 1 1"},
        {"books with annotations", 17, {true, false, true, false}, "1 0 1 0"},
        {"type 19 is in no list", 19, {true, false, false, false}, "0 0 0 0"},
        {"nothing to hear of", 22, {}, "0 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        Member& member = Add("n", c.m_lType, c.m_Lists);
        EXPECT_EQ(Counts(), c.m_pCounts);
        EXPECT_EQ(member.m_pContainer->IsRegistered(), std::string(c.m_pCounts) != "0 0 0 0");
        // Destroying the container must take it out of its lists, which also lets the next case
        // start from zero.
        m_Members.clear();
        EXPECT_EQ(Counts(), "0 0 0 0");
    }
    EXPECT_EQ(m_Checks.Take(), "");
}

TEST_F(ControlTowerTest, AShelfChangeRebuildsEveryShelfContainerAndReachesEveryNavigator) {
    Member& first = Add("a", 8, {false, true, false, false}, 2);
    Member& second = Add("b", 9, {false, true, false, false}, 2);
    Member& books = Add("c", 16, {true, false, false, false});
    Member& typeNineteen = Add("d", 19, {true, false, false, false});
    // Only the containers in the shelf list are told, in the order they joined, each with its
    // navigators in the order they were added. The container in the book list hears nothing.
    EXPECT_TRUE(Imp().BroadcastBookshelf(4));
    EXPECT_EQ(first.m_pCreator->m_lRebuilds, 1);
    EXPECT_EQ(second.m_pCreator->m_lRebuilds, 1);
    EXPECT_EQ(books.m_pCreator->m_lRebuilds, 0);
    EXPECT_EQ(m_Log, "a1:4 a2:4 b1:4 b2:4");

    // Books: the book-activation list, where type 19 never is.
    m_Log.clear();
    EXPECT_TRUE(Imp().BroadcastBookActivation(5));
    EXPECT_EQ(m_Log, "c1:5");
    EXPECT_EQ(typeNineteen.m_pCreator->m_lRebuilds, 0);
    EXPECT_EQ(m_Checks.Take(), "");
}

TEST_F(ControlTowerTest, AFalseAnswerInTheMiddleStillCallsTheRest) {
    Member& first = Add("a", 16, {true, false, false, false});
    Member& second = Add("b", 16, {true, false, false, false});
    Member& third = Add("c", 16, {true, false, false, false});
    // The refusal comes from the middle container, so a broadcast that stopped there would leave
    // c1 out of the log and the third creator without its rebuild.
    second.m_Navigators[0]->m_bAnswer = false;
    EXPECT_FALSE(Imp().BroadcastBookActivation(4));
    EXPECT_EQ(m_Log, "a1:4 b1:4 c1:4");
    for (Member* pMember : {&first, &second, &third}) {
        EXPECT_EQ(pMember->m_pCreator->m_lRebuilds, 1);
    }
    EXPECT_EQ(m_Checks.Take(), "");
}

TEST_F(ControlTowerTest, AContainerInTwoListsHearsANoticeSentOnBothTwice) {
    // Joins both the book and the shelf list. Nothing merges the two broadcasts, so it rebuilds
    // twice and its navigator logs kind 4 twice.
    Member& member = Add("a", 17, {true, true, false, false});
    EXPECT_TRUE(Imp().BroadcastBookshelf(4));
    EXPECT_TRUE(Imp().BroadcastBookActivation(4));
    EXPECT_EQ(member.m_pCreator->m_lRebuilds, 2);
    EXPECT_EQ(m_Log, "a1:4 a1:4");

    // The annotation and binder lists send their own kinds.
    Member& binder = Add("b", 11, {false, false, true, true});
    m_Log.clear();
    EXPECT_TRUE(Imp().BroadcastAnnotation());
    // The flag picks the kind: true sends 9 and false sends 8, while BroadcastBinder sends the
    // kind it is given. The creator's binder changes therefore read 9, 8, 8, without the
    // annotation's 7.
    EXPECT_TRUE(Imp().BroadcastBinderFlag(true));
    EXPECT_TRUE(Imp().BroadcastBinderFlag(false));
    EXPECT_TRUE(Imp().BroadcastBinder(8));
    EXPECT_EQ(m_Log, "b1:7 b1:9 b1:8 b1:8");
    EXPECT_EQ(binder.m_pCreator->m_lAnnotationChanges, 1);
    EXPECT_EQ(binder.m_pCreator->m_BinderChanges, "988");
    EXPECT_EQ(m_Checks.Take(), "");
}

// A navigator that, hearing a change, deletes another container of the list (which leaves
// the tower's lists) and makes a new one: the deleted one is not called, nothing deleted is
// touched (AddressSanitizer), the new one hears only the next broadcast.
TEST_F(ControlTowerTest, AReceiverThatChangesTheListsDuringABroadcast) {
    Add("a", 8, {false, true, false, false});
    Add("b", 8, {false, true, false, false});
    Add("c", 8, {true, true, false, false});
    Add("d", 8, {false, true, false, false});
    // Runs in the middle of the broadcast, when a1 is told and b, c and d still wait their turn.
    m_Members[0]->m_Navigators[0]->m_OnChange = [this] {
        m_Members[0]->m_Navigators[0]->m_OnChange = nullptr;
        // Resetting leaves an empty slot instead of shortening the vector, so d keeps index 3 and
        // the new e gets index 4.
        m_Members[1].reset();
        m_Members[2].reset();
        Add("e", 8, {false, true, false, false});
    };
    EXPECT_TRUE(Imp().BroadcastBookshelf(4));
    EXPECT_EQ(m_Log, "a1:4 d1:4");
    // The shelf list holds a, d and e. The leading 0 shows that c left the book list as well.
    EXPECT_EQ(Counts(), "0 3 0 0");
    m_Log.clear();
    EXPECT_TRUE(Imp().BroadcastBookshelf(4));
    EXPECT_EQ(m_Log, "a1:4 d1:4 e1:4");

    // A container whose navigator takes it out of the lists while it is being told.
    m_Members[3]->m_Navigators[0]->m_OnChange = [this] {
        m_Members[3]->m_Navigators[0]->m_OnChange = nullptr;
        // The container leaves while its own navigator is being told; e, which comes after it,
        // must still be reached.
        Imp().UnregisterContainer(m_Members[3]->m_pContainer.get());
    };
    m_Log.clear();
    EXPECT_TRUE(Imp().BroadcastBookshelf(4));
    EXPECT_EQ(m_Log, "a1:4 d1:4 e1:4");
    EXPECT_EQ(Counts(), "0 2 0 0");
    Imp().RegisterContainer(m_Members[3]->m_pContainer.get());
    EXPECT_EQ(m_Checks.Take(), "");
}

TEST_F(ControlTowerTest, TheTowerNeedsALibraryAndReadsItsPreferences) {
    EXPECT_EQ(m_Tower.GetDSFactory(), &m_Library);
    EXPECT_TRUE(Imp().GetUseLongNames());  // no preferences open: the default
    EXPECT_FALSE(Imp().GetSubArticles());
    EXPECT_EQ(m_Checks.Take(), "");

    // A factory that is not a KrdLibrary: the tower can be built over it, but the missing library
    // is reported.
    struct OtherFactory : KrdDSFactory {
        KrdDS* CreateDS(int, KrdDO*, KrdDO*) override { return nullptr; }
        KrdDS* CreateChildDS(KrdDO*, KrdDO*) override { return nullptr; }
        KrdDS* CreateDS(int, KrdDO*) override { return nullptr; }
        bool ReleaseDS(KrdDS*) override { return false; }
    } other;
    {
        KrnControlTower tower(&other);
        EXPECT_EQ(m_Checks.Take(), "pLibrary");
        // Something that is no container cannot join.
        RecordingConnectable stranger("x", nullptr);
        tower.GetImp()->RegisterContainer(&stranger);
        EXPECT_EQ(m_Checks.Take(), "pContainer");
    }
    // A tower deleted with a container still registered tears its list down.
    {
        auto pTower = std::make_unique<KrnControlTower>(&m_Library);
        CreatorSettings settings;
        // A plain pointer, because the tower deletes this container; an owning pointer would
        // delete it a second time.
        auto* pContainer =
            new KrnContainer(pTower.get(), TestCreator::Maker(pTower.get(), settings));
        // The default settings put the container in the shelf list, so that list holds one entry
        // when the tower goes and the check for zero is reported.
        EXPECT_EQ(pTower->GetImp()->GetBookshelfChangeList()->GetNumberOfNodes(), 1);
        pTower.reset();  // detaches and deletes the container
        (void)pContainer;
        EXPECT_EQ(m_Checks.Take(), "GetNumberOfNodes() == 0 | m_pBookshelfChangeList");
    }
}

}  // namespace
