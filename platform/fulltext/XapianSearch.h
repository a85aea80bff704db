// The searches of the kit library (FullText.h, Searching). Internal to the kit: it names
// Xapian types.
#pragma once

#include <xapian.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/fulltext/FullText.h"
#include "platform/fulltext/SortRanks.h"

namespace plat::fulltext {

// The key of a document of the database (its data). in_bKnown: the document is known to exist
// (a hit of a search of this database), so the engine's own check, a lookup in another table,
// is left out; otherwise an unknown document answers NotFound.
Result<std::string> ReadDocumentKey(const Xapian::Database& in_Database, std::uint32_t in_lDocument,
                                    bool in_bKnown = false);
// A short field ("TITLE", "MEDIA") of a document of the database, code page 1252; empty when
// the document has none. NotFound for an unknown field or document; in_bKnown as above.
Result<std::string> ReadFieldValue(const Xapian::Database& in_Database, std::uint32_t in_lDocument,
                                   std::string_view in_Field, bool in_bKnown = false);

// Starts a search over the collection's database as committed, with the collection's stemmer;
// the search keeps its own handle of the database and does its work step by step, each step
// over a bounded window of the documents. in_pRanks: the sort ranks of that same state of the
// database, shared by its searches (the search keeps it).
Result<std::unique_ptr<Search>> StartSearch(const Xapian::Database& in_Database,
                                            std::shared_ptr<SortRanks> in_pRanks,
                                            const Xapian::Stem& in_Stem,
                                            const SearchRequest& in_Request);

}  // namespace plat::fulltext
