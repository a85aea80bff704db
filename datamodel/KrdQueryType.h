// The query type: the byte "QRYTYPE" of a book's query fields (KrdQryTypeDO), which says how
// a field's value is searched. 1 to 4 are answered from a query table of the book (the code is
// also the table's kind for KrdFactory::CreateQryTable); 5 to 8 from the full-text
// collection. The numbers are stored in the books' tables: never renumber them.
//
// A signed 32-bit number, stored as its low byte; a record may hold a number that no name
// below has (QueryTypeFromStored keeps it: such a field is searched by no clause).
#pragma once

#include <cstdint>

#include "storage/KrdKindField.h"

enum class KrdQueryType : std::int32_t {
    kNone = 0,         // no type: a blank field
    kKeyword = 1,      // a word of a string list ("KEYWORD")
    kSubject = 2,      // a node of a hierarchy ("SUBJECT")
    kIdentifiers = 3,  // a media type number in an identifier list
    kMedia = 4,        // a media type number in a fast identifier list
    kTitle = 5,        // a word search in the name zone ("TITLE")
    kText = 6,         // a word search of the whole text ("TEXT")
    kDate = 7,         // a date or date range
    kFixed = 8,        // the criterion's value as one token

    // The query types served from a query table of the book.
    kFirstWithTable = kKeyword,
    kLastWithTable = kMedia,
};

// The type of a record's "QRYTYPE" byte.
constexpr KrdQueryType QueryTypeFromStored(std::uint8_t in_Stored) {
    return static_cast<KrdQueryType>(in_Stored);
}

// The byte "QRYTYPE" of a type: its low byte.
constexpr KrdKindByte StoredQueryType(KrdQueryType in_Type) {
    return KrdKindByte::Of(in_Type);
}
