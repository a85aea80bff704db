// The common base of every scanner and parser of the HTML toolkit, and the small string
// functions they share.
//
// HTML inside the toolkit is 8-bit text: one code page 1252 character per byte, held in a
// std::string. Wide strings (foundation/WideString.h) hold the same character numbers one per
// 16-bit unit; NarrowToWide and WideToNarrowString convert between the two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/WideString.h"

// Base of the scanners and parsers. It has no data; its one virtual operation is the
// destructor, so that a scanner or parser may be deleted through it.
class KruParseUtils {
public:
    KruParseUtils() = default;
    virtual ~KruParseUtils();

protected:
    KruParseUtils(const KruParseUtils&) = default;
    KruParseUtils& operator=(const KruParseUtils&) = default;
};

// The four blank characters of all HTML scanning: space, tab, line feed, carriage return.
// Nothing else (not a form feed, not a no-break space) is blank.
constexpr bool IsHTMLBlank(char in_Char) {
    return in_Char == ' ' || in_Char == '\t' || in_Char == '\n' || in_Char == '\r';
}
constexpr bool IsHTMLBlank(char16_t in_wChar) {
    return in_wChar == u' ' || in_wChar == u'\t' || in_wChar == u'\n' || in_wChar == u'\r';
}

// True when the two texts are equal once A to Z are folded to a to z (the C library's
// case-insensitive comparison in the "C" locale: no other character is folded).
bool EqualsIgnoreCase(std::string_view in_A, std::string_view in_B);

// The same for two wide texts, compared after both are lower-cased with ToLowerText.
bool WideEqualsIgnoreCase(wstring_view in_A, wstring_view in_B);

// True when in_Text equals, without regard to case, one entry of in_pList: an array of
// zero-terminated texts ended by a null entry. A null list holds nothing.
bool IsInList(std::string_view in_Text, const char* const* in_pList);

// As IsInList; io_lIndex receives the index of the first equal entry (untouched when none).
bool IndexInList(std::string_view in_Text, const char* const* in_pList, int& io_lIndex);

// The decimal text of a number ("-12", "0"). Returned as a value, so one call never changes
// the text of another.
std::string NumberText(long in_lValue);

// Widening: each byte becomes the unit of the same number.
wstring NarrowToWide(std::string_view in_Text);

// Narrowing: each unit becomes its code page 1252 byte (units above 255 that have none
// become '?').
std::string WideToNarrowString(wstring_view in_Text);
