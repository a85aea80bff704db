// The numbers by which the data layer names its classes: the data-object type (the byte
// "DOTYPE" of the records and the key of KrdFactory::CreateDO), the identifier kind (the key
// of KrdFactory::CreateDOID) and the data-source types that the objects name for their
// children. The numbers are shared with the stored tables: never renumber them.
#pragma once

struct KrdDOType {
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

struct KrdDOIDType {
    static constexpr unsigned kBookID = 1;
    static constexpr unsigned kBinderID = 2;
    static constexpr unsigned kBookShelfID = 3;
    static constexpr unsigned kLocalMOID = 4;
    static constexpr unsigned kDOID = 5;
};

// Data-source types that the objects of this layer name for their children. The full table of
// types, and the sources the factories make for them, belong to the library.
struct KrdDSType {
    static constexpr int kNone = 0;
    static constexpr int kBookList = 1;  // the library's books
    static constexpr int kBookcase = 2;
    static constexpr int kQuery = 3;  // the hits of a search in one book
    static constexpr int kBookTree = 5;
    static constexpr int kBriefcase = 7;
    static constexpr int kSequential = 8;
    static constexpr int kBookRoots = 9;  // the library's books as the roots of their trees
    static constexpr int kChildren = 10;
    static constexpr int kQueryResult = 11;
    static constexpr int kUnderParent = 12;  // made for a parent object within a book
    static constexpr int kAnnotations = 15;  // a book's annotations, by article
    static constexpr int kPacketEntries = 16;
    static constexpr int kAnnotatedTree = 19;  // a book's tree with each item's annotations
    static constexpr int kLibraryLevel = 23;   // the library's own list, outside the books
    static constexpr int kNetworkUsers = 24;
};
