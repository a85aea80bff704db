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
// Every entry of a folder (with or without a final "\"). Only the folder must fit the
// system's 259 characters, so a folder close to that limit can still be emptied and removed.
bool ReadFolderEntries(const std::string& in_Folder, std::vector<plat::fs::DirEntry>& io_Entries,
                       plat::ErrorCode* io_pCode = nullptr);
