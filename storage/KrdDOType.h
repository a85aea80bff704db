// The data-object type: the byte "DOTYPE" of the records, which the tables write for the
// records they make themselves (the briefcase's root binder, a book's media objects) and the
// data layer reads to make an object of the record (the key of KrdFactory::CreateDO). The
// numbers are shared with the stored tables: never renumber them. The data layer's users
// include the type through datamodel/KrdDOType.h.
//
// A signed 32-bit number, stored as its low byte. A record's byte may hold a number that no
// name below has (an unknown type, which the factory makes nothing of): DOTypeFromStored
// keeps it.
#pragma once

#include <cstdint>

#include "storage/KrdKindField.h"

enum class KrdDOType : std::int32_t {
    kPerRecord = 0,  // a data source's DO type: each record's DOTYPE decides
    kBook = 1,
    kBinder = 2,
    kBookShelf = 3,
    kQLMedia = 4,
    kQryHierarchical = 5,
    kQryString = 6,
    kQryID = 7,
    kQryType = 8,
    kUrlMedia = 9,
    kMediaDB = 10,
    kQLMediaUpdate = 11,
    kBookRights = 12,
    kUnused13 = 13,
    kAnnotation = 14,
    kAnnotationPacket = 15,
    kLocalUrlMedia = 16,  // a web page kept as a local copy
    kQryDate = 17,
    kQryFixed = 18,
    kSwap = 19,
    kNetworkUser = 20,
};

// The type of a record's "DOTYPE" byte.
constexpr KrdDOType DOTypeFromStored(std::uint8_t in_Stored) {
    return static_cast<KrdDOType>(in_Stored);
}

// The byte "DOTYPE" of a type: its low byte.
constexpr KrdKindByte StoredDOType(KrdDOType in_Type) {
    return KrdKindByte::Of(in_Type);
}
