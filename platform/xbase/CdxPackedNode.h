// A decoded index node in compact form: what the page cache keeps and what searches and walks
// read. Record numbers, children (interior nodes) and keys lie in one buffer, in that order,
// key i at i * key length from the keys' start (every key of a tag has exactly the tag's key
// length): decoding a page makes two allocations whatever the number of entries, a search
// down a tree meets each node's entries in one stretch of memory (not in three allocations
// scattered over the heap, each a cache miss of its own), a step to the next entry touches a
// few bytes, and a page takes about its key bytes plus eight bytes an entry.
//
// The page cache holds a node made by Share: the node, its entries and the count of its holders
// in one allocation, so that a search reaching a cached page meets one stretch of memory (one
// page of the address space, where a table entry and two allocations each cost a miss of the
// processor's address translation on a tree larger than its caches).
//
// A node made by Share for an interior page also keeps, after its entries, where the cache held
// each of its children when a search last went down to it (CdxChildLink): the cache's
// bookkeeping, not the node's content, trusted only while the cache has not changed since
// (CdxPageCache::FindChild).
//
// A packed node is immutable. A writer unpacks it into a CdxNode (whose entries it can insert
// and remove), encodes that, and packs it again for the cache.
//
// Decoding checks a page as DecodeNode does (CdxNode.h): counts and widths against the page,
// entries ascending by (key, record number); a damaged page gives ErrorCode::Corrupt.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"
#include "platform/xbase/CdxNode.h"

namespace plat::xbase {

class CdxPackedNode;

// Where the page cache held a child of an interior node, as a search down the tree found it:
// the child's node (null: the cache did not hold it, as it holds no leaf a search ends in), the
// extent of its memory, the child's mark of use, and the cache's stamp then (0: never found).
// The next search that takes the same child reaches it from its parent without looking its
// page up in the cache's table (a cache miss of its own on a large tree), as long as the
// cache's stamp is still that one.
struct CdxChildLink {
    const CdxPackedNode* m_pNode = nullptr;
    const void* m_pStart = nullptr;
    std::size_t m_lBytes = 0;
    bool* m_pUsed = nullptr;
    std::uint64_t m_lStamp = 0;
};

// A search of a leaf in its encoded form (CdxPackedNode::SearchLeaf): the entry sought, the
// bounds its parent gives the leaf's keys, and which entry the search copies out.
struct CdxLeafSearch {
    const CdxEntry* m_pTarget = nullptr;
    bool m_bAfter = false;  // the first entry greater than the target, not the first not less
    // Copy the entry before the one found (the last entry less than the target, with
    // m_bAfter false), not the one found.
    bool m_bBefore = false;
    // Keys alone: the leaf's first key is not below m_Low, its last not above m_High (empty:
    // no bound).
    std::string_view m_Low;
    std::string_view m_High;
};

// What it found: the index of the first entry not less than the target (greater, with
// m_bAfter), m_lSize when there is none; and whether the keys leave the bounds.
struct CdxLeafFound {
    std::size_t m_lIndex = 0;
    std::size_t m_lSize = 0;
    bool m_bOutside = false;
};

class CdxPackedNode {
public:
    CdxPackedNode() = default;
    // A copy owns its entries (also the copy of a shared node); a move keeps them where they
    // lie when the node owns them.
    CdxPackedNode(const CdxPackedNode& in_Other);
    CdxPackedNode(CdxPackedNode&& in_Other) noexcept;
    CdxPackedNode& operator=(const CdxPackedNode& in_Other);
    CdxPackedNode& operator=(CdxPackedNode&& in_Other) noexcept;
    ~CdxPackedNode() = default;

    // The node as the page cache holds it: a shared, immutable node whose entries (and, for an
    // interior node, links to its children, none made yet) lie in the same allocation as the
    // node and its count of holders.
    static std::shared_ptr<const CdxPackedNode> Share(CdxPackedNode in_Node);

    // Decodes a page; ErrorCode::Corrupt naming in_Where when the page is inconsistent.
    static Result<CdxPackedNode> Decode(const CdxPage& in_Page, std::size_t in_lKeyLength,
                                        const std::string& in_Where);
    // The same, decoded straight into the form the page cache holds (Share): one allocation
    // and no copy of the entries, what a page read for the cache costs.
    static Result<std::shared_ptr<const CdxPackedNode>> DecodeShared(const CdxPage& in_Page,
                                                                     std::size_t in_lKeyLength,
                                                                     const std::string& in_Where);
    // Searches a leaf's page (its attributes say leaf) in its encoded form, without making a
    // node: each key is rebuilt over the one before it on the stack, nothing is allocated. The
    // whole page is checked as Decode checks it, with the same failures, so a search answers
    // what a search of the decoded node answers, or the failure its decoding gives. The entry
    // found (m_bBefore: the one before it), when there is one, is copied into io_Entry.
    static Result<CdxLeafFound> SearchLeaf(const CdxPage& in_Page, std::size_t in_lKeyLength,
                                           const CdxLeafSearch& in_Search, CdxEntry& io_Entry,
                                           const std::string& in_Where);
    // The same search (not for m_bBefore) of a leaf's page that SearchLeaf checked whole before
    // and that has not changed since, as the tag's change counter vouches: only the entries
    // up to the one found are read, no key is rebuilt and their order is not checked again;
    // each entry's counts are still checked against the key length, and its stored bytes
    // against the page before they are read, so that a page changed all the same is never read
    // outside. Nothing when the page does not read as checked (widths or counts out of range,
    // key bytes over the entry table, at the entry found at the latest) or the entry lies past
    // the last one: SearchLeaf then answers.
    static std::optional<CdxLeafFound> SearchCheckedLeaf(const CdxPage& in_Page,
                                                         std::size_t in_lKeyLength,
                                                         const CdxLeafSearch& in_Search,
                                                         CdxEntry& io_Entry);
    // The packed form of a node whose keys all have in_lKeyLength bytes.
    static CdxPackedNode Pack(const CdxNode& in_Node, std::size_t in_lKeyLength);
    // The node in editable form.
    CdxNode Unpack() const;

    std::uint16_t Attributes() const { return m_wAttributes; }
    bool IsLeaf() const { return (m_wAttributes & CdxNode::kLeaf) != 0; }
    bool IsRoot() const { return (m_wAttributes & CdxNode::kRoot) != 0; }
    std::uint32_t Left() const { return m_lLeft; }
    std::uint32_t Right() const { return m_lRight; }

    std::size_t Size() const { return m_lSize; }
    bool Empty() const { return m_lSize == 0; }
    std::size_t KeyLength() const { return m_lKeyLength; }
    // Entry in_lIndex (below Size()): its key, record number and (interior nodes) child.
    std::string_view Key(std::size_t in_lIndex) const {
        return {Keys() + in_lIndex * m_lKeyLength, m_lKeyLength};
    }
    std::uint32_t Record(std::size_t in_lIndex) const { return m_pWords[in_lIndex]; }
    std::uint32_t Child(std::size_t in_lIndex) const { return m_pWords[m_lSize + in_lIndex]; }
    // The children of an interior node in order (none for a leaf).
    std::span<const std::uint32_t> Children() const {
        return {m_pWords + m_lSize, IsLeaf() ? 0 : m_lSize};
    }
    // The node's entries as they lie in memory (record numbers, children, keys), for a holder
    // that asks the processor to load them ahead of a search (Prefetch).
    std::span<const std::uint32_t> Memory() const { return {m_pWords, m_lWords}; }
    // Where what a search reads of the node lies in memory (for a shared node: its count of
    // holders, the node and its entries; else its entries), for Prefetch. An interior node's
    // links follow its entries and are left out: a search reads one of them, known only once
    // it has searched the entries, and together they take about three times its entries'
    // room (loading them all would bring a few dozen lines from memory for the one).
    const void* ExtentStart() const;
    std::size_t ExtentBytes() const;
    // The links to the children of a shared interior node (one a child; none for a leaf or a
    // node not made by Share). Kept by the page cache that holds the node (CdxPageCache.h),
    // which alone writes and trusts them; a copy of the node has none.
    std::span<CdxChildLink> Links() const { return {m_pLinks, m_pLinks ? m_lSize : 0}; }
    // The page cache's own hold on the node while it holds it (null otherwise), kept in the
    // node so that a search reaching the node through a link takes a hold of its own from
    // there, in the line it reads anyway. Set by the cache as it places the node and moved
    // out as it lets it go (which breaks the loop of the node holding itself).
    const std::shared_ptr<const CdxPackedNode>& CacheHold() const { return m_pCacheHold; }
    void SetCacheHold(std::shared_ptr<const CdxPackedNode> in_pHold) const {
        m_pCacheHold = std::move(in_pHold);
    }
    std::shared_ptr<const CdxPackedNode> TakeCacheHold() const { return std::move(m_pCacheHold); }
    // Asks the processor to load the first in_lBytes bytes from in_pMemory (at most
    // kPrefetchBytes): a search probes a node's keys in an order it cannot foresee, one cache
    // miss after another otherwise, and loaded together they come in the time of one.
    static void Prefetch(const void* in_pMemory, std::size_t in_lBytes) {
        const char* pAt = static_cast<const char*>(in_pMemory);
        std::size_t lBytes = std::min(in_lBytes, kPrefetchBytes);
        for (std::size_t lAt = 0; lAt < lBytes; lAt += kCacheLine) {
            __builtin_prefetch(pAt + lAt);
        }
    }
    // Entry in_lIndex as a CdxEntry: copied into io_Entry (reusing its key's storage).
    void CopyEntry(std::size_t in_lIndex, CdxEntry& io_Entry) const {
        CopyKey(Key(in_lIndex), io_Entry.m_Key);
        io_Entry.m_lRecord = Record(in_lIndex);
    }
    // Copies a key over another; a walk copies every key it passes over one of the same
    // length, which a plain copy of the bytes does (the general assignment costs more).
    static void CopyKey(std::string_view in_Key, std::string& io_Key) {
        if (io_Key.size() == in_Key.size()) {
            std::memcpy(io_Key.data(), in_Key.data(), in_Key.size());
        } else {
            io_Key.assign(in_Key);
        }
    }
    CdxEntry Entry(std::size_t in_lIndex) const {
        return CdxEntry{std::string(Key(in_lIndex)), Record(in_lIndex)};
    }
    // True when entry in_lIndex is in_Entry (same key bytes and record number).
    bool Holds(std::size_t in_lIndex, const CdxEntry& in_Entry) const {
        return Record(in_lIndex) == in_Entry.m_lRecord && Key(in_lIndex) == in_Entry.m_Key;
    }

    // The memory the node takes, its own object and its links included (not the holder's
    // other bookkeeping).
    std::size_t MemoryBytes() const {
        return sizeof(CdxPackedNode) + m_lWords * sizeof(std::uint32_t) +
               Links().size() * sizeof(CdxChildLink);
    }

private:
    static constexpr std::size_t kCacheLine = 64;
    // Most nodes take less; the lines past it are those of the longest keys, which a search
    // reaches on few of its probes.
    static constexpr std::size_t kPrefetchBytes = 2048;

    // Sizes the node for in_lCount entries (with children when in_bChildren): its size, where
    // its keys start and its number of words, no buffer made.
    void Measure(std::size_t in_lCount, bool in_bChildren);
    // Measures the node and makes its own buffer for the entries.
    void Allocate(std::size_t in_lCount, bool in_bChildren);
    // A shared node of in_Shape's shape (CopyShape, and its number of words), room made after
    // it for its words and, for an interior node, its links; the words left to be written.
    static std::shared_ptr<CdxPackedNode> MakeShared(const CdxPackedNode& in_Shape);
    // Decodes a page (checked as Decode says) into the node in_Make(shape) answers: shape
    // describes the node (attributes, neighbours, key length, measured), in_Make gives a node
    // of that shape with room for its words, which the decoding then writes.
    template <typename Make>
    static Status DecodeInto(const CdxPage& in_Page, std::size_t in_lKeyLength,
                             const std::string& in_Where, Make&& in_Make);
    const char* Keys() const { return reinterpret_cast<const char*>(m_pWords + m_lKeyWord); }
    char* Keys() { return reinterpret_cast<char*>(m_pWords + m_lKeyWord); }
    // How far before the node its shared allocation begins (the count of holders), at most.
    static constexpr std::size_t kSharedHead = 48;
    // Takes over in_Other's entries: its buffer when it owns one, else a copy.
    void TakeWords(CdxPackedNode& io_Other);
    // Copies what describes the node apart from its entries: attributes, neighbours, key
    // length, size and where the keys start.
    void CopyShape(const CdxPackedNode& in_Other);

    std::uint16_t m_wAttributes = CdxNode::kLeaf;
    std::uint32_t m_lLeft = kNoPage;
    std::uint32_t m_lRight = kNoPage;
    std::size_t m_lKeyLength = 0;
    std::size_t m_lSize = 0;
    std::size_t m_lKeyWord = 0;  // where the keys start in the words
    // Size() record numbers; interior nodes: Size() children; Size() keys of m_lKeyLength
    // bytes, end to end (the last word padded): m_lWords words at m_pWords, which lie in
    // m_Words (the node's own buffer) or, for a node made by Share, right after the node in
    // its allocation (m_Words then empty).
    std::uint32_t* m_pWords = nullptr;
    std::size_t m_lWords = 0;
    // A shared interior node's links (Size() of them, after its words); null otherwise.
    CdxChildLink* m_pLinks = nullptr;
    // See CacheHold; never copied.
    mutable std::shared_ptr<const CdxPackedNode> m_pCacheHold;
    std::vector<std::uint32_t> m_Words;
};

}  // namespace plat::xbase
