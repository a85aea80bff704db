// KreHeldBook: whether the library holds a book as an install leaves it, read from the
// library's tables themselves, not taken from what the install's steps answered.
//
// A step can answer success while its write never reached the table (an edit of a navigator
// whose table refused it, a table kept open read-only), and a step can fail after its write
// was made. The install counts a book as installed only when, after its steps:
// - the library table has the book's row (its ISBN, not marked removed);
// - the book's own tables (its library entry and attributes, and its tree where the book has
//   one) open;
// - when the book names a shelf (KrdBookDO::GetBookShelf), the bookcase has an entry of the
//   book (its BOOKID) whose parent is that shelf.
// Each check answers success or the failure that names the table and what it lacks (or why it
// does not open). Every table is opened on its own for the look and closed again.
#pragma once

#include "platform/Status.h"

class KrdBookDO;
class KrdLibrary;

// The first two checks: the book's row and its own tables.
plat::Status CheckBookRegistered(KrdLibrary& io_Library, KrdBookDO& io_Book);
// The last check: success for a book that names no shelf.
plat::Status CheckBookShelved(KrdLibrary& io_Library, KrdBookDO& io_Book);
