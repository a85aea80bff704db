// Decoded pages of one tag's B-tree, kept between calls of one handle and trusted only while
// the tag's change counter (header byte 8) still holds the value they were read under.
//
// Every change of a tag's tree raises that counter after its pages are written (CdxTree), so a
// reader that reads the counter before it uses the cache, and drops the cache when the counter
// differs, never answers from pages another handle or process has changed since. Pages read
// while a change is under way are dropped too: the counter they were read under is raised
// when that change ends.
//
// The cache holds decoded pages up to a memory budget, the pages unused longest going first (a page
// used since it was placed gets a second chance), and the tag's root offset. Searches place the
// interior pages they go through; they do not decode the leaves they end in: a leaf the cache does
// not hold is read from the file's mapping (SharedMapping.h) and searched in its encoded form
// (CdxPackedNode::SearchLeaf), which allocates nothing. A leaf read otherwise (a walk stepping
// from leaf to leaf, the step from an entry a search found, a count) is offered (Offer): it takes
// only room no page holds, as a walk through more leaves than the budget holds would otherwise
// push out every page before it came back to it, the interior pages searches come back to with
// them. A page this handle writes is placed, leaf or not (the next change of the tree starts
// from it). The caches of one index file's tags share one budget (Share): the tags a program uses
// take the room the others leave, and the page unused longest of all of them goes first. Pages
// are kept in compact form (CdxPackedNode.h), about their key bytes plus eight bytes an entry.
// The default budget holds the interior pages of the tags of a table of about a million rows
// (about 0.7 MB for a tag of 4-byte keys; an interior page not held is read and decoded again,
// a microsecond or so, once per search that goes through it), and a few leaves besides. Holding
// the decoded leaves too would take two to three times the memory of the index file, whose pages
// the mapping serves already; decoded once more for every search that reaches them they would
// cost more than their encoded search does. Nodes are shared, immutable once cached: a writer
// edits an unpacked copy.
//
// The cache also marks the leaves a search has checked whole in their encoded form (every count
// and width against the page, the keys' order, the range their parent gives them) under its
// counter: a later search of such a leaf reads only its entries up to the one it looks for
// (CdxPackedNode::SearchCheckedLeaf), since the page is the one checked while the counter stays.
// A page this handle writes or frees (Put, Forget) is checked again; a new counter drops every
// mark. The marks take a bit a page of the file and are not charged to the budget.
//
// It also keeps the number of entries under each page that a count has walked, so that
// positioning by fraction (count, rank, entry at a rank) walks the leaves once per change of the
// tree instead of once per call. Any page written or freed by this handle drops every count
// (the counts of its ancestors change with it); a changed counter drops them with the pages.
// Counts take a few bytes per page and are not charged to the budget.
//
// A search down the tree goes from a node to one of its children. The cache keeps, in each
// interior node it holds, where it held each child the last search took (CdxChildLink), with
// the cache's stamp: a number drawn afresh whenever a page is placed in the cache or leaves it
// (a change of the tree, a page read, a page dropped for room, a cache dropped for a new
// counter). While the stamp is unchanged every link made under it still names the node the
// cache holds for that child, or says it holds none (a leaf a search ends in), so a search
// follows it (FindChild) instead of looking the page up in the table: on a tree larger than
// the processor's caches, that lookup is a load from memory of its own on every level.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/xbase/CdxPackedNode.h"

namespace plat::xbase {

class CdxPageCache {
public:
    static constexpr std::size_t kDefaultBudget = std::size_t{1} << 20;  // bytes (see above)

    // The room several caches share, and the order of use of their pages.
    class Budget {
    public:
        explicit Budget(std::size_t in_lBytes) : m_lBudget(in_lBytes) {}
        Budget(const Budget&) = delete;
        Budget& operator=(const Budget&) = delete;

    private:
        friend class CdxPageCache;
        std::size_t m_lBudget;
        std::size_t m_lBytes = 0;
        std::uint64_t m_lUses = 0;  // a clock, raised whenever a page is placed at the front
        std::vector<CdxPageCache*> m_Members;
    };

    // A cache with a budget of its own.
    explicit CdxPageCache(std::size_t in_lBudget = kDefaultBudget);
    ~CdxPageCache();
    CdxPageCache(const CdxPageCache&) = delete;
    CdxPageCache& operator=(const CdxPageCache&) = delete;

    // Takes its room from in_pBudget from now on (its pages are dropped).
    void Share(std::shared_ptr<Budget> in_pBudget);

    // Keeps the cache when it was filled under in_lCounter and the file header's counter
    // in_lFileCounter, drops everything otherwise; the cache then belongs to those counters.
    // (Other programs raise only the file header's counter when they change a tag.)
    // (In line: a walk validates at each step.)
    void Validate(std::uint32_t in_lCounter, std::uint32_t in_lFileCounter) {
        if (!m_bStamped || in_lCounter != m_lCounter || in_lFileCounter != m_lFileCounter) {
            Belong(in_lCounter);
            m_lFileCounter = in_lFileCounter;
        }
    }
    // The counter the cache belongs to (only meaningful after Validate).
    std::uint32_t Counter() const { return m_lCounter; }
    // A change of the tree by this handle ends with the counter raised to in_lCounter: the
    // pages it wrote are already in the cache (Put) or out of it (Forget).
    void Restamp(std::uint32_t in_lCounter) { m_lCounter = in_lCounter; }
    // A change of the index by this handle, under the index lock, ends with the file header's
    // counter raised from in_lFrom to in_lTo: a cache that belonged to in_lFrom holds no page
    // that another program changed meanwhile, and belongs to in_lTo.
    void RestampFile(std::uint32_t in_lFrom, std::uint32_t in_lTo) {
        if (m_lFileCounter == in_lFrom) {
            m_lFileCounter = in_lTo;
        }
    }
    void Clear();

    std::optional<std::uint32_t> Root() const { return m_lRoot; }
    void SetRoot(std::uint32_t in_lRoot) { m_lRoot = in_lRoot; }

    std::shared_ptr<const CdxPackedNode> Find(std::uint32_t in_lPage);
    // The child in_lIndex (page in_lPage) of in_Parent, an interior node this cache gave
    // since its last change (Find, FindChild or a miss just placed by Put), as Find answers it:
    // through in_Parent's link when the cache's stamp vouches for it, else from the table (the
    // link then made).
    std::shared_ptr<const CdxPackedNode> FindChild(const CdxPackedNode& in_Parent,
                                                   std::size_t in_lIndex, std::uint32_t in_lPage);
    void Put(std::uint32_t in_lPage, std::shared_ptr<const CdxPackedNode> in_pNode);
    // Puts the page only when the budget has room for it as it stands: no page is given up
    // for it. True when it was placed.
    bool Offer(std::uint32_t in_lPage, std::shared_ptr<const CdxPackedNode> in_pNode);
    void Forget(std::uint32_t in_lPage);

    // Leaf pages a search checked whole in their encoded form under the cache's counter (see
    // above).
    bool IsCheckedLeaf(std::uint32_t in_lPage) const {
        const std::size_t lNumber = in_lPage / kCdxPageSize;
        return lNumber / kBitsPerWord < m_CheckedLeaves.size() &&
               (m_CheckedLeaves[lNumber / kBitsPerWord] >> (lNumber % kBitsPerWord) & 1) != 0;
    }
    void SetCheckedLeaf(std::uint32_t in_lPage);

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
    // Pages by the time they were placed at the front of the list, the most recent first.
    // A use only marks the page (Held::m_bUsed): it does not move it, which would touch its
    // neighbours in the list, cache misses of their own, on every page every search passes.
    // When room is needed, the page at the back goes unless it was used since it was placed;
    // then it is placed at the front again, unmarked (a second chance), and the next one is
    // looked at. A page in use thus stays, and the pages unused longest go first.
    struct Slot {
        std::uint32_t m_lPage = kNoPage;
        std::size_t m_lBytes = 0;
        std::uint64_t m_lPlaced = 0;  // the budget's clock when placed at the front
    };
    using UseList = std::list<Slot>;
    // A cached page: the node, where it lies in memory, its place in the use list and its
    // mark of use, kept where a lookup finds the page: a use reads and writes nothing more,
    // and asks for the node's entries while the node itself is still on its way from memory.
    struct Held {
        std::shared_ptr<const CdxPackedNode> m_pNode;
        const void* m_pStart = nullptr;  // where the node lies (CdxPackedNode::ExtentStart)
        std::size_t m_lBytes = 0;
        UseList::iterator m_At;
        bool m_bUsed = false;
    };
    // The entries lie in m_Held, one for each cached page (a dropped page's entry is used
    // again: m_FreeHeld). A page finds its entry by its number (offset / 512) in a table of
    // blocks of kBlockPages numbers, each holding the entry's index plus one (0: not cached), a
    // block made while a page of it is cached: a lookup is three indexings, and the table costs
    // four bytes a page only for the stretches of the file that cached pages lie in (the pages
    // of a tag lie scattered among those of the file's other tags, and each tag has a cache).
    static constexpr std::size_t kBlockShift = 6;
    static constexpr std::size_t kBlockPages = std::size_t{1} << kBlockShift;
    static constexpr std::uint32_t kNotHeld = 0;
    struct Block {
        std::uint32_t m_At[kBlockPages] = {};
        std::uint32_t m_lCount = 0;
    };
    // Where the table keeps a page's entry; with in_bMake, its block is made when missing
    // (else null answers "not cached").
    std::uint32_t* Where(std::uint32_t in_lPage, bool in_bMake);

    // Drops everything; the cache then belongs to in_lCounter.
    void Belong(std::uint32_t in_lCounter);
    // The memory a decoded node takes, roughly.
    static std::size_t BytesOf(const CdxPackedNode& in_Node);
    // The entry of a cached page; null when the page is not cached.
    Held* Lookup(std::uint32_t in_lPage);
    // A new entry for a page not cached, found by Lookup from now on (entries move: a pointer
    // to one is good until the next entry is made).
    Held& Place(std::uint32_t in_lPage);
    // The entry of a cached page, marked used and its node asked for from memory; null when
    // the page is not cached.
    Held* Use(std::uint32_t in_lPage);
    void Drop(UseList::iterator in_At);
    // Frees room for in_lBytes in the budget, dropping the pages unused longest of the caches
    // sharing it.
    void MakeRoom(std::size_t in_lBytes);
    void Leave();
    // Draws a new stamp: the links made so far are no longer followed.
    void NewStamp();

    std::shared_ptr<Budget> m_pBudget;
    // Drawn from one count of the process, so that no link of another cache, or of this one
    // before, ever carries it; 0 is never drawn.
    std::uint64_t m_lStamp = 0;
    std::size_t m_lBytes = 0;  // what this cache holds of the budget
    bool m_bStamped = false;
    std::uint32_t m_lCounter = 0;
    std::uint32_t m_lFileCounter = 0;  // the file header's counter it belongs to as well
    std::optional<std::uint32_t> m_lRoot;
    bool m_bAbandonedChange = false;
    std::uint32_t m_lAbandonedChange = 0;
    UseList m_Uses;
    std::vector<std::unique_ptr<Block>> m_Blocks;
    std::vector<Held> m_Held;
    std::vector<std::uint32_t> m_FreeHeld;
    std::unordered_map<std::uint32_t, std::uint64_t> m_Counts;
    // One bit a page of the file, by its number (offset / 512): a bit for each page up to the
    // highest checked, a few kilobytes for a file of tens of megabytes (not charged to the
    // budget).
    static constexpr std::size_t kBitsPerWord = 64;
    std::vector<std::uint64_t> m_CheckedLeaves;
};

}  // namespace plat::xbase
