// The SZDD container of the old "compress" tool: files on distribution disks are stored in it
// (often under their own name) and expanded when they are installed. The program itself only
// expands them; the sample library's generator writes one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The SZDD form of the bytes: the header ("SZDD" 88 F0 27 33, mode "A", the missing last
// character of the name, the expanded length as 32-bit little-endian) and the LZSS data over a
// 4096-byte window of blanks whose write position starts at 4096 - 16.
std::vector<std::uint8_t> MakeSzdd(const std::vector<std::uint8_t>& in_Bytes,
                                   char in_cMissingChar = 0);
