// Character references of HTML: the named references of HTML 4 (and "apos") and the numeric
// forms, decoded to Unicode as a browser decodes them, so that every form of a character gives
// one result ("&mdash;", "&#8212;", "&#x2014;" and "&#151;" are all U+2014).
#pragma once

#include <cstddef>
#include <string_view>

namespace plat::html {

// The longest reference name.
inline constexpr std::size_t kLongestEntityName = 8;

// The code point of the named reference (the name without "&" and ";", case counts), or 0
// when HTML has no reference of that name.
char32_t NamedEntity(std::string_view in_Name);

// The code point of a numeric reference's value: the code page 1252 meaning of 0x80 to 0x9F
// (as HTML reads those numbers), the value itself otherwise; U+FFFD for 0, a surrogate or a
// value beyond U+10FFFF.
char32_t NumericEntity(unsigned long long in_lValue);

}  // namespace plat::html
