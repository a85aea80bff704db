/*
 * Takes the file and product version numbers out of a version resource held in memory. The checks
 * build on each other: the span must reach the value before the header and key are read, and the
 * stated length must leave room for the fixed information before its signature and numbers are.
 * Damage is answered as Corrupt, a block without fixed information as NotFound.
 */
#include "platform/version/VersionBlock.h"

#include <string_view>

#include "platform/ByteOrder.h"

namespace plat::version {
namespace {

constexpr std::u16string_view kRootKey = u"VS_VERSION_INFO";
constexpr std::size_t kKeyAt = 6;
constexpr std::size_t kFixedSize = 52;
constexpr std::uint32_t kFixedSignature = 0xFEEF04BDu;

}  // namespace

Result<FixedVersion> DecodeVersionBlock(std::span<const std::uint8_t> in_Block,
                                        const std::string& in_Name) {
    const auto corrupt = [&](const std::string& in_What) {
        return Status::Failure(ErrorCode::Corrupt, in_Name + ": " + in_What);
    };
    // Header, key with its zero, padded to a multiple of 4.
    const std::size_t lValueAt = (kKeyAt + 2 * (kRootKey.size() + 1) + 3) & ~std::size_t{3};
    // The key has 15 units, so the value starts at (6 + 2 * 16 + 3) & ~3 = 40.
    if (in_Block.size() < lValueAt) {
        return corrupt("the version resource is shorter than its header");
    }
    const std::size_t lLength = LoadLe16(in_Block, 0);
    const std::size_t lValueLength = LoadLe16(in_Block, 2);
    if (lLength > in_Block.size() || lLength < lValueAt) {
        return corrupt("the version resource states a length it does not have");
    }
    // Runs to i = 15, one past the key, so the terminating zero is compared too and a longer key
    // is refused.
    for (std::size_t i = 0; i <= kRootKey.size(); ++i) {
        const char16_t wExpected = i < kRootKey.size() ? kRootKey[i] : u'\0';
        if (LoadLe16(in_Block, kKeyAt + 2 * i) != wExpected) {
            return corrupt("the version resource does not start with its root block");
        }
    }
    if (lValueLength < kFixedSize) {
        return Status::Failure(ErrorCode::NotFound, in_Name + " has no fixed version information");
    }
    // lLength is at least lValueAt here, so the subtraction cannot wrap.
    if (lLength - lValueAt < kFixedSize) {
        return corrupt("the fixed version information runs past its block");
    }
    if (LoadLe32(in_Block, lValueAt) != kFixedSignature) {
        return corrupt("the fixed version information has a wrong signature");
    }
    FixedVersion version;
    version.m_lFileVersionMs = LoadLe32(in_Block, lValueAt + 8);
    version.m_lFileVersionLs = LoadLe32(in_Block, lValueAt + 12);
    version.m_lProductVersionMs = LoadLe32(in_Block, lValueAt + 16);
    version.m_lProductVersionLs = LoadLe32(in_Block, lValueAt + 20);
    return version;
}

}  // namespace plat::version
