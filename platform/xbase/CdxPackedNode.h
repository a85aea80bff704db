// A decoded index node in compact form: what the page cache keeps and what searches and walks
// read. The keys of all its entries lie in one buffer, key i at i * key length (every key of a
// tag has exactly the tag's key length), the record numbers and the children in flat arrays:
// decoding a page makes two allocations whatever the number of entries, a step to the next
// entry touches a few bytes, and a page takes about its key bytes plus eight bytes an entry.
//
// A packed node is immutable. A writer unpacks it into a CdxNode (whose entries it can insert
// and remove), encodes that, and packs it again for the cache.
//
// Decoding checks a page as DecodeNode does (CdxNode.h): counts and widths against the page,
// entries ascending by (key, record number); a damaged page gives ErrorCode::Corrupt.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"
#include "platform/xbase/CdxNode.h"

namespace plat::xbase {

class CdxPackedNode {
public:
    CdxPackedNode() = default;

    // Decodes a page; ErrorCode::Corrupt naming in_Where when the page is inconsistent.
    static Result<CdxPackedNode> Decode(const CdxPage& in_Page, std::size_t in_lKeyLength,
                                        const std::string& in_Where);
    // The packed form of a node whose keys all have in_lKeyLength bytes.
    static CdxPackedNode Pack(const CdxNode& in_Node, std::size_t in_lKeyLength);
    // The node in editable form.
    CdxNode Unpack() const;

    std::uint16_t Attributes() const { return m_wAttributes; }
    bool IsLeaf() const { return (m_wAttributes & CdxNode::kLeaf) != 0; }
    bool IsRoot() const { return (m_wAttributes & CdxNode::kRoot) != 0; }
    std::uint32_t Left() const { return m_lLeft; }
    std::uint32_t Right() const { return m_lRight; }

    std::size_t Size() const { return m_Records.size(); }
    bool Empty() const { return m_Records.empty(); }
    std::size_t KeyLength() const { return m_lKeyLength; }
    // Entry in_lIndex (below Size()): its key, record number and (interior nodes) child.
    std::string_view Key(std::size_t in_lIndex) const {
        return {m_Keys.data() + in_lIndex * m_lKeyLength, m_lKeyLength};
    }
    std::uint32_t Record(std::size_t in_lIndex) const { return m_Records[in_lIndex]; }
    std::uint32_t Child(std::size_t in_lIndex) const { return m_Children[in_lIndex]; }
    const std::vector<std::uint32_t>& Children() const { return m_Children; }
    // Entry in_lIndex as a CdxEntry: copied into io_Entry (reusing its key's storage).
    void CopyEntry(std::size_t in_lIndex, CdxEntry& io_Entry) const {
        CopyKey(Key(in_lIndex), io_Entry.m_Key);
        io_Entry.m_lRecord = m_Records[in_lIndex];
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
        return CdxEntry{std::string(Key(in_lIndex)), m_Records[in_lIndex]};
    }
    // True when entry in_lIndex is in_Entry (same key bytes and record number).
    bool Holds(std::size_t in_lIndex, const CdxEntry& in_Entry) const {
        return m_Records[in_lIndex] == in_Entry.m_lRecord && Key(in_lIndex) == in_Entry.m_Key;
    }

    // The memory the node takes, its own object included (not the holder's bookkeeping).
    std::size_t MemoryBytes() const {
        return sizeof(CdxPackedNode) + m_Keys.capacity() +
               (m_Records.capacity() + m_Children.capacity()) * sizeof(std::uint32_t);
    }

private:
    std::uint16_t m_wAttributes = CdxNode::kLeaf;
    std::uint32_t m_lLeft = kNoPage;
    std::uint32_t m_lRight = kNoPage;
    std::size_t m_lKeyLength = 0;
    std::vector<char> m_Keys;               // Size() keys of m_lKeyLength bytes, end to end
    std::vector<std::uint32_t> m_Records;   // one per entry
    std::vector<std::uint32_t> m_Children;  // interior nodes: one per entry; leaves: none
};

}  // namespace plat::xbase
