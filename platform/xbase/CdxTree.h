// The B-tree of one tag (or of the tag directory) inside a compound index file: search,
// insertion and removal of entries, ordered walks, counts and ranks.
//
// Every call first reads the tag's change counter from its header. Without a page cache the
// tree is then read from the file (the root from the header, then the pages on the way
// down); with one (CdxPageCache.h), pages decoded by earlier calls are used only while the
// counter is the one they were read under; a search reads the leaf it ends in in its encoded
// form unless the cache holds it (CdxPageCache.h). Either way changes made through another
// handle or process are seen at once. Every change of the tree raises the counter after its pages
// are written (also when it fails half-way). Every walk is bounded: descents stop at kMaxDepth
// levels and whole-tree walks refuse a page met twice, so a corrupt file with loops between pages
// gives a failure, never a hang. Pages whose keys are out of order, or outside the range their
// parent gives them, are refused as they are read (a leaf searched encoded: as it is first read
// under a counter).
//
// Readers take no lock. A change sets the header's change mark before it writes its first
// page, and clears it after it has raised the counter. Every read (a search, a step into
// another leaf, a count, a walk) reads counter and mark before and after it (a step within
// its leaf reads no page and needs no check): when a change was under way or ended
// meanwhile, what it read may mix old pages and new ones, so it is read again once the change
// is over (a failure or a miss it met then is no answer). A mark set while no other handle
// has the file open for writing (CdxFile) belongs to a writer that died in its change, as
// does one that stays on one counter for ten seconds: the read then answers what the pages
// hold (damage is reported), and this handle stops waiting for that mark. With the counter
// steady and no mark, damage is reported at once.
//
// Failures are results: a status naming the index file and the page; damage is
// ErrorCode::Corrupt. A change that fails half-way still raises the counter and clears the
// mark, and the first failure is the one answered.
//
// Invariants kept by the writer (asserted as each page is written, in debug builds): entries
// ascend by (key, record number) across the leaves; an interior entry carries the last entry
// under its child; no page but the root is empty; neighbours on a level are linked both ways.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/xbase/CdxFile.h"
#include "platform/xbase/CdxPageCache.h"

namespace plat::xbase {

class CdxTree {
public:
    static constexpr std::size_t kMaxDepth = 32;

    using NodePtr = std::shared_ptr<const CdxPackedNode>;
    // One level of the way from the root to an entry: a node and the index of an entry in it.
    // A search's leaf that was searched in its encoded form (SearchLeaf) has no node: the step
    // keeps its number of entries, and the place the entry it stands on (Place::Entry).
    struct Step {
        std::uint32_t m_lPage = kNoPage;
        NodePtr m_pNode;
        std::size_t m_lIndex = 0;
        std::shared_ptr<CdxNode> m_pEdited;  // this step's own copy, once edited
        std::size_t m_lEncodedSize = 0;      // a leaf searched encoded: its number of entries

        // The node as read (not as edited: once Edit was called, the edited copy is the node).
        // Not for a leaf searched encoded.
        const CdxPackedNode& Node() const { return *m_pNode; }
        bool IsEncodedLeaf() const { return m_pNode == nullptr && m_pEdited == nullptr; }
        bool IsLeaf() const { return IsEncodedLeaf() || Node().IsLeaf(); }
        std::size_t Size() const { return IsEncodedLeaf() ? m_lEncodedSize : Node().Size(); }
        // A private, unpacked copy of the node to change (cached nodes are shared and never
        // change).
        CdxNode& Edit();
    };
    using Path = std::vector<Step>;

    // Where an entry lies (the way down to it), kept by a cursor between calls so that a step
    // to a neighbour needs no search from the root. A place is used again only while the
    // tag's change counter is the one it was found under (Resume); its nodes are immutable.
    // It holds a copy of the entry it stands on, the one its searches and steps answer: valid
    // until the place changes (moved with the place). A step within the leaf (StepInLeaf)
    // copies no key: the copy is made when the entry is next asked for.
    class Place {
    public:
        bool IsSet() const { return m_bSet; }
        void Reset() {
            m_bSet = false;
            m_bEntryStale = false;
            m_Path.clear();
        }
        // The entry the place stands on; null when it is not set.
        const CdxEntry* Entry() const {
            if (!m_bSet) {
                return nullptr;
            }
            if (m_bEntryStale) {
                const Step& leaf = m_Path.back();
                leaf.Node().CopyEntry(leaf.m_lIndex, m_Entry);
                m_bEntryStale = false;
            }
            return &m_Entry;
        }
        // The record number of the entry the place stands on (it must be set).
        std::uint32_t Record() const {
            const Step& leaf = m_Path.back();
            return leaf.IsEncodedLeaf() ? m_Entry.m_lRecord : leaf.Node().Record(leaf.m_lIndex);
        }
        // The record number of the entry in_lSteps after (in_bUp) or before the place's entry
        // when it lies in the same leaf, else 0. Read from the place's own immutable leaf
        // without checking the change counter: a hint, not an answer.
        std::uint32_t LeafNeighbour(bool in_bUp, std::size_t in_lSteps) const {
            if (!m_bSet || m_Path.empty() || m_Path.back().m_pNode == nullptr) {
                return 0;
            }
            const CdxPackedNode& leaf = m_Path.back().Node();
            std::size_t lIndex = m_Path.back().m_lIndex;
            if (in_bUp) {
                return lIndex + in_lSteps < leaf.Size() ? leaf.Record(lIndex + in_lSteps) : 0;
            }
            return in_lSteps <= lIndex && lIndex < leaf.Size() ? leaf.Record(lIndex - in_lSteps)
                                                               : 0;
        }

    private:
        friend class CdxTree;
        Path m_Path;
        // The entry of m_Path's leaf step, while m_bSet and not m_bEntryStale (a leaf searched
        // encoded: the copy its search made, the only one).
        mutable CdxEntry m_Entry;
        std::uint32_t m_lCounter = 0;
        bool m_bSet = false;
        mutable bool m_bEntryStale = false;
    };

    // A copy of a leaf's page as the file held it, kept by a cursor for its look ahead
    // (Upcoming) while its place stays in the same leaf under the same change counter.
    struct LeafHint {
        CdxPage m_Page{};
        std::uint32_t m_lPage = kNoPage;  // the page copied; kNoPage: none
        std::uint32_t m_lCounter = 0;     // the place's counter then
    };

    // in_pCache (optional, not owned) keeps decoded pages of this tree between calls; it must
    // serve this tree (this file and header) only.
    CdxTree(CdxFile& io_File, std::uint32_t in_lHeaderOffset, std::size_t in_lKeyLength,
            CdxPageCache* in_pCache = nullptr)
        : m_File(io_File),
          m_lHeader(in_lHeaderOffset),
          m_lKeyLength(in_lKeyLength),
          m_pCache(in_pCache) {}

    // Writes an empty root leaf and points the header at it.
    Status InitEmpty();

    // An insert that cannot have the new pages it needs (a full disk) fails with the tree's
    // entries and pages as they were; pages it took before the failure are on the free list.
    Status Insert(const CdxEntry& in_Entry);
    // False when the entry is not in the tree.
    Result<bool> Remove(const CdxEntry& in_Entry);

    Result<std::optional<CdxEntry>> First() const;
    Result<std::optional<CdxEntry>> Last() const;
    // The first entry not less than in_Target (or, with in_bAfter, greater than it).
    Result<std::optional<CdxEntry>> LowerBound(const CdxEntry& in_Target, bool in_bAfter) const;
    // The last entry less than in_Target.
    Result<std::optional<CdxEntry>> Before(const CdxEntry& in_Target) const;

    // The same searches keeping the place of the entry found (reset when none is found; the
    // entry answered is then null). The entry answered is the place's own (Place::Entry):
    // valid until the place changes.
    Result<const CdxEntry*> First(Place& io_Place) const;
    Result<const CdxEntry*> Last(Place& io_Place) const;
    // A hint a search gives as soon as it has found its entry, before it ends (it then still
    // checks that the tree did not change under it): the record the entry names, for the
    // caller to start loading what it reads next. A hint, not an answer: the search may still
    // answer otherwise.
    using FoundHint = std::function<void(std::uint32_t in_lRecord)>;
    Result<const CdxEntry*> LowerBound(const CdxEntry& in_Target, bool in_bAfter, Place& io_Place,
                                       const FoundHint* in_pHint = nullptr) const;
    Result<const CdxEntry*> Before(const CdxEntry& in_Target, Place& io_Place) const;
    // Reads the change counter: true when the place was found under it and still stands.
    Result<bool> Resume(const Place& in_Place) const;
    // The entry after (before) the place's one, moving the place; null (place reset) at the
    // end. Only for a place that Resume vouched for in this call.
    Result<const CdxEntry*> Next(Place& io_Place) const;
    Result<const CdxEntry*> Previous(Place& io_Place) const;
    // The step a walk takes for nearly every entry: to the neighbouring entry in the place's
    // own leaf (in_bForward: the next one), when the change counter, read now (the only read
    // of the call; no page is read), is still the one the place was found under. True when
    // the place moved; false, the place unchanged, when the step would leave the leaf, the
    // counter moved or the mapping could not give it, the place is not set, its leaf was
    // searched encoded (it is decoded by the full step), or the neighbour is not beyond the place's
    // entry (a damaged page): the caller then takes the full step (Resume, then Next or Previous),
    // which reads the counter again and answers a failure to read it. No result object: it costs a
    // good part of the step.
    bool StepInLeaf(Place& io_Place, bool in_bForward) const;
    // The record in_lSteps entries after (in_bUp) or before the place's entry in stored order,
    // 0 when unknown: from the place's own leaf, or past its end from the neighbouring leaf's
    // page as the file holds it now (LeafRecordAt, copied once into io_Hint), so that a walk
    // reading ahead crosses into the next leaf before its step decodes it. Neither the change
    // counter nor the page is checked: a hint for reading ahead, never an answer.
    std::uint32_t Upcoming(const Place& in_Place, bool in_bUp, std::size_t in_lSteps,
                           LeafHint& io_Hint) const;

    // The running counts of entries under the children of interior pages (the entries under
    // its first child, under its first two, ...), kept by a caller between calls of Rank and
    // AtRank, so that each level of their descent takes one search among a page's children
    // instead of a count of each child. They are used only under the change counter they
    // were taken under: any change of the tree raises it.
    class RankSums {
    public:
        void Reset() {
            m_bSet = false;
            m_Sums.clear();
        }

    private:
        friend class CdxTree;
        std::unordered_map<std::uint32_t, std::vector<std::uint64_t>> m_Sums;
        std::uint32_t m_lCounter = 0;
        bool m_bSet = false;
    };

    // Number of entries; number of entries less than in_Target; the entry at a rank (with
    // running counts kept between calls, or without).
    Result<std::uint64_t> Count() const;
    Result<std::uint64_t> Rank(const CdxEntry& in_Target) const;
    Result<std::uint64_t> Rank(const CdxEntry& in_Target, RankSums& io_Sums) const;
    Result<std::optional<CdxEntry>> AtRank(std::uint64_t in_lRank) const;
    Result<std::optional<CdxEntry>> AtRank(std::uint64_t in_lRank, RankSums& io_Sums) const;

    // Every entry in order (validating the whole tree on the way).
    Result<std::vector<CdxEntry>> All() const;
    // Every page of the tree, for freeing it.
    Result<std::vector<std::uint32_t>> Pages() const;

    // Replaces the tree by one built from sorted entries (the old pages are freed).
    Status Load(std::vector<CdxEntry> in_Sorted);

private:
    // Where a search's way down puts the entry it ends on when it searches its leaf in
    // encoded form (SearchInto): the place's entry; with m_bBefore the entry before the
    // position found (CdxLeafSearch).
    struct LeafAnswer {
        CdxEntry* m_pEntry = nullptr;
        bool m_bBefore = false;
    };

    // The node of a page: from the cache when it holds it, else read and decoded (and cached).
    // An interior page is placed in the cache; a leaf only when the cache has room for it
    // without giving up a page (CdxPageCache::Offer): searches read leaves in their encoded
    // form, and a walk through a tree larger than the cache's room would otherwise push out
    // every page before it came back to it, the interior pages searches come back to with them.
    Result<NodePtr> NodeAt(std::uint32_t in_lPage) const;
    // The node a search reaches going down from in_pParent (its step in this search, standing
    // on that child's entry; null: the root): through the parent's link when the cache vouches
    // for it, else as NodeAt; except that, given io_pLeaf, a leaf the cache does not hold is
    // only read into *io_pLeaf (null answered), to be searched encoded.
    Result<NodePtr> ReachNode(const Step* in_pParent, std::uint32_t in_lPage,
                              CdxPage* io_pLeaf) const;
    // A page read and decoded into the form the cache holds (not placed in it).
    Result<NodePtr> ReadNode(std::uint32_t in_lPage) const;
    Result<NodePtr> DecodePage(const CdxPage& in_Page, std::uint32_t in_lPage) const;
    // Places a node just read in the cache as NodeAt says.
    void CacheRead(std::uint32_t in_lPage, const NodePtr& in_pNode) const;
    // The leaf step of a search that ends in a leaf page the cache does not hold, searched in
    // its encoded form, checked as CheckUnder checks a node; its entry goes to in_Answer.
    Result<Step> SearchEncodedLeaf(const Path& in_Path, std::uint32_t in_lPage,
                                   const CdxPage& in_Page, const CdxEntry& in_Target,
                                   bool in_bAfter, const LeafAnswer& in_Answer) const;
    // Gives a place whose leaf was searched encoded the decoded leaf, for a step from it:
    // false when the page read now does not hold the place's entry where the search found it
    // (the step then searches afresh).
    Result<bool> DecodePlaceLeaf(Place& io_Place) const;
    // Writes a node the tree's invariants hold for (asserted).
    Status WriteNode(std::uint32_t in_lPage, const CdxNode& in_Node);
    // Keeps the node just written to a page in the cache, in the form the cache holds.
    void CacheWritten(std::uint32_t in_lPage, const CdxNode& in_Node) const;
    // Reads the change counter (dropping a cache it no longer vouches for), then the root.
    Result<std::uint32_t> Root() const;
    Status SetRoot(std::uint32_t in_lRoot);
    // Runs a change of the tree (answering a Status or a Result) and raises the change
    // counter after it, also when it fails.
    template <typename Change>
    auto Changing(Change in_Change) -> decltype(in_Change());
    Status RaiseCounter();
    // Counter and change mark as one read saw them (the mark first when in_bMarkFirst).
    struct Stamp {
        std::uint32_t m_lCounter = 0;
        bool m_bChanging = false;
    };
    Result<Stamp> ReadStamp(bool in_bMarkFirst) const;
    // The counter of this call (read now, unless the read under way has just read it), the
    // cache dropped when the counter no longer vouches for it.
    Status TakeCounter() const;
    // Makes m_lCounter, just read, the counter of this call (TakeCounter): the cache dropped
    // when it no longer vouches for it.
    void BelongToCounter() const;
    // Runs a read of the tree (answering a Result) again until no change overlapped it
    // (see above); inside this handle's own change it runs once.
    template <typename Read>
    auto Reading(Read in_Read) const -> decltype(in_Read());
    // The step of Next or Previous from a place, without the check of Reading.
    Result<const CdxEntry*> StepFrom(Place& io_Place, bool in_bForward) const;
    // A step from the first or last entry of a leaf into the neighbouring leaf, read between
    // two stamps; when a change overlapped it, the neighbour of the place's entry is searched
    // afresh.
    Result<const CdxEntry*> StepAcrossLeaves(Place& io_Place, bool in_bForward) const;
    void ForgetPage(std::uint32_t in_lPage);
    Status MakeEmptyRoot();
    // Moves the entries into the nodes.
    Status LoadPages(std::vector<CdxEntry>& io_Sorted);

    // Descends to the leaf position of the first entry >= in_Target (> with in_bAfter); the
    // leaf index may equal the leaf's size (the position lies past that leaf).
    Result<Path> Descend(const CdxEntry& in_Target, bool in_bAfter) const;
    // The same into io_Path (cleared first; its storage reused). Given in_pAnswer, a leaf the
    // cache does not hold is searched in its encoded form (SearchEncodedLeaf).
    Status DescendInto(Path& io_Path, const CdxEntry& in_Target, bool in_bAfter,
                       const LeafAnswer* in_pAnswer = nullptr) const;
    Result<Path> DescendEdge(bool in_bLast) const;
    Status CheckDepth(std::size_t in_lDepth, std::uint32_t in_lPage) const;
    // Corrupt: the tree's root page lacks the root mark.
    Status NotMarkedRoot(std::uint32_t in_lPage) const;
    // Corrupt: a page's keys leave the range its parent gives it.
    Status OutsideParent(std::uint32_t in_lPage) const;
    // Corrupt when the child's keys fall outside what its parent (in_Path's last step) says,
    // or when a root (in_Path empty) lacks the root mark.
    Status CheckUnder(const Path& in_Path, const Step& in_Child) const;
    // Goes down the first (in_bLast: last) edge from a page; in_bPassing: on the way of a step
    // from one leaf to its neighbour (whose page is then asked for ahead).
    Status DescendFrom(Path& io_Path, std::uint32_t in_lPage, bool in_bLast,
                       bool in_bPassing) const;
    // Moves a position past a leaf's end onto the next entry; false at the end of the tree.
    Result<bool> Settle(Path& io_Path) const;
    Result<bool> StepBack(Path& io_Path) const;
    // The leaf step of a way down when it stands on an entry, else null.
    static const Step* Current(const Path& in_Path);
    // Keeps in_Path in io_Place when it stands on an entry; answers that entry (the place's
    // copy of it).
    const CdxEntry* Keep(Path& io_Path, bool in_bOnEntry, Place& io_Place) const;
    // A search's way down, moved onto an entry (Settle or StepBack) and kept.
    Result<const CdxEntry*> KeepFound(Result<Path> io_Path,
                                      Result<bool> (CdxTree::*in_pMove)(Path&) const,
                                      Place& io_Place) const;
    // A search's way down into the place's own path, moved onto an entry and kept there
    // (the place reset when it ends on none or fails).
    Result<const CdxEntry*> SearchInto(const CdxEntry& in_Target, bool in_bAfter,
                                       Result<bool> (CdxTree::*in_pMove)(Path&) const,
                                       Place& io_Place, const FoundHint* in_pHint) const;
    static Result<std::optional<CdxEntry>> Copy(const Result<const CdxEntry*>& in_Found);

    // Writes the edited path's nodes back, splitting those that outgrew their page: every new
    // page is taken before anything is written.
    Status Store(Path& io_Path);
    Result<std::vector<CdxNode>> SplitToFit(const CdxNode& in_Node) const;
    bool Fits(const CdxNode& in_Node) const;
    Status RelinkNeighbour(std::uint32_t in_lPage, bool in_bSetLeft, std::uint32_t in_lValue);

    // Entries under a page; with a cache, counts recorded since the last change are used and
    // the new ones recorded. Depth is bounded and a page met twice in one count is corrupt.
    Result<std::uint64_t> CountUnder(std::uint32_t in_lPage, std::size_t in_lDepth) const;
    Result<std::uint64_t> CountPage(std::uint32_t in_lPage, std::size_t in_lDepth,
                                    std::unordered_set<std::uint32_t>& io_Visited) const;
    Result<std::uint64_t> RankOf(const CdxEntry& in_Target, RankSums* io_pSums) const;
    Result<std::optional<CdxEntry>> EntryAtRank(std::uint64_t in_lRank, RankSums* io_pSums) const;
    // The running counts under the children of an interior page at in_lDepth: from io_pSums
    // when it holds them under the counter of this call (then kept there), else counted.
    Result<const std::vector<std::uint64_t>*> RunningCounts(
        std::uint32_t in_lPage, const CdxPackedNode& in_Node, std::size_t in_lDepth,
        RankSums* io_pSums, std::vector<std::uint64_t>& io_Own) const;
    Status Walk(std::uint32_t in_lPage, std::size_t in_lDepth, std::vector<std::uint32_t>& io_Seen,
                std::vector<CdxEntry>* io_pEntries) const;

    CdxFile& m_File;
    std::uint32_t m_lHeader;
    std::size_t m_lKeyLength;
    CdxPageCache* m_pCache;
    // The counter read at the start of the current call.
    mutable std::uint32_t m_lCounter = 0;
    mutable bool m_bCounterRead = false;
    // True inside a change made through this object (its own reads need no check).
    bool m_bChanging = false;
    // m_lCounter was just read (with the mark, before the read that follows): Root uses it.
    mutable bool m_bCounterFresh = false;
};

}  // namespace plat::xbase
