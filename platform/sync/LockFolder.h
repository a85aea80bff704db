// Where the lock files of named semaphores live, and how a semaphore's name becomes a file
// name there.
//
// A program that works on one product's tables keeps its locks with the product
// (KeepLocksWith): the folder is then the product folder, so that every program of the product
// meets the same semaphores whatever its runtime folder, prefix or user. Otherwise the folder is
// "quillora-locks" in the user's runtime folder ($XDG_RUNTIME_DIR), or, when that is not set,
// "run/locks" under the prefix ($QUILLORA_PREFIX, else ~/.local/share/quillora). Every object
// that names the same semaphore with the same environment finds the same file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace plat::sync {

// From now on the lock files of the process's semaphores live in in_Folder (a product
// folder, as a host path), while it is a folder this process can write in; the folder of the
// environment serves again when it is not (a product on a read-only disk, a folder removed
// since). An empty path goes back to the environment's folder for good. Semaphores opened
// before keep their files.
void KeepLocksWith(const std::filesystem::path& in_Folder);

// The lock folder for the current environment, created (mode 0700) when missing. The failure
// names the folder (or, when no variable gives one, says so); its host error is the errno.
Result<std::filesystem::path> LockFolder();

// The same folder without creating it (fails only when no variable gives one): for a caller
// that looks for a lock file there first and creates the folder only when it needs to.
Result<std::filesystem::path> ChosenLockFolder();

// The file name of a semaphore's lock file: letters, digits, '_' and '-' stay, a '.' stays
// unless it comes first, and every other byte becomes %XX, so no name can reach outside the
// folder or collide with another name. Names differing in case stay different. TooLong (host
// error ENAMETOOLONG) when the result is too long for a file name.
Result<std::string> LockFileName(std::string_view in_Name);

// A semaphore name for one host path (a product folder, the prefix): in_Kind, "-" and a 64-bit
// hash of the path in hexadecimal (FNV-1a), so that any path gives a name of one length that a
// lock file can carry. Callers resolve the path first when two spellings must meet.
std::string LockNameForPath(std::string_view in_Kind, std::string_view in_HostPath);

}  // namespace plat::sync
