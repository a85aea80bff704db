// Whether an object is a hit of a query's result table: the table (the "ID" and "COUNT" of a
// query's id or hierarchy results) holds a record whose "ID" is the object's value. The data
// sources that show only the hits of a full list or tree ask it for every object they pass.
#pragma once

#include <cstdint>

class KrdDO;
class KrdTable;

// The value of the object's own identifier (for a media-type criterion, KrdQryIDDO, its media
// type). False when it has none.
bool ResultValueOf(KrdDO& io_Object, std::uint32_t& io_lValue);
// A seek of the object's value in the table's "ID" tag; false without a table, without a value
// or when the seek fails. The table is left on the record found.
bool IsResultHit(KrdTable* io_pResults, KrdDO& io_Object);
