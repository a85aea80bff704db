// The wide string of the data layer: a value type of 16-bit units, each unit one code page
// 1252 character number (0 to 255). Units above 255 arise only where a numeric character
// reference is decoded; they narrow to a code page 1252 byte (see NarrowText).
//
// Copies are independent values; std::u16string gives exactly the value semantics the
// system relies on (copy-on-write sharing is an optimisation the system never observes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using wstring = std::u16string;

// A read-only view of wide text: what the toolkit takes where it only reads a text, so that
// callers may pass a wstring, a literal (u"...") or a constant alike.
using wstring_view = std::u16string_view;

// An index into a wide string. All bits set means "no position".
using TextPosition = std::uint32_t;
inline constexpr TextPosition kNoPosition = 0xFFFFFFFFu;
