// Buffer compression for memo values: each compressed buffer is one zstd frame carrying its
// expanded size and a checksum, so that a damaged value is recognised instead of returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::compress {

class BufferCodec {
public:
    BufferCodec();
    ~BufferCodec();
    BufferCodec(const BufferCodec&) = delete;
    BufferCodec& operator=(const BufferCodec&) = delete;

    // False when the codec's contexts could not be made.
    bool IsReady() const;

    // Compresses the input into io_pOutput, which has room for in_lCapacity bytes. Answers the
    // compressed length, or 0 when the compressed form would not be shorter than in_lCapacity
    // bytes (or the input cannot be compressed at all).
    size_t Compress(const void* in_pInput, size_t in_lInputLength, void* io_pOutput,
                    size_t in_lCapacity);

    // A length that no frame of the input is shorter than. For a short value that repeats no
    // run of three bytes it counts what the literals would cost at best, so that such a value,
    // which cannot shrink, is answered without compressing it; otherwise it is the shortest
    // frame of any input of that length.
    static size_t ShortestFrame(const void* in_pInput, size_t in_lInputLength);

    // Expands one whole frame into io_pOutput. True only when the input is exactly one frame
    // that expands to exactly in_lOutputLength bytes and its checksum holds.
    bool Expand(const void* in_pInput, size_t in_lInputLength, void* io_pOutput,
                size_t in_lOutputLength);

private:
    struct Contexts;
    std::unique_ptr<Contexts> m_pContexts;
};

}  // namespace plat::compress
