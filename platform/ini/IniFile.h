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
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat::ini {

// The value of [in_Section] in_Key, or nothing when the file, the section or the key is
// missing or the file cannot be read. A key present with an empty value gives the empty text.
// Values are not cut: the longest value the callers keep is 1299 characters.
std::optional<std::string> ReadValue(const std::filesystem::path& in_Path,
                                     std::string_view in_Section, std::string_view in_Key);

// Writes [in_Section] in_Key = in_Value, creating the file, the section or the key as needed
// and keeping every other line. Returns true on success. On failure the file is unchanged,
// and io_pError (when given) receives a message naming the file and the cause: the folder is
// missing or not writable, the file is read-only (no owner write permission, refused even
// for root, as the settings files' read-only attribute demands), or a name or value holds a
// line break, a section name a ']', a key an '=' or a leading ';' or '['.
bool WriteValue(const std::filesystem::path& in_Path, std::string_view in_Section,
                std::string_view in_Key, std::string_view in_Value,
                std::string* io_pError = nullptr);

}  // namespace plat::ini
