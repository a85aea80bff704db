// The values of the current record as the table classes write them in their text dumps.
// Each reads one field of the table's current record and answers its text in 8-bit form; a
// field that cannot be read gives the form of 0 (or the empty text).
#pragma once

#include <string>

class KrdTable;

namespace dump {

// A 32-bit number as ten zero-padded decimal digits ("%010lu").
std::string PaddedNumber(KrdTable& io_Table, const char* in_pField);
// A byte as two lower-case hexadecimal digits ("%02x").
std::string HexByte(KrdTable& io_Table, const char* in_pField);
// A byte in plain decimal.
std::string PlainByte(KrdTable& io_Table, const char* in_pField);
// A 16-bit number as five zero-padded decimal digits ("%05u").
std::string PaddedShort(KrdTable& io_Table, const char* in_pField);
// A 16-bit number in plain decimal.
std::string PlainShort(KrdTable& io_Table, const char* in_pField);
// A text or memo field as stored (trailing blanks of a character field removed).
std::string Text(KrdTable& io_Table, const char* in_pField);
// A byte field's value.
std::uint8_t Byte(KrdTable& io_Table, const char* in_pField);

}  // namespace dump
