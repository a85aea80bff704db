// The numbers by which the data layer names its classes: the data-object type (the byte
// "DOTYPE" of the records and the key of KrdFactory::CreateDO, kept with the tables that write
// it), the identifier kind (the key of KrdFactory::CreateDOID) and the data-source types that
// the objects name for their children. The numbers are shared with the stored tables: never
// renumber them.
#pragma once

#include "storage/KrdDOType.h"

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
