// How many files the process may hold open at once.
#pragma once

#include <cstddef>

namespace plat::fs {

// The process's current (soft) limit of open files; SIZE_MAX when there is none, and 1,024 (the
// usual soft limit) when it cannot be read.
std::size_t OpenFileLimit();

}  // namespace plat::fs
