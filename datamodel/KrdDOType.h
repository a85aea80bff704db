// The numbers by which the data layer names its classes: the data-object type (the byte
// "DOTYPE" of the records and the key of KrdFactory::CreateDO), the identifier kind (the key
// of KrdFactory::CreateDOID) and the data-source types that the objects name for their
// children. The numbers are shared with the stored tables: never renumber them.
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

struct KrdDOIDType {
    static constexpr unsigned kBookID = 1;
    static constexpr unsigned kBinderID = 2;
    static constexpr unsigned kBookShelfID = 3;
    static constexpr unsigned kLocalMOID = 4;
    static constexpr unsigned kDOID = 5;
};

// The data-source type numbers: the key by which the data-source factories (the library, a
// book, the bookcase and the briefcase) make their sources, and the number each data object
// names for its children's list. The library serves or hands on every one of them; numbers 6
// and 25 and above are served by nobody.
struct KrdDSType {
    static constexpr int kNone = 0;              // the creator has no number
    static constexpr int kBookList = 1;          // the library's books, as records
    static constexpr int kBookcase = 2;          // the bookcase tree of shelves and book entries
    static constexpr int kQuery = 3;             // a book's search hits
    static constexpr int kQueryFields = 4;       // the query fields of a book's template set
    static constexpr int kBookTree = 5;          // a book's tree of articles and media
    static constexpr int kBriefcase = 7;         // the briefcase tree of binders and references
    static constexpr int kSequential = 8;        // a list read in record order (made directly)
    static constexpr int kBookRoots = 9;         // the library's books as the roots of their trees
    static constexpr int kNoChildren = 10;       // no factory source: an object without children
    static constexpr int kQueryResult = 11;      // the values of one query field, by query type
    static constexpr int kMediaUses = 12;        // the tree records of one media-database record
    static constexpr int kBookTreeByName = 13;   // a book's tree records in name order
    static constexpr int kPurchaseRecords = 14;  // the library's purchase records
    static constexpr int kAnnotations = 15;      // a book's annotations, by article
    static constexpr int kPacketAnnotations = 16;   // the annotations of one packet
    static constexpr int kArticleAnnotations = 17;  // the annotations of one article
    static constexpr int kAnnotationPackets = 18;   // a book's annotation packets
    static constexpr int kAnnotatedTree = 19;       // a book's tree with each item's annotations
    static constexpr int kPacketInfo = 20;          // the exported annotation packet information
    static constexpr int kBinderImports = 21;       // the briefcase's frozen pages
    static constexpr int kBinderUrls = 22;          // the briefcase's web-page references
    static constexpr int kBriefcaseHits = 23;  // the briefcase's search hits, outside the books
    static constexpr int kNetworkUsers = 24;
};
