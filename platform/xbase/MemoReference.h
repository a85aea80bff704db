// The reference from a record's memo field to its value in the memo file: FoxPro 2.x keeps
// the first block number as right-aligned decimal digits in a 10-byte field (all blanks
// for no value); Visual FoxPro keeps it as a 4-byte little-endian number.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/Status.h"

namespace plat::xbase {

// Reads a memo field's bytes; block 0 means no value. ErrorCode::Corrupt for bytes that are
// not a block number (the message says so, for the caller to put after the record's name).
Result<std::uint64_t> ParseMemoReference(std::span<const std::uint8_t> in_Field);
// Writes a block number into a memo field's bytes in the form its width calls for; false
// when the number does not fit.
bool FormatMemoReference(std::uint64_t in_lBlock, std::span<std::uint8_t> io_Field);

}  // namespace plat::xbase
