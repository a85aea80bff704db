#include "platform/xbase/MemoReference.h"

#include <algorithm>

#include "platform/ByteOrder.h"

namespace plat::xbase {

namespace {

constexpr std::size_t kBinaryWidth = 4;

Status NotABlockNumber() {
    return Status::Failure(ErrorCode::Corrupt, "has a memo reference that is not a block number");
}

}  // namespace

Result<std::uint64_t> ParseMemoReference(std::span<const std::uint8_t> in_Field) {
    if (in_Field.size() == kBinaryWidth) {
        return std::uint64_t{LoadLe32(in_Field, 0)};
    }
    // Blanks (spaces or zeros), then digits, then blanks: three runs, each taken in a loop of
    // its own (a seek reads a memo reference twice: to start loading the value, then to read
    // it).
    auto isBlank = [](std::uint8_t in_Byte) { return in_Byte == ' ' || in_Byte == 0; };
    const std::size_t lSize = in_Field.size();
    std::size_t i = 0;
    while (i < lSize && isBlank(in_Field[i])) {
        ++i;
    }
    std::uint64_t lBlock = 0;
    for (; i < lSize && static_cast<std::uint8_t>(in_Field[i] - '0') <= 9; ++i) {
        if (lBlock > 0xFFFFFFFFu) {
            return NotABlockNumber();
        }
        lBlock = lBlock * 10 + static_cast<std::uint8_t>(in_Field[i] - '0');
    }
    while (i < lSize && isBlank(in_Field[i])) {
        ++i;
    }
    if (i != lSize) {
        return NotABlockNumber();
    }
    return lBlock;
}

bool FormatMemoReference(std::uint64_t in_lBlock, std::span<std::uint8_t> io_Field) {
    if (io_Field.size() == kBinaryWidth) {
        if (in_lBlock > 0xFFFFFFFFu) {
            return false;
        }
        StoreLe32(io_Field, 0, static_cast<std::uint32_t>(in_lBlock));
        return true;
    }
    std::fill(io_Field.begin(), io_Field.end(), static_cast<std::uint8_t>(' '));
    std::size_t lAt = io_Field.size();
    for (std::uint64_t lRest = in_lBlock; lRest != 0; lRest /= 10) {
        if (lAt == 0) {
            return false;
        }
        io_Field[--lAt] = static_cast<std::uint8_t>('0' + lRest % 10);
    }
    return true;
}

}  // namespace plat::xbase
