// An identity field (ID, BOOKID, PARENTID, ...) of a data object's record, read so that a field
// the table cannot read is never taken as 0.
#pragma once

#include <cstdint>

#include "storage/KrdTable.h"

// The field read into io_lValue. False only when the table holds the field and could not read
// it (the table keeps the cause): an object read on would take another record's identity. A
// table without the field leaves io_lValue as it was.
inline bool ReadIdentity(KrdTable& io_Table, const char* in_pField, std::uint32_t& io_lValue) {
    return io_Table.GetUInt32(in_pField, io_lValue) == 0 || !io_Table.HasField(in_pField);
}
