#include "platform/compress/BufferCodec.h"

#include <zstd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace plat::compress {

namespace {

// Memo values are small and written often: the default level balances size and speed.
constexpr int kCompressionLevel = 3;

// The shortest frame this codec writes: the magic number (4 bytes), the frame header (its
// descriptor and at least one byte of content size), one block header (3) and the checksum
// (4). A frame that holds any byte holds at least one byte of block content besides.
constexpr size_t kShortestFrame = 4 + 2 + 3 + 4;

// Values up to this length are looked at before compressing them (below); longer ones go to
// the compressor as they are.
constexpr size_t kLongestScreened = 64;

// A sequence copies at least this many bytes from earlier in the frame.
constexpr size_t kShortestMatch = 3;

// A block whose literals are Huffman coded: the literals header (at least 3 bytes), the
// tree's description (a header byte and at least one byte of weights) and the sequences
// header (1), besides the coded literals themselves.
constexpr size_t kHuffmanBlockOverhead = 3 + 2 + 1;

// Bits of the table of trigrams seen (a hash of each); a collision only reads as a repeat.
constexpr unsigned kTrigramHashBits = 10;

// Whether some run of kShortestMatch bytes occurs twice (overlapping allowed): without one,
// no sequence can copy anything and every byte of the value is a literal.
bool MayRepeat(const std::uint8_t* in_pInput, size_t in_lLength) {
    std::array<std::uint64_t, (size_t{1} << kTrigramHashBits) / 64> seen{};
    for (size_t i = 0; i + kShortestMatch <= in_lLength; ++i) {
        const std::uint32_t lTrigram = in_pInput[i] | (std::uint32_t{in_pInput[i + 1]} << 8) |
                                       (std::uint32_t{in_pInput[i + 2]} << 16);
        const std::uint32_t lHash = (lTrigram * 2654435761u) >> (32 - kTrigramHashBits);
        const std::uint64_t lBit = std::uint64_t{1} << (lHash % 64);
        if ((seen[lHash / 64] & lBit) != 0) {
            return true;
        }
        seen[lHash / 64] |= lBit;
    }
    return false;
}

// count * log2(count) for every count of a byte a screened value can hold.
const std::array<double, kLongestScreened + 1>& CountBits() {
    static const std::array<double, kLongestScreened + 1> s_Bits = [] {
        std::array<double, kLongestScreened + 1> bits{};
        for (size_t lCount = 1; lCount < bits.size(); ++lCount) {
            bits[lCount] = static_cast<double>(lCount) * std::log2(static_cast<double>(lCount));
        }
        return bits;
    }();
    return s_Bits;
}

// The fewest bytes a prefix code can spend on the value's bytes: its length times the entropy
// of its byte counts, rounded down to whole bytes.
size_t FewestCodedBytes(const std::uint8_t* in_pInput, size_t in_lLength) {
    const std::array<double, kLongestScreened + 1>& bits = CountBits();
    std::array<std::uint8_t, 256> counts{};
    for (size_t i = 0; i < in_lLength; ++i) {
        ++counts[in_pInput[i]];
    }
    double dBits = bits[in_lLength];
    for (size_t i = 0; i < in_lLength; ++i) {
        // Each byte value counts once: its count is cleared when first met.
        dBits -= bits[std::exchange(counts[in_pInput[i]], 0)];
    }
    // Rounding must not raise the bound above what a code could reach.
    return static_cast<size_t>(std::max(0.0, std::floor(dBits / 8 - 1e-6)));
}

}  // namespace

size_t BufferCodec::ShortestFrame(const void* in_pInput, size_t in_lInputLength) {
    const size_t lShortest = kShortestFrame + (in_lInputLength > 0 ? 1 : 0);
    const auto* pInput = static_cast<const std::uint8_t*>(in_pInput);
    // A value longer than one match that is one byte over and over repeats a run.
    if (in_lInputLength <= kShortestMatch || in_lInputLength > kLongestScreened ||
        MayRepeat(pInput, in_lInputLength)) {
        return lShortest;
    }
    // No repeat: the value is not one byte over and over (no run block), and its block holds
    // every byte as a literal: stored as they are, or Huffman coded (a frame of more blocks
    // only adds their headers).
    const size_t lCoded = kHuffmanBlockOverhead + FewestCodedBytes(pInput, in_lInputLength);
    return kShortestFrame + std::min(in_lInputLength, lCoded);
}

struct BufferCodec::Contexts {
    ZSTD_CCtx* m_pCompress = ZSTD_createCCtx();
    ZSTD_DCtx* m_pExpand = ZSTD_createDCtx();
    ~Contexts() {
        ZSTD_freeCCtx(m_pCompress);
        ZSTD_freeDCtx(m_pExpand);
    }
};

BufferCodec::BufferCodec() : m_pContexts(std::make_unique<Contexts>()) {
    if (IsReady()) {
        ZSTD_CCtx_setParameter(m_pContexts->m_pCompress, ZSTD_c_compressionLevel,
                               kCompressionLevel);
        ZSTD_CCtx_setParameter(m_pContexts->m_pCompress, ZSTD_c_checksumFlag, 1);
        ZSTD_CCtx_setParameter(m_pContexts->m_pCompress, ZSTD_c_contentSizeFlag, 1);
    }
}

BufferCodec::~BufferCodec() = default;

bool BufferCodec::IsReady() const {
    return m_pContexts->m_pCompress != nullptr && m_pContexts->m_pExpand != nullptr;
}

size_t BufferCodec::Compress(const void* in_pInput, size_t in_lInputLength, void* io_pOutput,
                             size_t in_lCapacity) {
    // Memo values are often only a few bytes long: one whose every frame would be at least
    // as long as the room given cannot shrink, and is answered without compressing it.
    if (in_lCapacity <= kShortestFrame + (in_lInputLength > 0 ? 1 : 0) ||
        in_lCapacity <= ShortestFrame(in_pInput, in_lInputLength)) {
        return 0;
    }
    const size_t lResult = ZSTD_compress2(m_pContexts->m_pCompress, io_pOutput, in_lCapacity,
                                          in_pInput, in_lInputLength);
    if (ZSTD_isError(lResult) || lResult >= in_lCapacity) {
        return 0;
    }
    return lResult;
}

bool BufferCodec::Expand(const void* in_pInput, size_t in_lInputLength, void* io_pOutput,
                         size_t in_lOutputLength) {
    // The frame must say how long it expands before any byte is written, and say the length
    // the caller expects.
    const unsigned long long lContentSize = ZSTD_getFrameContentSize(in_pInput, in_lInputLength);
    if (lContentSize != in_lOutputLength) {
        return false;
    }
    if (ZSTD_findFrameCompressedSize(in_pInput, in_lInputLength) != in_lInputLength) {
        return false;
    }
    const size_t lResult = ZSTD_decompressDCtx(m_pContexts->m_pExpand, io_pOutput, in_lOutputLength,
                                               in_pInput, in_lInputLength);
    return !ZSTD_isError(lResult) && lResult == in_lOutputLength;
}

}  // namespace plat::compress
