#include "platform/xbase/CdxPageCache.h"

#include <algorithm>
#include <atomic>

namespace plat::xbase {

namespace {

std::atomic<std::uint64_t> g_lStamps{0};

}  // namespace

CdxPageCache::CdxPageCache(std::size_t in_lBudget)
    : m_pBudget(std::make_shared<Budget>(in_lBudget)) {
    m_pBudget->m_Members.push_back(this);
    NewStamp();
}

void CdxPageCache::NewStamp() {
    m_lStamp = g_lStamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

CdxPageCache::~CdxPageCache() {
    Leave();
}

void CdxPageCache::Leave() {
    Clear();
    std::vector<CdxPageCache*>& members = m_pBudget->m_Members;
    members.erase(std::remove(members.begin(), members.end(), this), members.end());
}

void CdxPageCache::Share(std::shared_ptr<Budget> in_pBudget) {
    if (in_pBudget == nullptr || in_pBudget == m_pBudget) {
        return;
    }
    Leave();
    m_pBudget = std::move(in_pBudget);
    m_pBudget->m_Members.push_back(this);
}

void CdxPageCache::Belong(std::uint32_t in_lCounter) {
    Clear();
    m_bStamped = true;
    m_lCounter = in_lCounter;
}

void CdxPageCache::Clear() {
    NewStamp();
    for (const Slot& slot : m_Uses) {
        // The table's entry still holds the node: taking the cache's hold out of it frees
        // nothing here.
        Lookup(slot.m_lPage)->m_pNode->TakeCacheHold();
    }
    // Given back whole: a new counter may find far fewer pages in use.
    m_Blocks.clear();
    m_Blocks.shrink_to_fit();
    m_Held = {};
    m_FreeHeld = {};
    m_Uses.clear();
    m_pBudget->m_lBytes -= m_lBytes;
    m_lBytes = 0;
    m_lRoot.reset();
    m_Counts.clear();
    m_CheckedLeaves = {};
    m_bStamped = false;
}

void CdxPageCache::SetCheckedLeaf(std::uint32_t in_lPage) {
    const std::size_t lNumber = in_lPage / kCdxPageSize;
    if (lNumber / kBitsPerWord >= m_CheckedLeaves.size()) {
        m_CheckedLeaves.resize(lNumber / kBitsPerWord + 1);
    }
    m_CheckedLeaves[lNumber / kBitsPerWord] |= std::uint64_t{1} << (lNumber % kBitsPerWord);
}

std::optional<std::uint64_t> CdxPageCache::FindCount(std::uint32_t in_lPage) const {
    auto found = m_Counts.find(in_lPage);
    if (found == m_Counts.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::uint32_t* CdxPageCache::Where(std::uint32_t in_lPage, bool in_bMake) {
    std::size_t lNumber = in_lPage / kCdxPageSize;
    std::size_t lBlock = lNumber >> kBlockShift;
    if (lBlock >= m_Blocks.size()) {
        if (!in_bMake) {
            return nullptr;
        }
        m_Blocks.resize(lBlock + 1);
    }
    std::unique_ptr<Block>& pBlock = m_Blocks[lBlock];
    if (pBlock == nullptr) {
        if (!in_bMake) {
            return nullptr;
        }
        pBlock = std::make_unique<Block>();
    }
    return &pBlock->m_At[lNumber & (kBlockPages - 1)];
}

CdxPageCache::Held* CdxPageCache::Lookup(std::uint32_t in_lPage) {
    const std::uint32_t* pWhere = Where(in_lPage, false);
    if (pWhere == nullptr || *pWhere == kNotHeld) {
        return nullptr;
    }
    return &m_Held[*pWhere - 1];
}

CdxPageCache::Held& CdxPageCache::Place(std::uint32_t in_lPage) {
    std::uint32_t lEntry = 0;
    if (m_FreeHeld.empty()) {
        lEntry = static_cast<std::uint32_t>(m_Held.size());
        m_Held.emplace_back();
    } else {
        lEntry = m_FreeHeld.back();
        m_FreeHeld.pop_back();
    }
    *Where(in_lPage, true) = lEntry + 1;
    ++m_Blocks[in_lPage / kCdxPageSize >> kBlockShift]->m_lCount;
    return m_Held[lEntry];
}

CdxPageCache::Held* CdxPageCache::Use(std::uint32_t in_lPage) {
    Held* pHeld = Lookup(in_lPage);
    if (pHeld == nullptr) {
        return nullptr;
    }
    CdxPackedNode::Prefetch(pHeld->m_pStart, pHeld->m_lBytes);
    pHeld->m_bUsed = true;
    return pHeld;
}

std::shared_ptr<const CdxPackedNode> CdxPageCache::Find(std::uint32_t in_lPage) {
    Held* pHeld = Use(in_lPage);
    return pHeld != nullptr ? pHeld->m_pNode : nullptr;
}

std::shared_ptr<const CdxPackedNode> CdxPageCache::FindChild(const CdxPackedNode& in_Parent,
                                                             std::size_t in_lIndex,
                                                             std::uint32_t in_lPage) {
    std::span<CdxChildLink> links = in_Parent.Links();
    if (in_lIndex >= links.size()) {
        return Find(in_lPage);  // a node this cache did not place (or a leaf)
    }
    CdxChildLink& link = links[in_lIndex];
    if (link.m_lStamp == m_lStamp) {
        // Nothing was placed or dropped since the link was made: the child is the node held
        // for its page, or still not held (a leaf, which searches do not place). The mark is
        // a store: the processor does not wait for its line.
        if (link.m_pNode == nullptr) {
            return nullptr;
        }
        CdxPackedNode::Prefetch(link.m_pStart, link.m_lBytes);
        if (const std::shared_ptr<const CdxPackedNode>& pChild = link.m_pNode->CacheHold()) {
            *link.m_pUsed = true;
            return pChild;
        }
        // A node placed twice (at two pages, or in two caches) and let go by the other.
    }
    Held* pHeld = Use(in_lPage);
    if (pHeld == nullptr) {
        link = CdxChildLink{nullptr, nullptr, 0, nullptr, m_lStamp};
        return nullptr;
    }
    link = CdxChildLink{pHeld->m_pNode.get(), pHeld->m_pStart, pHeld->m_lBytes, &pHeld->m_bUsed,
                        m_lStamp};
    return pHeld->m_pNode;
}

std::size_t CdxPageCache::BytesOf(const CdxPackedNode& in_Node) {
    // The list's node, the entry and its place in the table, the node's control block and the
    // node.
    return sizeof(Slot) + 2 * sizeof(void*) + sizeof(Held) + sizeof(std::uint32_t) + 48 +
           in_Node.MemoryBytes();
}

void CdxPageCache::MakeRoom(std::size_t in_lBytes) {
    Budget& budget = *m_pBudget;
    while (budget.m_lBytes + in_lBytes > budget.m_lBudget) {
        // The page placed longest ago of all the caches of the budget goes, unless it was
        // used since: then it is placed again. Every mark is cleared so, and the loop ends.
        CdxPageCache* pOldest = nullptr;
        for (CdxPageCache* pMember : budget.m_Members) {
            if (!pMember->m_Uses.empty() &&
                (pOldest == nullptr ||
                 pMember->m_Uses.back().m_lPlaced < pOldest->m_Uses.back().m_lPlaced)) {
                pOldest = pMember;
            }
        }
        if (pOldest == nullptr) {
            return;  // nothing left to drop: the page is kept all the same
        }
        UseList& uses = pOldest->m_Uses;
        UseList::iterator at = std::prev(uses.end());
        Held& held = *pOldest->Lookup(at->m_lPage);
        if (held.m_bUsed) {
            held.m_bUsed = false;
            at->m_lPlaced = ++budget.m_lUses;
            uses.splice(uses.begin(), uses, at);
            continue;
        }
        pOldest->Drop(at);
    }
}

void CdxPageCache::Put(std::uint32_t in_lPage, std::shared_ptr<const CdxPackedNode> in_pNode) {
    Forget(in_lPage);
    NewStamp();
    std::size_t lBytes = BytesOf(*in_pNode);
    MakeRoom(lBytes);
    Held& held = Place(in_lPage);
    m_Uses.push_front(Slot{in_lPage, lBytes, ++m_pBudget->m_lUses});
    const void* pStart = in_pNode->ExtentStart();
    std::size_t lExtent = in_pNode->ExtentBytes();
    in_pNode->SetCacheHold(in_pNode);
    held = Held{std::move(in_pNode), pStart, lExtent, m_Uses.begin(), false};
    m_lBytes += lBytes;
    m_pBudget->m_lBytes += lBytes;
}

bool CdxPageCache::Offer(std::uint32_t in_lPage, std::shared_ptr<const CdxPackedNode> in_pNode) {
    if (m_pBudget->m_lBytes + BytesOf(*in_pNode) > m_pBudget->m_lBudget) {
        return false;
    }
    Put(in_lPage, std::move(in_pNode));
    return true;
}

void CdxPageCache::Forget(std::uint32_t in_lPage) {
    if (const std::size_t lNumber = in_lPage / kCdxPageSize;
        lNumber / kBitsPerWord < m_CheckedLeaves.size()) {
        m_CheckedLeaves[lNumber / kBitsPerWord] &= ~(std::uint64_t{1} << (lNumber % kBitsPerWord));
    }
    if (Held* pHeld = Lookup(in_lPage)) {
        Drop(pHeld->m_At);
    }
}

void CdxPageCache::Drop(UseList::iterator in_At) {
    NewStamp();
    std::unique_ptr<Block>& pBlock = m_Blocks[in_At->m_lPage / kCdxPageSize >> kBlockShift];
    std::uint32_t& lWhere = pBlock->m_At[in_At->m_lPage / kCdxPageSize & (kBlockPages - 1)];
    Held& held = m_Held[lWhere - 1];
    // The node's hold on itself goes first (the entry still holds it: nothing is freed here).
    held.m_pNode->TakeCacheHold();
    held = Held{};
    m_FreeHeld.push_back(lWhere - 1);
    lWhere = kNotHeld;
    if (--pBlock->m_lCount == 0) {
        pBlock.reset();
    }
    m_lBytes -= in_At->m_lBytes;
    m_pBudget->m_lBytes -= in_At->m_lBytes;
    m_Uses.erase(in_At);
}

}  // namespace plat::xbase
