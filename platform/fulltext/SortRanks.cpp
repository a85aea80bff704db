#include "platform/fulltext/SortRanks.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace plat::fulltext {

namespace {

// The values of a slot as read, kept in blocks that never move, so that a value read stays
// where it was put while more are read (one text grown by copying would copy them all again,
// and again).
class ValueStore {
public:
    std::string_view Keep(std::string_view in_Value) {
        if (m_lFree < in_Value.size()) {
            const std::size_t lSize = std::max(kBlockBytes, in_Value.size());
            m_Blocks.push_back(std::make_unique_for_overwrite<char[]>(lSize));
            m_pNext = m_Blocks.back().get();
            m_lFree = lSize;
        }
        if (!in_Value.empty()) {
            std::memcpy(m_pNext, in_Value.data(), in_Value.size());
        }
        const std::string_view kept(m_pNext, in_Value.size());
        m_pNext += in_Value.size();
        m_lFree -= in_Value.size();
        return kept;
    }

private:
    static constexpr std::size_t kBlockBytes = 256 * 1024;

    std::vector<std::unique_ptr<char[]>> m_Blocks;
    char* m_pNext = nullptr;
    std::size_t m_lFree = 0;
};

// A value of the slot as read, with the sort's current digit of it.
struct ReadValue {
    std::string_view m_Value;
    Xapian::docid m_lDocument;
    std::uint64_t m_lDigit = 0;
    std::uint32_t m_lHas = 0;  // how many of the digit's bytes the value has; 9: more beyond
};

constexpr std::size_t kDigitBytes = sizeof(std::uint64_t);

// The digit of a value at a depth: its next eight bytes as a big-endian number (zeros past its
// end), and how many of them it has. Values that agree on their first in_lDepth bytes are in
// the order of their digits: at the first byte where two digits differ either both values have
// a byte, or one of them ended before it and is a prefix of the other; when the bytes agree,
// the shorter value goes first.
void TakeDigit(ReadValue& io_Value, std::size_t in_lDepth) {
    const std::string_view rest = io_Value.m_Value.substr(in_lDepth);
    std::uint64_t lDigit = 0;
    for (std::size_t i = 0; i < kDigitBytes; ++i) {
        lDigit = (lDigit << 8) | (i < rest.size() ? static_cast<unsigned char>(rest[i]) : 0u);
    }
    io_Value.m_lDigit = lDigit;
    io_Value.m_lHas = static_cast<std::uint32_t>(std::min(rest.size(), kDigitBytes + 1));
}

bool SameDigit(const ReadValue& in_A, const ReadValue& in_B) {
    return in_A.m_lDigit == in_B.m_lDigit && in_A.m_lHas == in_B.m_lHas;
}

// Sorts values that agree on their first in_lDepth bytes by the rest, eight bytes a pass (a
// radix sort from the most significant digit): each run of values whose eight bytes agree and
// that all go on is sorted again by the next eight, so that long shared beginnings (titles
// starting alike) cost passes of number comparisons rather than comparisons of whole texts.
void SortFrom(std::span<ReadValue> io_Values, std::size_t in_lDepth) {
    for (ReadValue& value : io_Values) {
        TakeDigit(value, in_lDepth);
    }
    std::sort(io_Values.begin(), io_Values.end(), [](const ReadValue& in_A, const ReadValue& in_B) {
        return in_A.m_lDigit != in_B.m_lDigit ? in_A.m_lDigit < in_B.m_lDigit
                                              : in_A.m_lHas < in_B.m_lHas;
    });
    for (std::size_t lFirst = 0, lEnd = 0; lFirst < io_Values.size(); lFirst = lEnd) {
        for (lEnd = lFirst + 1;
             lEnd < io_Values.size() && SameDigit(io_Values[lEnd], io_Values[lFirst]); ++lEnd) {
        }
        if (lEnd - lFirst > 1 && io_Values[lFirst].m_lHas > kDigitBytes) {
            SortFrom(io_Values.subspan(lFirst, lEnd - lFirst), in_lDepth + kDigitBytes);
        }
    }
}

}  // namespace

SortRanks::SortRanks(Xapian::Database in_Database) : m_Database(std::move(in_Database)) {}

const std::vector<std::uint32_t>& SortRanks::Of(Xapian::valueno in_lSlot) {
    auto found = m_Ranks.find(in_lSlot);
    if (found == m_Ranks.end()) {
        found = m_Ranks.emplace(in_lSlot, Read(in_lSlot)).first;
    }
    return found->second;
}

std::vector<std::uint32_t> SortRanks::Read(Xapian::valueno in_lSlot) const {
    ValueStore store;
    std::vector<ReadValue> values;
    values.reserve(m_Database.get_value_freq(in_lSlot));
    for (auto it = m_Database.valuestream_begin(in_lSlot);
         it != m_Database.valuestream_end(in_lSlot); ++it) {
        values.push_back({store.Keep(*it), it.get_docid()});
    }
    SortFrom(values, 0);
    std::vector<std::uint32_t> ranks(std::size_t{m_Database.get_lastdocid()} + 1, 0);
    std::uint32_t lRank = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i == 0 || values[i].m_Value != values[i - 1].m_Value) {
            ++lRank;
        }
        ranks[values[i].m_lDocument] = lRank;
    }
    return ranks;
}

}  // namespace plat::fulltext
