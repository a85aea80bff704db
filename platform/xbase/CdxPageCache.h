// Decoded pages of one tag's B-tree, kept between calls of one handle and trusted only while
// the tag's change counter (header byte 8) still holds the value they were read under.
//
// Every change of a tag's tree raises that counter after its pages are written (CdxTree), so a
// reader that reads the counter before it uses the cache, and drops the cache when the counter
// differs, never answers from pages another handle or process has changed since. Pages read
// while a change is under way are dropped too: the counter they were read under is raised
// when that change ends.
//
// The cache holds at most a fixed number of pages (the least recently used go first) and the
// tag's root offset. Nodes are shared, immutable once cached: a writer edits a copy.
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
    static constexpr std::size_t kDefaultCapacity = 256;

    explicit CdxPageCache(std::size_t in_lCapacity = kDefaultCapacity)
        : m_lCapacity(in_lCapacity == 0 ? 1 : in_lCapacity) {}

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

private:
    // Pages by use, the most recent first; the map finds a page's place in that list.
    using UseList = std::list<std::pair<std::uint32_t, std::shared_ptr<const CdxNode>>>;

    std::size_t m_lCapacity;
    bool m_bStamped = false;
    std::uint32_t m_lCounter = 0;
    std::optional<std::uint32_t> m_lRoot;
    UseList m_Uses;
    std::unordered_map<std::uint32_t, UseList::iterator> m_Pages;
};

}  // namespace plat::xbase
