// The sons' array against a plain vector: the same sons in the same order after every
// insertion and removal, wherever they happen (the ends, the middle, either half), and the
// slots held stay bounded over long runs of sons coming and going at opposite ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Navigator/Source/KrnNodeSons.h"

namespace {

// Distinct son pointers that are never followed (the array only stores and compares them).
class SonPool {
public:
    KrnNode* Next() { return reinterpret_cast<KrnNode*>(&m_Storage[m_lNext++ % m_Storage.size()]); }

private:
    std::array<std::uint64_t, 100000> m_Storage{};
    std::size_t m_lNext = 0;
};

// Where a step works: the first place, the last (for an insertion: after the last), anywhere.
enum class Where { kFront, kBack, kAnywhere };

class NodeSonsTest : public ::testing::Test {
protected:
    std::size_t PlaceFor(Where in_Where, std::size_t in_lCount) {
        switch (in_Where) {
            case Where::kFront:
                return 0;
            case Where::kBack:
                return in_lCount;
            case Where::kAnywhere:
                return std::uniform_int_distribution<std::size_t>(0, in_lCount)(m_Random);
        }
        return 0;
    }

    void Insert(Where in_Where) {
        const std::size_t lPlace = PlaceFor(in_Where, m_Model.size());
        KrnNode* pSon = m_pPool->Next();
        m_Sons.Insert(lPlace, pSon);
        m_Model.insert(m_Model.begin() + static_cast<std::ptrdiff_t>(lPlace), pSon);
        m_lMostHeld = std::max(m_lMostHeld, m_Model.size());
    }

    void Erase(Where in_Where) {
        if (m_Model.empty()) {
            return;
        }
        const std::size_t lPlace = std::min(PlaceFor(in_Where, m_Model.size()), m_Model.size() - 1);
        m_Sons.Erase(lPlace);
        m_Model.erase(m_Model.begin() + static_cast<std::ptrdiff_t>(lPlace));
    }

    // The same sons in the same order, through each way of reading them; the slots bounded.
    void ExpectSame() {
        ASSERT_EQ(m_Model.size(), m_Sons.size());
        ASSERT_EQ(m_Model.empty(), m_Sons.empty());
        ASSERT_TRUE(std::equal(m_Model.begin(), m_Model.end(), m_Sons.begin(), m_Sons.end()));
        for (std::size_t i = 0; i < m_Model.size(); ++i) {
            ASSERT_EQ(m_Model[i], m_Sons[i]) << i;
        }
        ASSERT_LE(m_Sons.SlotCount(), 4 * m_lMostHeld + KrnNodeSons::kMinFrontRoom);
    }

    std::unique_ptr<SonPool> m_pPool = std::make_unique<SonPool>();
    KrnNodeSons m_Sons;
    std::vector<KrnNode*> m_Model;
    std::size_t m_lMostHeld = 0;
    std::mt19937 m_Random{20261217};
};

TEST_F(NodeSonsTest, RandomInsertionsAndRemovalsKeepTheSonsInOrder) {
    // Phases: growth anywhere, churn anywhere, removal down to nothing, growth again.
    for (int lStep = 0; lStep < 6000; ++lStep) {
        SCOPED_TRACE(lStep);
        const int lRoll = std::uniform_int_distribution<int>(0, 99)(m_Random);
        const bool bGrow = lStep < 2000 || lStep >= 4500;
        const bool bShrink = lStep >= 3500 && lStep < 4500;
        const int lInsertShare = bGrow ? 75 : bShrink ? 10 : 50;
        const Where where = lRoll % 5 == 0   ? Where::kFront
                            : lRoll % 5 == 1 ? Where::kBack
                                             : Where::kAnywhere;
        if (lRoll < lInsertShare) {
            Insert(where);
        } else {
            Erase(where);
        }
        ExpectSame();
    }
}

// A window of sons moving along a long list, as a walk or a trim makes it: sons come at one end
// and go at the other, in runs; the array keeps the window and does not grow with the walk.
TEST_F(NodeSonsTest, AWindowMovingEitherWayKeepsItsSonsInBoundedSlots) {
    struct Case {
        const char* m_pName;
        Where m_Come;
        Where m_Go;
        std::size_t m_lRun;
    };
    const Case cases[] = {
        {"forward, one at a time", Where::kBack, Where::kFront, 1},
        {"forward, trimmed in runs", Where::kBack, Where::kFront, 400},
        {"backward, one at a time", Where::kFront, Where::kBack, 1},
        {"backward, trimmed in runs", Where::kFront, Where::kBack, 400},
    };
    constexpr std::size_t kWindow = 1600;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        m_Sons = KrnNodeSons();
        m_Model.clear();
        m_lMostHeld = 0;
        for (int lStep = 0; lStep < 40000; ++lStep) {
            Insert(test.m_Come);
            if (m_Model.size() >= kWindow) {
                for (std::size_t i = 0; i < test.m_lRun; ++i) {
                    Erase(test.m_Go);
                }
            }
            if (lStep % 97 == 0) {
                ExpectSame();
            }
        }
        ExpectSame();
    }
}

TEST_F(NodeSonsTest, TheOneSonOfAnEmptiedArrayAndASwapTakeEverything) {
    for (int i = 0; i < 50; ++i) {
        Insert(Where::kFront);
    }
    KrnNodeSons other;
    KrnNode* pOnly = m_pPool->Next();
    other.AssignOne(pOnly);
    m_Sons.Swap(other);
    ASSERT_EQ(1u, m_Sons.size());
    EXPECT_EQ(pOnly, m_Sons[0]);
    ASSERT_EQ(m_Model.size(), other.size());
    EXPECT_TRUE(std::equal(m_Model.begin(), m_Model.end(), other.begin(), other.end()));
    // Emptied, the array starts again from its first slot.
    while (!other.empty()) {
        other.Erase(other.size() / 3);
    }
    EXPECT_EQ(0u, other.SlotCount());
}

}  // namespace
