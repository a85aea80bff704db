// The version resource of a program file (an executable, a library, a plug-in or a font built
// for the original platform, in the Portable Executable format), read by our own reader.
//
// Only the fixed version information is read: the four 16-bit parts of the file version and
// of the product version. The resource is the one the original platform's version interface
// reads: type 16 (version), name 1, its first language.
//
// Every input is outside input: offsets, counts and sizes are checked against the real size
// of the file before anything is read, the resource tree is walked to a fixed depth, and no
// read is larger than a bound of its own. A truncated or damaged file answers a failure,
// never a crash or a read outside the file:
// - Unsupported: the file is not a Portable Executable (no "MZ"/"PE" signatures);
// - NotFound: it is one, but holds no version resource (or no fixed information in it);
// - Corrupt: a structure on the way lies outside the file or contradicts itself;
// - the status of the open or the read when the file itself cannot be read.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Status.h"

namespace plat::version {

// The fixed version information. "Most significant" words hold the first two parts of
// "a.b.c.d" (a in the upper 16 bits), the least significant words the last two.
struct FixedVersion {
    std::uint32_t m_lFileVersionMs = 0;
    std::uint32_t m_lFileVersionLs = 0;
    std::uint32_t m_lProductVersionMs = 0;
    std::uint32_t m_lProductVersionLs = 0;
};

// The fixed version information of the file at in_Path (a Windows-form path, as
// platform/fs takes it), read through the host-file core.
Result<FixedVersion> ReadFileVersion(std::string_view in_Path);

// The same for a file's bytes already in memory; in_Name names it in messages.
Result<FixedVersion> ReadImageVersion(std::span<const std::uint8_t> in_Image,
                                      std::string_view in_Name);

}  // namespace plat::version
