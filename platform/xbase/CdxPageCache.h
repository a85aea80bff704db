// Decoded pages of one tag's B-tree, kept between calls of one handle and trusted only while
// the tag's change counter (header byte 8) still holds the value they were read under.
//
// Every change of a tag's tree raises that counter after its pages are written (CdxTree), so a
// reader that reads the counter before it uses the cache, and drops the cache when the counter
// differs, never answers from pages another handle or process has changed since. Pages read
// while a change is under way are dropped too: the counter they were read under is raised
// when that change ends.
//
// The cache holds decoded pages up to a memory budget (the least recently used go first; a
// 32 MiB default holds every page of a tag over about 700,000 short keys, and the upper
// levels and most leaves of a larger one) and the tag's root offset. Nodes are shared, immutable
// once cached: a writer edits a copy.
//
// It also keeps the number of entries under each page that a count has walked, so that
// positioning by fraction (count, rank, entry at a rank) walks the leaves once per change of the
// tree instead of once per call. Any page written or freed by this handle drops every count
// (the counts of its ancestors change with it); a changed counter drops them with the pages.
// Counts take a few bytes per page and are not charged to the budget.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/xbase/CdxNode.h"

namespace plat::xbase {

class CdxPageCache {
public:
    static constexpr std::size_t kDefaultBudget = std::size_t{32} << 20;  // bytes

    explicit CdxPageCache(std::size_t in_lBudget = kDefaultBudget) : m_lBudget(in_lBudget) {}

    // Keeps the cache when it was filled under in_lCounter, drops everything otherwise; the
    // cache then belongs to in_lCounter.
    void Validate(std::uint32_t in_lCounter);
    // The counter the cache belongs to (only meaningful after Validate).
    std::uint32_t Counter() const { return m_lCounter; }
    // A change of the tree by this handle ends with the counter raised to in_lCounter: the
    // pages it wrote are already in the cache (Put) or out of it (Forget).
    void Restamp(std::uint32_t in_lCounter) { m_lCounter = in_lCounter; }
    void Clear();

    std::optional<std::uint32_t> Root() const { return m_lRoot; }
    void SetRoot(std::uint32_t in_lRoot) { m_lRoot = in_lRoot; }

    std::shared_ptr<const CdxNode> Find(std::uint32_t in_lPage);
    void Put(std::uint32_t in_lPage, std::shared_ptr<const CdxNode> in_pNode);
    void Forget(std::uint32_t in_lPage);

    // The entries under a page, when a count since the last change recorded them.
    std::optional<std::uint64_t> FindCount(std::uint32_t in_lPage) const;
    void PutCount(std::uint32_t in_lPage, std::uint64_t in_lCount) {
        m_Counts[in_lPage] = in_lCount;
    }
    // A page of the tree is being written or freed: every recorded count may be wrong now.
    void ForgetCounts() { m_Counts.clear(); }

    // The counter on which a change mark stood that no writer will clear (CdxTree.h): reads
    // do not wait for that mark again. Kept by Clear.
    bool IsAbandonedChange(std::uint32_t in_lCounter) const {
        return m_bAbandonedChange && m_lAbandonedChange == in_lCounter;
    }
    void SetAbandonedChange(std::uint32_t in_lCounter) {
        m_bAbandonedChange = true;
        m_lAbandonedChange = in_lCounter;
    }

private:
    // Pages by use, the most recent first; the map finds a page's place in that list.
    struct Slot {
        std::uint32_t m_lPage = kNoPage;
        std::shared_ptr<const CdxNode> m_pNode;
        std::size_t m_lBytes = 0;
    };
    using UseList = std::list<Slot>;

    // The memory a decoded node takes, roughly.
    static std::size_t BytesOf(const CdxNode& in_Node);
    void Drop(std::unordered_map<std::uint32_t, UseList::iterator>::iterator in_At);

    std::size_t m_lBudget;
    std::size_t m_lBytes = 0;
    bool m_bStamped = false;
    std::uint32_t m_lCounter = 0;
    std::optional<std::uint32_t> m_lRoot;
    bool m_bAbandonedChange = false;
    std::uint32_t m_lAbandonedChange = 0;
    UseList m_Uses;
    std::unordered_map<std::uint32_t, UseList::iterator> m_Pages;
    std::unordered_map<std::uint32_t, std::uint64_t> m_Counts;
};

}  // namespace plat::xbase
