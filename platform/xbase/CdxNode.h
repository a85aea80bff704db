// One 512-byte node of a FoxPro compact index B-tree, decoded into entries and encoded back.
//
// Every node starts with: attributes (16-bit little-endian: 1 root, 2 leaf, 3 a root that is
// also a leaf; Visual FoxPro also sets the bit of value 4 on some nodes, which other readers
// pass over, so 5, 6 and 7 read as 1, 2 and 3), the number of keys (16-bit), the offsets of
// the left and right neighbours on the same level (32-bit, -1 for none).
//
// Interior nodes hold, from byte 12, one entry per child: the key (key-length bytes), then the
// record number and the child's file offset, both 32-bit big-endian. The key and record number
// are those of the last entry under that child, so a child covers every entry up to them.
//
// Leaf (exterior) nodes are compact: from byte 12 the free space (16-bit), the record-number
// mask (32-bit), duplicate-count and trailing-count masks (8-bit each), the bit widths of
// record number, duplicate count and trailing count, and the bytes per entry. From byte 24
// each entry packs, little-endian in its bytes, the record number in the low bits, then the
// duplicate count (bytes shared with the previous key), then the trailing count (blanks cut
// from the key's end). The remaining key bytes are stored from the end of the node backwards,
// the first entry's bytes last in the node.
//
// Decoding checks every count and width against the page, and that the entries ascend by
// (key, record number), so a hostile or damaged page gives a failure (ErrorCode::Corrupt),
// never a read outside the page.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Status.h"

namespace plat::xbase {

inline constexpr std::size_t kCdxPageSize = 512;
inline constexpr std::uint32_t kNoPage = 0xFFFFFFFFu;
using CdxPage = std::array<std::uint8_t, kCdxPageSize>;
// Where the entries of an interior and of a leaf node begin in their page.
inline constexpr std::size_t kCdxInteriorStart = 12;
inline constexpr std::size_t kCdxLeafStart = 24;
// Where a leaf's page gives the widths of its packed entries: the bits of the record number,
// of the count of bytes shared with the key before and of trailing blanks, and the bytes of
// one entry.
inline constexpr std::size_t kCdxLeafRecordBitsAt = 20;
inline constexpr std::size_t kCdxLeafDupBitsAt = 21;
inline constexpr std::size_t kCdxLeafTrailBitsAt = 22;
inline constexpr std::size_t kCdxLeafEntryBytesAt = 23;

// One key of a tag: the key bytes (exactly the tag's key length) and the record number.
// Entries are ordered by key bytes (unsigned), then by record number.
struct CdxEntry {
    std::string m_Key;
    std::uint32_t m_lRecord = 0;
};

int CompareEntries(const CdxEntry& in_A, const CdxEntry& in_B);
inline bool operator<(const CdxEntry& in_A, const CdxEntry& in_B) {
    return CompareEntries(in_A, in_B) < 0;
}
inline bool operator==(const CdxEntry& in_A, const CdxEntry& in_B) {
    return in_A.m_lRecord == in_B.m_lRecord && in_A.m_Key == in_B.m_Key;
}

struct CdxNode {
    static constexpr std::uint16_t kRoot = 1;
    static constexpr std::uint16_t kLeaf = 2;
    static constexpr std::uint16_t kKnownAttributes = 7;  // kRoot, kLeaf and the bit of value 4

    std::uint16_t m_wAttributes = kLeaf;
    std::uint32_t m_lLeft = kNoPage;
    std::uint32_t m_lRight = kNoPage;
    std::vector<CdxEntry> m_Entries;
    std::vector<std::uint32_t> m_Children;  // interior nodes: one child offset per entry

    bool IsLeaf() const { return (m_wAttributes & kLeaf) != 0; }
    bool IsRoot() const { return (m_wAttributes & kRoot) != 0; }
};

// Decodes a page; ErrorCode::Corrupt naming in_Where when the page is inconsistent.
Result<CdxNode> DecodeNode(const CdxPage& in_Page, std::size_t in_lKeyLength,
                           const std::string& in_Where);

// Encodes a node; false when its entries do not fit in one page.
bool EncodeNode(const CdxNode& in_Node, std::size_t in_lKeyLength, CdxPage& io_Page);

// The room a leaf's entries take as EncodeNode packs them, counted entry by entry: a leaf
// is filled from sorted entries (a tag built at once) without being encoded again for each
// entry it takes.
class CdxLeafFill {
public:
    explicit CdxLeafFill(std::size_t in_lKeyLength) : m_lKeyLength(in_lKeyLength) {}
    // Whether a leaf of the entries taken so far and in_Entry (the greatest of them) fits in
    // one page; when so it is taken, else nothing changes.
    bool Take(const CdxEntry& in_Entry);
    // An empty leaf again.
    void Clear() {
        m_lCount = 0;
        m_lMaxRecord = 0;
        m_lKeyBytes = 0;
        m_Previous.clear();
        m_lPreviousTrail = 0;
    }

private:
    std::size_t m_lKeyLength;
    std::size_t m_lCount = 0;
    std::uint32_t m_lMaxRecord = 0;
    std::size_t m_lKeyBytes = 0;  // the key bytes stored, after duplicates and blanks are cut
    std::string m_Previous;       // the last key taken (its storage kept from leaf to leaf)
    std::size_t m_lPreviousTrail = 0;
};

// Reads the number of keys of an encoded node without decoding it.
inline std::uint16_t NodeKeyCount(const CdxPage& in_Page) {
    return LoadLe16(in_Page.data() + 2);
}

// The record number of entry in_lIndex of an encoded leaf (counted from its last entry
// backwards when in_bFromEnd), read from its packed entry alone, nothing else decoded or
// checked; 0 when the page is no leaf, has no such entry or its widths do not fit the page.
// For hints that may be wrong (reading ahead of a walk), never for answers.
std::uint32_t LeafRecordAt(const CdxPage& in_Page, std::size_t in_lIndex, bool in_bFromEnd);

}  // namespace plat::xbase
