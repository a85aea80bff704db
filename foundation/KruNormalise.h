// Text normalisation: brings titles, names, index entries and search terms, which arrive with
// HTML markup, character references and code page 1252 typographic characters, into a
// comparable form under a 16-bit set of options.
//
// NormaliseText runs fixed stages in a fixed order, each switched by option bits:
//   markup (0x0001 Latin-1 named references, 0x0004 tags and comments then the markup
//   references &quot; &amp; &lt; &gt; &nbsp;, 0x8000 comments only, 0x0002 numeric
//   references); 0x0020 trim; 0x0100 apostrophes, hyphens, curly single quotes and dashes to
//   spaces; the character filter (0x0008 fold to ASCII, 0x0080 typographic characters to
//   ASCII, 0x0010 remove punctuation, 0x0400 punctuation to spaces); 0x0040 lower-case A to
//   Z; 0x2000 lower-case the Latin-1 capitals; then, whatever the options, line breaks become
//   spaces and the cross-reference words " qv ", " qqv " and " q v " go; 0x1000 removes all
//   spaces; 0x4000 collapses runs of spaces. 0x0200 and 0x0800 have no effect.
//
// A unit above 255 (from a numeric reference such as "&#8217;") is treated by the character
// filter as its code page 1252 character (UnitToCodePage1252), so a right quotation mark
// folds like byte 146.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

// The option bits by name, so that callers build sets from named pieces. 0x8000 (remove
// comments only, when 0x0004 is not set) has no function and is passed as a number.
constexpr std::uint16_t NormFlag0001() {
    return 0x0001;
}
constexpr std::uint16_t NormFlag0002() {
    return 0x0002;
}
constexpr std::uint16_t NormFlag0004() {
    return 0x0004;
}
constexpr std::uint16_t NormFlag0008() {
    return 0x0008;
}
constexpr std::uint16_t NormFlag0010() {
    return 0x0010;
}
constexpr std::uint16_t NormFlag0020() {
    return 0x0020;
}
constexpr std::uint16_t NormFlag0040() {
    return 0x0040;
}
constexpr std::uint16_t NormFlag0080() {
    return 0x0080;
}
constexpr std::uint16_t NormFlag0100() {
    return 0x0100;
}
constexpr std::uint16_t NormFlag0200() {
    return 0x0200;
}
constexpr std::uint16_t NormFlag0400() {
    return 0x0400;
}
constexpr std::uint16_t NormFlag0800() {
    return 0x0800;
}
constexpr std::uint16_t NormFlag1000() {
    return 0x1000;
}
constexpr std::uint16_t NormFlag2000() {
    return 0x2000;
}
constexpr std::uint16_t NormFlag4000() {
    return 0x4000;
}

// Normalises the text in place under the options. Options 0 still turn line breaks into
// spaces and remove the cross-reference words. Always true.
bool NormaliseText(wstring& io_Text, std::uint16_t in_wOptions);

// A copy normalised with 0x0087, then 0x0008, then 0x0050: markup gone, folded to ASCII,
// without punctuation, lower case. "The <i>Café</i>" gives "the cafe".
wstring MakeCompareKey(wstring_view in_Text);

// Whether the two texts still differ once copies of both are normalised with 0x3154 (markup
// gone, apostrophes and hyphens to spaces, no punctuation, lower case, no spaces).
bool NormalisedTextsDiffer(wstring_view in_A, wstring_view in_B);
