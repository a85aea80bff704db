/*
 * Turns a CdxNode into its 512-byte page and back, and predicts how many entries a leaf page will
 * take. EncodeNode picks the interior or the leaf encoder, while DecodeNode goes through
 * CdxPackedNode and unpacks the result. CdxLeafFill and the leaf encoder share the same helpers
 * for entry widths and shared bytes, so their answers on whether a leaf fits agree; a change to
 * the packing must reach both. Keys must have exactly the key length, since the arithmetic
 * subtracts counts from it unsigned.
 */
#include "platform/xbase/CdxNode.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "platform/xbase/CdxPackedNode.h"

namespace plat::xbase {

namespace {

constexpr std::uint8_t kTrailByte = ' ';

// Only spaces count, so a zero byte ends the run: "A", a zero byte and two blanks give 2. An
// all-blank key gives its full length, and nothing of it is then stored.
std::size_t TrailingBlanks(const std::string& in_Key) {
    std::size_t n = 0;
    while (n < in_Key.size() && in_Key[in_Key.size() - 1 - n] == static_cast<char>(kTrailByte)) {
        ++n;
    }
    return n;
}

// Bits needed to hold the numbers 0 .. in_lMax.
unsigned BitsFor(std::uint64_t in_lMax) {
    return static_cast<unsigned>(std::bit_width(in_lMax));
}

// One layout holds for a whole leaf, so a single large record number widens every entry in it.
struct LeafLayout {
    unsigned m_RecordBits = 0;
    unsigned m_CountBits = 0;  // for both the duplicate and the trailing count
    unsigned m_Bytes = 0;
};

// The narrowest entry that holds the node's largest record number and counts up to the key
// length; spare bits go to the record number (at most 32 of them).
LeafLayout LayoutFor(std::uint32_t in_lMaxRecord, std::size_t in_lKeyLength) {
    const std::uint32_t lMaxRecord = in_lMaxRecord;
    LeafLayout layout;
    layout.m_CountBits = BitsFor(in_lKeyLength);
    // Record number 0 has bit width 0; the floor of 1 keeps the record field from being empty.
    unsigned recordBits = std::max(1u, BitsFor(lMaxRecord));
    layout.m_Bytes = 3;
    // With key length 8 each count takes 4 bits. A largest record of 70000 needs 17, so 25 bits in
    // all: 3 bytes are too few, 4 are taken, and the record field grows to 24 bits.
    while (layout.m_Bytes * 8 < recordBits + 2 * layout.m_CountBits) {
        ++layout.m_Bytes;
    }
    layout.m_RecordBits = std::min(32u, layout.m_Bytes * 8 - 2 * layout.m_CountBits);
    return layout;
}

// Entries are sorted by key first, so the largest record number can be anywhere and all of them
// are scanned.
LeafLayout ChooseLeafLayout(const CdxNode& in_Node, std::size_t in_lKeyLength) {
    std::uint32_t lMaxRecord = 0;
    for (const CdxEntry& entry : in_Node.m_Entries) {
        lMaxRecord = std::max(lMaxRecord, entry.m_lRecord);
    }
    return LayoutFor(lMaxRecord, in_lKeyLength);
}

// Bytes shared with the previous key: none of the previous key's cut blanks (EncodeLeaf).
std::size_t SharedBytes(const std::string& in_Previous, std::size_t in_lPreviousTrail,
                        const std::string& in_Key, std::size_t in_lTrail,
                        std::size_t in_lKeyLength) {
    // Limiting by this key's own trail keeps duplicates plus blanks within the key length, so the
    // stored count cannot go below zero. For "AB" with 6 blanks followed by "AB C" with 4, the
    // limit is min(2, 4) = 2: the blank after "AB" matches too but is stored again.
    std::size_t lLimit = std::min(in_lKeyLength - in_lPreviousTrail, in_lKeyLength - in_lTrail);
    std::size_t lDup = 0;
    while (lDup < lLimit && in_Previous[lDup] == in_Key[lDup]) {
        ++lDup;
    }
    return lDup;
}

std::uint32_t Mask(unsigned in_Bits) {
    // Shifting a 32-bit value by 32 is undefined, so the full width has its own case.
    return in_Bits >= 32 ? 0xFFFFFFFFu : ((1u << in_Bits) - 1u);
}

void WriteHeader(const CdxNode& in_Node, CdxPage& io_Page) {
    StoreLe16(&io_Page[0], in_Node.m_wAttributes);
    StoreLe16(&io_Page[2], static_cast<std::uint16_t>(in_Node.m_Entries.size()));
    StoreLe32(&io_Page[4], in_Node.m_lLeft);
    StoreLe32(&io_Page[8], in_Node.m_lRight);
}

bool EncodeInterior(const CdxNode& in_Node, std::size_t in_lKeyLength, CdxPage& io_Page) {
    std::size_t lEntrySize = in_lKeyLength + 8;
    // Nothing is compressed here, so capacity depends on the key length alone: at 240 an entry
    // takes 248 bytes, two end at byte 508 and a third does not fit.
    if (kCdxInteriorStart + in_Node.m_Entries.size() * lEntrySize > kCdxPageSize) {
        return false;
    }
    io_Page.fill(0);
    WriteHeader(in_Node, io_Page);
    std::uint8_t* p = &io_Page[kCdxInteriorStart];
    for (std::size_t i = 0; i < in_Node.m_Entries.size(); ++i) {
        const CdxEntry& entry = in_Node.m_Entries[i];
        std::memcpy(p, entry.m_Key.data(), in_lKeyLength);
        StoreBe32(p + in_lKeyLength, entry.m_lRecord);
        StoreBe32(p + in_lKeyLength + 4, in_Node.m_Children[i]);
        p += lEntrySize;
    }
    return true;
}

bool EncodeLeaf(const CdxNode& in_Node, std::size_t in_lKeyLength, CdxPage& io_Page) {
    LeafLayout layout = ChooseLeafLayout(in_Node, in_lKeyLength);
    std::size_t lCount = in_Node.m_Entries.size();
    std::size_t lInfoEnd = kCdxLeafStart + lCount * layout.m_Bytes;
    // Refusing here leaves the page untouched, whereas the refusal inside the loop comes after it
    // was cleared and partly written. Callers should use the page only on true.
    if (lInfoEnd > kCdxPageSize) {
        return false;
    }
    io_Page.fill(0);
    WriteHeader(in_Node, io_Page);
    std::size_t lKeyStart = kCdxPageSize;  // key bytes grow downwards from the end
    const std::string* pPrevious = nullptr;
    std::size_t lPreviousTrail = 0;
    for (std::size_t i = 0; i < lCount; ++i) {
        const CdxEntry& entry = in_Node.m_Entries[i];
        std::size_t lTrail = TrailingBlanks(entry.m_Key);
        // Share no bytes of the previous key's cut blanks: some readers restore those blanks
        // as zero bytes before copying the shared part.
        std::size_t lDup = pPrevious == nullptr ? 0
                                                : SharedBytes(*pPrevious, lPreviousTrail,
                                                              entry.m_Key, lTrail, in_lKeyLength);
        std::size_t lStored = in_lKeyLength - lTrail - lDup;
        // Compared as a sum before subtracting, because lKeyStart - lStored could wrap below zero.
        if (lKeyStart < lInfoEnd + lStored) {
            return false;
        }
        lKeyStart -= lStored;
        std::memcpy(&io_Page[lKeyStart], entry.m_Key.data() + lDup, lStored);
        // For key length 4, "KEY2" with record 2 after "KEY1" shares 3 bytes and has no blanks.
        // With 18 record bits the value is 2 + (3 << 18) = 0x0C0002, stored as 02 00 0C.
        std::uint64_t packed = entry.m_lRecord;
        packed |= static_cast<std::uint64_t>(lDup) << layout.m_RecordBits;
        packed |= static_cast<std::uint64_t>(lTrail) << (layout.m_RecordBits + layout.m_CountBits);
        StoreLe(&io_Page[kCdxLeafStart + i * layout.m_Bytes], layout.m_Bytes, packed);
        pPrevious = &entry.m_Key;
        lPreviousTrail = lTrail;
    }
    // The free space is the gap between the packed entries and the key bytes. With "KEY1" and
    // "KEY2" the entries end at 30 and the 5 key bytes start at 507, leaving 477.
    StoreLe16(&io_Page[12], static_cast<std::uint16_t>(lKeyStart - lInfoEnd));
    StoreLe32(&io_Page[14], Mask(layout.m_RecordBits));
    io_Page[18] = static_cast<std::uint8_t>(Mask(layout.m_CountBits));
    io_Page[19] = static_cast<std::uint8_t>(Mask(layout.m_CountBits));
    io_Page[kCdxLeafRecordBitsAt] = static_cast<std::uint8_t>(layout.m_RecordBits);
    io_Page[kCdxLeafDupBitsAt] = static_cast<std::uint8_t>(layout.m_CountBits);
    io_Page[kCdxLeafTrailBitsAt] = static_cast<std::uint8_t>(layout.m_CountBits);
    io_Page[kCdxLeafEntryBytesAt] = static_cast<std::uint8_t>(layout.m_Bytes);
    return true;
}

}  // namespace

// Entries must come in the order they will be encoded, as each one's stored bytes depend on the
// key before it.
bool CdxLeafFill::Take(const CdxEntry& in_Entry) {
    const std::size_t lTrail = TrailingBlanks(in_Entry.m_Key);
    const std::size_t lDup = m_lCount == 0 ? 0
                                           : SharedBytes(m_Previous, m_lPreviousTrail,
                                                         in_Entry.m_Key, lTrail, m_lKeyLength);
    const std::size_t lStored = m_lKeyLength - lTrail - lDup;
    const std::uint32_t lMaxRecord = std::max(m_lMaxRecord, in_Entry.m_lRecord);
    const LeafLayout layout = LayoutFor(lMaxRecord, m_lKeyLength);
    // All entries are charged at the new width, not just this one. At key length 8, going from a
    // largest record of 200 to 70000 widens entries from 3 to 4 bytes, so 50 earlier entries cost
    // 50 bytes more. The key bytes do not depend on the width and are simply summed.
    if (kCdxLeafStart + (m_lCount + 1) * layout.m_Bytes + m_lKeyBytes + lStored > kCdxPageSize) {
        return false;
    }
    ++m_lCount;
    m_lMaxRecord = lMaxRecord;
    m_lKeyBytes += lStored;
    m_Previous.assign(in_Entry.m_Key);
    m_lPreviousTrail = lTrail;
    return true;
}

int CompareEntries(const CdxEntry& in_A, const CdxEntry& in_B) {
    int c = in_A.m_Key.compare(in_B.m_Key);  // char_traits<char> compares as unsigned char
    if (c != 0) {
        return c < 0 ? -1 : 1;
    }
    // Compared rather than subtracted, since an unsigned 32-bit difference would wrap.
    return in_A.m_lRecord < in_B.m_lRecord ? -1 : (in_A.m_lRecord > in_B.m_lRecord ? 1 : 0);
}

std::uint32_t LeafRecordAt(const CdxPage& in_Page, std::size_t in_lIndex, bool in_bFromEnd) {
    const std::size_t lCount = NodeKeyCount(in_Page);
    const unsigned recordBits = in_Page[kCdxLeafRecordBitsAt];
    const unsigned bytes = in_Page[kCdxLeafEntryBytesAt];
    // The index check also covers an empty leaf and keeps the subtraction for in_bFromEnd from
    // wrapping. An entry whose record number is 0 gives the same result as a refusal.
    if ((LoadLe16(in_Page.data()) & CdxNode::kLeaf) == 0 || in_lIndex >= lCount ||
        recordBits == 0 || recordBits > 32 || bytes == 0 || bytes > 8 ||
        kCdxLeafStart + lCount * bytes > kCdxPageSize) {
        return 0;
    }
    const std::size_t lAt = in_bFromEnd ? lCount - 1 - in_lIndex : in_lIndex;
    // The record number sits in the lowest bits, so masking is enough and the counts above it drop
    // out.
    return static_cast<std::uint32_t>(LoadLe(&in_Page[kCdxLeafStart + lAt * bytes], bytes) &
                                      Mask(recordBits));
}

Result<CdxNode> DecodeNode(const CdxPage& in_Page, std::size_t in_lKeyLength,
                           const std::string& in_Where) {
    // One decoder checks every page: the editable form is the compact one unpacked.
    Result<CdxPackedNode> packed = CdxPackedNode::Decode(in_Page, in_lKeyLength, in_Where);
    if (!packed) {
        return packed.GetStatus();
    }
    return packed->Unpack();
}

bool EncodeNode(const CdxNode& in_Node, std::size_t in_lKeyLength, CdxPage& io_Page) {
    // The encoders copy exactly the key length from every key (CdxEntry's contract).
    assert(std::all_of(
        in_Node.m_Entries.begin(), in_Node.m_Entries.end(),
        [&](const CdxEntry& in_Entry) { return in_Entry.m_Key.size() == in_lKeyLength; }));
    // An interior node's children are read by entry index, so the two vectors must match in
    // length; a leaf's children are ignored. Both asserts vanish under NDEBUG, leaving these
    // conditions to the caller.
    assert(in_Node.IsLeaf() || in_Node.m_Children.size() == in_Node.m_Entries.size());
    return in_Node.IsLeaf() ? EncodeLeaf(in_Node, in_lKeyLength, io_Page)
                            : EncodeInterior(in_Node, in_lKeyLength, io_Page);
}

}  // namespace plat::xbase
