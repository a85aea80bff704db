// A cache of folder listings for the lookups without regard to case.
//
// Finding "BOOK.DBF" when only "book.dbf" exists means reading the folder; doing that for
// every new name makes copying a tree of many files slow (each new file reads its folder
// again). This cache keeps the names of recently searched folders and keeps them exact with
// inotify: the kernel queues an event for every entry created, deleted or renamed in a watched
// folder, by any process, at the moment the change is made, and the queue is read before every
// answer. A folder is also checked to be the same folder (device and inode) as when it was
// read, so a folder renamed away and replaced by another is read anew. When inotify is not
// available (no instance, no watch left, or the event queue overflowed) the folder is read
// directly, as without the cache.
//
// After fork() the child starts with an empty cache of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct stat;  // the host's entry facts; only the layer's own units pass one

namespace plat::fs {

// The host name of the entry of in_HostFolder that matches the code page 1252 name without
// regard to case: the entry named in_AsWritten (the name's host form) when it exists, else the
// first of the matches in byte order of their host names. Empty when none matches.
// in_pInfo, when given, is the caller's fresh lstat of the folder (saves asking again).
std::string FindCachedEntryNoCase(const std::string& in_HostFolder, std::string_view in_Name,
                                  std::string_view in_AsWritten,
                                  const struct stat* in_pInfo = nullptr);

// A number that changes whenever an entry of the folder is created, deleted or renamed (by any
// process), for caches of facts that live in a folder's entries (the drive map). 0 when the
// folder cannot be watched: then nothing may be cached. Unlike the lookup above it does not
// notice the folder being replaced through a rename of a folder above it.
std::uint64_t FolderGeneration(const std::string& in_HostFolder);

}  // namespace plat::fs
