/*
 * Compresses in one greedy pass: at each position it takes the match found through a table of
 * earlier positions, or else writes one literal. Tokens go out in groups of up to eight behind a
 * flag byte, where a set bit marks a literal and a clear bit a two-byte match. Empty input gives
 * the 14 header bytes alone.
 */
#include "library/testsupport/SzddWriter.h"

#include <array>

namespace {

constexpr std::size_t kWindow = 4096;
constexpr std::size_t kStart = kWindow - 16;
constexpr std::size_t kMinMatch = 3;
// The length is stored in 4 bits as length minus 3, so 0 to 15 stand for 3 to 18.
constexpr std::size_t kMaxMatch = 18;
// How far back a match may reach: its source must still be in the window when it is copied.
constexpr std::size_t kMaxDistance = kWindow - kMaxMatch;

}  // namespace

std::vector<std::uint8_t> MakeSzdd(const std::vector<std::uint8_t>& in_Bytes,
                                   char in_cMissingChar) {
    std::vector<std::uint8_t> out = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A'};
    out.push_back(static_cast<std::uint8_t>(in_cMissingChar));
    const auto lLength = static_cast<std::uint32_t>(in_Bytes.size());
    for (int lShift = 0; lShift < 32; lShift += 8) {
        out.push_back(static_cast<std::uint8_t>(lLength >> lShift));
    }

    // The last position of each 3-byte hash: one candidate per match, enough for a fixture.
    std::array<std::size_t, 4096> lastSeen;
    lastSeen.fill(SIZE_MAX);
    auto hashAt = [&](std::size_t in_lPos) {
        return ((in_Bytes[in_lPos] << 4) ^ (in_Bytes[in_lPos + 1] << 2) ^ in_Bytes[in_lPos + 2]) &
               0xFFF;
    };

    std::size_t lPos = 0;
    while (lPos < in_Bytes.size()) {
        // An index, not a reference, because later push_back calls may move the buffer.
        const std::size_t lFlagAt = out.size();
        out.push_back(0);
        for (int lBit = 0; lBit < 8 && lPos < in_Bytes.size(); ++lBit) {
            std::size_t lMatchLength = 0;
            std::size_t lMatchFrom = 0;
            if (lPos + kMinMatch <= in_Bytes.size()) {
                const std::size_t lHash = hashAt(lPos);
                const std::size_t lCandidate = lastSeen[lHash];
                lastSeen[lHash] = lPos;
                if (lCandidate != SIZE_MAX && lPos - lCandidate <= kMaxDistance) {
                    // Comparing the bytes makes hash collisions harmless. The match may run past
                    // lPos into its own output: "abcabcabc" gives three literals, then a match of
                    // 6 at distance 3.
                    while (lMatchLength < kMaxMatch && lPos + lMatchLength < in_Bytes.size() &&
                           in_Bytes[lCandidate + lMatchLength] == in_Bytes[lPos + lMatchLength]) {
                        ++lMatchLength;
                    }
                    lMatchFrom = lCandidate;
                }
            }
            if (lMatchLength >= kMinMatch) {
                // A match from input position 0 has offset 4080 (FF0 hex); with length 18 it is
                // written as F0 FF.
                const std::size_t lOffset = (kStart + lMatchFrom) % kWindow;
                out.push_back(static_cast<std::uint8_t>(lOffset & 0xFF));
                out.push_back(static_cast<std::uint8_t>(((lOffset >> 4) & 0xF0) |
                                                        (lMatchLength - kMinMatch)));
                lPos += lMatchLength;
            } else {
                out[lFlagAt] |= static_cast<std::uint8_t>(1u << lBit);
                out.push_back(in_Bytes[lPos]);
                ++lPos;
            }
        }
    }
    return out;
}
