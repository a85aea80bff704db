// Colour names and values of HTML.
//
// A colour value is the 32-bit layout 0x00BBGGRR: red in the low byte, then green, then blue,
// the high byte 0. The names are the 147 extended colour keywords of CSS level 3 (the SVG 1.1
// keywords, "gray" and "grey" forms both), except that #6495ED is called "cornflower".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The value of "#rrggbb" (at least seven characters; each digit read without regard to case,
// a character that is no hexadecimal digit counting 0, anything after the seventh ignored) or
// of a colour name (without regard to case; a leading "lt" reads as "light" and "dk" as
// "dark": "ltGray", "DKRed"). 0 when the text is neither, which is also the value of black.
std::uint32_t ParseColour(std::string_view in_Text);

// "#rrggbb" in lower-case hexadecimal for a colour value. Returned as a value: one call never
// changes the text of another.
std::string FormatColour(std::uint32_t in_lColour);
