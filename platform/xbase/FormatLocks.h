// The bytes FoxPro-format programs lock in a table's files, for a table with a compound
// (production) index, so that their processes and ours block each other on the same bytes.
// Every lock is one byte, beyond any data a table of that size holds:
// - the data file's header and append lock: byte kDbfHeaderByte, taken exclusively while a
//   program appends (it reads the record count, adds the record and writes the count) or
//   writes the header;
// - record n (from 1): byte kDbfHeaderByte - n;
// - the whole data file: kDbfFileLockLength bytes from kDbfFileLockStart, ending just below
//   the header byte, so a whole-file lock covers the byte of every record and no other lock;
// - the index file: byte kCdxIndexByte, exclusive while a program changes the index (its
//   pages and headers), shared while it reads them.
// The records those bytes can name end at kMaxLockableRecords; a table takes no more.
#pragma once

#include <cstdint>

namespace plat::xbase {

inline constexpr std::uint64_t kDbfHeaderByte = 0x7FFFFFFE;
inline constexpr std::uint32_t kMaxLockableRecords = 0x07FFFFFF;
inline constexpr std::uint64_t kDbfFileLockLength = kMaxLockableRecords;
inline constexpr std::uint64_t kDbfFileLockStart = kDbfHeaderByte - kDbfFileLockLength;
inline constexpr std::uint64_t kCdxIndexByte = 0x7FFFFFFE;

// The byte that locks record in_lRecNo (>= 1).
constexpr std::uint64_t DbfRecordByte(std::uint32_t in_lRecNo) {
    return kDbfHeaderByte - in_lRecNo;
}

}  // namespace plat::xbase
