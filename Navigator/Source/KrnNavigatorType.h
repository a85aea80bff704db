// KrnNavigatorType: the navigator type numbers, 0 to 36. A navigator is made with one
// (KrnDONav's constructor); its node creator (KrnNodeCreator) takes it and, through the row of
// the traits table (KrnNavigatorTraits.h), decides by it where the objects come from and how
// the tree is built. The numbers are shared with the engines and the stored settings: never
// renumber them. The comment of each names what a navigator of the type lists.
#pragma once

struct KrnNavigatorType {
    static constexpr int kBookContentsExpanding = 0;  // a book's contents, expanded as walked
    static constexpr int kBookContents = 1;           // a book's contents
    static constexpr int kBookUpdates = 2;            // a book's contents as media-update objects
    static constexpr int kQueryResults = 3;           // a search's hits, book by book
    static constexpr int kMergedResults = 4;          // a search's hits merged into one list
    static constexpr int kBookResults = 5;            // a search's hits under their books
    static constexpr int kAllBookResults = 6;         // a search's hits of every book, merged
    static constexpr int kQueryTypeResults = 7;       // the results of a query-type object
    static constexpr int kShelves = 8;                // the bookcase, every shelf
    static constexpr int kUserShelves = 9;            // the bookcase, the user's shelves only
    static constexpr int kBinders = 10;               // the briefcase's binders
    static constexpr int kBinderAnnotations = 11;     // a binder's items with their annotations
    static constexpr int kSearchCriteria = 12;
    static constexpr int kQueryFieldValues = 13;  // the values of a query field
    static constexpr int kActiveBooks = 14;       // the open books (stored status 0)
    static constexpr int kHistoryList = 15;
    static constexpr int kLibraryBooks = 16;    // every book of the library
    static constexpr int kAnnotatedBooks = 17;  // loaded books with annotations
    static constexpr int kPacketBooks = 18;     // loaded books with annotation packets
    static constexpr int kUnlistedBooks = 19;   // the books, outside the change lists
    static constexpr int kLinkedMedia = 20;     // the objects linked to a media root
    static constexpr int kRelatedMedia = 21;    // the objects related to a media root
    static constexpr int kMediaChain = 22;      // the chain from a book's top to a medium
    static constexpr int kPurchaseRecords = 23;
    static constexpr int kBookAnnotations = 24;     // a book's annotations
    static constexpr int kBookPackets = 25;         // a book's annotation packets
    static constexpr int kObjectChildren = 26;      // an annotation object's own children
    static constexpr int kArticleAnnotations = 27;  // the annotations of one article
    static constexpr int kDefaultPacketNotes = 28;  // an article's notes of the user's packet
    static constexpr int kAnnotationPackets = 29;
    static constexpr int kPacketInfo = 30;  // the exported annotation packet information
    static constexpr int kBookContentsWithAnnotations = 31;
    static constexpr int kMediaItems = 32;  // the media items of a book
    static constexpr int kBriefcaseHits = 33;
    static constexpr int kBinderImports = 34;  // the briefcase's frozen pages
    static constexpr int kBinderUrls = 35;     // the briefcase's web-page references
    static constexpr int kNetworkUsers = 36;
    static constexpr int kLast = 36;
};
