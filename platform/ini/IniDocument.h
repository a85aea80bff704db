// The text of one ini file, parsed line by line so that a change touches only the line it
// must and every other line (comments, blank lines, unknown lines, line ends) stays as it was.
//
// The rules are those of the Windows private profile files that the system's settings use:
// - a line whose first non-blank character is '[' and that holds a ']' opens a section; the
//   name is the text between '[' and the last ']', without surrounding blanks;
// - a line whose first non-blank character is ';' is a comment;
// - any other line holding '=' is a pair: the key is the text before the first '=', the value
//   the text after it, both without surrounding blanks (spaces and tabs); a value enclosed in
//   one pair of matching quotes (" or ') loses them;
// - section and key names match without regard to case (ASCII and code page 1252 letters);
//   the names asked for are trimmed too, so the key "No_of_disks " finds "No_of_disks";
// - the first matching section and, inside it, the first matching key win;
// - lines end with LF or CR LF; the last line may lack its line end.
// Texts are 8-bit code page 1252 bytes, taken as they are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ini {

class IniDocument {
public:
    // Parses the whole content of a file (empty for a missing file).
    explicit IniDocument(std::string in_Text);

    // The value of [in_Section] in_Key, or nothing when the section or key is missing.
    // A key that is present with an empty value gives the empty text.
    std::optional<std::string> FindValue(std::string_view in_Section,
                                         std::string_view in_Key) const;

    // Sets [in_Section] in_Key to in_Value: replaces the first matching pair line, or adds the
    // pair at the end of the first matching section, or adds the section at the end of the
    // text. The names must already be valid (see IsValidSectionName, IsValidKeyName).
    void SetValue(std::string_view in_Section, std::string_view in_Key, std::string_view in_Value);

    // The whole text, with every line not changed by SetValue kept byte for byte.
    std::string Text() const;

    // Names and values that can be written without changing the meaning of other lines.
    static bool IsValidSectionName(std::string_view in_Name);
    static bool IsValidKeyName(std::string_view in_Name);
    static bool IsValidValue(std::string_view in_Value);

private:
    enum class LineKind { Other, Section, Pair };

    struct Line {
        std::string m_Text;  // the line without its line end
        std::string m_End;   // "\n", "\r\n" or "" for a last line without line end
        LineKind m_Kind = LineKind::Other;
        std::string m_Name;   // section name or key, trimmed
        std::string m_Value;  // value of a pair, trimmed and unquoted
    };

    static Line ParseLine(std::string in_Text, std::string in_End);
    // Index of the first line of the first section named in_Section, or nothing.
    std::optional<std::size_t> FindSection(std::string_view in_Section) const;
    // Index of the first pair line keyed in_Key in the section opened at in_lSectionLine.
    std::optional<std::size_t> FindKey(std::size_t in_lSectionLine, std::string_view in_Key) const;
    // One past the last line of the section opened at in_lSectionLine.
    std::size_t SectionEnd(std::size_t in_lSectionLine) const;
    // The line end new lines get: that of the file's first line, else CR LF.
    std::string NewLineEnd() const;
    // Gives the last line its line end, so that a line can follow it.
    void EndLastLine();

    std::vector<Line> m_Lines;
};

}  // namespace plat::ini
