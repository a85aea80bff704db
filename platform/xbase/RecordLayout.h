// The layout of one record of a data file, shared by the data-file code and the index code:
// the index evaluates its key expressions over a record's bytes through this layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::xbase {

struct FieldLayout {
    std::string m_Name;           // upper-case, at most 10 characters
    char m_cType = 'C';           // C, M, N, D, L, B, G, ...
    std::uint32_t m_lOffset = 0;  // from the start of the record; byte 0 is the deletion flag
    std::uint16_t m_sLength = 0;  // bytes in the record
    std::uint8_t m_Decimals = 0;
};

struct RecordLayout {
    std::vector<FieldLayout> m_Fields;
    std::uint32_t m_lRecordLength = 0;  // deletion flag included

    // The field of that name, compared without regard to ASCII case; null when there is none.
    const FieldLayout* Find(std::string_view in_Name) const;
    // Whether the layout has the field of type '0' in which Visual FoxPro keeps which fields
    // of a record are null (_NullFlags).
    bool HasNullFlags() const;
};

// A record's deletion flag byte: '*' marks a deleted record, ' ' a live one.
inline constexpr std::uint8_t kDeletedFlag = '*';
inline constexpr std::uint8_t kLiveFlag = ' ';

}  // namespace plat::xbase
