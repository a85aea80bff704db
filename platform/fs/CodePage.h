// Code page 1252 at the host boundary, and the letter case of code page 1252 names.
//
// The system's names are 8-bit code page 1252; the host's names are UTF-8. The conversion is a
// bijection between the 256 byte values and 256 Unicode characters: the five bytes that code
// page 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters
// of the same number, as the Windows converter maps them. So every byte string round-trips
// through UTF-8 unchanged, and a UTF-8 name holding any other character (or malformed UTF-8)
// has no code page 1252 form: the conversion reports it instead of guessing.
#pragma once

#include <string>
#include <string_view>

namespace plat::fs {

// Code page 1252 bytes -> UTF-8. Never fails.
std::string Cp1252ToUtf8(std::string_view in_Text);

// UTF-8 -> code page 1252. False (and io_Out unspecified) when the text is not well-formed
// UTF-8 or holds a character outside the code page.
bool Utf8ToCp1252(std::string_view in_Text, std::string& io_Out);

// The same for text a person typed or pasted (a word to search for): the text is composed
// first (ComposeCharacters, Composition.h), so that a letter given with its accent apart ("e"
// and U+0301) is the code page's one letter.
bool ComposedUtf8ToCp1252(std::string_view in_Text, std::string& io_Out);

// UTF-8 -> code page 1252 for text that may hold anything (a saved web page): each character
// outside the code page, and each byte of malformed UTF-8, becomes in_Replacement.
std::string Utf8ToCp1252Lossy(std::string_view in_Text, char in_Replacement);

// The code page 1252 byte of one Unicode character, or -1 when the code page has none. The
// five undefined bytes stand for the control characters of the same number.
int UnicodeToCp1252(char32_t in_Char);

// Appends one Unicode character to UTF-8 text.
void AppendUtf8(char32_t in_Char, std::string& io_Out);

// The lower-case form of one code page 1252 character: A-Z, the accented capitals 0xC0-0xDE
// (not 0xD7, the multiplication sign), and 0x8A, 0x8C, 0x8E, 0x9F (S/OE/Z with caron, Y with
// diaeresis). Every other byte is its own lower case.
unsigned char FoldCase(unsigned char in_Char);

// The lower-case form of a whole name.
std::string FoldCase(std::string_view in_Text);

// Equality without regard to letter case, by FoldCase.
bool EqualsNoCase(std::string_view in_A, std::string_view in_B);

// The form of a host name (UTF-8) by which names equal without regard to case are found: each
// character that code page 1252 has is folded as FoldCase folds it, every other character and
// every byte of malformed UTF-8 stays as it is. Two names with code page 1252 forms fold alike
// exactly when EqualsNoCase holds for those forms; a name without one never folds like a name
// with one.
void FoldHostName(std::string_view in_Name, std::string& io_Folded);

// A total order without regard to letter case; names equal without regard to case are ordered
// by their bytes, so the order is stable for any set of names. Negative, 0 or positive.
int CompareNoCase(std::string_view in_A, std::string_view in_B);

}  // namespace plat::fs
