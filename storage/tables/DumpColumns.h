// The values of a table's current record as the columns of its text dump: 8-bit texts, each
// in the one form every table class writes for that kind of field. A field the table lacks
// (or a closed table) reads as an empty text or a zero.
#pragma once

#include <string>

class KrdTable;

namespace dump_columns {

// A character field's text with its trailing blanks removed, or a memo's expanded text,
// narrowed to 8-bit.
std::string Text(KrdTable& io_Table, const char* in_pField);
// A 32-bit number field as ten zero-padded decimal digits.
std::string Padded32(KrdTable& io_Table, const char* in_pField);
// A byte field as plain decimal.
std::string Byte(KrdTable& io_Table, const char* in_pField);
// A byte field as two lower-case hexadecimal digits.
std::string HexByte(KrdTable& io_Table, const char* in_pField);
// HexByte of a field that older files of the table lack; the given text when it is missing.
std::string HexByteOr(KrdTable& io_Table, const char* in_pField, const char* in_pMissing);

}  // namespace dump_columns
