// The zone file of a collection (FullText.h, kZoneFile), laid down when the collection is
// made.
#pragma once

#include <filesystem>

#include "platform/Status.h"

namespace plat::fulltext {

// Writes the zone file below the collection folder in_Folder (host path), making its folder:
// a copy of the style folder's "style.zon" (its name in any case) when in_StyleFolder holds
// one, the default zone file (kDefaultZoneFile) otherwise. The file is written as the file
// layer replaces files (platform/fs/Replacement.h): it appears under its name only whole, so a
// write cut short (a full disk, a crash) leaves no part of it there, and a zone file already
// there stays as it was. Failures name the file.
Status LayDownZoneFile(const std::filesystem::path& in_Folder,
                       const std::filesystem::path& in_StyleFolder);

}  // namespace plat::fulltext
