// Internal to platform/version: finds the bytes of the version resource in a Portable
// Executable image.
//
// Layout walked (all numbers little-endian):
// - DOS header: "MZ" at 0; the offset of the PE header at 0x3C.
// - PE header: "PE\0\0", then the file header (machine 2, section count 2, time 4, symbol
//   table 4, symbol count 4, optional-header size 2, characteristics 2), then the optional
//   header: magic 0x10B (32-bit; data directories at 96) or 0x20B (64-bit; at 112), the
//   directory count 4 bytes before them; directory 2 is the resource table (address, size).
// - Section table right after the optional header, 40 bytes a section: virtual size at 8,
//   virtual address at 12, raw size at 16, raw offset at 20. An address of the image maps to
//   the file through the section that holds it, within the section's raw bytes.
// - Resource directory (16 bytes: named-entry count at 12, id-entry count at 14) followed by
//   its 8-byte entries (name or id, then an offset from the resource table's start whose top
//   bit marks a subdirectory). Three levels: type, name, language. The leaf is a data entry
//   (address of the data, size).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Status.h"
#include "platform/version/ImageReader.h"

namespace plat::version {

// The longest version resource read: a version block states its length in 16 bits.
inline constexpr std::uint32_t kMaxVersionResource = 0xFFFF;

// The bytes of resource type 16, name 1, first language; at most kMaxVersionResource of them.
Result<std::vector<std::uint8_t>> FindVersionResource(const ImageReader& in_Image);

}  // namespace plat::version
