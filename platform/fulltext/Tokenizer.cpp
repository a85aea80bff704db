#include "platform/fulltext/Tokenizer.h"

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/fs/CodePage.h"
#include "platform/html/Entities.h"

namespace plat::fulltext {

namespace {

// The names of the references of 0xA0 to 0xFF, in order.
constexpr std::array<std::string_view, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

struct NamedChar {
    std::string_view m_Name;
    unsigned char m_Char;
};

// The markup references and the code page 1252 characters above 0x7F with a reference name.
constexpr std::array<NamedChar, 28> kOtherNames = {{
    {"amp", '&'},     {"lt", '<'},      {"gt", '>'},     {"quot", '"'},    {"apos", '\''},
    {"euro", 0x80},   {"sbquo", 0x82},  {"fnof", 0x83},  {"bdquo", 0x84},  {"hellip", 0x85},
    {"dagger", 0x86}, {"Dagger", 0x87}, {"circ", 0x88},  {"permil", 0x89}, {"Scaron", 0x8A},
    {"lsaquo", 0x8B}, {"OElig", 0x8C},  {"lsquo", 0x91}, {"rsquo", 0x92},  {"ldquo", 0x93},
    {"rdquo", 0x94},  {"bull", 0x95},   {"ndash", 0x96}, {"mdash", 0x97},  {"tilde", 0x98},
    {"trade", 0x99},  {"scaron", 0x9A}, {"Yuml", 0x9F},
}};

bool IsAsciiDigit(unsigned char in_Char) {
    return in_Char >= '0' && in_Char <= '9';
}

bool IsAsciiLetter(unsigned char in_Char) {
    return (in_Char >= 'a' && in_Char <= 'z') || (in_Char >= 'A' && in_Char <= 'Z');
}

bool IsSpace(int in_lChar) {
    switch (in_lChar) {
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case '\f':
        case '\v':
        case 0xA0:
            return true;
        default:
            return false;
    }
}

bool IsSentenceEnd(int in_lChar) {
    return in_lChar == '.' || in_lChar == '!' || in_lChar == '?';
}

// The code page 1252 character of a Unicode character, or the Unicode character itself
// (above 0xFF) when the code page lacks it; 0 for no character (0, a surrogate, beyond Unicode).
int BookCharacter(char32_t in_Char) {
    const int lChar = plat::fs::UnicodeToCp1252(in_Char);
    if (lChar >= 0) {
        return lChar;
    }
    const bool bSurrogate = in_Char >= 0xD800 && in_Char <= 0xDFFF;
    return in_Char == 0 || bSurrogate || in_Char > 0x10FFFF ? 0 : static_cast<int>(in_Char);
}

// A numeric reference "&#N;" or "&#xH;" (the ";" may be missing); -1 when none starts there.
int DecodeNumeric(std::string_view in_Text, std::size_t in_lAt, std::size_t& io_lLength) {
    std::size_t lAt = in_lAt + 2;
    int lBase = 10;
    if (lAt < in_Text.size() && (in_Text[lAt] == 'x' || in_Text[lAt] == 'X')) {
        lBase = 16;
        ++lAt;
    }
    const std::size_t lDigits = lAt;
    char32_t lValue = 0;
    while (lAt < in_Text.size() && lAt - lDigits < 8) {
        const char c = in_Text[lAt];
        int lDigit = -1;
        if (c >= '0' && c <= '9') {
            lDigit = c - '0';
        } else if (lBase == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            lDigit = (c | 0x20) - 'a' + 10;
        }
        if (lDigit < 0) {
            break;
        }
        lValue = lValue * lBase + static_cast<char32_t>(lDigit);
        ++lAt;
    }
    if (lAt == lDigits) {
        return -1;
    }
    if (lAt < in_Text.size() && in_Text[lAt] == ';') {
        ++lAt;
    }
    io_lLength = lAt - in_lAt;
    return BookCharacter(lValue);
}

// One character at in_lAt, a reference decoded; its length in io_lLength. A reference to a
// character the code page lacks gives that Unicode character (above 0xFF).
int CharAt(std::string_view in_Text, std::size_t in_lAt, std::size_t& io_lLength) {
    io_lLength = 1;
    const auto c = static_cast<unsigned char>(in_Text[in_lAt]);
    if (c == '&') {
        std::size_t lLength = 0;
        const int lChar = DecodeReference(in_Text, in_lAt, lLength);
        if (lChar >= 0) {
            io_lLength = lLength;
            return lChar;
        }
    }
    return c;
}

bool IsTagStart(std::string_view in_Text, std::size_t in_lAt) {
    if (in_lAt + 1 >= in_Text.size()) {
        return false;
    }
    const auto c = static_cast<unsigned char>(in_Text[in_lAt + 1]);
    return IsAsciiLetter(c) || c == '/' || c == '!' || c == '?';
}

}  // namespace

bool IsWordChar(unsigned char in_Char) {
    if (IsAsciiLetter(in_Char) || IsAsciiDigit(in_Char)) {
        return true;
    }
    switch (in_Char) {
        case 0x83:
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
        case 0xAA:
        case 0xB5:
        case 0xBA:
            return true;
        default:
            return in_Char >= 0xC0 && in_Char != 0xD7 && in_Char != 0xF7;
    }
}

int DecodeReference(std::string_view in_Text, std::size_t in_lAt, std::size_t& io_lLength) {
    if (in_lAt + 2 >= in_Text.size() || in_Text[in_lAt] != '&') {
        return -1;
    }
    if (in_Text[in_lAt + 1] == '#') {
        return DecodeNumeric(in_Text, in_lAt, io_lLength);
    }
    const std::size_t lEnd = in_Text.find(';', in_lAt + 1);
    if (lEnd == std::string_view::npos || lEnd - in_lAt - 1 > plat::html::kLongestEntityName) {
        return -1;
    }
    const std::string_view name = in_Text.substr(in_lAt + 1, lEnd - in_lAt - 1);
    for (std::size_t lIndex = 0; lIndex < kLatin1Names.size(); ++lIndex) {
        if (kLatin1Names[lIndex] == name) {
            io_lLength = lEnd + 1 - in_lAt;
            return static_cast<int>(0xA0 + lIndex);
        }
    }
    for (const NamedChar& named : kOtherNames) {
        if (named.m_Name == name) {
            io_lLength = lEnd + 1 - in_lAt;
            return named.m_Char;
        }
    }
    // Any other name of HTML stands for a character the code page lacks ("&rarr;"): that
    // character, as a number for it is, never read as the word of its name.
    if (const char32_t lNamed = plat::html::NamedEntity(name); lNamed != 0) {
        io_lLength = lEnd + 1 - in_lAt;
        return BookCharacter(lNamed);
    }
    return -1;
}

bool IsWordCharacter(int in_lChar) {
    if (in_lChar <= 0) {
        return false;
    }
    if (in_lChar <= 0xFF) {
        return IsWordChar(static_cast<unsigned char>(in_lChar));
    }
    const auto c = static_cast<char32_t>(in_lChar);
    // The blocks of spaces, punctuation and symbols; everything else above 0xFF is a letter, a
    // digit or a mark of some script.
    constexpr std::pair<char32_t, char32_t> kNoWordBlocks[] = {
        {0x2000, 0x2BFF},  // general punctuation, super- and subscripts, currency, letterlike
                           // symbols, number forms, arrows, mathematical and technical
                           // symbols, box drawing, shapes, dingbats
        {0x2E00, 0x2E7F},  // supplemental punctuation
        {0x3000, 0x3004},  // CJK space, punctuation and symbols ...
        {0x3007, 0x303F},  // ... but the iteration marks
        {0xD800, 0xF8FF},  // surrogates and private use
        {0xFE10, 0xFE6F},  // vertical, compatibility and small forms (punctuation)
        {0xFF00, 0xFF0F},  // fullwidth punctuation ...
        {0xFF1A, 0xFF20},
        {0xFF3B, 0xFF40},
        {0xFF5B, 0xFF65},
        {0xFFF0, 0xFFFF},    // specials (the replacement character)
        {0x1F000, 0x1FAFF},  // tiles, cards, emoji and pictographs
    };
    for (const auto& [lFirst, lLast] : kNoWordBlocks) {
        if (c >= lFirst && c <= lLast) {
            return false;
        }
    }
    return true;
}

bool IsOwnWordChar(int in_lChar) {
    const auto c = static_cast<char32_t>(in_lChar);
    return (c >= 0x3005 && c <= 0x3006) ||  // iteration mark, closing mark
           (c >= 0x3040 && c <= 0x30FF) ||  // hiragana, katakana
           (c >= 0x31F0 && c <= 0x31FF) ||  // katakana extensions
           (c >= 0x3400 && c <= 0x4DBF) ||  // CJK ideographs, extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK ideographs
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFF66 && c <= 0xFF9F) ||  // halfwidth katakana
           (c >= 0x20000 && c <= 0x3FFFF);  // ideographs of the supplementary planes
}

bool Tokenizer::Next(Word& io_Word) {
    const std::string_view text = m_Text;
    std::uint32_t lBreaks = 0;
    bool bLineBreak = false;            // a line break met in this gap ...
    std::size_t lSpacesSinceBreak = 0;  // ... and the white space after it
    bool bSentenceEndArmed = true;
    bool bSpaceBefore = false;
    std::size_t lAt = m_lAt;
    // The gap.
    while (lAt < text.size()) {
        if (text[lAt] == '<' && IsTagStart(text, lAt)) {
            if (text.substr(lAt, 4) == "<!--") {
                const std::size_t lEnd = text.find("-->", lAt + 4);
                lAt = lEnd == std::string_view::npos ? text.size() : lEnd + 3;
            } else {
                const std::size_t lEnd = text.find('>', lAt + 1);
                if (text[lAt + 1] == '!' && lEnd != std::string_view::npos) {
                    const std::string_view body = text.substr(lAt + 2, lEnd - lAt - 2);
                    const std::size_t lEquals = body.find('=');
                    if (lEquals != std::string_view::npos && lEquals > 0 &&
                        lEquals + 1 < body.size()) {
                        ++lBreaks;  // a marker
                    }
                }
                lAt = lEnd == std::string_view::npos ? text.size() : lEnd + 1;
            }
            bLineBreak = false;
            bSpaceBefore = false;
            continue;
        }
        std::size_t lLength = 1;
        const int lChar = CharAt(text, lAt, lLength);
        if (IsWordCharacter(lChar)) {
            break;
        }
        if (IsSpace(lChar)) {
            if (lChar == '\n') {
                if (bLineBreak && lSpacesSinceBreak <= 1) {
                    ++lBreaks;
                }
                bLineBreak = true;
                lSpacesSinceBreak = 0;
            } else {
                ++lSpacesSinceBreak;
            }
            bSpaceBefore = true;
        } else {
            if (IsSentenceEnd(lChar)) {
                const bool bDigitAfter =
                    lAt + lLength < text.size() &&
                    IsAsciiDigit(static_cast<unsigned char>(text[lAt + lLength]));
                if (bSentenceEndArmed && (!bSpaceBefore || bDigitAfter)) {
                    ++lBreaks;
                    bSentenceEndArmed = false;
                }
            } else {
                bSentenceEndArmed = true;
            }
            bLineBreak = false;
            bSpaceBefore = false;
        }
        lAt += lLength;
    }
    if (lAt >= text.size()) {
        m_lAt = text.size();
        return false;
    }
    // The word: a character of a script written without spaces is a word of its own.
    const std::size_t lStart = lAt;
    std::size_t lFirst = 1;
    if (IsOwnWordChar(CharAt(text, lAt, lFirst))) {
        lAt += lFirst;
    } else {
        while (lAt < text.size() && text[lAt] != '<') {
            std::size_t lLength = 1;
            const int lChar = CharAt(text, lAt, lLength);
            if (IsWordCharacter(lChar) && !IsOwnWordChar(lChar)) {
                lAt += lLength;
                continue;
            }
            if (lChar == '.' && lLength == 1 && lAt + 1 < text.size()) {
                std::size_t lNext = 1;
                const int lNextChar = CharAt(text, lAt + 1, lNext);
                if (IsWordCharacter(lNextChar) && !IsOwnWordChar(lNextChar)) {
                    lAt += 1 + lNext;
                    continue;
                }
            }
            break;
        }
    }
    m_lAt = lAt;
    m_lCounter += lBreaks + 1;
    io_Word.m_lOffset = lStart;
    io_Word.m_lLength = lAt - lStart;
    io_Word.m_lPosition = m_lCounter;
    io_Word.m_lBreaks = lBreaks;
    return true;
}

std::string Tokenizer::WordText(const Word& in_Word) const {
    const std::string_view raw = m_Text.substr(in_Word.m_lOffset, in_Word.m_lLength);
    std::string text;
    text.reserve(raw.size());
    for (std::size_t lAt = 0; lAt < raw.size();) {
        std::size_t lLength = 1;
        const int lChar = CharAt(raw, lAt, lLength);
        if (lChar > 0xFF) {
            text += "&#" + std::to_string(lChar) + ";";
        } else if (lChar > 0) {
            text += static_cast<char>(lChar);
        }
        lAt += lLength;
    }
    return text;
}

}  // namespace plat::fulltext
