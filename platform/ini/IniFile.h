// Values of ini files by section and key, read and written as the system's settings rely on.
//
// Paths are host paths. Texts (section, key, value) are 8-bit code page 1252 bytes; the
// rules of the file format are those of IniDocument.h.
//
// Reading opens the file anew on every call, so a change by another process or by an editor
// is seen at once; nothing is cached. Writing replaces the file whole: the new text goes to a
// temporary file beside it, which is then renamed over the old one while a lock on the folder
// is held, so that a reader sees either the old or the new file (never half a file, even
// after a crash) and two writers never lose each other's change.
//
// An ini file is small: one larger than kMaxIniFileSize is refused (TooLong) rather than read
// into memory, so that a wrong path (a device, a huge file) can never exhaust it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace plat::ini {

inline constexpr std::size_t kMaxIniFileSize = 4 << 20;

// The value of [in_Section] in_Key. NotFound when the file, the section or the key is
// missing; another failure, naming the file, when the file cannot be read or is too large.
// A key present with an empty value gives the empty text. Values are not cut: the longest
// value the callers keep is 1299 characters.
Result<std::string> ReadValue(const std::filesystem::path& in_Path, std::string_view in_Section,
                              std::string_view in_Key);

// Writes [in_Section] in_Key = in_Value, creating the file, the section or the key as needed
// and keeping every other line, the file's permissions and its attributes. On failure the
// file is unchanged, and the status names the file and the cause: the folder is missing or
// not writable, the file is read-only (no owner write permission, refused even for root, as
// the settings files' read-only attribute demands), too large, or a name or value holds a NUL
// byte or a line break, a section name a ']', a key an '=' or a leading ';' or '['.
Status WriteValue(const std::filesystem::path& in_Path, std::string_view in_Section,
                  std::string_view in_Key, std::string_view in_Value);

}  // namespace plat::ini
