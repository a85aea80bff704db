// The shelf type numbers: the byte "SHELFTYP" of a bookcase shelf (KrdBookShelfDO). A shelf the
// user makes is of type 1; the bookcase keeps one default shelf (4), which the shelf lists hide,
// and the special shelves whose books the engines list (2 and 3). The numbers are stored in the
// bookcase table: never renumber them.
#pragma once

struct KrdShelfType {
    static constexpr int kUser = 1;            // a shelf the user made; a new shelf's type
    static constexpr int kUnshelvedBooks = 2;  // the shelf of the books on no other shelf
    static constexpr int kListedBooks = 3;     // the shelf of the listed books
    static constexpr int kDefault = 4;         // the shelf the bookcase always keeps
};
