#include "storage/tables/KrdDumpColumns.h"

#include "foundation/KruText.h"
#include "storage/KrdTable.h"

std::string DumpText(KrdTable& io_Table, const char* in_pField) {
    wstring value;
    // A failed read leaves the default: the dump shows an empty or zero value.
    static_cast<void>(io_Table.GetString(in_pField, value));
    return NarrowText(value);
}

std::string DumpULong(KrdTable& io_Table, const char* in_pField) {
    std::uint32_t lValue = 0;
    // A failed read leaves the default: the dump shows an empty or zero value.
    static_cast<void>(io_Table.GetUInt32(in_pField, lValue));
    wstring text;
    FormatULong(text, lValue, true);
    return NarrowText(text);
}

std::string DumpPlainULong(KrdTable& io_Table, const char* in_pField) {
    std::uint32_t lValue = 0;
    // A failed read leaves the default: the dump shows an empty or zero value.
    static_cast<void>(io_Table.GetUInt32(in_pField, lValue));
    return std::to_string(lValue);
}

std::string DumpUnsigned5(KrdTable& io_Table, const char* in_pField) {
    std::int16_t sValue = 0;
    // A failed read leaves the default: the dump shows an empty or zero value.
    static_cast<void>(io_Table.GetInt16(in_pField, sValue));
    wstring text;
    FormatUnsigned5(text, static_cast<std::uint16_t>(sValue), true);
    return NarrowText(text);
}

std::string DumpHexByte(KrdTable& io_Table, const char* in_pField) {
    wstring text;
    FormatHexByte(text, DumpByteValue(io_Table, in_pField));
    return NarrowText(text);
}

std::uint8_t DumpByteValue(KrdTable& io_Table, const char* in_pField) {
    char cValue = 0;
    // A failed read leaves the default: the dump shows an empty or zero value.
    static_cast<void>(io_Table.GetChar(in_pField, cValue));
    return static_cast<std::uint8_t>(cValue);
}

std::string DumpHexByteOr(KrdTable& io_Table, const char* in_pField, const char* in_pMissing) {
    return io_Table.HasField(in_pField) ? DumpHexByte(io_Table, in_pField) : in_pMissing;
}
