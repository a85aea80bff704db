// The data-object type numbers: the byte "DOTYPE" of the records, which the tables write for
// the records they make themselves (the briefcase's root binder, a book's media objects) and
// the data layer reads to make an object of the record (the key of KrdFactory::CreateDO). The
// numbers are shared with the stored tables: never renumber them. The data layer's users
// include them through datamodel/KrdDOType.h.
#pragma once

struct KrdDOType {
    static constexpr int kPerRecord = 0;  // a data source's DO type: each record's DOTYPE decides
    static constexpr int kBook = 1;
    static constexpr int kBinder = 2;
    static constexpr int kBookShelf = 3;
    static constexpr int kQLMedia = 4;
    static constexpr int kQryHierarchical = 5;
    static constexpr int kQryString = 6;
    static constexpr int kQryID = 7;
    static constexpr int kQryType = 8;
    static constexpr int kUrlMedia = 9;
    static constexpr int kMediaDB = 10;
    static constexpr int kQLMediaUpdate = 11;
    static constexpr int kBookRights = 12;
    static constexpr int kUnused13 = 13;
    static constexpr int kAnnotation = 14;
    static constexpr int kAnnotationPacket = 15;
    static constexpr int kLocalUrlMedia = 16;  // a web page kept as a local copy
    static constexpr int kQryDate = 17;
    static constexpr int kQryFixed = 18;
    static constexpr int kSwap = 19;
    static constexpr int kNetworkUser = 20;
};
