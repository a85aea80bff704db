// The shelf type: the byte "SHELFTYP" of a bookcase shelf (KrdBookShelfDO). A shelf the user
// makes is of type 1; the bookcase keeps one default shelf (4), which the shelf lists hide,
// and the special shelves whose books the engines list (2 and 3). The numbers are stored in
// the bookcase table: never renumber them.
//
// A signed 32-bit number, stored as its low byte; a record may hold a number that no name
// below has (ShelfTypeFromStored keeps it: such a shelf sorts after the named ones).
#pragma once

#include <cstdint>

#include "storage/KrdKindField.h"

enum class KrdShelfType : std::int32_t {
    kNone = 0,            // a record without a shelf type
    kUser = 1,            // a shelf the user made; a new shelf's type
    kUnshelvedBooks = 2,  // the shelf of the books on no other shelf
    kListedBooks = 3,     // the shelf of the listed books
    kDefault = 4,         // the shelf the bookcase always keeps
};

// The type of a record's "SHELFTYP" byte.
constexpr KrdShelfType ShelfTypeFromStored(std::uint8_t in_Stored) {
    return static_cast<KrdShelfType>(in_Stored);
}

// The byte "SHELFTYP" of a type: its low byte.
constexpr KrdKindByte StoredShelfType(KrdShelfType in_Type) {
    return KrdKindByte::Of(in_Type);
}
