// The ASCII case and blank rules the freeze's cleaning reads markup and styles by: browsers
// fold only A-Z in tag, attribute and property names, and take only these five characters as
// the blanks between tokens.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

inline char FreezeLowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string FreezeLowerText(std::string_view in_Text) {
    std::string lower(in_Text);
    std::transform(lower.begin(), lower.end(), lower.begin(), FreezeLowerChar);
    return lower;
}

inline bool IsFreezeBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
