// A property test of the navigator over a large lazy tree: a hidden root numbering 100,000
// sons, every fourth numbering up to 96 sons of its own, some expanded. Random positions,
// scroll positions, steps forward and back, expansions and short walks are checked after each
// step against an independent model of the list: the position read back is the one asked for
// (clamped), the count is the model's, a scroll position read back never exceeds the one
// scrolled to, and the items at sampled positions are the model's - which a plain walk from
// the first item (or from any item) meets in the same order.
//
// The model knows the list only by the expanded first-level items and their son counts, and
// by the items inserted after the numbered ones. The editing steps (InsertDO, DeleteCurrent)
// work at the end of the list, where they shift no number: the double names a son by its
// number when it makes it, so an edit further up would rename the sons made after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "library/KrdLibrary.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::CreatorSettings;
using krn::testing::ItemName;
using krn::testing::TestCreator;

constexpr std::int32_t kRootSons = 100000;

// The sons of first-level son n: every fourth numbers up to 96.
std::int32_t SonsOf(std::int32_t in_lNumber) {
    return in_lNumber % 4 == 0 ? static_cast<std::int32_t>((in_lNumber * 7919LL) % 97) : 0;
}

// The list as the navigator should show it.
class ListModel {
public:
    std::int32_t Count() const { return FirstLevelCount() + m_lExpandedSons; }

    // The first-level number and the son number (-1 for the first-level item itself) at a
    // position.
    std::pair<std::int32_t, std::int32_t> ItemAt(std::int32_t in_lPosition) const {
        std::int32_t lBefore = 0;  // the expanded sons before the first-level item looked at
        for (const auto& [lNumber, lSons] : m_Expanded) {
            const std::int32_t lPlace = lNumber + lBefore;
            if (in_lPosition < lPlace) {
                break;
            }
            if (in_lPosition <= lPlace + lSons) {
                return {lNumber, in_lPosition == lPlace ? -1 : in_lPosition - lPlace - 1};
            }
            lBefore += lSons;
        }
        return {in_lPosition - lBefore, -1};
    }

    std::string NameAt(std::int32_t in_lPosition) const {
        const auto [lFirst, lSecond] = ItemAt(in_lPosition);
        if (lFirst >= m_lFirstLevel) {
            return m_Inserted[static_cast<std::size_t>(lFirst - m_lFirstLevel)];
        }
        return lSecond < 0 ? ItemName(lFirst) : ItemName(lFirst) + "/" + ItemName(lSecond);
    }

    // Edits at the end of the list, where they shift no number: an item inserted after the
    // last one (without sons), and the last first-level item removed (a collapsed one).
    void Append(const std::string& in_Name) { m_Inserted.push_back(in_Name); }
    void EraseLast() {
        if (!m_Inserted.empty()) {
            m_Inserted.pop_back();
            return;
        }
        --m_lFirstLevel;
    }
    std::int32_t FirstLevelCount() const {
        return m_lFirstLevel + static_cast<std::int32_t>(m_Inserted.size());
    }

    bool IsExpanded(std::int32_t in_lNumber) const { return m_Expanded.count(in_lNumber) != 0; }

    void Toggle(std::int32_t in_lNumber) {
        if (in_lNumber >= m_lFirstLevel) {
            return;  // an inserted item has no sons
        }
        if (auto found = m_Expanded.find(in_lNumber); found != m_Expanded.end()) {
            m_lExpandedSons -= found->second;
            m_Expanded.erase(found);
        } else {
            m_Expanded[in_lNumber] = SonsOf(in_lNumber);
            m_lExpandedSons += SonsOf(in_lNumber);
        }
    }

private:
    std::int32_t m_lFirstLevel = kRootSons;
    std::map<std::int32_t, std::int32_t> m_Expanded;
    std::int32_t m_lExpandedSons = 0;
    // The items inserted after the numbered ones, by name.
    std::vector<std::string> m_Inserted;
};

std::string NameOfDO(const KrdDO* in_pDO) {
    return in_pDO ? NarrowText(in_pDO->GetName()) : "null";
}

class NavigatorPropertyTest : public ::testing::Test {
protected:
    NavigatorPropertyTest() : m_Tower(&m_Library) {
        CreatorSettings settings;
        settings.m_lRootSons = kRootSons;
        settings.m_SonsOf = [](const KrnNode* in_pParent, std::int32_t in_lNumber) {
            return in_pParent->Level() == 0 ? SonsOf(in_lNumber) : 0;
        };
        m_pNav = std::make_unique<KrnDONav>(std::make_unique<KrnImpDONav>(
            &m_Tower, TestCreator::Maker(&m_Tower, settings, &m_pCreator)));
        m_pProbe = std::make_unique<KrnDONav>(*m_pNav, true);
    }

    // Expands or collapses the first-level item the navigator stands on.
    void ToggleFirstLevel() {
        KrnNode* pNode = m_pNav->GetImp()->GetCurrentNode();
        ASSERT_TRUE(pNode);
        if (pNode->Level() != 1) {
            return;
        }
        pNode->SetCollapsed(!pNode->IsCollapsed());
        m_Model.Toggle(pNode->GetNumberAmongBrothers());
    }

    // The probe navigator at a position shows the model's item there.
    void ExpectItemAt(std::int32_t in_lPosition) {
        m_pProbe->GoToPosition(in_lPosition);
        ASSERT_EQ(m_Model.NameAt(in_lPosition), NameOfDO(m_pProbe->GetCurrentDO())) << in_lPosition;
        ASSERT_EQ(in_lPosition, m_pProbe->GetAccumulatedWeight());
    }

    // A walk of up to in_lSteps items with GoToNext (or GoToPrevious) from the position meets
    // the model's items one by one, and stops at the end of the list.
    void ExpectWalkFrom(std::int32_t in_lPosition, std::int32_t in_lSteps, bool in_bForward) {
        KrnDONav walker(*m_pNav, true);
        walker.GoToPosition(in_lPosition);
        std::int32_t lPosition = in_lPosition;
        for (std::int32_t lStep = 0; lStep < in_lSteps; ++lStep) {
            KrdDO* pDO = in_bForward ? walker.GoToNext() : walker.GoToPrevious();
            const std::int32_t lExpected = lPosition + (in_bForward ? 1 : -1);
            if (lExpected < 0 || lExpected >= m_Model.Count()) {
                ASSERT_EQ(nullptr, pDO);
                ASSERT_EQ(lPosition, walker.GetAccumulatedWeight());
                return;
            }
            lPosition = lExpected;
            ASSERT_EQ(m_Model.NameAt(lPosition), NameOfDO(pDO)) << lPosition;
        }
        ASSERT_EQ(lPosition, walker.GetAccumulatedWeight());
    }

    KrdLibrary m_Library;
    KrnControlTower m_Tower;
    TestCreator* m_pCreator = nullptr;
    std::unique_ptr<KrnDONav> m_pNav;
    std::unique_ptr<KrnDONav> m_pProbe;
    ListModel m_Model;
    CheckCapture m_Checks;
};

TEST_F(NavigatorPropertyTest, PositionsCountsAndWalksAgreeWithAModelOfTheList) {
    std::mt19937 random(20261215);
    auto uniform = [&](std::int32_t in_lLow, std::int32_t in_lHigh) {
        return std::uniform_int_distribution<std::int32_t>(in_lLow, in_lHigh)(random);
    };
    // Some first-level items with sons expanded from the start.
    for (int lExpanded = 0; lExpanded < 60; ++lExpanded) {
        m_pNav->GoToPosition(uniform(0, m_Model.Count() - 1));
        ToggleFirstLevel();
    }
    ASSERT_EQ(m_Model.Count(), m_pNav->GetNumberOfObjects());

    struct Step {
        const char* m_pName;
        int m_lWeight;
        std::function<void()> m_Run;
    };
    std::int32_t lRange = 100;
    int lInserted = 0;
    int lDeleted = 0;
    const std::vector<Step> steps = {
        {"position", 6,
         [&] {
             const std::int32_t lPosition = uniform(-3, m_Model.Count() + 3);
             EXPECT_TRUE(m_pNav->GoToPosition(lPosition));
             const std::int32_t lClamped = std::clamp(lPosition, 0, m_Model.Count() - 1);
             ASSERT_EQ(lClamped, m_pNav->GetAccumulatedWeight());
             ASSERT_EQ(m_Model.NameAt(lClamped), NameOfDO(m_pNav->GetCurrentDO()));
         }},
        {"scroll", 4,
         [&] {
             if (uniform(0, 9) == 0) {
                 lRange = uniform(1, 5000);
                 m_pNav->SetScrollingRange(lRange);
             }
             const std::int32_t lScroll = uniform(0, lRange);
             EXPECT_TRUE(m_pNav->ScrollTo(lScroll));
             ASSERT_LE(m_pNav->GetScrollPosition(), lScroll);
             const auto lWeight = static_cast<std::int32_t>(static_cast<double>(lScroll) *
                                                            (m_Model.Count() + 1) / lRange);
             ASSERT_EQ(m_Model.NameAt(std::min(lWeight, m_Model.Count() - 1)),
                       NameOfDO(m_pNav->GetCurrentDO()));
         }},
        {"next", 3,
         [&] {
             const std::int32_t lPosition = m_pNav->GetAccumulatedWeight();
             KrdDO* pDO = m_pNav->GoToNext();
             const std::int32_t lExpected = std::min(lPosition + 1, m_Model.Count() - 1);
             ASSERT_EQ(lPosition + 1 < m_Model.Count(), pDO != nullptr);
             ASSERT_EQ(lExpected, m_pNav->GetAccumulatedWeight());
             ASSERT_EQ(m_Model.NameAt(lExpected), NameOfDO(m_pNav->GetCurrentDO()));
         }},
        {"previous", 3,
         [&] {
             const std::int32_t lPosition = m_pNav->GetAccumulatedWeight();
             KrdDO* pDO = m_pNav->GoToPrevious();
             const std::int32_t lExpected = std::max(lPosition - 1, 0);
             ASSERT_EQ(lPosition > 0, pDO != nullptr);
             ASSERT_EQ(lExpected, m_pNav->GetAccumulatedWeight());
             ASSERT_EQ(m_Model.NameAt(lExpected), NameOfDO(m_pNav->GetCurrentDO()));
         }},
        {"toggle", 3,
         [&] {
             const std::int32_t lPosition = m_pNav->GetAccumulatedWeight();
             ToggleFirstLevel();
             // The item stays where it was: only what follows it moves.
             ASSERT_EQ(lPosition, m_pNav->GetAccumulatedWeight());
         }},
        {"insert", 2,
         [&] {
             // After the last item: the navigator climbs to the last first-level item.
             m_pNav->GoToPosition(m_Model.Count() - 1);
             const std::string name = "new " + std::to_string(++lInserted);
             ASSERT_TRUE(m_pNav->InsertDO(krn::testing::MakeItem(name).get(), true, true));
             m_Model.Append(name);
             ASSERT_EQ(name, NameOfDO(m_pNav->GetCurrentDO()));
             ASSERT_EQ(m_Model.Count() - 1, m_pNav->GetAccumulatedWeight());
         }},
        {"delete", 2,
         [&] {
             // The last item when it is a first-level one (no sons shown after it).
             m_pNav->GoToPosition(m_Model.Count() - 1);
             KrnNode* pNode = m_pNav->GetImp()->GetCurrentNode();
             ASSERT_TRUE(pNode);
             if (pNode->Level() != 1 || !pNode->IsCollapsed()) {
                 return;
             }
             ASSERT_TRUE(m_pNav->DeleteCurrent(true));
             m_Model.EraseLast();
             ++lDeleted;
             // The previous item becomes current.
             ASSERT_EQ(m_Model.Count() - 1, m_pNav->GetAccumulatedWeight());
         }},
        {"toggle current", 2,
         [&] {
             KrnNode* pNode = m_pNav->GetImp()->GetCurrentNode();
             ASSERT_TRUE(pNode);
             const std::int32_t lPosition = m_pNav->GetAccumulatedWeight();
             const bool bFirstLevel = pNode->Level() == 1;
             const std::int32_t lNumber = pNode->GetNumberAmongBrothers();
             m_pNav->ToggleCurrent();
             if (bFirstLevel) {
                 m_Model.Toggle(lNumber);
             }
             ASSERT_EQ(lPosition, m_pNav->GetAccumulatedWeight());
         }},
        {"walk", 1,
         [&] {
             ExpectWalkFrom(uniform(0, m_Model.Count() - 1), uniform(1, 40), uniform(0, 1) == 0);
         }},
        {"walk at an end", 1,
         [&] {
             const bool bForward = uniform(0, 1) == 0;
             ExpectWalkFrom(bForward ? m_Model.Count() - uniform(1, 5) : uniform(0, 4), 8,
                            bForward);
         }},
    };
    std::vector<int> weights;
    for (const Step& step : steps) {
        weights.push_back(step.m_lWeight);
    }
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    std::vector<int> counts(steps.size(), 0);
    for (int lStep = 0; lStep < 3000; ++lStep) {
        const std::size_t lKind = pick(random);
        ++counts[lKind];
        SCOPED_TRACE(std::to_string(lStep) + " " + steps[lKind].m_pName);
        steps[lKind].m_Run();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(m_Model.Count(), m_pNav->GetNumberOfObjects());
        for (int lSample = 0; lSample < 3; ++lSample) {
            ExpectItemAt(uniform(0, m_Model.Count() - 1));
            ASSERT_FALSE(HasFatalFailure());
        }
        if (lStep % 250 == 0) {
            // A plain walk from the first item.
            ExpectWalkFrom(0, 300, true);
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_EQ("", m_Checks.Take());
    }
    for (std::size_t lKind = 0; lKind < steps.size(); ++lKind) {
        EXPECT_GT(counts[lKind], 50) << steps[lKind].m_pName;
    }
    // The edits took place.
    EXPECT_GT(lInserted, 50);
    EXPECT_GT(lDeleted, 50);
    // Every position made at most one node, and the tree grew well past the walks' nodes.
    EXPECT_GT(m_pCreator->m_lCreated, 3000);
    EXPECT_LT(m_pNav->GetImp()->GetContainer()->GetRoot()->GetAllocatedWeight(), 40000);
}

}  // namespace
