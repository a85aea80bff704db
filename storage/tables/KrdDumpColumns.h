// The values of a record as the text dumps write them, each as 8-bit text ready for the
// stream: texts as stored (trailing blanks of character fields removed, memos expanded),
// 32-bit numbers in ten zero-padded decimal digits, 16-bit numbers in five, bytes in two
// lower-case hexadecimal digits. A field the table lacks gives the empty text or 0's form.
#pragma once

#include <cstdint>
#include <string>

class KrdTable;

std::string DumpText(KrdTable& io_Table, const char* in_pField);
std::string DumpULong(KrdTable& io_Table, const char* in_pField);
// A 32-bit number in plain decimal, without padding.
std::string DumpPlainULong(KrdTable& io_Table, const char* in_pField);
std::string DumpUnsigned5(KrdTable& io_Table, const char* in_pField);
std::string DumpHexByte(KrdTable& io_Table, const char* in_pField);
// The value of a byte field, for the dumps that write a code's word (0 when the table lacks
// the field).
std::uint8_t DumpByteValue(KrdTable& io_Table, const char* in_pField);
// DumpHexByte of a field that older files of the table lack; the given text when it is
// missing.
std::string DumpHexByteOr(KrdTable& io_Table, const char* in_pField, const char* in_pMissing);
