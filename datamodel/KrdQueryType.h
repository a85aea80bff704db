// The query type numbers: the byte "QRYTYPE" of a book's query fields (KrdQryTypeDO), which
// says how a field's value is searched. 1 to 4 are answered from a query table of the book (the
// code is also the table's kind for KrdFactory::CreateQryTable); 5 to 8 from the full-text
// collection. The numbers are stored in the books' tables: never renumber them.
#pragma once

struct KrdQueryType {
    static constexpr int kKeyword = 1;      // a word of a string list ("KEYWORD")
    static constexpr int kSubject = 2;      // a node of a hierarchy ("SUBJECT")
    static constexpr int kIdentifiers = 3;  // a media type number in an identifier list
    static constexpr int kMedia = 4;        // a media type number in a fast identifier list
    static constexpr int kTitle = 5;        // a word search in the name zone ("TITLE")
    static constexpr int kText = 6;         // a word search of the whole text ("TEXT")
    static constexpr int kDate = 7;         // a date or date range
    static constexpr int kFixed = 8;        // the criterion's value as one token

    // The query types served from a query table of the book.
    static constexpr int kFirstWithTable = kKeyword;
    static constexpr int kLastWithTable = kMedia;
};
