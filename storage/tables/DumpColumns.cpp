/*
 * Reads one field of the current record with the table's typed getter, formats it as wide text and
 * narrows that to the 8-bit text of a dump column.
 */
#include "storage/tables/DumpColumns.h"

#include "foundation/KruText.h"
#include "storage/KrdTable.h"

namespace dump_columns {

namespace {

std::uint8_t ByteValue(KrdTable& io_Table, const char* in_pField) {
    char cValue = 0;
    io_Table.GetChar(in_pField, cValue);
    // Where char is signed, the byte 0xE9 would go on as -23; the cast makes it 233.
    return static_cast<std::uint8_t>(cValue);
}

}  // namespace

std::string Text(KrdTable& io_Table, const char* in_pField) {
    wstring value;
    io_Table.GetString(in_pField, value);
    return NarrowText(value);
}

std::string Padded32(KrdTable& io_Table, const char* in_pField) {
    std::uint32_t lValue = 0;
    io_Table.GetUInt32(in_pField, lValue);
    wstring text;
    FormatULong(text, lValue, true);
    return NarrowText(text);
}

std::string Byte(KrdTable& io_Table, const char* in_pField) {
    wstring text;
    FormatByte3(text, ByteValue(io_Table, in_pField), false);
    return NarrowText(text);
}

std::string HexByte(KrdTable& io_Table, const char* in_pField) {
    wstring text;
    FormatHexByte(text, ByteValue(io_Table, in_pField));
    return NarrowText(text);
}

std::string HexByteOr(KrdTable& io_Table, const char* in_pField, const char* in_pMissing) {
    // Asked first, because a missing field would otherwise read as zero and look like a real 00.
    return io_Table.HasField(in_pField) ? HexByte(io_Table, in_pField) : in_pMissing;
}

}  // namespace dump_columns
