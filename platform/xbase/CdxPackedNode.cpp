#include "platform/xbase/CdxPackedNode.h"

#include <algorithm>
#include <bit>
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

constexpr std::size_t kWord = 8;

// The packed entry of in_lBytes bytes at in_lAt of a leaf page: one load of eight bytes when
// the page holds them (the bits past the entry are masked off by the caller's fields).
inline std::uint64_t LoadEntry(const CdxPage& in_Page, std::size_t in_lAt, unsigned in_lBytes) {
    if (std::endian::native == std::endian::little && in_lAt + kWord <= kCdxPageSize) {
        std::uint64_t lWord = 0;
        std::memcpy(&lWord, &in_Page[in_lAt], kWord);
        return lWord;
    }
    return LoadLe(&in_Page[in_lAt], in_lBytes);
}

// Copies in_lBytes bytes (from sizeof(Word) to twice that) as two words that may overlap.
template <typename Word>
inline void CopyTwoWords(char* io_pTo, const char* in_pFrom, std::size_t in_lBytes) {
    Word head = 0;
    Word tail = 0;
    std::memcpy(&head, in_pFrom, sizeof(Word));
    std::memcpy(&tail, in_pFrom + in_lBytes - sizeof(Word), sizeof(Word));
    std::memcpy(io_pTo, &head, sizeof(Word));
    std::memcpy(io_pTo + in_lBytes - sizeof(Word), &tail, sizeof(Word));
}

// Copies in_lBytes bytes, which for the parts of the short keys most tags have (up to 16
// bytes) takes a few moves in line instead of a library call, the larger part of decoding a
// leaf otherwise. Reads and writes no byte outside the two ranges.
inline void CopyShort(char* io_pTo, const char* in_pFrom, std::size_t in_lBytes) {
    if (in_lBytes >= sizeof(std::uint64_t) && in_lBytes <= 2 * sizeof(std::uint64_t)) {
        CopyTwoWords<std::uint64_t>(io_pTo, in_pFrom, in_lBytes);
    } else if (in_lBytes >= sizeof(std::uint32_t) && in_lBytes < sizeof(std::uint64_t)) {
        CopyTwoWords<std::uint32_t>(io_pTo, in_pFrom, in_lBytes);
    } else if (in_lBytes < sizeof(std::uint32_t)) {
        for (std::size_t i = 0; i < in_lBytes; ++i) {
            io_pTo[i] = in_pFrom[i];
        }
    } else {
        std::memcpy(io_pTo, in_pFrom, in_lBytes);
    }
}

// True when an entry does not come before the one before it, as entries ascend: in_pKey and
// in_pBefore are the two keys past the bytes the first repeats from the second (in_lBytes
// bytes each), in_lRecord and in_lBefore their record numbers. The first of those bytes
// decides nearly always, so it is compared in line; a library call for every key would cost
// more than the rest of the key's decoding.
inline bool Ascends(const char* in_pKey, const char* in_pBefore, std::size_t in_lBytes,
                    std::uint32_t in_lRecord, std::uint32_t in_lBefore) {
    if (in_lBytes > 0) {
        const auto first = static_cast<unsigned char>(in_pKey[0]);
        const auto before = static_cast<unsigned char>(in_pBefore[0]);
        if (first != before) {
            return first > before;
        }
        if (int c = std::memcmp(in_pKey + 1, in_pBefore + 1, in_lBytes - 1); c != 0) {
            return c > 0;
        }
    }
    return in_lRecord >= in_lBefore;
}

}  // namespace

void CdxPackedNode::Measure(std::size_t in_lCount, bool in_bChildren) {
    m_lSize = in_lCount;
    m_lKeyWord = in_bChildren ? 2 * in_lCount : in_lCount;
    std::size_t lKeyWords =
        (in_lCount * m_lKeyLength + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t);
    m_lWords = m_lKeyWord + lKeyWords;
}

void CdxPackedNode::Allocate(std::size_t in_lCount, bool in_bChildren) {
    Measure(in_lCount, in_bChildren);
    m_Words.assign(m_lWords, 0);
    m_pWords = m_Words.data();
}

CdxPackedNode::CdxPackedNode(const CdxPackedNode& in_Other)
    : m_Words(in_Other.m_pWords, in_Other.m_pWords + in_Other.m_lWords) {
    CopyShape(in_Other);
    m_pWords = m_Words.data();
    m_lWords = m_Words.size();
}

CdxPackedNode::CdxPackedNode(CdxPackedNode&& in_Other) noexcept {
    CopyShape(in_Other);
    TakeWords(in_Other);
}

CdxPackedNode& CdxPackedNode::operator=(const CdxPackedNode& in_Other) {
    if (this != &in_Other) {
        *this = CdxPackedNode(in_Other);
    }
    return *this;
}

CdxPackedNode& CdxPackedNode::operator=(CdxPackedNode&& in_Other) noexcept {
    if (this != &in_Other) {
        CopyShape(in_Other);
        TakeWords(in_Other);
    }
    return *this;
}

void CdxPackedNode::CopyShape(const CdxPackedNode& in_Other) {
    m_wAttributes = in_Other.m_wAttributes;
    m_lLeft = in_Other.m_lLeft;
    m_lRight = in_Other.m_lRight;
    m_lKeyLength = in_Other.m_lKeyLength;
    m_lSize = in_Other.m_lSize;
    m_lKeyWord = in_Other.m_lKeyWord;
}

void CdxPackedNode::TakeWords(CdxPackedNode& io_Other) {
    if (io_Other.m_pWords == io_Other.m_Words.data()) {
        // The buffer moves with the vector; its address stays.
        m_Words = std::move(io_Other.m_Words);
    } else {
        m_Words.assign(io_Other.m_pWords, io_Other.m_pWords + io_Other.m_lWords);
    }
    m_pWords = m_Words.data();
    m_lWords = m_Words.size();
    io_Other.m_Words.clear();
    io_Other.m_pWords = io_Other.m_Words.data();
    io_Other.m_lWords = 0;
    io_Other.m_lSize = 0;
}

namespace {

// Gives the object std::allocate_shared makes (the count of holders and the node) m_lTail more
// bytes after it, and says where they start.
template <typename T>
struct TailAllocator {
    using value_type = T;

    TailAllocator(std::size_t in_lTail, void** io_ppTail)
        : m_lTail(in_lTail), m_ppTail(io_ppTail) {}
    template <typename U>
    TailAllocator(const TailAllocator<U>& in_Other)  // NOLINT: rebinding converts implicitly
        : m_lTail(in_Other.m_lTail), m_ppTail(in_Other.m_ppTail) {}

    T* allocate(std::size_t in_lCount) {
        // The object's size is a multiple of its alignment (at least a pointer's): the tail
        // is aligned for the words.
        std::size_t lHead = sizeof(T) * in_lCount;
        char* p = static_cast<char*>(::operator new(lHead + m_lTail));
        *m_ppTail = p + lHead;
        return reinterpret_cast<T*>(p);
    }
    void deallocate(T* in_p, std::size_t) noexcept { ::operator delete(in_p); }

    template <typename U>
    bool operator==(const TailAllocator<U>& in_Other) const {
        return m_lTail == in_Other.m_lTail && m_ppTail == in_Other.m_ppTail;
    }

    std::size_t m_lTail;
    void** m_ppTail;
};

}  // namespace

std::shared_ptr<CdxPackedNode> CdxPackedNode::MakeShared(const CdxPackedNode& in_Shape) {
    void* pTail = nullptr;
    std::size_t lBytes = in_Shape.m_lWords * sizeof(std::uint32_t);
    std::size_t lLinksAt =
        (lBytes + alignof(CdxChildLink) - 1) / alignof(CdxChildLink) * alignof(CdxChildLink);
    std::size_t lLinks = in_Shape.IsLeaf() ? 0 : in_Shape.m_lSize;
    std::shared_ptr<CdxPackedNode> pShared = std::allocate_shared<CdxPackedNode>(
        TailAllocator<CdxPackedNode>(lLinksAt + lLinks * sizeof(CdxChildLink), &pTail),
        CdxPackedNode());
    CdxPackedNode& node = *pShared;
    node.CopyShape(in_Shape);
    node.m_pWords = static_cast<std::uint32_t*>(pTail);
    node.m_lWords = in_Shape.m_lWords;
    if (lLinks > 0) {
        auto* pLinks = reinterpret_cast<CdxChildLink*>(static_cast<char*>(pTail) + lLinksAt);
        std::uninitialized_value_construct_n(pLinks, lLinks);
        node.m_pLinks = pLinks;
    }
    return pShared;
}

std::shared_ptr<const CdxPackedNode> CdxPackedNode::Share(CdxPackedNode in_Node) {
    std::shared_ptr<CdxPackedNode> pShared = MakeShared(in_Node);
    if (in_Node.m_lWords > 0) {
        std::memcpy(pShared->m_pWords, in_Node.m_pWords, in_Node.m_lWords * sizeof(std::uint32_t));
    }
    return pShared;
}

const void* CdxPackedNode::ExtentStart() const {
    if (m_pWords != m_Words.data()) {
        return reinterpret_cast<const char*>(this) - kSharedHead;
    }
    return m_pWords;
}

std::size_t CdxPackedNode::ExtentBytes() const {
    std::size_t lWords = m_lWords * sizeof(std::uint32_t);
    if (m_pWords != m_Words.data()) {
        const char* pEnd = m_pLinks != nullptr ? reinterpret_cast<const char*>(m_pLinks + m_lSize)
                                               : reinterpret_cast<const char*>(m_pWords) + lWords;
        return static_cast<std::size_t>(pEnd - static_cast<const char*>(ExtentStart()));
    }
    return lWords;
}

template <typename Make>
Status CdxPackedNode::DecodeInto(const CdxPage& in_Page, std::size_t in_lKeyLength,
                                 const std::string& in_Where, Make&& in_Make) {
    if (in_lKeyLength == 0 || in_lKeyLength > 240) {
        return Corrupt(in_Where, "key length " + std::to_string(in_lKeyLength));
    }
    CdxPackedNode shape;
    shape.m_lKeyLength = in_lKeyLength;
    shape.m_wAttributes = LoadLe16(&in_Page[0]);
    if (shape.m_wAttributes > CdxNode::kKnownAttributes) {
        return Corrupt(in_Where, "node attributes " + std::to_string(shape.m_wAttributes));
    }
    std::size_t lCount = LoadLe16(&in_Page[2]);
    shape.m_lLeft = LoadLe32(&in_Page[4]);
    shape.m_lRight = LoadLe32(&in_Page[8]);
    // Searches bisect the entries and walks step through them in order: out of order, they
    // would land on wrong entries or go round in circles.
    auto outOfOrder = [&](std::size_t in_lIndex) {
        return Corrupt(in_Where, "keys " + std::to_string(in_lIndex - 1) + " and " +
                                     std::to_string(in_lIndex) + " out of order");
    };
    if (!shape.IsLeaf()) {
        std::size_t lEntrySize = in_lKeyLength + 8;
        if (kCdxInteriorStart + lCount * lEntrySize > kCdxPageSize) {
            return Corrupt(in_Where, std::to_string(lCount) + " interior keys overflow the page");
        }
        shape.Measure(lCount, true);
        CdxPackedNode& node = in_Make(shape);
        std::uint32_t* pWords = node.m_pWords;
        char* pKeys = node.Keys();
        const std::uint8_t* p = &in_Page[kCdxInteriorStart];
        for (std::size_t i = 0; i < lCount; ++i) {
            std::memcpy(pKeys + i * in_lKeyLength, p, in_lKeyLength);
            pWords[i] = LoadBe32(p + in_lKeyLength);
            pWords[lCount + i] = LoadBe32(p + in_lKeyLength + 4);
            p += lEntrySize;
        }
        for (std::size_t i = 1; i < lCount; ++i) {
            int c = std::memcmp(pKeys + i * in_lKeyLength, pKeys + (i - 1) * in_lKeyLength,
                                in_lKeyLength);
            if (c < 0 || (c == 0 && pWords[i] < pWords[i - 1])) {
                return outOfOrder(i);
            }
        }
        return {};
    }
    unsigned recordBits = in_Page[kCdxLeafRecordBitsAt];
    unsigned dupBits = in_Page[kCdxLeafDupBitsAt];
    unsigned trailBits = in_Page[kCdxLeafTrailBitsAt];
    unsigned bytes = in_Page[kCdxLeafEntryBytesAt];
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
    shape.Measure(lCount, false);
    CdxPackedNode& node = in_Make(shape);
    std::uint32_t* pWords = node.m_pWords;
    char* pKeys = node.Keys();
    const std::uint32_t lRecordMask = LowBits(recordBits);
    const std::uint32_t lDupMask = LowBits(dupBits);
    const std::uint32_t lTrailMask = LowBits(trailBits);
    std::size_t lKeyStart = kCdxPageSize;
    for (std::size_t i = 0; i < lCount; ++i) {
        const std::uint64_t packed = LoadEntry(in_Page, kCdxLeafStart + i * bytes, bytes);
        std::size_t lDup = (packed >> recordBits) & lDupMask;
        std::size_t lTrail = (packed >> (recordBits + dupBits)) & lTrailMask;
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
        CopyShort(pKey, pKey - in_lKeyLength, lDup);
        CopyShort(pKey + lDup, reinterpret_cast<const char*>(&in_Page[lKeyStart]), lStored);
        if (lTrail > 0) {
            std::memset(pKey + lDup + lStored, kCutBlank, lTrail);
        }
        const auto lRecord = static_cast<std::uint32_t>(packed & lRecordMask);
        pWords[i] = lRecord;
        // Checked while the key is at hand; its first lDup bytes are the previous key's by
        // construction, so the comparison starts after them.
        if (i > 0 && !Ascends(pKey + lDup, pKey - in_lKeyLength + lDup, in_lKeyLength - lDup,
                              lRecord, pWords[i - 1])) {
            return outOfOrder(i);
        }
    }
    return {};
}

Result<CdxPackedNode> CdxPackedNode::Decode(const CdxPage& in_Page, std::size_t in_lKeyLength,
                                            const std::string& in_Where) {
    CdxPackedNode node;
    Status decoded = DecodeInto(in_Page, in_lKeyLength, in_Where,
                                [&](const CdxPackedNode& in_Shape) -> CdxPackedNode& {
                                    node.CopyShape(in_Shape);
                                    node.Allocate(in_Shape.m_lSize, !in_Shape.IsLeaf());
                                    return node;
                                });
    if (!decoded) {
        return decoded;
    }
    return node;
}

Result<std::shared_ptr<const CdxPackedNode>> CdxPackedNode::DecodeShared(
    const CdxPage& in_Page, std::size_t in_lKeyLength, const std::string& in_Where) {
    std::shared_ptr<CdxPackedNode> pNode;
    Status decoded = DecodeInto(in_Page, in_lKeyLength, in_Where,
                                [&](const CdxPackedNode& in_Shape) -> CdxPackedNode& {
                                    pNode = MakeShared(in_Shape);
                                    if (pNode->m_lWords > 0) {
                                        // The padding after the last key, which no key fills.
                                        pNode->m_pWords[pNode->m_lWords - 1] = 0;
                                    }
                                    return *pNode;
                                });
    if (!decoded) {
        return decoded;
    }
    return std::shared_ptr<const CdxPackedNode>(std::move(pNode));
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
