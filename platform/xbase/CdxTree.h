// The B-tree of one tag (or of the tag directory) inside a compound index file: search,
// insertion and removal of entries, ordered walks, counts and ranks.
//
// The tree is read from the file on every call (the root from the tag's header, then the
// pages on the way down), so changes made through another handle are seen at once. Every
// walk is bounded: descents stop at kMaxDepth levels and whole-tree walks refuse a page met
// twice, so a corrupt file with loops between pages gives a CdxError, never a hang.
//
// Invariants kept by the writer: entries ascend by (key, record number) across the leaves;
// an interior entry carries the last entry under its child; no page but the root is empty;
// neighbours on a level are linked both ways.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/xbase/CdxFile.h"

namespace plat::xbase {

class CdxTree {
public:
    static constexpr std::size_t kMaxDepth = 32;

    CdxTree(CdxFile& io_File, std::uint32_t in_lHeaderOffset, std::size_t in_lKeyLength)
        : m_File(io_File), m_lHeader(in_lHeaderOffset), m_lKeyLength(in_lKeyLength) {}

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
    struct Step {
        std::uint32_t m_lPage = kNoPage;
        CdxNode m_Node;
        std::size_t m_lIndex = 0;
    };
    using Path = std::vector<Step>;

    CdxNode ReadNode(std::uint32_t in_lPage) const;
    void WriteNode(std::uint32_t in_lPage, const CdxNode& in_Node);
    std::uint32_t Root() const;
    void SetRoot(std::uint32_t in_lRoot);

    // Descends to the leaf position of the first entry >= in_Target (> with in_bAfter); the
    // leaf index may equal the leaf's size (the position lies past that leaf).
    Path Descend(const CdxEntry& in_Target, bool in_bAfter) const;
    Path DescendEdge(bool in_bLast) const;
    void CheckDepth(std::size_t in_lDepth, std::uint32_t in_lPage) const;
    void DescendFrom(Path& io_Path, std::uint32_t in_lPage, bool in_bLast) const;
    // Moves a position past a leaf's end onto the next entry; false at the end of the tree.
    bool Settle(Path& io_Path) const;
    bool StepBack(Path& io_Path) const;
    static std::optional<CdxEntry> Current(const Path& in_Path);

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
};

}  // namespace plat::xbase
