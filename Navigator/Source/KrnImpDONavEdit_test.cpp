// Editing, order and expansion of navigators over the small library of
// NavigatorLibraryFixture.h (the bookcase comes from the hierarchical bookcase source): sorting
// with the positions stored and one notice, the history list, moves between lists that keep
// the object when a write fails, exchanges, deletions and expansion to a level.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/NavigatorLibraryFixture.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "datamodel/KrdDO.h"
#include "library/LibraryTreeTestSupport.h"
#include "platform/fs/Attributes.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::MakeItem;
using krn::testing::NameOf;
using krn::testing::RecordingConnectable;
using quillora::testing::WinPath;

// Bookcase record IDs of the default bookcase.
constexpr std::uint32_t kBookcase = 1;
constexpr std::uint32_t kAlpha = 2;
constexpr std::uint32_t kBeta = 3;

// Counts the notices that reach the bookshelf list: a container of its own on that list, with
// a recorder as its one navigator.
class NoticeRecorder {
public:
    explicit NoticeRecorder(KrnControlTower* in_pTower)
        : m_Recorder("shelves", &m_Log),
          m_pContainer(std::make_unique<KrnContainer>(
              in_pTower, krn::testing::TestCreator::Maker(in_pTower, {}))) {
        m_pContainer->AddNavigator(&m_Recorder);
    }
    ~NoticeRecorder() { m_pContainer->RemoveNavigator(&m_Recorder); }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    std::string Take() { return std::exchange(m_Log, std::string()); }

private:
    std::string m_Log;
    RecordingConnectable m_Recorder;
    std::unique_ptr<KrnContainer> m_pContainer;
};

class NavigatorEditTest : public krn::testing::NavigatorLibraryTest {
protected:
    std::unique_ptr<KrnDONav> MakeNav(int in_lType, const KrdDO* in_pRoot = nullptr,
                                      std::int16_t in_sMaxLevel = 0) {
        return std::make_unique<KrnDONav>(m_pTower.get(), in_lType, in_pRoot, nullptr,
                                          in_sMaxLevel);
    }

    // The first-level items of a navigator's tree as created, by name.
    static std::vector<std::string> FirstLevel(const KrnDONav& in_Nav) {
        std::vector<std::string> names;
        KrnNode* pRoot = in_Nav.GetImp()->GetContainer()->GetRoot();
        for (KrnNode* pNode = pRoot ? pRoot->GetLeftSon() : nullptr; pNode;
             pNode = pNode->GetRightBrother()) {
            names.push_back(NameOf(pNode));
        }
        return names;
    }

    static std::string Current(KrnDONav& io_Nav) {
        KrdDO* pDO = io_Nav.GetCurrentDO();
        return pDO ? NarrowText(pDO->GetName()) : "null";
    }

    // The children of a bookcase record in their stored order (IDs).
    std::vector<std::uint32_t> StoredChildren(std::uint32_t in_lParent) {
        ReleaseSampleFiles(WinPath(DataFolder()));
        return quillora::testing::ChildrenOf(
            quillora::testing::ReadTreeNodes(DataFolder() / "bookcase"), in_lParent);
    }

    // A bookcase of shelves under the root, named in this order (IDs 2, 3, ...), no books.
    void WriteShelves(const std::vector<std::u16string>& in_Names) {
        std::vector<SampleBookcaseNode> nodes = {{kBookcase, 0, 1,
                                                  static_cast<std::uint32_t>(in_Names.size()),
                                                  kSampleShelfType, u"Bookcase", 0}};
        std::vector<krn::testing::ShelfType> types;
        for (std::uint32_t i = 0; i < in_Names.size(); ++i) {
            nodes.push_back({2 + i, kBookcase, 1 + i, 0, kSampleShelfType, in_Names[i], 0});
            types.push_back({2 + i, 1});
        }
        ReleaseSampleFiles(WinPath(DataFolder()));
        WriteBookcase(nodes, types);
        ReleaseSampleFiles(WinPath(DataFolder()));
    }
};

TEST_F(NavigatorEditTest, SortStoresThePositionsAndSendsOneNotice) {
    struct Case {
        std::vector<std::u16string> m_Shelves;
        std::string m_StandOn;
        std::vector<std::string> m_Sorted;
        std::vector<std::uint32_t> m_StoredIds;
    };
    const Case cases[] = {
        {{u"B", u"A", u"C"}, "B", {"A", "B", "C"}, {3, 2, 4}},
        {{u"C", u"B", u"A"}, "A", {"A", "B", "C"}, {4, 3, 2}},
        {{u"A", u"B", u"C"}, "C", {"A", "B", "C"}, {2, 3, 4}},
        // Equal names keep their order (a stable sort): the first "B" is ID 2, the first "A" 3.
        {{u"B", u"A", u"B", u"A"}, "B", {"A", "A", "B", "B"}, {3, 5, 2, 4}},
        {{u"Only"}, "Only", {"Only"}, {2}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_StandOn + " of " + std::to_string(test.m_Shelves.size()));
        WriteShelves(test.m_Shelves);
        CheckCapture checks;
        NoticeRecorder notices(m_pTower.get());
        std::unique_ptr<KrnDONav> pNav = MakeNav(8, nullptr, 1);
        while (Current(*pNav) != test.m_StandOn) {
            ASSERT_TRUE(pNav->GoToNext());
        }
        KrdDO* pStoodOn = pNav->GetCurrentDO();
        const std::unique_ptr<KrdDO> pKept = pStoodOn->Clone();
        EXPECT_TRUE(pNav->Sort(true));
        EXPECT_EQ(test.m_Sorted, FirstLevel(*pNav));
        EXPECT_TRUE(pNav->GetCurrentDO()->IsSame(*pKept));
        EXPECT_EQ("shelves:4", notices.Take());
        EXPECT_EQ(test.m_StoredIds, StoredChildren(kBookcase));
        EXPECT_EQ("", checks.Take());
    }
}

TEST_F(NavigatorEditTest, TheHistoryListMovesAPresentObjectToTheFront) {
    CheckCapture checks;
    std::unique_ptr<KrnDONav> pHistory = MakeNav(KrnDONav::HistoryList);
    for (const char* pName : {"A", "B", "C"}) {
        ASSERT_TRUE(pHistory->InsertDO(MakeItem(pName).get(), true, true));
    }
    EXPECT_EQ((std::vector<std::string>{"C", "B", "A"}), FirstLevel(*pHistory));
    // Another navigator stands on the old occurrence of B; it goes, and B is at the front once.
    KrnDONav other(*pHistory, true);
    ASSERT_TRUE(other.GoToDO(MakeItem("B").get()));
    ASSERT_TRUE(pHistory->InsertDO(MakeItem("B").get(), true, true));
    EXPECT_EQ((std::vector<std::string>{"B", "C", "A"}), FirstLevel(*pHistory));
    EXPECT_EQ("B", Current(*pHistory));
    EXPECT_EQ(4, pHistory->GetImp()->GetContainer()->GetRoot()->GetAllocatedWeight());
    EXPECT_EQ("", checks.Take());

    // A list that checks duplicates without moving them refuses and stays as it was.
    std::unique_ptr<KrnDONav> pShelves = MakeNav(8, nullptr, 1);
    const std::vector<std::string> before = FirstLevel(*pShelves);
    KrnDONav finder(*pShelves, true);
    ASSERT_TRUE(finder.GoToNext());
    const std::unique_ptr<KrdDO> pPresent = finder.GetCurrentDO()->Clone();
    EXPECT_FALSE(pShelves->InsertDO(pPresent.get(), true, true));
    EXPECT_EQ(before, FirstLevel(*pShelves));
    EXPECT_EQ((std::vector<std::uint32_t>{2, 3, 4, 5}), StoredChildren(kBookcase));
    EXPECT_EQ("", checks.Take());
}

}  // namespace
