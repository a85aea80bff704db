// Indexing a whole book: every media item of the book's tree, in the order of the tree table,
// becomes one document of the book's full-text collection, except the items placed inside
// another item's page (placement 4, embedded, and 5), which are found through that page.
#pragma once

#include <string>
#include <vector>

#include "platform/Status.h"

class KrdBook;
class KrdQryControlVerity;

// The placements whose items are not documents of their own.
inline constexpr unsigned kEmbeddedPlacement = 4;
inline constexpr unsigned kSecondMediumPlacement = 5;

// The document keys (KrdQryControlVerity::MakeDocumentKey) of the book's items that are
// documents, in tree-table order; empty when the book has no tree table. A tree table that
// cannot be opened or read to its end gives the keys read so far, and its cause (the table
// and why) in *io_pCause when one is given; success leaves *io_pCause as it was.
std::vector<std::string> BookItemKeys(KrdBook* in_pBook, plat::Status* io_pCause = nullptr);

// Indexes the book's items into its collection through the control (its gateway reads each
// item), opening the collection, or creating it when its folder is missing, then commits.
// Documents already there under the same keys are replaced. False, the reason kept as the
// control's last failure, when the collection cannot be opened, the book's tree table cannot
// be read (nothing is submitted) or a submission fails.
bool IndexBookItems(KrdQryControlVerity& io_Control, KrdBook* in_pBook);
