// File versions: the version number of a program file, read from its version resource, and
// version texts such as "4.0.0.1" turned into 64-bit numbers and compared.
//
// A 64-bit version holds the four parts of "a.b.c.d" as 16-bit values: a and b in the high
// 32-bit word (a in its upper half), c and d in the low word. Versions compare as unsigned
// 64-bit numbers, so "5.0" is below "10.0".
//
// The file-version operations read the file version (not the product version) of the fixed
// version information (platform/version); a file without it, or one that cannot be read,
// answers false with an empty text or a 0 version.
//
// A process-wide reference version (0 at start) is set by the first caller that names one;
// while it is 0, HasReferenceVersion answers false and callers skip the version test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/WideString.h"

using KruVersion64 = std::uint64_t;

inline constexpr std::uint32_t VersionHighWord(KruVersion64 in_Version) {
    return static_cast<std::uint32_t>(in_Version >> 32);
}
inline constexpr std::uint32_t VersionLowWord(KruVersion64 in_Version) {
    return static_cast<std::uint32_t>(in_Version);
}
inline constexpr KruVersion64 MakeVersion64(std::uint32_t in_lHigh, std::uint32_t in_lLow) {
    return static_cast<KruVersion64>(in_lHigh) << 32 | in_lLow;
}

// ---- Versions of files ----

// The file version as text: with in_bShort "a.bb" from the high word ("4.00", "5.50"),
// otherwise "a.b.c.d" ("4.0.0.1"). False, and io_Out empty, when the file has no version.
bool FileVersionText(const wstring& in_Path, wstring& io_Out, std::uint8_t in_bShort);
bool FileVersionTextW(const wstring& in_Path, wstring& io_Out, std::uint8_t in_bShort);
bool FileVersionTextA(const std::string& in_Path, wstring& io_Out, std::uint8_t in_bShort);

// The file version as a 64-bit version; false, and 0, when the file has no version.
bool FileVersion64(const std::string& in_Path, KruVersion64& io_Version);
bool FileVersion64W(const wstring& in_Path, KruVersion64& io_Version);

// ---- Version texts ----

// Reads up to four components separated by "."; a missing component is 0 and further ones
// are ignored. Within a component every character adds a digit (a character that is not a
// digit counts as 0), kept to 16 bits: "4.1a.2" is 4.10.2.0 and "70000" is 4464. Always true.
bool VersionTextTo64(wstring_view in_Text, KruVersion64& io_Version);
bool VersionTextTo64(std::string_view in_Text, KruVersion64& io_Version);

// 1 when a is greater, 2 when b is greater, 0 when they are equal.
int CompareVersions64(std::uint32_t in_lLowA, std::uint32_t in_lHighA, std::uint32_t in_lLowB,
                      std::uint32_t in_lHighB);
// The same for two version texts read by VersionTextTo64.
int CompareVersionTexts(wstring_view in_TextA, wstring_view in_TextB);

// The version in a free text: its runs of decimal digits joined by single dots, everything
// else dropped ("Version 5, build 12" is 5.12), then read by VersionTextTo64. A text without
// digits gives 0.
KruVersion64 LooseVersionTo64(wstring_view in_Text);

// ---- The reference version ----

// A non-empty text sets the reference version to LooseVersionTo64(text); answers the
// reference version.
KruVersion64 ReferenceVersion(wstring_view in_Text);
KruVersion64 SetReferenceVersion(std::string_view in_Text);
bool HasReferenceVersion();
// True when LooseVersionTo64(text) is not above the reference version.
bool IsVersionNotAbove(wstring_view in_Text);
