#include "Navigator/Source/KrnBaseList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/NavigatorTestSupport.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::RecordingConnectable;

class BaseListTest : public ::testing::Test {
public:
    // Connectables a, b, c, ... appended to the list in order; owned by the fixture.
    void Fill(int in_lCount) {
        for (int i = 0; i < in_lCount; ++i) {
            auto pItem =
                std::make_unique<RecordingConnectable>(std::string(1, char('a' + i)), &m_Log);
            m_List.Add(pItem.get());
            m_Items.push_back(std::move(pItem));
        }
    }
    RecordingConnectable& Item(int in_lIndex) {
        return *m_Items[static_cast<std::size_t>(in_lIndex)];
    }

    void TearDown() override {
        for (auto& pItem : m_Items) {
            if (pItem && m_List.Contains(pItem.get())) {
                m_List.Remove(pItem.get());
            }
        }
    }

    std::string m_Log;
    CheckCapture m_Checks;
    std::vector<std::unique_ptr<RecordingConnectable>> m_Items;
    KrnBaseList m_List;
};

TEST_F(BaseListTest, BroadcastCallsEveryEntryInOrderAndAndsTheAnswers) {
    EXPECT_TRUE(m_List.Broadcast(4, nullptr));  // empty
    Fill(3);
    EXPECT_EQ(m_List.GetNumberOfNodes(), 3);
    EXPECT_TRUE(m_List.Broadcast(4, nullptr));
    EXPECT_EQ(m_Log, "a:4 b:4 c:4");
    m_Log.clear();
    // A false answer in the middle: the rest are still called, and the result is false.
    Item(1).m_bAnswer = false;
    EXPECT_FALSE(m_List.Broadcast(5, nullptr));
    EXPECT_EQ(m_Log, "a:5 b:5 c:5");

    // Removing keeps the order of the rest; an absent entry reports "0".
    EXPECT_TRUE(m_List.Remove(&Item(1)));
    EXPECT_FALSE(m_List.Remove(&Item(1)));
    EXPECT_EQ(m_Checks.Take(), "0");
    EXPECT_EQ(m_List.GetNumberOfNodes(), 2);
    m_Log.clear();
    EXPECT_TRUE(m_List.Broadcast(7, nullptr));
    EXPECT_EQ(m_Log, "a:7 c:7");
    // The tail can be removed and appended to again.
    EXPECT_TRUE(m_List.Remove(&Item(2)));
    m_List.Add(&Item(1));
    m_Log.clear();
    m_List.Broadcast(8, nullptr);
    EXPECT_EQ(m_Log, "a:8 b:8");
}

// Receivers that change the list while a broadcast runs over it. Run under AddressSanitizer,
// an entry touched after its removal would be a use after free.
TEST_F(BaseListTest, ReceiversChangingTheListMeetASnapshot) {
    struct Case {
        const char* m_pName;
        std::function<void(BaseListTest&)> m_Arrange;  // on a list of a, b, c, d
        const char* m_pFirstLog;
        const char* m_pSecondLog;
        std::int32_t m_lCountAfter;
    };
    const std::vector<Case> cases = {
        {"a removes b",
         [](BaseListTest& t) {
             t.Item(0).m_OnChange = [&t] {
                 t.m_List.Remove(&t.Item(1));
                 t.Item(0).m_OnChange = nullptr;
             };
         },
         "a:4 c:4 d:4", "a:4 c:4 d:4", 3},
        {"b removes itself and a",
         [](BaseListTest& t) {
             t.Item(1).m_OnChange = [&t] {
                 t.m_List.Remove(&t.Item(1));
                 t.m_List.Remove(&t.Item(0));
                 t.Item(1).m_OnChange = nullptr;
             };
         },
         "a:4 b:4 c:4 d:4", "c:4 d:4", 2},
        {"a removes every other entry and deletes b",
         [](BaseListTest& t) {
             t.Item(0).m_OnChange = [&t] {
                 t.m_List.Remove(&t.Item(1));
                 t.m_List.Remove(&t.Item(3));
                 t.m_Items[1].reset();
                 t.Item(0).m_OnChange = nullptr;
             };
         },
         "a:4 c:4", "a:4 c:4", 2},
        {"c adds e: not called until the next broadcast",
         [](BaseListTest& t) {
             t.Item(2).m_OnChange = [&t] {
                 auto pNew = std::make_unique<RecordingConnectable>("e", &t.m_Log);
                 t.m_List.Add(pNew.get());
                 t.m_Items.push_back(std::move(pNew));
                 t.Item(2).m_OnChange = nullptr;
             };
         },
         "a:4 b:4 c:4 d:4", "a:4 b:4 c:4 d:4 e:4", 5},
        {"b removes c and adds it again: c is a new entry",
         [](BaseListTest& t) {
             t.Item(1).m_OnChange = [&t] {
                 t.m_List.Remove(&t.Item(2));
                 t.m_List.Add(&t.Item(2));
                 t.Item(1).m_OnChange = nullptr;
             };
         },
         "a:4 b:4 d:4", "a:4 b:4 d:4 c:4", 4},
        {"a broadcasts again on the same list and d leaves in it",
         [](BaseListTest& t) {
             t.Item(0).m_OnChange = [&t] {
                 t.Item(0).m_OnChange = nullptr;
                 t.Item(2).m_OnChange = [&t] {
                     t.Item(2).m_OnChange = nullptr;
                     t.m_List.Remove(&t.Item(3));
                 };
                 t.m_List.Broadcast(5, nullptr);
             };
         },
         "a:4 a:5 b:5 c:5 b:4 c:4", "a:4 b:4 c:4", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        TearDown();
        m_Items.clear();
        m_Log.clear();
        Fill(4);
        c.m_Arrange(*this);
        m_List.Broadcast(4, nullptr);
        EXPECT_EQ(m_Log, c.m_pFirstLog);
        m_Log.clear();
        m_List.Broadcast(4, nullptr);
        EXPECT_EQ(m_Log, c.m_pSecondLog);
        EXPECT_EQ(m_List.GetNumberOfNodes(), c.m_lCountAfter);
        EXPECT_EQ(m_Checks.Take(), "");
    }
}

// A list longer than a broadcast copies on the stack: every entry is still called once, in
// order, and the copy is still a snapshot (an entry removed meanwhile is passed, one added is
// not called until the next broadcast).
TEST_F(BaseListTest, ALongListMeetsTheSameSnapshot) {
    Fill(11);  // a .. k
    Item(0).m_OnChange = [this] {
        Item(0).m_OnChange = nullptr;
        m_List.Remove(&Item(9));
        auto pNew = std::make_unique<RecordingConnectable>("l", &m_Log);
        m_List.Add(pNew.get());
        m_Items.push_back(std::move(pNew));
    };
    Item(10).m_bAnswer = false;
    EXPECT_FALSE(m_List.Broadcast(4, nullptr));
    EXPECT_EQ(m_Log, "a:4 b:4 c:4 d:4 e:4 f:4 g:4 h:4 i:4 k:4");
    m_Log.clear();
    EXPECT_FALSE(m_List.Broadcast(5, nullptr));
    EXPECT_EQ(m_Log, "a:5 b:5 c:5 d:5 e:5 f:5 g:5 h:5 i:5 k:5 l:5");
    EXPECT_EQ(m_List.GetNumberOfNodes(), 11);
    EXPECT_EQ(m_Checks.Take(), "");
}

TEST_F(BaseListTest, AListDeletedByAReceiverEndsTheBroadcast) {
    std::string log;
    auto pList = std::make_unique<KrnBaseList>();
    // The list holds its last entries when it goes: they are detached and deleted with it.
    auto* pFirst = new RecordingConnectable("a", &log);
    auto* pSecond = new RecordingConnectable("b", &log);
    auto* pThird = new RecordingConnectable("c", &log);
    pList->Add(pFirst);
    pList->Add(pSecond);
    pList->Add(pThird);
    pSecond->m_OnChange = [&] {
        pList->Remove(pSecond);
        pList.reset();
    };
    KrnBaseList* pRaw = pList.get();
    pRaw->Broadcast(4, nullptr);
    delete pSecond;
    EXPECT_EQ(log, "a:4 b:4");
    EXPECT_EQ(m_Checks.Take(), "GetNumberOfNodes() == 0");
}

TEST_F(BaseListTest, DetachAllDetachesAndDeletesWhatIsLeft) {
    int lDetached = 0;
    struct Counting : RecordingConnectable {
        Counting(int* io_pCount, KrnBaseList* in_pList, bool in_bLeave)
            : RecordingConnectable("x", nullptr),
              m_pCount(io_pCount),
              m_pList(in_pList),
              m_bLeave(in_bLeave) {}
        // One of them leaves the list itself when detached, as a container does.
        void Detach() override {
            ++*m_pCount;
            if (m_bLeave) {
                m_pList->Remove(this);
            }
        }
        int* m_pCount;
        KrnBaseList* m_pList;
        bool m_bLeave;
    };
    {
        KrnBaseList list;
        list.Add(new Counting(&lDetached, &list, false));
        list.Add(new Counting(&lDetached, &list, true));
        list.Add(new Counting(&lDetached, &list, false));
        list.DetachAll();
        EXPECT_EQ(list.GetNumberOfNodes(), 0);
        EXPECT_EQ(lDetached, 3);
        list.Add(new Counting(&lDetached, &list, false));
    }
    // A list deleted with an entry still in it reports and detaches it.
    EXPECT_EQ(lDetached, 4);
    EXPECT_EQ(m_Checks.Take(), "GetNumberOfNodes() == 0");
}

TEST(BaseNodeTest, LinksAfterItsPreviousAndUnlinksOnDeletion) {
    KrnBaseNode first(nullptr, nullptr);
    auto* pThird = new KrnBaseNode(nullptr, &first);
    auto* pSecond = new KrnBaseNode(nullptr, &first);
    EXPECT_EQ(first.GetNext(), pSecond);
    EXPECT_EQ(pSecond->GetNext(), pThird);
    EXPECT_EQ(pThird->GetPrevious(), pSecond);
    EXPECT_FALSE(pSecond->Notify(4, nullptr));  // no connectable
    delete pSecond;
    EXPECT_EQ(first.GetNext(), pThird);
    EXPECT_EQ(pThird->GetPrevious(), &first);
    delete pThird;
    EXPECT_EQ(first.GetNext(), nullptr);
}

}  // namespace
