// Free space of a volume.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/fs/Status.h"

namespace plat::fs {

// The bytes free on the volume that holds a Windows-form path (what an unprivileged caller
// may use), as statvfs reports them for the path's host folder.
Result<std::uint64_t> GetFreeBytes(std::string_view in_Path);

}  // namespace plat::fs
