#include "platform/xbase/CdxNode.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "platform/xbase/EngineStatus.h"

namespace plat::xbase {

namespace {

constexpr std::size_t kInteriorStart = 12;
constexpr std::size_t kLeafStart = 24;
constexpr std::uint8_t kTrailByte = ' ';

Status Corrupt(const std::string& in_Where, const std::string& in_Why) {
    return CorruptFile("corrupt index " + in_Where + ": " + in_Why);
}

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

struct LeafLayout {
    unsigned m_RecordBits = 0;
    unsigned m_CountBits = 0;  // for both the duplicate and the trailing count
    unsigned m_Bytes = 0;
};

// The narrowest entry that holds the node's largest record number and counts up to the key
// length; spare bits go to the record number (at most 32 of them).
LeafLayout ChooseLeafLayout(const CdxNode& in_Node, std::size_t in_lKeyLength) {
    std::uint32_t lMaxRecord = 0;
    for (const CdxEntry& entry : in_Node.m_Entries) {
        lMaxRecord = std::max(lMaxRecord, entry.m_lRecord);
    }
    LeafLayout layout;
    layout.m_CountBits = BitsFor(in_lKeyLength);
    unsigned recordBits = std::max(1u, BitsFor(lMaxRecord));
    layout.m_Bytes = 3;
    while (layout.m_Bytes * 8 < recordBits + 2 * layout.m_CountBits) {
        ++layout.m_Bytes;
    }
    layout.m_RecordBits = std::min(32u, layout.m_Bytes * 8 - 2 * layout.m_CountBits);
    return layout;
}

std::uint32_t Mask(unsigned in_Bits) {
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
    if (kInteriorStart + in_Node.m_Entries.size() * lEntrySize > kCdxPageSize) {
        return false;
    }
    io_Page.fill(0);
    WriteHeader(in_Node, io_Page);
    std::uint8_t* p = &io_Page[kInteriorStart];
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
    std::size_t lInfoEnd = kLeafStart + lCount * layout.m_Bytes;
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
        std::size_t lDup = 0;
        if (pPrevious != nullptr) {
            // Share no bytes of the previous key's cut blanks: some readers restore those
            // blanks as zero bytes before copying the shared part.
            std::size_t lLimit = std::min(in_lKeyLength - lPreviousTrail, in_lKeyLength - lTrail);
            while (lDup < lLimit && (*pPrevious)[lDup] == entry.m_Key[lDup]) {
                ++lDup;
            }
        }
        std::size_t lStored = in_lKeyLength - lTrail - lDup;
        if (lKeyStart < lInfoEnd + lStored) {
            return false;
        }
        lKeyStart -= lStored;
        std::memcpy(&io_Page[lKeyStart], entry.m_Key.data() + lDup, lStored);
        std::uint64_t packed = entry.m_lRecord;
        packed |= static_cast<std::uint64_t>(lDup) << layout.m_RecordBits;
        packed |= static_cast<std::uint64_t>(lTrail) << (layout.m_RecordBits + layout.m_CountBits);
        StoreLe(&io_Page[kLeafStart + i * layout.m_Bytes], layout.m_Bytes, packed);
        pPrevious = &entry.m_Key;
        lPreviousTrail = lTrail;
    }
    StoreLe16(&io_Page[12], static_cast<std::uint16_t>(lKeyStart - lInfoEnd));
    StoreLe32(&io_Page[14], Mask(layout.m_RecordBits));
    io_Page[18] = static_cast<std::uint8_t>(Mask(layout.m_CountBits));
    io_Page[19] = static_cast<std::uint8_t>(Mask(layout.m_CountBits));
    io_Page[20] = static_cast<std::uint8_t>(layout.m_RecordBits);
    io_Page[21] = static_cast<std::uint8_t>(layout.m_CountBits);
    io_Page[22] = static_cast<std::uint8_t>(layout.m_CountBits);
    io_Page[23] = static_cast<std::uint8_t>(layout.m_Bytes);
    return true;
}

Status DecodeInterior(const CdxPage& in_Page, std::size_t in_lKeyLength, std::size_t in_lCount,
                      const std::string& in_Where, CdxNode& io_Node) {
    std::size_t lEntrySize = in_lKeyLength + 8;
    if (kInteriorStart + in_lCount * lEntrySize > kCdxPageSize) {
        return Corrupt(in_Where, std::to_string(in_lCount) + " interior keys overflow the page");
    }
    const std::uint8_t* p = &in_Page[kInteriorStart];
    io_Node.m_Entries.reserve(in_lCount);
    io_Node.m_Children.reserve(in_lCount);
    for (std::size_t i = 0; i < in_lCount; ++i) {
        CdxEntry entry;
        entry.m_Key.assign(CharsOf(p, in_lKeyLength));
        entry.m_lRecord = LoadBe32(p + in_lKeyLength);
        io_Node.m_Children.push_back(LoadBe32(p + in_lKeyLength + 4));
        io_Node.m_Entries.push_back(std::move(entry));
        p += lEntrySize;
    }
    return {};
}

Status DecodeLeaf(const CdxPage& in_Page, std::size_t in_lKeyLength, std::size_t in_lCount,
                  const std::string& in_Where, CdxNode& io_Node) {
    unsigned recordBits = in_Page[20];
    unsigned dupBits = in_Page[21];
    unsigned trailBits = in_Page[22];
    unsigned bytes = in_Page[23];
    if (recordBits == 0 || recordBits > 32 || dupBits > 16 || trailBits > 16) {
        return Corrupt(in_Where, "leaf bit widths " + std::to_string(recordBits) + "/" +
                                     std::to_string(dupBits) + "/" + std::to_string(trailBits) +
                                     " out of range");
    }
    if (bytes == 0 || bytes > 8 || bytes * 8 < recordBits + dupBits + trailBits) {
        return Corrupt(in_Where,
                       "leaf entry size " + std::to_string(bytes) + " does not hold its bits");
    }
    std::size_t lInfoEnd = kLeafStart + in_lCount * bytes;
    if (lInfoEnd > kCdxPageSize) {
        return Corrupt(in_Where, std::to_string(in_lCount) + " leaf keys overflow the page");
    }
    std::size_t lKeyStart = kCdxPageSize;
    // Entries are made in place, each key after the one before it (whose bytes it repeats).
    io_Node.m_Entries.reserve(in_lCount);
    for (std::size_t i = 0; i < in_lCount; ++i) {
        const std::uint64_t packed = LoadLe(&in_Page[kLeafStart + i * bytes], bytes);
        std::uint32_t lRecord = static_cast<std::uint32_t>(packed & Mask(recordBits));
        std::size_t lDup = (packed >> recordBits) & Mask(dupBits);
        std::size_t lTrail = (packed >> (recordBits + dupBits)) & Mask(trailBits);
        if (lDup + lTrail > in_lKeyLength || (i == 0 && lDup != 0)) {
            return Corrupt(in_Where,
                           "leaf key " + std::to_string(i) + " counts exceed the key length");
        }
        std::size_t lStored = in_lKeyLength - lDup - lTrail;
        if (lKeyStart < lInfoEnd + lStored) {
            return Corrupt(in_Where, "leaf key bytes overlap the entry table");
        }
        lKeyStart -= lStored;
        CdxEntry& entry = io_Node.m_Entries.emplace_back();
        entry.m_Key.reserve(in_lKeyLength);
        if (lDup > 0) {  // never for the first key (checked above)
            entry.m_Key.append(io_Node.m_Entries[i - 1].m_Key, 0, lDup);
        }
        entry.m_Key.append(CharsOf(&in_Page[lKeyStart], lStored));
        entry.m_Key.append(lTrail, static_cast<char>(kTrailByte));
        entry.m_lRecord = lRecord;
    }
    return {};
}

}  // namespace

int CompareEntries(const CdxEntry& in_A, const CdxEntry& in_B) {
    int c = in_A.m_Key.compare(in_B.m_Key);  // char_traits<char> compares as unsigned char
    if (c != 0) {
        return c < 0 ? -1 : 1;
    }
    return in_A.m_lRecord < in_B.m_lRecord ? -1 : (in_A.m_lRecord > in_B.m_lRecord ? 1 : 0);
}

Result<CdxNode> DecodeNode(const CdxPage& in_Page, std::size_t in_lKeyLength,
                           const std::string& in_Where) {
    if (in_lKeyLength == 0 || in_lKeyLength > 240) {
        return Corrupt(in_Where, "key length " + std::to_string(in_lKeyLength));
    }
    CdxNode node;
    node.m_wAttributes = LoadLe16(&in_Page[0]);
    if (node.m_wAttributes > CdxNode::kKnownAttributes) {
        return Corrupt(in_Where, "node attributes " + std::to_string(node.m_wAttributes));
    }
    std::size_t lCount = LoadLe16(&in_Page[2]);
    node.m_lLeft = LoadLe32(&in_Page[4]);
    node.m_lRight = LoadLe32(&in_Page[8]);
    Status decoded = node.IsLeaf() ? DecodeLeaf(in_Page, in_lKeyLength, lCount, in_Where, node)
                                   : DecodeInterior(in_Page, in_lKeyLength, lCount, in_Where, node);
    if (!decoded) {
        return decoded;
    }
    // Searches bisect the entries and walks step through them in order: out of order, they
    // would land on wrong entries or go round in circles.
    for (std::size_t i = 1; i < node.m_Entries.size(); ++i) {
        if (CompareEntries(node.m_Entries[i], node.m_Entries[i - 1]) < 0) {
            return Corrupt(in_Where, "keys " + std::to_string(i - 1) + " and " + std::to_string(i) +
                                         " out of order");
        }
    }
    return node;
}

bool EncodeNode(const CdxNode& in_Node, std::size_t in_lKeyLength, CdxPage& io_Page) {
    // The encoders copy exactly the key length from every key (CdxEntry's contract).
    assert(std::all_of(
        in_Node.m_Entries.begin(), in_Node.m_Entries.end(),
        [&](const CdxEntry& in_Entry) { return in_Entry.m_Key.size() == in_lKeyLength; }));
    assert(in_Node.IsLeaf() || in_Node.m_Children.size() == in_Node.m_Entries.size());
    return in_Node.IsLeaf() ? EncodeLeaf(in_Node, in_lKeyLength, io_Page)
                            : EncodeInterior(in_Node, in_lKeyLength, io_Page);
}

}  // namespace plat::xbase
