// A model-free property test of the node weights: random creations, insertions, deletions,
// expansions, collapses and swaps over a root that numbers 100,000 lazy sons, each step
// followed by an independent recount of every node's weights and numbering.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/NavigatorTestSupport.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::ItemName;
using krn::testing::MakeItem;

constexpr std::int32_t kNodeRootSons = 100000;

struct Weights {
    std::int32_t m_lLogical;
    std::int32_t m_lAllocated;
    bool m_bCollapsed;
    bool operator==(const Weights&) const = default;
};

Weights WeightsOf(const KrnNode* in_pNode) {
    return {in_pNode->GetStoredLogicalWeight(), in_pNode->GetAllocatedWeight(),
            in_pNode->IsCollapsed()};
}

class NodeWeightsProperty : public ::testing::Test {
protected:
    NodeWeightsProperty() : m_Random(20261215) {
        m_pRoot = new KrnNode(nullptr, 0, kNodeRootSons, MakeItem("root"), nullptr, nullptr, true);
        m_pRoot->SetCollapsed(false);
        m_Nodes.push_back(m_pRoot);
    }
    ~NodeWeightsProperty() override { krn::testing::DeleteSubtree(m_pRoot); }

    // How many sons a new son numbers: every fourth first-level son numbers some of its own,
    // second-level sons a few; the others number none (they may get inserted sons).
    static std::int32_t SonsFor(const KrnNode* in_pParent, std::int32_t in_lNumber) {
        if (in_pParent->Level() == 0) {
            return in_lNumber % 4 == 0 ? in_lNumber % 97 : 0;
        }
        return in_pParent->Level() == 1 ? in_lNumber % 3 : 0;
    }

    std::int32_t Pick(std::int32_t in_lBelow) {
        return std::uniform_int_distribution<std::int32_t>(0, in_lBelow - 1)(m_Random);
    }
    KrnNode* AnyNode() { return m_Nodes[static_cast<std::size_t>(Pick(Size()))]; }
    std::int32_t Size() const { return static_cast<std::int32_t>(m_Nodes.size()); }

    static std::vector<KrnNode*> Sons(const KrnNode* in_pNode) {
        std::vector<KrnNode*> sons;
        for (KrnNode* pSon = in_pNode->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
            sons.push_back(pSon);
        }
        return sons;
    }

    // A new numbered son at a free number of a numbering node (the root when the node picked
    // numbers none); a random created son as the left-brother hint. Null when none is free.
    KrnNode* Create() {
        KrnNode* pParent = AnyNode();
        if (!pParent->NumbersSonsSequentially() || pParent->GetNumberOfChildren() == 0) {
            pParent = m_pRoot;
        }
        std::vector<KrnNode*> sons = Sons(pParent);
        if (static_cast<std::int32_t>(sons.size()) >= pParent->GetNumberOfChildren()) {
            return nullptr;
        }
        std::unordered_set<std::int32_t> taken;
        for (KrnNode* pSon : sons) {
            taken.insert(pSon->GetNumberAmongBrothers());
        }
        std::int32_t lNumber = Pick(pParent->GetNumberOfChildren());
        while (taken.count(lNumber) != 0) {
            lNumber = (lNumber + 1) % pParent->GetNumberOfChildren();
        }
        KrnNode* pHint =
            sons.empty() || Pick(3) == 0
                ? nullptr
                : sons[static_cast<std::size_t>(Pick(static_cast<std::int32_t>(sons.size())))];
        std::int32_t lSons = SonsFor(pParent, lNumber);
        auto* pNode = new KrnNode(pParent, lNumber, lSons, MakeItem(ItemName(lNumber)), nullptr,
                                  pHint, lSons > 0);
        m_Nodes.push_back(pNode);
        return pNode;
    }

    // A new son of a node that does not number its sons, after a random son or first.
    KrnNode* Insert() {
        KrnNode* pParent = AnyNode();
        if (pParent->NumbersSonsSequentially()) {
            return nullptr;
        }
        std::vector<KrnNode*> sons = Sons(pParent);
        KrnNode* pLeft =
            sons.empty() || Pick(4) == 0
                ? nullptr
                : sons[static_cast<std::size_t>(Pick(static_cast<std::int32_t>(sons.size())))];
        auto* pNode = new KrnNode(pParent, 0, 0, MakeItem("inserted"), nullptr, pLeft, false);
        m_Nodes.push_back(pNode);
        return pNode;
    }

    void Delete(KrnNode* in_pNode) {
        std::unordered_set<KrnNode*> gone;
        for (KrnNode* pNode = in_pNode; pNode && in_pNode->IsAncestorOrSelfOf(pNode);
             pNode = pNode->NextInTree()) {
            gone.insert(pNode);
        }
        ASSERT_TRUE(krn::testing::DeleteSubtree(in_pNode));
        std::erase_if(m_Nodes, [&](KrnNode* pNode) { return gone.count(pNode) != 0; });
    }

    // Recounts the subtree from its links alone and compares every node's stored weights and
    // numbering with the recount; answers the node's stored logical weight as recounted.
    std::int32_t Recount(const KrnNode* in_pNode, std::int32_t* io_pAllocated) {
        std::int32_t lLogical = 1;
        std::int32_t lAllocated = 1;
        std::int32_t lCreated = 0;
        std::int32_t lVisibleSum = 0;
        const KrnNode* pLeft = nullptr;
        for (const KrnNode* pSon = in_pNode->GetLeftSon(); pSon; pSon = pSon->GetRightBrother()) {
            EXPECT_EQ(pSon->GetParent(), in_pNode);
            EXPECT_EQ(pSon->GetLeftBrother(), pLeft);
            EXPECT_EQ(pSon->Level(), in_pNode->Level() + 1);
            if (in_pNode->NumbersSonsSequentially()) {
                EXPECT_GE(pSon->GetNumberAmongBrothers(), 0);
                EXPECT_LT(pSon->GetNumberAmongBrothers(), in_pNode->GetNumberOfChildren());
                if (pLeft) {
                    EXPECT_LT(pLeft->GetNumberAmongBrothers(), pSon->GetNumberAmongBrothers());
                }
                // The search by number finds the son at its number and from any number in
                // the gap before it.
                EXPECT_EQ(in_pNode->FirstSonNumberedFrom(pSon->GetNumberAmongBrothers()), pSon);
                const std::int32_t lGapStart = pLeft ? pLeft->GetNumberAmongBrothers() + 1 : 0;
                EXPECT_EQ(in_pNode->FirstSonNumberedFrom(lGapStart), pSon);
            }
            std::int32_t lSonAllocated = 0;
            std::int32_t lSonLogical = Recount(pSon, &lSonAllocated);
            lAllocated += lSonAllocated;
            lVisibleSum += pSon->IsCollapsed() ? 1 : lSonLogical;
            ++lCreated;
            pLeft = pSon;
        }
        EXPECT_EQ(in_pNode->GetRightSon(), pLeft);
        if (in_pNode->NumbersSonsSequentially()) {
            // Nothing after the last son.
            const std::int32_t lAfter = pLeft ? pLeft->GetNumberAmongBrothers() + 1 : 0;
            EXPECT_EQ(in_pNode->FirstSonNumberedFrom(lAfter), nullptr);
        }
        if (in_pNode->NumbersSonsSequentially()) {
            lLogical = in_pNode->GetNumberOfChildren() + 1 - lCreated + lVisibleSum;
        } else {
            lLogical += lVisibleSum;
        }
        EXPECT_EQ(in_pNode->GetStoredLogicalWeight(), lLogical) << krn::testing::PathOf(in_pNode);
        EXPECT_EQ(in_pNode->GetAllocatedWeight(), lAllocated) << krn::testing::PathOf(in_pNode);
        *io_pAllocated = lAllocated;
        return lLogical;
    }

    KrnNode* m_pRoot;
    std::vector<KrnNode*> m_Nodes;
    std::mt19937 m_Random;
    CheckCapture m_Checks;
};

TEST_F(NodeWeightsProperty, RandomStepsKeepEveryWeightAndNumberTrue) {
    constexpr int kSteps = 4000;
    int lDone[6] = {};
    for (int lStep = 0; lStep < kSteps; ++lStep) {
        SCOPED_TRACE("step " + std::to_string(lStep));
        std::unordered_map<const KrnNode*, Weights> before;
        for (const KrnNode* pNode : m_Nodes) {
            before.emplace(pNode, WeightsOf(pNode));
        }
        // The nodes whose weights the step may change; all others must keep theirs.
        std::unordered_set<const KrnNode*> changed;
        auto markChain = [&](const KrnNode* in_pFrom) {
            for (const KrnNode* pNode = in_pFrom; pNode; pNode = pNode->GetParent()) {
                changed.insert(pNode);
            }
        };
        std::pair<KrnNode*, KrnNode*> swapped{nullptr, nullptr};

        const int lRoll = Pick(100);
        if (lRoll < 35) {
            if (KrnNode* pNode = Create()) {
                markChain(pNode);
                ++lDone[0];
            }
        } else if (lRoll < 45) {
            if (KrnNode* pNode = Insert()) {
                markChain(pNode);
                ++lDone[1];
            }
        } else if (lRoll < 63) {
            KrnNode* pNode = AnyNode();
            if (pNode != m_pRoot) {
                markChain(pNode->GetParent());
                Delete(pNode);
                ++lDone[2];
            }
        } else if (lRoll < 90) {
            KrnNode* pNode = AnyNode();
            if (pNode != m_pRoot) {
                markChain(pNode);
                pNode->SetCollapsed(!pNode->IsCollapsed());
                ++lDone[pNode->IsCollapsed() ? 3 : 4];
            }
        } else {
            KrnNode* pNode = AnyNode();
            KrnNode* pOther = Pick(2) ? pNode->GetRightBrother() : pNode->GetLeftBrother();
            if (pNode != m_pRoot && pOther) {
                markChain(pNode->GetParent());
                pNode->SwapWith(pOther);
                swapped = {pNode, pOther};
                ++lDone[5];
            }
        }

        std::int32_t lAllocated = 0;
        Recount(m_pRoot, &lAllocated);
        ASSERT_EQ(lAllocated, Size());
        ASSERT_FALSE(HasFailure());
        for (const KrnNode* pNode : m_Nodes) {
            auto found = before.find(pNode);
            if (found == before.end() || changed.count(pNode) != 0) {
                continue;
            }
            if (pNode == swapped.first || pNode == swapped.second) {
                const KrnNode* pPartner = pNode == swapped.first ? swapped.second : swapped.first;
                ASSERT_EQ(WeightsOf(pNode), before.at(pPartner));
            } else {
                ASSERT_EQ(WeightsOf(pNode), found->second) << krn::testing::PathOf(pNode);
            }
        }
        // The weights around a node add up to its parent's.
        for (int i = 0; i < 3; ++i) {
            KrnNode* pNode = AnyNode();
            if (KrnNode* pParent = pNode->GetParent()) {
                ASSERT_EQ(
                    pNode->GetWeightBefore() + pNode->GetLogicalWeight() + pNode->GetWeightAfter(),
                    pParent->GetStoredLogicalWeight() - 1);
            }
        }
        ASSERT_EQ(m_Checks.Take(), "");
    }
    // Every kind of step ran, and the tree grew to a real size.
    for (int lCount : lDone) {
        EXPECT_GT(lCount, 50);
    }
    EXPECT_GT(Size(), 300);
}

}  // namespace
