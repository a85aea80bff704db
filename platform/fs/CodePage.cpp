/*
 * Converts text between UTF-8 and code page 1252 and compares names without regard to case. UTF-8
 * input is decoded to code points and then looked up as single bytes; the way back widens each
 * byte to its code point and encodes that. Case folding works on code page bytes, and the folding
 * of UTF-8 host names goes through the same byte rule so that both forms agree. The functions
 * share no state beyond a constant table, and those with an output parameter overwrite what it
 * held.
 */
#include "platform/fs/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/fs/Composition.h"

namespace plat::fs {
namespace {

// Unicode characters of the bytes 0x80-0x9F; the undefined bytes map to the C1 control of the
// same number so that the mapping stays a bijection.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Outside 0x80-0x9F the byte and the code point have the same number; byte 0x80 gives U+20AC.
char32_t ToUnicode(unsigned char in_Byte) {
    if (in_Byte >= 0x80 && in_Byte <= 0x9F) {
        return kHighControls[in_Byte - 0x80];
    }
    return in_Byte;
}

}  // namespace

// Code points 0x80-0x9F are kept out of the direct range because their bytes mostly mean other
// characters. U+0081 is found in the table and gives 0x81, but U+0080 is not and gives -1.
int UnicodeToCp1252(char32_t in_Char) {
    if (in_Char < 0x80 || (in_Char >= 0xA0 && in_Char <= 0xFF)) {
        return static_cast<int>(in_Char);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == in_Char) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// The value is not checked, so surrogates and numbers above 0x10FFFF are for the caller to keep
// out. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(char32_t in_Char, std::string& io_Out) {
    if (in_Char < 0x80) {
        io_Out.push_back(static_cast<char>(in_Char));
    } else if (in_Char < 0x800) {
        io_Out.push_back(static_cast<char>(0xC0 | (in_Char >> 6)));
        io_Out.push_back(static_cast<char>(0x80 | (in_Char & 0x3F)));
    } else if (in_Char < 0x10000) {
        io_Out.push_back(static_cast<char>(0xE0 | (in_Char >> 12)));
        io_Out.push_back(static_cast<char>(0x80 | ((in_Char >> 6) & 0x3F)));
        io_Out.push_back(static_cast<char>(0x80 | (in_Char & 0x3F)));
    } else {
        io_Out.push_back(static_cast<char>(0xF0 | (in_Char >> 18)));
        io_Out.push_back(static_cast<char>(0x80 | ((in_Char >> 12) & 0x3F)));
        io_Out.push_back(static_cast<char>(0x80 | ((in_Char >> 6) & 0x3F)));
        io_Out.push_back(static_cast<char>(0x80 | (in_Char & 0x3F)));
    }
}

namespace {

// Decodes one UTF-8 character at io_Pos; false for malformed, overlong or surrogate forms.
bool DecodeUtf8(std::string_view in_Text, std::size_t& io_Pos, char32_t& io_Char) {
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative and
    // fail the lead tests.
    const auto byteAt = [&](std::size_t in_Index) {
        return static_cast<unsigned char>(in_Text[in_Index]);
    };
    // io_Pos must lie inside the text; the callers' loop conditions see to that.
    const unsigned char lead = byteAt(io_Pos);
    std::size_t lLength = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        io_Char = lead;
        ++io_Pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        lLength = 2;
        io_Char = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        lLength = 3;
        io_Char = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        lLength = 4;
        io_Char = lead & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    // A character cut off by the end of the text is malformed, and this test also keeps the loop
    // below inside the text.
    if (io_Pos + lLength > in_Text.size()) {
        return false;
    }
    for (std::size_t i = 1; i < lLength; ++i) {
        const unsigned char next = byteAt(io_Pos + i);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        io_Char = (io_Char << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (io_Char < min || io_Char > 0x10FFFF || (io_Char >= 0xD800 && io_Char <= 0xDFFF)) {
        return false;
    }
    // The position moves on success alone. After a failure it still names the bad lead byte, from
    // which callers step on themselves, and io_Char may hold a partial value.
    io_Pos += lLength;
    return true;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view in_Text) {
    std::string out;
    out.reserve(in_Text.size() + in_Text.size() / 4);
    for (char c : in_Text) {
        // Every byte has a code point, so this direction cannot fail.
        AppendUtf8(ToUnicode(static_cast<unsigned char>(c)), out);
    }
    return out;
}

std::string Utf8ToCp1252Lossy(std::string_view in_Text, char in_Replacement) {
    std::string out;
    out.reserve(in_Text.size());
    std::size_t pos = 0;
    while (pos < in_Text.size()) {
        char32_t ch = 0;
        if (!DecodeUtf8(in_Text, pos, ch)) {
            // Skips one byte and tries again, so a cut-off E2 82 gives two replacements, while a
            // well-formed character without a code page byte gives one.
            out.push_back(in_Replacement);
            ++pos;
            continue;
        }
        const int lByte = UnicodeToCp1252(ch);
        out.push_back(lByte < 0 ? in_Replacement : static_cast<char>(lByte));
    }
    return out;
}

// On false io_Out keeps the part converted so far, so it must not be used as a result. It is
// cleared before the text is read, so in_Text must not view it.
bool Utf8ToCp1252(std::string_view in_Text, std::string& io_Out) {
    io_Out.clear();
    io_Out.reserve(in_Text.size());
    std::size_t pos = 0;
    while (pos < in_Text.size()) {
        char32_t ch = 0;
        if (!DecodeUtf8(in_Text, pos, ch)) {
            return false;
        }
        const int lByte = UnicodeToCp1252(ch);
        if (lByte < 0) {
            return false;
        }
        io_Out.push_back(static_cast<char>(lByte));
    }
    return true;
}

bool ComposedUtf8ToCp1252(std::string_view in_Text, std::string& io_Out) {
    std::u32string text;
    for (std::size_t pos = 0; pos < in_Text.size();) {
        char32_t ch = 0;
        if (!DecodeUtf8(in_Text, pos, ch)) {
            return false;
        }
        text.push_back(ch);
    }
    // Composition needs neighbouring characters together, hence the whole text is decoded first.
    // Malformed input returns before io_Out is touched; a character without a byte leaves it
    // partly filled.
    ComposeCharacters(text);
    io_Out.clear();
    for (const char32_t ch : text) {
        const int lByte = UnicodeToCp1252(ch);
        if (lByte < 0) {
            return false;
        }
        io_Out.push_back(static_cast<char>(lByte));
    }
    return true;
}

// Upper and lower case lie 0x20 apart in both main ranges, 0xC0 becoming 0xE0. 0xD7 is left out
// because it is the multiplication sign and would turn into the division sign, 0xF7.
unsigned char FoldCase(unsigned char in_Char) {
    if ((in_Char >= 'A' && in_Char <= 'Z') ||
        (in_Char >= 0xC0 && in_Char <= 0xDE && in_Char != 0xD7)) {
        return static_cast<unsigned char>(in_Char + 0x20);
    }
    switch (in_Char) {
        case 0x8A:  // S caron
        case 0x8C:  // OE
        case 0x8E:  // Z caron
            return static_cast<unsigned char>(in_Char + 0x10);
        // Its lower case does not lie at the distance of 0x10 used above, so it needs its own
        // case.
        case 0x9F:  // Y diaeresis
            return 0xFF;
        default:
            return in_Char;
    }
}

void FoldHostName(std::string_view in_Name, std::string& io_Folded) {
    io_Folded.clear();
    io_Folded.reserve(in_Name.size());
    for (std::size_t pos = 0; pos < in_Name.size();) {
        const std::size_t lStart = pos;
        char32_t ch = 0;
        if (!DecodeUtf8(in_Name, pos, ch)) {
            // A malformed byte is copied unchanged, so names that are not valid UTF-8 can still be
            // compared.
            io_Folded.push_back(in_Name[pos++]);
            continue;
        }
        const int lByte = UnicodeToCp1252(ch);
        if (lByte < 0) {
            // Characters outside the code page keep their case, so two names that differ in the
            // case of a Cyrillic letter stay different.
            io_Folded.append(in_Name, lStart, pos - lStart);
        } else {
            // The result is UTF-8 again: C3 89 becomes byte 0xC9, folds to 0xE9 and is written as
            // C3 A9.
            AppendUtf8(ToUnicode(FoldCase(static_cast<unsigned char>(lByte))), io_Folded);
        }
    }
}

// Expects code page 1252 text. UTF-8 must go through FoldHostName, since folding its bytes singly
// would turn a lead byte C3 into E3.
std::string FoldCase(std::string_view in_Text) {
    std::string out(in_Text);
    for (char& c : out) {
        c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
    }
    return out;
}

bool EqualsNoCase(std::string_view in_A, std::string_view in_B) {
    // Folding maps one byte to one byte, so texts of different length can never be equal.
    if (in_A.size() != in_B.size()) {
        return false;
    }
    for (std::size_t i = 0; i < in_A.size(); ++i) {
        if (FoldCase(static_cast<unsigned char>(in_A[i])) !=
            FoldCase(static_cast<unsigned char>(in_B[i]))) {
            return false;
        }
    }
    return true;
}

int CompareNoCase(std::string_view in_A, std::string_view in_B) {
    const std::size_t lCommon = std::min(in_A.size(), in_B.size());
    for (std::size_t i = 0; i < lCommon; ++i) {
        const int lA = FoldCase(static_cast<unsigned char>(in_A[i]));
        const int lB = FoldCase(static_cast<unsigned char>(in_B[i]));
        if (lA != lB) {
            return lA - lB;
        }
    }
    if (in_A.size() != in_B.size()) {
        return in_A.size() < in_B.size() ? -1 : 1;
    }
    // Texts equal but for case are ordered by their raw bytes, "A" before "a", which gives sorting
    // a fixed order. The result is 0 for identical texts alone, so it can be nonzero where
    // EqualsNoCase is true.
    return in_A.compare(in_B) < 0 ? -1 : (in_A == in_B ? 0 : 1);
}

}  // namespace plat::fs
