/*
 * Passes memo bytes through the shared compressor in both directions, and hands out a value stored
 * uncompressed without copying it or needing a compressor.
 */
#include "storage/KrdMemoValue.h"

#include "storage/KrdBigEndianKey.h"
#include "storage/compress/KrdCompress.h"

void KrdMemoValue::Store(KrdCompress& io_Compress, std::span<const std::uint8_t> in_Value,
                         std::vector<std::uint8_t>& io_Stored) {
    io_Compress.MemoCompress(io_Stored, in_Value.data(),
                             static_cast<std::uint32_t>(in_Value.size()));
}

bool KrdMemoValue::Load(KrdCompress& io_Compress, std::span<const std::uint8_t> in_Stored,
                        std::vector<std::uint8_t>& io_Value) {
    return io_Compress.MemoExpand(io_Value, in_Stored.data(),
                                  static_cast<std::uint32_t>(in_Stored.size()));
}

std::optional<std::span<const std::uint8_t>> KrdMemoValue::PlainValue(
    std::span<const std::uint8_t> in_Stored) {
    if (in_Stored.empty()) {
        return in_Stored;
    }
    // Size is tested before the header is read: 2 bytes give null, while 00 00 00 00 41 gives the
    // single byte 41.
    if (in_Stored.size() < kHeaderSize || KrdBigEndianKey::To32(in_Stored) != 0) {
        return std::nullopt;
    }
    // The result is a view, valid only while the stored bytes live.
    return in_Stored.subspan(kHeaderSize);
}
