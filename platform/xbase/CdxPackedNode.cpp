#include "platform/xbase/CdxPackedNode.h"

#include <algorithm>
#include <cassert>

#include "platform/ByteOrder.h"
#include "platform/xbase/EngineStatus.h"

namespace plat::xbase {

namespace {

constexpr char kCutBlank = ' ';  // what a leaf cuts from its keys' ends

Status Corrupt(const std::string& in_Where, const std::string& in_Why) {
    return CorruptFile("corrupt index " + in_Where + ": " + in_Why);
}

std::uint32_t LowBits(unsigned in_Bits) {
    return in_Bits >= 32 ? 0xFFFFFFFFu : ((1u << in_Bits) - 1u);
}

}  // namespace

void CdxPackedNode::Allocate(std::size_t in_lCount, bool in_bChildren) {
    m_lSize = in_lCount;
    m_lKeyWord = in_bChildren ? 2 * in_lCount : in_lCount;
    std::size_t lKeyWords =
        (in_lCount * m_lKeyLength + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t);
    m_Words.assign(m_lKeyWord + lKeyWords, 0);
}

Result<CdxPackedNode> CdxPackedNode::Decode(const CdxPage& in_Page, std::size_t in_lKeyLength,
                                            const std::string& in_Where) {
    if (in_lKeyLength == 0 || in_lKeyLength > 240) {
        return Corrupt(in_Where, "key length " + std::to_string(in_lKeyLength));
    }
    CdxPackedNode node;
    node.m_lKeyLength = in_lKeyLength;
    node.m_wAttributes = LoadLe16(&in_Page[0]);
    if (node.m_wAttributes > CdxNode::kKnownAttributes) {
        return Corrupt(in_Where, "node attributes " + std::to_string(node.m_wAttributes));
    }
    std::size_t lCount = LoadLe16(&in_Page[2]);
    node.m_lLeft = LoadLe32(&in_Page[4]);
    node.m_lRight = LoadLe32(&in_Page[8]);
    if (!node.IsLeaf()) {
        std::size_t lEntrySize = in_lKeyLength + 8;
        if (kCdxInteriorStart + lCount * lEntrySize > kCdxPageSize) {
            return Corrupt(in_Where, std::to_string(lCount) + " interior keys overflow the page");
        }
        node.Allocate(lCount, true);
        char* pKeys = node.Keys();
        const std::uint8_t* p = &in_Page[kCdxInteriorStart];
        for (std::size_t i = 0; i < lCount; ++i) {
            std::memcpy(pKeys + i * in_lKeyLength, p, in_lKeyLength);
            node.m_Words[i] = LoadBe32(p + in_lKeyLength);
            node.m_Words[lCount + i] = LoadBe32(p + in_lKeyLength + 4);
            p += lEntrySize;
        }
    } else {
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
        std::size_t lInfoEnd = kCdxLeafStart + lCount * bytes;
        if (lInfoEnd > kCdxPageSize) {
            return Corrupt(in_Where, std::to_string(lCount) + " leaf keys overflow the page");
        }
        node.Allocate(lCount, false);
        char* pKeys = node.Keys();
        std::size_t lKeyStart = kCdxPageSize;
        for (std::size_t i = 0; i < lCount; ++i) {
            const std::uint64_t packed = LoadLe(&in_Page[kCdxLeafStart + i * bytes], bytes);
            std::size_t lDup = (packed >> recordBits) & LowBits(dupBits);
            std::size_t lTrail = (packed >> (recordBits + dupBits)) & LowBits(trailBits);
            if (lDup + lTrail > in_lKeyLength || (i == 0 && lDup != 0)) {
                return Corrupt(in_Where,
                               "leaf key " + std::to_string(i) + " counts exceed the key length");
            }
            std::size_t lStored = in_lKeyLength - lDup - lTrail;
            if (lKeyStart < lInfoEnd + lStored) {
                return Corrupt(in_Where, "leaf key bytes overlap the entry table");
            }
            lKeyStart -= lStored;
            // The key repeats the first bytes of the one before it (never for the first key,
            // checked above), then its own bytes, then the blanks cut from its end.
            char* pKey = pKeys + i * in_lKeyLength;
            if (lDup > 0) {
                std::memcpy(pKey, pKey - in_lKeyLength, lDup);
            }
            std::memcpy(pKey + lDup, &in_Page[lKeyStart], lStored);
            std::memset(pKey + lDup + lStored, kCutBlank, lTrail);
            node.m_Words[i] = static_cast<std::uint32_t>(packed & LowBits(recordBits));
        }
    }
    // Searches bisect the entries and walks step through them in order: out of order, they
    // would land on wrong entries or go round in circles.
    const char* pKeys = node.Keys();
    for (std::size_t i = 1; i < lCount; ++i) {
        int c =
            std::memcmp(pKeys + i * in_lKeyLength, pKeys + (i - 1) * in_lKeyLength, in_lKeyLength);
        if (c < 0 || (c == 0 && node.Record(i) < node.Record(i - 1))) {
            return Corrupt(in_Where, "keys " + std::to_string(i - 1) + " and " + std::to_string(i) +
                                         " out of order");
        }
    }
    return node;
}

CdxPackedNode CdxPackedNode::Pack(const CdxNode& in_Node, std::size_t in_lKeyLength) {
    assert(in_Node.IsLeaf() || in_Node.m_Children.size() == in_Node.m_Entries.size());
    CdxPackedNode node;
    node.m_wAttributes = in_Node.m_wAttributes;
    node.m_lLeft = in_Node.m_lLeft;
    node.m_lRight = in_Node.m_lRight;
    node.m_lKeyLength = in_lKeyLength;
    std::size_t lCount = in_Node.m_Entries.size();
    node.Allocate(lCount, !in_Node.IsLeaf());
    char* pKeys = node.Keys();
    for (std::size_t i = 0; i < lCount; ++i) {
        const CdxEntry& entry = in_Node.m_Entries[i];
        assert(entry.m_Key.size() == in_lKeyLength);
        std::memcpy(pKeys + i * in_lKeyLength, entry.m_Key.data(), in_lKeyLength);
        node.m_Words[i] = entry.m_lRecord;
    }
    if (!in_Node.IsLeaf()) {
        std::copy_n(in_Node.m_Children.begin(), std::min(lCount, in_Node.m_Children.size()),
                    node.m_Words.begin() + static_cast<std::ptrdiff_t>(lCount));
    }
    return node;
}

CdxNode CdxPackedNode::Unpack() const {
    CdxNode node;
    node.m_wAttributes = m_wAttributes;
    node.m_lLeft = m_lLeft;
    node.m_lRight = m_lRight;
    node.m_Entries.reserve(Size());
    for (std::size_t i = 0; i < Size(); ++i) {
        node.m_Entries.push_back(Entry(i));
    }
    node.m_Children.assign(Children().begin(), Children().end());
    return node;
}

}  // namespace plat::xbase
