#include "Navigator/Source/KrnApproximateScroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/KrnNodeCreator.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "Navigator/Source/ResultListFixture.h"
#include "datamodel/KrdDSListCursor.h"
#include "datamodel/KrdTagListDS.h"
#include "library/BookTestSupport.h"
#include "storage/KrdTable.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::ResultTables;

// A library and its control tower, and a type-4 navigator over result tables written once per
// suite.
class ScrollerTest : public quillora::testing::SampleBookTest {
protected:
    void SetUp() override {
        SampleBookTest::SetUp();
        m_pTower = std::make_unique<KrnControlTower>(&m_Library);
    }
    void TearDown() override {
        m_pNav.reset();
        m_pTower.reset();
        SampleBookTest::TearDown();
    }

    // A type-4 navigator over the merged list of the three result tables, standing on its
    // first item.
    KrnDONav& Navigate(const ResultTables& in_Tables) {
        m_pNav = std::make_unique<KrnDONav>(m_pTower.get(), KrnNavigatorType::kMergedResults,
                                            nullptr, nullptr, 0);
        KrnNodeCreator& creator = Creator();
        m_Sources = in_Tables.AddSources(*creator.GetSuppliersList(), TempPath(in_Tables.Name()));
        creator.Rebuild(false, false);
        m_pNav->GoToFirst();
        return *m_pNav;
    }

    KrnNodeCreator& Creator() const { return *m_pNav->GetImp()->GetContainer()->GetCreator(); }
    KrnNode* Root() const { return m_pNav->GetImp()->GetContainer()->GetRoot(); }
    KrnApproximateScroller& Scroller() const { return *Creator().GetApproximateScroller(); }

    // The numbers of the root's made sons, runs written "a-b".
    std::string SonNumbers() const {
        std::string text;
        KrnNode* pSon = Root()->GetLeftSon();
        while (pSon) {
            const std::int32_t lFirst = pSon->GetNumberAmongBrothers();
            std::int32_t lLast = lFirst;
            while (pSon->GetRightBrother() &&
                   pSon->GetRightBrother()->GetNumberAmongBrothers() == lLast + 1) {
                pSon = pSon->GetRightBrother();
                ++lLast;
            }
            text += (text.empty() ? "" : " ") + std::to_string(lFirst) +
                    (lLast > lFirst ? "-" + std::to_string(lLast) : "");
            pSon = pSon->GetRightBrother();
        }
        return text;
    }

    // The first son whose number or object is wrong: the numbers increase and stay below the
    // count, and each son holds the list item at its number (in_Names: the list in order).
    // Empty when all are right.
    std::string WrongSon(const std::vector<wstring>& in_Names) const {
        std::int32_t lPrevious = -1;
        for (KrnNode* pSon = Root()->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
            const std::int32_t lNumber = pSon->GetNumberAmongBrothers();
            if (lNumber <= lPrevious || lNumber >= Root()->GetNumberOfChildren() ||
                lNumber >= static_cast<std::int32_t>(in_Names.size()) ||
                pSon->GetDO()->GetName() != in_Names[static_cast<std::size_t>(lNumber)]) {
                return "son " + std::to_string(lNumber) + " after " + std::to_string(lPrevious) +
                       " holds " + NarrowText(pSon->GetDO()->GetName());
            }
            lPrevious = lNumber;
        }
        return {};
    }

    static std::string CurrentName(KrnDONav& io_Nav) {
        KrdDO* pDO = io_Nav.GetCurrentDO();
        return pDO ? NarrowText(pDO->GetName()) : "-";
    }

    std::unique_ptr<KrnControlTower> m_pTower;
    std::unique_ptr<KrnDONav> m_pNav;
    // The sources of the navigator's list, in the order of the tables.
    std::vector<KrdTagListDS*> m_Sources;
};

// A list of 1,000 items.
class ApproximateScrollerTest : public ScrollerTest {
protected:
    static void SetUpTestSuite() {
        s_pSmall = new ResultTables("small", 1000);
        ASSERT_TRUE(s_pSmall->IsWritten());
    }
    static void TearDownTestSuite() {
        delete s_pSmall;
        s_pSmall = nullptr;
    }
    static inline ResultTables* s_pSmall = nullptr;
};

// A list of 100,000 items.
class LongListScrollerTest : public ScrollerTest {
protected:
    static void SetUpTestSuite() {
        s_pBig = new ResultTables("big", 100000);
        ASSERT_TRUE(s_pBig->IsWritten());
    }
    static void TearDownTestSuite() {
        delete s_pBig;
        s_pBig = nullptr;
    }
    static inline ResultTables* s_pBig = nullptr;
};

// The edge cases of a list of 1,000 items: which sons a walk, a jump and a walk back make.
TEST_F(ApproximateScrollerTest, WalksShortDistancesAndJumpsLongOnes) {
    struct Case {
        const char* m_pWhat;
        std::int32_t m_lPosition;  // -1: stay on the first item
        const char* m_pSons;
    };
    const Case cases[] = {
        {"after the start: the first item and the last 26", -1, "0 974-999"},
        {"son 79 is walked to from son 0", 79, "0-79 974-999"},
        {"son 80 is jumped to, with the 30 sons after it", 80, "0 80-110 974-999"},
        {"son 970 is walked back to from son 974", 970, "0 970-999"},
        {"son 999 is made already", 999, "0 974-999"},
        {"son 500 in the middle", 500, "0 500-530 974-999"},
    };
    CheckCapture checks;
    for (const Case& c : cases) {
        KrnDONav& nav = Navigate(*s_pSmall);
        if (c.m_lPosition >= 0) {
            EXPECT_TRUE(nav.GoToPosition(c.m_lPosition)) << c.m_pWhat;
            EXPECT_EQ(NarrowText(s_pSmall->Names()[static_cast<std::size_t>(c.m_lPosition)]),
                      CurrentName(nav))
                << c.m_pWhat;
        }
        EXPECT_EQ(c.m_pSons, SonNumbers()) << c.m_pWhat;
        EXPECT_EQ("", WrongSon(s_pSmall->Names())) << c.m_pWhat;
        EXPECT_FALSE(Creator().GetPositionEstimated()) << c.m_pWhat;
        EXPECT_EQ(1001, Root()->GetLogicalWeight()) << c.m_pWhat;
        EXPECT_EQ("", checks.Take()) << c.m_pWhat;
    }
}

// Refinement makes one son next to the widest gap near the current node, until the root holds
// a tenth of the list.
TEST_F(ApproximateScrollerTest, RefinesUntilATenthOfTheListIsMade) {
    CheckCapture checks;
    KrnDONav& nav = Navigate(*s_pSmall);
    // 27 sons and the root: below a tenth of 1,000.
    EXPECT_TRUE(nav.IsCurrentNodeApproximate());
    EXPECT_EQ("0-1 974-999", SonNumbers());
    EXPECT_TRUE(nav.GoToPosition(79));
    const std::string walked = SonNumbers();
    EXPECT_EQ("0-79 974-999", walked);
    // 107 nodes: a tenth is reached, nothing more is made.
    EXPECT_FALSE(nav.IsCurrentNodeApproximate());
    EXPECT_EQ(walked, SonNumbers());
    EXPECT_EQ("", WrongSon(s_pSmall->Names()));
    EXPECT_EQ("", checks.Take());
}

// Renumbering tries both sides dry first: a shift that cannot be made on either side changes
// no number at all (the old way stopped half-way, leaving sons out of order).
TEST_F(ApproximateScrollerTest, RenumberingChangesNothingWhenNeitherSideCanMove) {
    struct Case {
        const char* m_pWhat;
        std::int32_t m_lNode;
        std::int32_t m_lChange;
        bool m_bForward;
        bool m_bResult;
        const char* m_pSons;
        std::int32_t m_lCount;
        const char* m_pReport;
    };
    const Case cases[] = {
        {"the first son cannot go below 0, and has no left brothers", 0, -1, true, false,
         "0 974-999", 1000, ""},
        {"below 0 on one side, past the count on the other", 974, -975, false, false, "0 974-999",
         1000, ""},
        {"past the count: the brothers on the left move down instead", 999, 1, true, true,
         "0 973-997 999", 1000, "in_lChange < 0"},
        {"the end run moves down, and the count with the last son", 974, -100, true, true,
         "0 874-899", 900, ""},
        {"no change", 980, 0, true, true, "0 974-999", 1000, ""},
    };
    for (const Case& c : cases) {
        Navigate(*s_pSmall);
        CheckCapture checks;
        KrnNode* pNode = Root()->FirstSonNumberedFrom(c.m_lNode);
        ASSERT_TRUE(pNode) << c.m_pWhat;
        EXPECT_EQ(c.m_bResult, Scroller().Renumber(pNode, c.m_lChange, c.m_bForward)) << c.m_pWhat;
        EXPECT_EQ(c.m_pSons, SonNumbers()) << c.m_pWhat;
        EXPECT_EQ(c.m_lCount, Root()->GetNumberOfChildren()) << c.m_pWhat;
        EXPECT_EQ(c.m_lCount + 1, Root()->GetLogicalWeight()) << c.m_pWhat;
        EXPECT_EQ(c.m_lChange != 0, Scroller().GetPositionEstimated()) << c.m_pWhat;
        for (KrnNode* pSon = Root()->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
            EXPECT_TRUE(pSon->CheckNodeValidity(true)) << c.m_pWhat;
        }
        EXPECT_EQ(c.m_pReport, checks.Take()) << c.m_pWhat;
    }
}

// Items fewer than the count says: records leave a source after the list was counted, so
// walking to the end meets the sons made at the end too early; they move down to follow the
// walk, the count shrinks with them, the positions are marked estimated, and every item is met
// once, in order.
TEST_F(ApproximateScrollerTest, AListThatShrinksWhileReadIsRenumbered) {
    CheckCapture checks;
    KrnDONav& nav = Navigate(*s_pSmall);
    std::vector<wstring> names;
    KrdTable& table = *m_Sources[0]->GetTable();
    for (int lIndex = 0; lIndex < 1000; ++lIndex) {
        if (ResultTables::BookOf(lIndex) == 0 && lIndex >= 300 && lIndex < 600) {
            ASSERT_EQ(0, table.DeleteRecord(ResultTables::RecordOf(lIndex))) << lIndex;
        } else {
            names.push_back(s_pSmall->Names()[static_cast<std::size_t>(lIndex)]);
        }
    }
    ASSERT_LT(names.size(), 950u);
    EXPECT_EQ(1000, Root()->GetNumberOfChildren());
    std::vector<wstring> walked;
    for (KrdDO* pDO = nav.GetCurrentDO(); pDO; pDO = nav.GoToNext()) {
        walked.push_back(pDO->GetName());
        ASSERT_LE(walked.size(), 1000u);
    }
    EXPECT_TRUE(walked == names) << walked.size() << " items walked of " << names.size();
    EXPECT_TRUE(Creator().GetPositionEstimated());
    EXPECT_EQ(static_cast<std::int32_t>(names.size()), Root()->GetNumberOfChildren());
    EXPECT_EQ("0-" + std::to_string(names.size() - 1), SonNumbers());
    EXPECT_EQ("", WrongSon(names));
    // Going to a position clears the mark; the renumbered list is exact again.
    EXPECT_TRUE(nav.GoToPosition(static_cast<std::int32_t>(names.size()) - 1));
    EXPECT_EQ(NarrowText(names.back()), CurrentName(nav));
    EXPECT_EQ("", checks.Take());
}

// A seeded random run of the navigator's moves over 100,000 items from three books: the sons
// stay valid, every position reaches the item the list's own GoTo gives, and trimming keeps
// the nodes bounded.
TEST_F(LongListScrollerTest, RandomMovesStayExact) {
    CheckCapture checks;
    KrnDONav& nav = Navigate(*s_pBig);
    const std::vector<wstring>& names = s_pBig->Names();
    const auto lCount = static_cast<std::int32_t>(names.size());
    ASSERT_EQ(lCount, Root()->GetNumberOfChildren());
    KrdDSListCursor reference(nullptr, 3, nullptr, true);
    s_pBig->AddSources(reference, TempPath(s_pBig->Name()));

    std::mt19937 random(20261215);
    std::int32_t lPosition = 0;
    int lTrims = 0;
    std::int32_t lLargest = 0;
    for (int lStep = 0; lStep < 200; ++lStep) {
        const int lKind = static_cast<int>(random() % 10);
        const auto lTarget = static_cast<std::int32_t>(random() % static_cast<unsigned>(lCount));
        std::string what = "step " + std::to_string(lStep);
        if (lKind < 5) {
            what += " GoToPosition " + std::to_string(lTarget);
            EXPECT_TRUE(nav.GoToPosition(lTarget)) << what;
            lPosition = lTarget;
            if (lStep % 3 == 0) {
                // The list's own GoTo lands on the same item (checked on every third step:
                // each GoTo counts the sources' indexes).
                std::unique_ptr<KrdDO> pExpected = reference.GoTo(lTarget);
                ASSERT_TRUE(pExpected) << what;
                EXPECT_EQ(NarrowText(pExpected->GetName()), CurrentName(nav)) << what;
            }
        } else if (lKind < 7) {
            what += " GoToNext";
            nav.GoToNext();
            lPosition = std::min(lPosition + 1, lCount - 1);
        } else if (lKind < 8) {
            what += " GoToPrevious";
            nav.GoToPrevious();
            lPosition = std::max(lPosition - 1, 0);
        } else if (lKind < 9) {
            what += " GoToDO " + std::to_string(lTarget);
            std::unique_ptr<KrdDO> pObject = reference.GoTo(lTarget);
            ASSERT_TRUE(pObject) << what;
            EXPECT_TRUE(nav.GoToDO(pObject.get())) << what;
            lPosition = lTarget;
        } else {
            what += " GoToLocation " + std::to_string(lTarget);
            nav.GoToLocation(names[static_cast<std::size_t>(lTarget)]);
            lPosition = lTarget;
        }
        EXPECT_EQ(NarrowText(names[static_cast<std::size_t>(lPosition)]), CurrentName(nav)) << what;
        ASSERT_EQ("", WrongSon(names)) << what;
        ASSERT_FALSE(Creator().GetPositionEstimated()) << what;
        // Trimming: 1,600 nodes start a trim down to 1,200, except the sons the scroller
        // keeps (the list's ends and sons far from their left brother); one step makes at
        // most a walk's and a jump's sons before the next trim.
        std::int32_t lKept = 0;
        for (KrnNode* pSon = Root()->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
            lKept += Scroller().IsKept(pSon) ? 0 : 1;
        }
        const std::int32_t lAllocated = Root()->GetAllocatedWeight();
        EXPECT_LE(lAllocated, std::max(1600, 1200 + lKept) + 128) << what;
        lTrims += lAllocated < lLargest ? 1 : 0;
        lLargest = lAllocated;
        ASSERT_EQ("", checks.Take()) << what;
    }
    EXPECT_GT(lTrims, 2);
}

}  // namespace
