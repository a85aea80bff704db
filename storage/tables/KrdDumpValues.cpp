/*
 * Turns single fields of a table's current record into 8-bit text for the dumps. Each function
 * sets a zero or empty value, lets the table overwrite it, then formats and narrows the result, so
 * the preset stands when a read fails. Both byte forms read through Byte and both 16-bit forms
 * through ShortOf.
 */
#include "storage/tables/KrdDumpValues.h"

#include <cstdint>

#include "foundation/KruText.h"
#include "storage/KrdTable.h"

namespace dump {

namespace {

std::uint16_t ShortOf(KrdTable& io_Table, const char* in_pField) {
    std::int16_t sValue = 0;
    io_Table.GetInt16(in_pField, sValue);
    // The table reads a signed number: stored FF FF arrives as -1 and becomes 65535 here.
    return static_cast<std::uint16_t>(sValue);
}

}  // namespace

std::uint8_t Byte(KrdTable& io_Table, const char* in_pField) {
    char cValue = 0;
    io_Table.GetChar(in_pField, cValue);
    // Where char is signed, byte FF would otherwise widen to -1 instead of 255.
    return static_cast<std::uint8_t>(cValue);
}

std::string PaddedNumber(KrdTable& io_Table, const char* in_pField) {
    std::uint32_t lValue = 0;
    io_Table.GetUInt32(in_pField, lValue);
    wstring text;
    FormatULong(text, lValue, true);
    return NarrowText(text);
}

std::string HexByte(KrdTable& io_Table, const char* in_pField) {
    wstring text;
    FormatHexByte(text, Byte(io_Table, in_pField));
    return NarrowText(text);
}

std::string PlainByte(KrdTable& io_Table, const char* in_pField) {
    wstring text;
    FormatByte3(text, Byte(io_Table, in_pField), false);
    return NarrowText(text);
}

std::string PaddedShort(KrdTable& io_Table, const char* in_pField) {
    wstring text;
    FormatUnsigned5(text, ShortOf(io_Table, in_pField), true);
    return NarrowText(text);
}

std::string PlainShort(KrdTable& io_Table, const char* in_pField) {
    wstring text;
    FormatUShort4(text, ShortOf(io_Table, in_pField), false);
    return NarrowText(text);
}

std::string Text(KrdTable& io_Table, const char* in_pField) {
    wstring value;
    io_Table.GetString(in_pField, value);
    return NarrowText(value);
}

}  // namespace dump
