// The one-byte fields of view-data and media records ("FORMAT", "LOCATION", ...) read as small
// numbers.
#pragma once

#include <cstdint>

#include "storage/KrdMediaType.h"
#include "storage/KrdTable.h"

// The field of the current record as a number from 0 to 255; 0 when it does not read.
inline int ReadByteField(KrdTable& io_Table, const char* in_pField) {
    char cValue = 0;
    if (io_Table.GetChar(in_pField, cValue) != 0) {
        return 0;
    }
    return static_cast<std::uint8_t>(cValue);
}

// The field of the current record into io_Value; false, io_Value unchanged, when it does not
// read.
inline bool ReadByte(KrdTable& io_Table, const char* in_pField, std::uint8_t& io_Value) {
    char cValue = 0;
    if (io_Table.GetChar(in_pField, cValue) != 0) {
        return false;
    }
    io_Value = static_cast<std::uint8_t>(cValue);
    return true;
}

// The media type of the current record ("MEDIATYP"); KrdMediaType::kUndefined when it does
// not read.
inline KrdMediaType ReadMediaTypeField(KrdTable& io_Table) {
    return MediaTypeFromStored(static_cast<std::uint8_t>(ReadByteField(io_Table, "MEDIATYP")));
}
