// The searches of the kit library (FullText.h, Searching). Internal to the kit: it names
// Xapian types.
#pragma once

#include <xapian.h>

#include <filesystem>
#include <memory>

#include "platform/fulltext/FullText.h"

namespace plat::fulltext {

// Opens the collection's database as committed and starts a search over it with the
// collection's stemmer; the search does its work in its first Step.
Result<std::unique_ptr<Search>> StartSearch(const std::filesystem::path& in_Folder,
                                            const Xapian::Stem& in_Stem,
                                            const SearchRequest& in_Request);

}  // namespace plat::fulltext
