#include "platform/ini/IniDocument.h"

#include <algorithm>
#include <utility>

namespace plat::ini {

namespace {

bool IsBlank(char in_Char) {
    return in_Char == ' ' || in_Char == '\t';
}

std::string_view Trim(std::string_view in_Text) {
    while (!in_Text.empty() && IsBlank(in_Text.front())) {
        in_Text.remove_prefix(1);
    }
    while (!in_Text.empty() && IsBlank(in_Text.back())) {
        in_Text.remove_suffix(1);
    }
    return in_Text;
}

// Lower case of one code page 1252 character: ASCII letters, the accented letters of
// 0xC0..0xDE (except the multiplication sign 0xD7), and the four letters whose capitals lie
// in the 0x80 row (Š Œ Ž Ÿ).
unsigned char FoldCase(unsigned char in_Char) {
    if ((in_Char >= 'A' && in_Char <= 'Z') ||
        (in_Char >= 0xC0 && in_Char <= 0xDE && in_Char != 0xD7)) {
        return static_cast<unsigned char>(in_Char + 0x20);
    }
    switch (in_Char) {
        case 0x8A:
            return 0x9A;
        case 0x8C:
            return 0x9C;
        case 0x8E:
            return 0x9E;
        case 0x9F:
            return 0xFF;
        default:
            return in_Char;
    }
}

bool SameName(std::string_view in_A, std::string_view in_B) {
    return in_A.size() == in_B.size() &&
           std::equal(in_A.begin(), in_A.end(), in_B.begin(), [](char in_X, char in_Y) {
               return FoldCase(static_cast<unsigned char>(in_X)) ==
                      FoldCase(static_cast<unsigned char>(in_Y));
           });
}

std::string_view Unquote(std::string_view in_Value) {
    if (in_Value.size() >= 2 && (in_Value.front() == '"' || in_Value.front() == '\'') &&
        in_Value.back() == in_Value.front()) {
        return in_Value.substr(1, in_Value.size() - 2);
    }
    return in_Value;
}

bool HasLineBreak(std::string_view in_Text) {
    return in_Text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

IniDocument::IniDocument(std::string in_Text) {
    std::size_t lStart = 0;
    while (lStart < in_Text.size()) {
        std::size_t lNewLine = in_Text.find('\n', lStart);
        if (lNewLine == std::string::npos) {
            m_Lines.push_back(ParseLine(in_Text.substr(lStart), ""));
            break;
        }
        std::size_t lEnd = lNewLine;
        if (lEnd > lStart && in_Text[lEnd - 1] == '\r') {
            --lEnd;
        }
        m_Lines.push_back(ParseLine(in_Text.substr(lStart, lEnd - lStart),
                                    in_Text.substr(lEnd, lNewLine + 1 - lEnd)));
        lStart = lNewLine + 1;
    }
}

IniDocument::Line IniDocument::ParseLine(std::string in_Text, std::string in_End) {
    Line line;
    line.m_Text = std::move(in_Text);
    line.m_End = std::move(in_End);
    std::string_view content = Trim(line.m_Text);
    if (content.empty() || content.front() == ';') {
        return line;
    }
    if (content.front() == '[') {
        std::size_t lClose = content.rfind(']');
        if (lClose != std::string_view::npos) {
            line.m_Kind = LineKind::Section;
            line.m_Name = Trim(content.substr(1, lClose - 1));
            return line;
        }
    }
    std::size_t lEquals = content.find('=');
    if (lEquals != std::string_view::npos) {
        line.m_Kind = LineKind::Pair;
        line.m_Name = Trim(content.substr(0, lEquals));
        line.m_Value = Unquote(Trim(content.substr(lEquals + 1)));
    }
    return line;
}

std::optional<std::size_t> IniDocument::FindSection(std::string_view in_Section) const {
    std::string_view wanted = Trim(in_Section);
    for (std::size_t i = 0; i < m_Lines.size(); ++i) {
        if (m_Lines[i].m_Kind == LineKind::Section && SameName(m_Lines[i].m_Name, wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t IniDocument::SectionEnd(std::size_t in_lSectionLine) const {
    std::size_t i = in_lSectionLine + 1;
    while (i < m_Lines.size() && m_Lines[i].m_Kind != LineKind::Section) {
        ++i;
    }
    return i;
}

std::optional<std::size_t> IniDocument::FindKey(std::size_t in_lSectionLine,
                                                std::string_view in_Key) const {
    std::string_view wanted = Trim(in_Key);
    std::size_t lEnd = SectionEnd(in_lSectionLine);
    for (std::size_t i = in_lSectionLine + 1; i < lEnd; ++i) {
        if (m_Lines[i].m_Kind == LineKind::Pair && SameName(m_Lines[i].m_Name, wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::FindValue(std::string_view in_Section,
                                                  std::string_view in_Key) const {
    std::optional<std::size_t> lSection = FindSection(in_Section);
    if (!lSection) {
        return std::nullopt;
    }
    std::optional<std::size_t> lKey = FindKey(*lSection, in_Key);
    if (!lKey) {
        return std::nullopt;
    }
    return m_Lines[*lKey].m_Value;
}

std::string IniDocument::NewLineEnd() const {
    if (!m_Lines.empty() && m_Lines.front().m_End == "\n") {
        return "\n";
    }
    return "\r\n";
}

void IniDocument::EndLastLine() {
    if (!m_Lines.empty() && m_Lines.back().m_End.empty()) {
        m_Lines.back().m_End = NewLineEnd();
    }
}

void IniDocument::SetValue(std::string_view in_Section, std::string_view in_Key,
                           std::string_view in_Value) {
    std::string_view section = Trim(in_Section);
    std::string_view key = Trim(in_Key);
    std::optional<std::size_t> lSection = FindSection(section);
    if (lSection) {
        if (std::optional<std::size_t> lKey = FindKey(*lSection, key)) {
            // Keep the key as the file spells it and the line's own line end.
            Line& line = m_Lines[*lKey];
            line = ParseLine(line.m_Name + "=" + std::string(in_Value), line.m_End);
            return;
        }
        // Add the pair after the last line of the section that is neither blank nor a
        // comment, so that comments and blank lines before the next section stay there.
        std::size_t lInsert = *lSection + 1;
        std::size_t lEnd = SectionEnd(*lSection);
        for (std::size_t i = *lSection + 1; i < lEnd; ++i) {
            std::string_view content = Trim(m_Lines[i].m_Text);
            if (!content.empty() && content.front() != ';') {
                lInsert = i + 1;
            }
        }
        std::string lineEnd = NewLineEnd();
        if (lInsert == m_Lines.size()) {
            EndLastLine();
        }
        m_Lines.insert(m_Lines.begin() + static_cast<std::ptrdiff_t>(lInsert),
                       ParseLine(std::string(key) + "=" + std::string(in_Value), lineEnd));
        return;
    }
    std::string lineEnd = NewLineEnd();
    EndLastLine();
    if (!m_Lines.empty() && !Trim(m_Lines.back().m_Text).empty()) {
        m_Lines.push_back(ParseLine("", lineEnd));
    }
    m_Lines.push_back(ParseLine("[" + std::string(section) + "]", lineEnd));
    m_Lines.push_back(ParseLine(std::string(key) + "=" + std::string(in_Value), lineEnd));
}

std::string IniDocument::Text() const {
    std::string text;
    for (const Line& line : m_Lines) {
        text += line.m_Text;
        text += line.m_End;
    }
    return text;
}

bool IniDocument::IsValidSectionName(std::string_view in_Name) {
    return !Trim(in_Name).empty() && !HasLineBreak(in_Name) &&
           in_Name.find(']') == std::string_view::npos;
}

bool IniDocument::IsValidKeyName(std::string_view in_Name) {
    std::string_view name = Trim(in_Name);
    return !name.empty() && !HasLineBreak(name) && name.find('=') == std::string_view::npos &&
           name.front() != ';' && name.front() != '[';
}

bool IniDocument::IsValidValue(std::string_view in_Value) {
    return !HasLineBreak(in_Value);
}

}  // namespace plat::ini
