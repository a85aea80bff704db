// Comparisons of byte texts without regard to the case of ASCII letters (names of fields,
// tags and attributes, which are ASCII in every file the system reads).
#pragma once

#include <string_view>

namespace plat {

// The letter in lower case; every other byte unchanged.
constexpr char FoldAscii(char in_Char) {
    return in_Char >= 'A' && in_Char <= 'Z' ? static_cast<char>(in_Char - 'A' + 'a') : in_Char;
}

// Whether the zero-terminated entry is the text, without regard to ASCII case. It stops at the
// first difference without counting the entry's length first: callers ask it of every entry of
// a list, or of every field name, once or more per read.
inline bool EqualsEntryIgnoreCase(std::string_view in_Text, const char* in_pEntry) {
    std::size_t i = 0;
    for (; i < in_Text.size(); ++i) {
        if (in_pEntry[i] == '\0' || FoldAscii(in_Text[i]) != FoldAscii(in_pEntry[i])) {
            return false;
        }
    }
    return in_pEntry[i] == '\0';
}

}  // namespace plat
