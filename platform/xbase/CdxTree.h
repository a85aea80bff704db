// The B-tree of one tag (or of the tag directory) inside a compound index file: search,
// insertion and removal of entries, ordered walks, counts and ranks.
//
// Every call first reads the tag's change counter from its header. Without a page cache the
// tree is then read from the file (the root from the header, then the pages on the way
// down); with one (CdxPageCache.h), pages decoded by earlier calls are used only while the
// counter is the one they were read under. Either way changes made through another handle or
// process are seen at once. Every change of the tree raises the counter after its pages are
// written (also when it fails half-way). Every
// walk is bounded: descents stop at kMaxDepth levels and whole-tree walks refuse a page met
// twice, so a corrupt file with loops between pages gives a CdxError, never a hang. Pages
// whose keys are out of order, or outside the range their parent gives them, are refused
// as they are read.
//
// Invariants kept by the writer: entries ascend by (key, record number) across the leaves;
// an interior entry carries the last entry under its child; no page but the root is empty;
// neighbours on a level are linked both ways.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/xbase/CdxFile.h"
#include "platform/xbase/CdxPageCache.h"

namespace plat::xbase {

class CdxTree {
public:
    static constexpr std::size_t kMaxDepth = 32;

    using NodePtr = std::shared_ptr<const CdxNode>;
    // One level of the way from the root to an entry: a node and the index of an entry in it.
    struct Step {
        std::uint32_t m_lPage = kNoPage;
        NodePtr m_pNode;
        std::size_t m_lIndex = 0;
        std::shared_ptr<CdxNode> m_pEdited;  // this step's own copy, once edited

        const CdxNode& Node() const { return *m_pNode; }
        // A private copy of the node to change (cached nodes are shared and never change).
        CdxNode& Edit();
    };
    using Path = std::vector<Step>;

    // Where an entry lies (the way down to it), kept by a cursor between calls so that a step
    // to a neighbour needs no search from the root. A place is used again only while the
    // tag's change counter is the one it was found under (Resume); its nodes are immutable,
    // so the entries it points at stay valid while the place stands.
    class Place {
    public:
        bool IsSet() const { return m_bSet; }
        void Reset() {
            m_bSet = false;
            m_Path.clear();
        }

    private:
        friend class CdxTree;
        Path m_Path;
        std::uint32_t m_lCounter = 0;
        bool m_bSet = false;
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
    void InitEmpty();

    void Insert(const CdxEntry& in_Entry);
    // False when the entry is not in the tree.
    bool Remove(const CdxEntry& in_Entry);

    std::optional<CdxEntry> First() const;
    std::optional<CdxEntry> Last() const;
    // The first entry not less than in_Target (or, with in_bAfter, greater than it).
    std::optional<CdxEntry> LowerBound(const CdxEntry& in_Target, bool in_bAfter) const;
    // The last entry less than in_Target.
    std::optional<CdxEntry> Before(const CdxEntry& in_Target) const;

    // The same searches keeping the place of the entry found (reset when none is found). The
    // entry answered lives in the place's nodes: valid until the place changes.
    const CdxEntry* First(Place& io_Place) const;
    const CdxEntry* Last(Place& io_Place) const;
    const CdxEntry* LowerBound(const CdxEntry& in_Target, bool in_bAfter, Place& io_Place) const;
    const CdxEntry* Before(const CdxEntry& in_Target, Place& io_Place) const;
    // Reads the change counter: true when the place was found under it and still stands.
    bool Resume(const Place& in_Place) const;
    // The entry after (before) the place's one, moving the place; null (place reset) at the
    // end. Only for a place that Resume vouched for in this call.
    const CdxEntry* Next(Place& io_Place) const;
    const CdxEntry* Previous(Place& io_Place) const;

    // Number of entries; number of entries less than in_Target; the entry at a rank.
    std::uint64_t Count() const;
    std::uint64_t Rank(const CdxEntry& in_Target) const;
    std::optional<CdxEntry> AtRank(std::uint64_t in_lRank) const;

    // Every entry in order (validating the whole tree on the way).
    std::vector<CdxEntry> All() const;
    // Every page of the tree, for freeing it.
    std::vector<std::uint32_t> Pages() const;

    // Replaces the tree by one built from sorted entries (the old pages are freed).
    void Load(const std::vector<CdxEntry>& in_Sorted);

private:
    // The node of a page: from the cache when it holds it, else read and decoded (and cached).
    NodePtr NodeAt(std::uint32_t in_lPage) const;
    CdxNode ReadNode(std::uint32_t in_lPage) const;
    void WriteNode(std::uint32_t in_lPage, const CdxNode& in_Node);
    // Reads the change counter (dropping a cache it no longer vouches for), then the root.
    std::uint32_t Root() const;
    void SetRoot(std::uint32_t in_lRoot);
    // Runs a change of the tree and raises the change counter after it, also when it fails.
    template <typename Change>
    auto Changing(Change in_Change);
    void RaiseCounter();
    void ForgetPage(std::uint32_t in_lPage);
    void MakeEmptyRoot();
    void LoadPages(const std::vector<CdxEntry>& in_Sorted);

    // Descends to the leaf position of the first entry >= in_Target (> with in_bAfter); the
    // leaf index may equal the leaf's size (the position lies past that leaf).
    Path Descend(const CdxEntry& in_Target, bool in_bAfter) const;
    Path DescendEdge(bool in_bLast) const;
    void CheckDepth(std::size_t in_lDepth, std::uint32_t in_lPage) const;
    // Throws when the child's keys fall outside what its parent (in_Path's last step) says.
    void CheckUnder(const Path& in_Path, const Step& in_Child) const;
    void DescendFrom(Path& io_Path, std::uint32_t in_lPage, bool in_bLast) const;
    // Moves a position past a leaf's end onto the next entry; false at the end of the tree.
    bool Settle(Path& io_Path) const;
    bool StepBack(Path& io_Path) const;
    static const CdxEntry* Current(const Path& in_Path);
    // Keeps in_Path in io_Place when it stands on an entry; answers that entry.
    const CdxEntry* Keep(Path& io_Path, bool in_bOnEntry, Place& io_Place) const;
    static std::optional<CdxEntry> Copy(const CdxEntry* in_pEntry);

    void Store(Path& io_Path);
    std::vector<CdxNode> SplitToFit(const CdxNode& in_Node) const;
    bool Fits(const CdxNode& in_Node) const;
    void RelinkNeighbour(std::uint32_t in_lPage, bool in_bSetLeft, std::uint32_t in_lValue);

    std::uint64_t CountUnder(std::uint32_t in_lPage, std::size_t in_lDepth) const;
    void Walk(std::uint32_t in_lPage, std::size_t in_lDepth, std::vector<std::uint32_t>& io_Seen,
              std::vector<CdxEntry>* io_pEntries) const;

    CdxFile& m_File;
    std::uint32_t m_lHeader;
    std::size_t m_lKeyLength;
    CdxPageCache* m_pCache;
    // The counter read at the start of the current call.
    mutable std::uint32_t m_lCounter = 0;
    mutable bool m_bCounterRead = false;
};

}  // namespace plat::xbase
