// The version of a book's item, as its "VERSION" field holds it: a two-byte binary number.
#pragma once

#include <cstdint>

// A blank "VERSION" (two blanks, as xBase tools blank a new record's fields) reads as this
// number; an item whose version was never written is at version 0.
inline constexpr std::uint16_t kBlankItemVersion = 0x2020;

// The item version that a "VERSION" field read as a two-byte binary number holds: 0 when the
// field is blank.
inline std::uint16_t ItemVersion(std::int16_t in_sField) {
    const auto wVersion = static_cast<std::uint16_t>(in_sField);
    return wVersion == kBlankItemVersion ? 0 : wVersion;
}
