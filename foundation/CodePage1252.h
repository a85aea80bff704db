// Fixed facts about code page 1252, the character set of all text of the data layer.
//
// Every classification here is a fixed table: the answers never depend on the machine's
// locale, so a text sorts, splits and parses the same way on every machine.
#pragma once

#include <cstdint>

// The code page 1252 byte for a wide-string unit. Units 0 to 255 are their own byte. A unit
// above 255 is a Unicode character (it comes from a decoded numeric character reference):
// the 27 characters that code page 1252 places at 128 to 159 (the euro sign, curly quotes,
// dashes, ...) map to their byte; any other answers '?' (63), never a control byte.
std::uint8_t UnitToCodePage1252(char16_t in_wUnit);

// True for '0' to '9' only.
bool IsDecimalDigitUnit(char16_t in_wUnit);

// True for A to Z, a to z and the letters of code page 1252 from 128 to 255 (138, 140, 142,
// 154, 156, 158, 159, 170, 181, 186, 192 to 214, 216 to 246, 248 to 255). A unit above 255
// is classified by its code page 1252 byte.
bool IsLetterUnit(char16_t in_wUnit);

// IsLetterUnit or IsDecimalDigitUnit.
bool IsLetterOrDigitUnit(char16_t in_wUnit);
