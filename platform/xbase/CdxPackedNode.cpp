#include "platform/xbase/CdxPackedNode.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <optional>

#include "platform/ByteOrder.h"
#include "platform/xbase/EngineStatus.h"
#include "platform/xbase/KeyExpression.h"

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

// The packed entry at in_lAt as LoadEntry answers it (the bits past the entry masked off by
// the caller), without a branch: an entry in the page's last eight bytes is loaded with the
// bytes before it and shifted down. For a search's loop over a leaf's entries.
inline std::uint64_t LoadEntryInLine(const CdxPage& in_Page, std::size_t in_lAt) {
    const std::size_t lFrom = std::min(in_lAt, kCdxPageSize - kWord);
    std::uint64_t lWord = 0;
    std::memcpy(&lWord, &in_Page[lFrom], kWord);
    if constexpr (std::endian::native == std::endian::little) {
        return lWord >> ((in_lAt - lFrom) * 8);
    } else {
        return LoadLe(&in_Page[in_lAt],
                      static_cast<unsigned>(std::min(kWord, kCdxPageSize - in_lAt)));
    }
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
[[gnu::always_inline]] inline void CopyShort(char* io_pTo, const char* in_pFrom,
                                             std::size_t in_lBytes) {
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

// What a leaf's packed entry can get wrong (the checks of Decode, entry by entry).
enum class LeafFault { kNone, kCounts, kOverlap, kOrder };

Status FaultStatus(LeafFault in_Fault, std::size_t in_lIndex, const std::string& in_Where) {
    switch (in_Fault) {
        case LeafFault::kCounts:
            return Corrupt(in_Where, "leaf key " + std::to_string(in_lIndex) +
                                         " counts exceed the key length");
        case LeafFault::kOverlap:
            return Corrupt(in_Where, "leaf key bytes overlap the entry table");
        default:
            return Corrupt(in_Where, "keys " + std::to_string(in_lIndex - 1) + " and " +
                                         std::to_string(in_lIndex) + " out of order");
    }
}

// The key length and the node's attributes, which every page is checked for first.
Status CheckHead(const CdxPage& in_Page, std::size_t in_lKeyLength, const std::string& in_Where) {
    if (in_lKeyLength == 0 || in_lKeyLength > kMaxKeyLength) {
        return Corrupt(in_Where, "key length " + std::to_string(in_lKeyLength));
    }
    if (std::uint16_t wAttributes = LoadLe16(&in_Page[0]);
        wAttributes > CdxNode::kKnownAttributes) {
        return Corrupt(in_Where, "node attributes " + std::to_string(wAttributes));
    }
    return {};
}

// Where a key being rebuilt first differs from another key, looked for from in_lFrom (the
// bytes before it are the same) up to in_lEnd: in_lEnd when nowhere. The key's bytes from
// in_lFrom are in_lStored bytes at in_pStored, then blanks (a leaf's packed entry, before it
// is written over the key before it); io_lSign is the key's byte against the other's there,
// as bytes unsigned. A search compares the keys of a leaf with the one sought, and each with
// the one before it, so; nearly always the first byte decides.
[[gnu::noinline]] std::size_t FirstDifference(const char* in_pStored, std::size_t in_lStored,
                                              std::size_t in_lFrom, const char* in_pOther,
                                              std::size_t in_lEnd, int& io_lSign) {
    std::size_t p = in_lFrom;
    const std::size_t lStoredEnd = std::min(in_lFrom + in_lStored, in_lEnd);
    for (; p < lStoredEnd; ++p) {
        const auto mine = static_cast<unsigned char>(in_pStored[p - in_lFrom]);
        const auto other = static_cast<unsigned char>(in_pOther[p]);
        if (mine != other) {
            io_lSign = mine < other ? -1 : 1;
            return p;
        }
    }
    for (; p < in_lEnd; ++p) {
        const auto other = static_cast<unsigned char>(in_pOther[p]);
        if (other != static_cast<unsigned char>(kCutBlank)) {
            io_lSign = static_cast<unsigned char>(kCutBlank) < other ? -1 : 1;
            return p;
        }
    }
    io_lSign = 0;
    return in_lEnd;
}

// A whole key against a bound (keys alone, as CompareEntries orders keys).
int CompareKeyBytes(const char* in_pKey, std::size_t in_lKeyLength, std::string_view in_Bound) {
    const std::size_t lCommon = std::min(in_lKeyLength, in_Bound.size());
    if (int c = std::memcmp(in_pKey, in_Bound.data(), lCommon); c != 0) {
        return c;
    }
    return in_lKeyLength < in_Bound.size() ? -1 : (in_lKeyLength > in_Bound.size() ? 1 : 0);
}

// The layout of a leaf's packed entries, read from its page and checked against it; then
// each entry unpacked in order, checked as it is (Decode and SearchLeaf read leaves alike).
struct LeafWidths {
    unsigned m_RecordBits = 0;
    unsigned m_DupBits = 0;
    unsigned m_TrailBits = 0;
    unsigned m_Bytes = 0;
    std::uint32_t m_lRecordMask = 0;
    std::uint32_t m_lDupMask = 0;
    std::uint32_t m_lTrailMask = 0;
    std::size_t m_lInfoEnd = 0;  // where the entry table ends

    // What reading the layout found wrong, if anything.
    enum class Fault { kNone, kBits, kEntrySize, kOverflow };

    // Reads the layout of a leaf of in_lCount entries; on a fault the layout is partly read.
    Fault Load(const CdxPage& in_Page, std::size_t in_lCount) {
        m_RecordBits = in_Page[kCdxLeafRecordBitsAt];
        m_DupBits = in_Page[kCdxLeafDupBitsAt];
        m_TrailBits = in_Page[kCdxLeafTrailBitsAt];
        m_Bytes = in_Page[kCdxLeafEntryBytesAt];
        if (m_RecordBits == 0 || m_RecordBits > 32 || m_DupBits > 16 || m_TrailBits > 16) {
            return Fault::kBits;
        }
        if (m_Bytes == 0 || m_Bytes > 8 || m_Bytes * 8 < m_RecordBits + m_DupBits + m_TrailBits) {
            return Fault::kEntrySize;
        }
        m_lInfoEnd = kCdxLeafStart + in_lCount * m_Bytes;
        if (m_lInfoEnd > kCdxPageSize) {
            return Fault::kOverflow;
        }
        m_lRecordMask = LowBits(m_RecordBits);
        m_lDupMask = LowBits(m_DupBits);
        m_lTrailMask = LowBits(m_TrailBits);
        return Fault::kNone;
    }

    // Load, its fault as the failure that names in_Where.
    Status Read(const CdxPage& in_Page, std::size_t in_lCount, const std::string& in_Where) {
        switch (Load(in_Page, in_lCount)) {
            case Fault::kNone:
                return {};
            case Fault::kBits:
                return Corrupt(in_Where, "leaf bit widths " + std::to_string(m_RecordBits) + "/" +
                                             std::to_string(m_DupBits) + "/" +
                                             std::to_string(m_TrailBits) + " out of range");
            case Fault::kEntrySize:
                return Corrupt(in_Where, "leaf entry size " + std::to_string(m_Bytes) +
                                             " does not hold its bits");
            default:
                return Corrupt(in_Where,
                               std::to_string(in_lCount) + " leaf keys overflow the page");
        }
    }

    // What packed entry in_lIndex says: its record number, the bytes it repeats from the key
    // before it, its blanks cut from the end and the bytes it stores, which lie at io_lKeyStart
    // once it is moved past them (it is where the key bytes of the entries before it begin:
    // the page's end for the first). Checked against the page and the key length, so that the
    // stored bytes lie in the page, after the entry table.
    struct Packed {
        std::uint32_t m_lRecord = 0;
        std::size_t m_lDup = 0;
        std::size_t m_lTrail = 0;
        std::size_t m_lStored = 0;
    };
    [[gnu::always_inline]] inline LeafFault Take(const CdxPage& in_Page, std::size_t in_lIndex,
                                                 std::size_t in_lKeyLength,
                                                 std::size_t& io_lKeyStart,
                                                 Packed& io_Entry) const {
        const std::uint64_t packed =
            LoadEntry(in_Page, kCdxLeafStart + in_lIndex * m_Bytes, m_Bytes);
        io_Entry.m_lDup = (packed >> m_RecordBits) & m_lDupMask;
        io_Entry.m_lTrail = (packed >> (m_RecordBits + m_DupBits)) & m_lTrailMask;
        if (io_Entry.m_lDup + io_Entry.m_lTrail > in_lKeyLength ||
            (in_lIndex == 0 && io_Entry.m_lDup != 0)) {
            return LeafFault::kCounts;
        }
        io_Entry.m_lStored = in_lKeyLength - io_Entry.m_lDup - io_Entry.m_lTrail;
        if (io_lKeyStart < m_lInfoEnd + io_Entry.m_lStored) {
            return LeafFault::kOverlap;
        }
        io_lKeyStart -= io_Entry.m_lStored;
        io_Entry.m_lRecord = static_cast<std::uint32_t>(packed & m_lRecordMask);
        return LeafFault::kNone;
    }

    // Entry in_lIndex (Take): its key written to io_pKey (in_pPrevious holds the key before
    // it, for in_lIndex > 0) and its record number to io_lRecord. Reads and writes nothing
    // outside the page and the two keys, whatever the page holds.
    [[gnu::always_inline]] inline LeafFault Unpack(const CdxPage& in_Page, std::size_t in_lIndex,
                                                   std::size_t in_lKeyLength,
                                                   std::size_t& io_lKeyStart, char* io_pKey,
                                                   const char* in_pPrevious,
                                                   std::uint32_t& io_lRecord,
                                                   std::uint32_t in_lPreviousRecord) const {
        Packed entry;
        if (LeafFault fault = Take(in_Page, in_lIndex, in_lKeyLength, io_lKeyStart, entry);
            fault != LeafFault::kNone) {
            return fault;
        }
        const std::size_t lDup = entry.m_lDup;
        // The key repeats the first bytes of the one before it (never for the first key,
        // checked above), then its own bytes, then the blanks cut from its end.
        CopyShort(io_pKey, in_pPrevious, lDup);
        CopyShort(io_pKey + lDup, reinterpret_cast<const char*>(&in_Page[io_lKeyStart]),
                  entry.m_lStored);
        if (entry.m_lTrail > 0) {
            std::memset(io_pKey + lDup + entry.m_lStored, kCutBlank, entry.m_lTrail);
        }
        io_lRecord = entry.m_lRecord;
        // Checked while the key is at hand; its first lDup bytes are the previous key's by
        // construction, so the comparison starts after them.
        if (in_lIndex > 0 && !Ascends(io_pKey + lDup, in_pPrevious + lDup, in_lKeyLength - lDup,
                                      io_lRecord, in_lPreviousRecord)) {
            return LeafFault::kOrder;
        }
        return LeafFault::kNone;
    }
};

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
    const char* pEnd = reinterpret_cast<const char*>(m_pWords + m_lWords);
    return static_cast<std::size_t>(pEnd - static_cast<const char*>(ExtentStart()));
}

template <typename Make>
Status CdxPackedNode::DecodeInto(const CdxPage& in_Page, std::size_t in_lKeyLength,
                                 const std::string& in_Where, Make&& in_Make) {
    if (Status head = CheckHead(in_Page, in_lKeyLength, in_Where); !head) {
        return head;
    }
    CdxPackedNode shape;
    shape.m_lKeyLength = in_lKeyLength;
    shape.m_wAttributes = LoadLe16(&in_Page[0]);
    std::size_t lCount = LoadLe16(&in_Page[2]);
    shape.m_lLeft = LoadLe32(&in_Page[4]);
    shape.m_lRight = LoadLe32(&in_Page[8]);
    // Searches bisect the entries and walks step through them in order: out of order, they
    // would land on wrong entries or go round in circles.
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
                return FaultStatus(LeafFault::kOrder, i, in_Where);
            }
        }
        return {};
    }
    LeafWidths widths;
    if (Status read = widths.Read(in_Page, lCount, in_Where); !read) {
        return read;
    }
    shape.Measure(lCount, false);
    CdxPackedNode& node = in_Make(shape);
    std::uint32_t* pWords = node.m_pWords;
    char* pKeys = node.Keys();
    std::size_t lKeyStart = kCdxPageSize;
    for (std::size_t i = 0; i < lCount; ++i) {
        // Each key follows the one before it in the node's own keys.
        char* pKey = pKeys + i * in_lKeyLength;
        if (LeafFault fault =
                widths.Unpack(in_Page, i, in_lKeyLength, lKeyStart, pKey, pKey - in_lKeyLength,
                              pWords[i], i > 0 ? pWords[i - 1] : 0);
            fault != LeafFault::kNone) {
            return FaultStatus(fault, i, in_Where);
        }
    }
    return {};
}

Result<CdxLeafFound> CdxPackedNode::SearchLeaf(const CdxPage& in_Page, std::size_t in_lKeyLength,
                                               const CdxLeafSearch& in_Search, CdxEntry& io_Entry,
                                               const std::string& in_Where) {
    assert((LoadLe16(&in_Page[0]) & CdxNode::kLeaf) != 0);
    if (Status head = CheckHead(in_Page, in_lKeyLength, in_Where); !head) {
        return head;
    }
    CdxLeafFound found;
    found.m_lSize = NodeKeyCount(in_Page);
    LeafWidths widths;
    if (Status read = widths.Read(in_Page, found.m_lSize, in_Where); !read) {
        return read;
    }
    const std::size_t lKeyLength = in_lKeyLength;
    const CdxEntry& sought = *in_Search.m_pTarget;
    const char* pSought = sought.m_Key.data();
    const std::size_t lSoughtEnd = std::min(lKeyLength, sought.m_Key.size());
    // Each key is rebuilt over the one before it, compared with it and with the key sought
    // before it is written (the one before it is then still at hand).
    char key[kMaxKeyLength];
    std::uint32_t lRecord = 0;
    // While no entry reached the one sought: the first bytes the last key shares with it.
    // A key that repeats more of the last key's bytes than that lies below it too (the
    // keys ascend, which is checked), so only the others are compared.
    std::size_t lShared = 0;
    bool bFound = false;
    auto copyKey = [&](std::uint32_t in_lRecord) {
        io_Entry.m_Key.assign(key, lKeyLength);
        io_Entry.m_lRecord = in_lRecord;
    };
    std::size_t lKeyStart = kCdxPageSize;
    LeafWidths::Packed entry;
    for (std::size_t i = 0; i < found.m_lSize; ++i) {
        if (LeafFault fault = widths.Take(in_Page, i, lKeyLength, lKeyStart, entry);
            fault != LeafFault::kNone) [[unlikely]] {
            return FaultStatus(fault, i, in_Where);
        }
        const char* pStored = reinterpret_cast<const char*>(&in_Page[lKeyStart]);
        const std::size_t lDup = entry.m_lDup;
        const std::size_t lStored = entry.m_lStored;
        // The key's first byte after those it repeats (none when it repeats the whole key).
        const auto next = static_cast<unsigned char>(lStored > 0 ? pStored[0] : kCutBlank);
        if (i > 0) {
            // Nearly always that byte alone says the key lies above the one before it.
            const bool bAbove = lDup < lKeyLength && next > static_cast<unsigned char>(key[lDup]);
            if (!bAbove) {
                int sign = 0;
                FirstDifference(pStored, lStored, lDup, key, lKeyLength, sign);
                if (sign < 0 || (sign == 0 && entry.m_lRecord < lRecord)) {
                    return FaultStatus(LeafFault::kOrder, i, in_Where);
                }
            }
        }
        bool bHere = false;
        if (!bFound && lDup <= lShared) {
            int sign = 0;
            if (lDup < lSoughtEnd && next != static_cast<unsigned char>(pSought[lDup])) {
                sign = next < static_cast<unsigned char>(pSought[lDup]) ? -1 : 1;
                lShared = lDup;
            } else {
                lShared = FirstDifference(pStored, lStored, lDup, pSought, lSoughtEnd, sign);
                if (sign == 0) {
                    sign =
                        lKeyLength < sought.m_Key.size() ? -1 : (lKeyLength > sought.m_Key.size());
                }
                if (sign == 0) {
                    sign = entry.m_lRecord < sought.m_lRecord
                               ? -1
                               : (entry.m_lRecord > sought.m_lRecord);
                }
            }
            bHere = in_Search.m_bAfter ? sign > 0 : sign >= 0;
        }
        if (bHere) [[unlikely]] {
            bFound = true;
            found.m_lIndex = i;
            if (in_Search.m_bBefore && i > 0) {
                copyKey(lRecord);  // the key before it, not yet written over
            }
        }
        CopyShort(key + lDup, pStored, lStored);
        if (entry.m_lTrail > 0) {
            std::memset(key + lDup + lStored, kCutBlank, entry.m_lTrail);
        }
        lRecord = entry.m_lRecord;
        if (bHere && !in_Search.m_bBefore) [[unlikely]] {
            copyKey(lRecord);
        }
        if (i == 0 && !in_Search.m_Low.empty() &&
            CompareKeyBytes(key, lKeyLength, in_Search.m_Low) < 0) {
            found.m_bOutside = true;
        }
    }
    if (!bFound) {
        found.m_lIndex = found.m_lSize;
        if (in_Search.m_bBefore && found.m_lSize > 0) {
            copyKey(lRecord);  // the last key
        }
    }
    if (found.m_lSize > 0 && !in_Search.m_High.empty() &&
        CompareKeyBytes(key, lKeyLength, in_Search.m_High) > 0) {
        found.m_bOutside = true;
    }
    return found;
}

namespace {

// Where a checked leaf's entry lies against the key sought, when its first byte after those it
// repeats does not tell (SearchCheckedLeaf): m_Sign -1 below, 0 equal, 1 above, and the bytes
// it shares with the key sought. Out of the search's loop, which it seldom takes.
struct FurtherComparison {
    int m_Sign = 0;
    std::size_t m_lShared = 0;
};
[[gnu::noinline]] FurtherComparison CompareFurther(const char* in_pStored, std::size_t in_lStored,
                                                   std::size_t in_lDup, std::uint32_t in_lRecord,
                                                   std::size_t in_lKeyLength,
                                                   const CdxEntry& in_Sought) {
    const std::size_t lSoughtEnd = std::min(in_lKeyLength, in_Sought.m_Key.size());
    FurtherComparison comparison;
    comparison.m_lShared = FirstDifference(in_pStored, in_lStored, in_lDup, in_Sought.m_Key.data(),
                                           lSoughtEnd, comparison.m_Sign);
    int& sign = comparison.m_Sign;
    if (sign == 0) {
        sign =
            in_lKeyLength < in_Sought.m_Key.size() ? -1 : (in_lKeyLength > in_Sought.m_Key.size());
    }
    if (sign == 0) {
        sign = in_lRecord < in_Sought.m_lRecord ? -1 : (in_lRecord > in_Sought.m_lRecord);
    }
    return comparison;
}

}  // namespace

std::optional<CdxLeafFound> CdxPackedNode::SearchCheckedLeaf(const CdxPage& in_Page,
                                                             std::size_t in_lKeyLength,
                                                             const CdxLeafSearch& in_Search,
                                                             CdxEntry& io_Entry) {
    assert(!in_Search.m_bBefore);
    CdxLeafFound found;
    found.m_lSize = NodeKeyCount(in_Page);
    LeafWidths widths;
    if (in_lKeyLength == 0 || in_lKeyLength > kMaxKeyLength ||
        LoadLe16(&in_Page[0]) > CdxNode::kKnownAttributes ||
        widths.Load(in_Page, found.m_lSize) != LeafWidths::Fault::kNone || found.m_lSize == 0) {
        return std::nullopt;
    }
    const std::size_t lKeyLength = in_lKeyLength;
    const CdxEntry& sought = *in_Search.m_pTarget;
    const auto* pSought = reinterpret_cast<const unsigned char*>(sought.m_Key.data());
    const std::size_t lSoughtEnd = std::min(lKeyLength, sought.m_Key.size());
    // The entries' layout in locals: the loop below runs over up to a hundred entries a
    // search, and reads nothing else from memory for most of them.
    const unsigned lDupShift = widths.m_RecordBits;
    const std::uint64_t lDupMask = widths.m_lDupMask;
    const std::uint64_t lTrailMask = widths.m_lTrailMask;
    const std::size_t lEntryBytes = widths.m_Bytes;
    const std::size_t lInfoEnd = widths.m_lInfoEnd;
    const std::size_t lInfoLast = kCdxLeafStart + (found.m_lSize - 1) * lEntryBytes;
    if (((LoadEntryInLine(in_Page, kCdxLeafStart) >> lDupShift) & lDupMask) != 0) {
        return std::nullopt;  // the first key repeats a key before it
    }
    // The first bytes the last key shares with the one sought, while it lies below it: a key
    // that repeats more of the last key's bytes than that lies below it too, whatever the
    // keys' order; one that repeats fewer (or as many) begins with the sought key's bytes as
    // far as it repeats, and is compared from there. No key is rebuilt.
    std::size_t lShared = 0;
    // Where the stored bytes of the entries read so far begin. Each entry's counts are checked
    // against the key length, so this only moves down; it is checked against the entry table
    // before the bytes of an entry are read (and so at the entry found): an entry whose bytes
    // would overlap the table is met there at the latest.
    std::size_t lKeyStart = kCdxPageSize;
    // The entry under way: where it lies, what it packs, what it repeats and cuts. Entries up
    // to lFastLast are loaded as a word straight from the page (the page holds the bytes after
    // them); the others as LoadEntryInLine loads them.
    const std::uint8_t* const pPage = in_Page.data();
    const std::size_t lFastLast = std::min(lInfoLast, kCdxPageSize - kWord);
    const unsigned lDupBits = widths.m_DupBits;
    std::size_t lAt = kCdxLeafStart;
    std::uint64_t packed = 0;
    std::size_t lDup = 0;
    std::size_t lCut = 0;
    for (;; lAt += lEntryBytes) {
        if (lAt <= lFastLast) [[likely]] {
            std::memcpy(&packed, pPage + lAt, kWord);
            if constexpr (std::endian::native != std::endian::little) {
                packed = LoadEntryInLine(in_Page, lAt);
            }
        } else if (lAt <= lInfoLast) {
            packed = LoadEntryInLine(in_Page, lAt);
        } else {
            return std::nullopt;  // past the last key: the whole search says where
        }
        const std::uint64_t lFields = packed >> lDupShift;
        lDup = lFields & lDupMask;
        lCut = lDup + ((lFields >> lDupBits) & lTrailMask);
        if (lCut > lKeyLength) [[unlikely]] {
            return std::nullopt;
        }
        lKeyStart += lCut - lKeyLength;
        if (lDup > lShared) {
            continue;
        }
        if (lKeyStart < lInfoEnd) [[unlikely]] {
            return std::nullopt;
        }
        // Nearly always the key's first byte after those it repeats differs from the sought
        // key's there, and says alone on which side it lies (a blank when it stores none).
        const unsigned char next = lCut < lKeyLength ? pPage[lKeyStart] : kCutBlank;
        if (lDup < lSoughtEnd && next != pSought[lDup]) [[likely]] {
            if (next > pSought[lDup]) {
                break;
            }
            lShared = lDup;
            continue;
        }
        const FurtherComparison comparison = CompareFurther(
            reinterpret_cast<const char*>(&in_Page[lKeyStart]), lKeyLength - lCut, lDup,
            static_cast<std::uint32_t>(packed & widths.m_lRecordMask), lKeyLength, sought);
        lShared = comparison.m_lShared;
        if (in_Search.m_bAfter ? comparison.m_Sign > 0 : comparison.m_Sign >= 0) {
            break;
        }
    }
    // Its first bytes are the sought key's, then its own, then blanks (built apart: the sought
    // key may be the entry's own).
    const std::size_t lStored = lKeyLength - lCut;
    char key[kMaxKeyLength];
    std::memcpy(key, pSought, lDup);
    std::memcpy(key + lDup, &in_Page[lKeyStart], lStored);
    std::memset(key + lDup + lStored, kCutBlank, lCut - lDup);
    CopyKey(std::string_view(key, lKeyLength), io_Entry.m_Key);
    io_Entry.m_lRecord = static_cast<std::uint32_t>(packed & widths.m_lRecordMask);
    found.m_lIndex = (lAt - kCdxLeafStart) / lEntryBytes;
    if ((found.m_lIndex == 0 && !in_Search.m_Low.empty() &&
         CompareKeyBytes(key, lKeyLength, in_Search.m_Low) < 0) ||
        (!in_Search.m_High.empty() && CompareKeyBytes(key, lKeyLength, in_Search.m_High) > 0)) {
        found.m_bOutside = true;
    }
    return found;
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
