// One folder search as the file operations run it: the entries that match a Windows-form
// pattern, in the layer's stable order, without "." and "..".
#pragma once

#include <string>
#include <vector>

#include "platform/fs/DirectorySearch.h"

// False when the search fails (io_pCode, when given, then holds why); an empty list is a
// search that found nothing.
bool SearchFolderEntries(const std::string& in_Pattern, std::vector<plat::fs::DirEntry>& io_Entries,
                         plat::ErrorCode* io_pCode = nullptr);
