#include "platform/compress/BufferCodec.h"

#include <zstd.h>

namespace plat::compress {

namespace {

// Memo values are small and written often: the default level balances size and speed.
constexpr int kCompressionLevel = 3;

// The shortest frame this codec writes: the magic number (4 bytes), the frame header (its
// descriptor and at least one byte of content size), one block header (3) and the checksum
// (4). A frame that holds any byte holds at least one byte of block content besides.
constexpr size_t kShortestFrame = 4 + 2 + 3 + 4;

}  // namespace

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
    const size_t lShortest = kShortestFrame + (in_lInputLength > 0 ? 1 : 0);
    if (in_lCapacity <= lShortest) {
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
