// How many files the process may hold open at once.
#pragma once

#include <cstddef>

namespace plat::fs {

// The process's limit of open files. On the first call the soft limit is raised to the hard
// one, as far as the system allows, so that the table layer can keep a library's tables open
// for reuse; the program waits on its files with poll, never with select, so a descriptor
// above 1,023 is safe. SIZE_MAX when there is no limit, and 1,024 (the usual soft limit) when
// it cannot be read.
std::size_t OpenFileLimit();

}  // namespace plat::fs
