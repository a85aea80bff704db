#include "platform/xbase/MemoReference.h"

#include <algorithm>

#include "platform/ByteOrder.h"

namespace plat::xbase {

namespace {
constexpr std::size_t kBinaryWidth = 4;
}

Result<std::uint64_t> ParseMemoReference(std::span<const std::uint8_t> in_Field) {
    if (in_Field.size() == kBinaryWidth) {
        return std::uint64_t{LoadLe32(in_Field, 0)};
    }
    std::uint64_t lBlock = 0;
    bool bDigitsEnded = false;
    bool bAnyDigit = false;
    for (std::uint8_t byte : in_Field) {
        if (byte == ' ' || byte == 0) {
            bDigitsEnded = bAnyDigit;
            continue;
        }
        if (byte < '0' || byte > '9' || bDigitsEnded || lBlock > 0xFFFFFFFFu) {
            return Status::Failure(ErrorCode::Corrupt,
                                   "has a memo reference that is not a block number");
        }
        lBlock = lBlock * 10 + (byte - '0');
        bAnyDigit = true;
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
