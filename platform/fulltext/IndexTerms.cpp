/*
 * Builds index terms in one direction: a zone name is checked and upper-cased, a word or value is
 * case-folded while still in code page 1252, converted to UTF-8, and only then measured against
 * the term limit. Words and values part ways at that limit, since an overlong word yields nothing
 * while an overlong value is shortened and given a hash. The functions keep no state between
 * calls. A refusal comes back as an empty string and not as an error, so callers test for it
 * before they use a term or prefix.
 */
#include "platform/fulltext/IndexTerms.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fs/CodePage.h"

namespace plat::fulltext {

namespace {

// "#" and 16 hex digits.
constexpr std::size_t kHashSuffix = 17;

// The result becomes part of stored terms, so other constants would make queries miss long values
// that are already indexed. The cast keeps bytes above 0x7F from being sign-extended into the
// upper bits.
std::uint64_t Fnv1a(std::string_view in_Text) {
    std::uint64_t lHash = 0xcbf29ce484222325ULL;
    for (const char c : in_Text) {
        lHash ^= static_cast<unsigned char>(c);
        lHash *= 0x100000001b3ULL;
    }
    return lHash;
}

// An empty text passes, so callers check the length themselves.
bool IsDigits(std::string_view in_Text) {
    for (const char c : in_Text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The longest start of the UTF-8 text of at most in_lBytes bytes that ends on a character
// boundary.
std::string_view CutUtf8(std::string_view in_Text, std::size_t in_lBytes) {
    if (in_Text.size() <= in_lBytes) {
        return in_Text;
    }
    // in_Text[lEnd] is the first byte to be dropped. While it is a continuation byte (10xxxxxx)
    // the cut would split a character, so it moves back: "aé" is 61 C3 A9, and a cut at 2 lands on
    // A9 and ends at 1.
    std::size_t lEnd = in_lBytes;
    while (lEnd > 0 && (static_cast<unsigned char>(in_Text[lEnd]) & 0xC0) == 0x80) {
        --lEnd;
    }
    return in_Text.substr(0, lEnd);
}

// The lower-case form of a letter above 0xFF of the scripts with letter case that the code page
// lacks (Latin extensions, Greek, Cyrillic, Armenian, fullwidth Latin); any other unchanged.
char32_t FoldUnicodeCase(char32_t c) {
    // In these ranges capital and small letter alternate, the capital on the even number: 280
    // becomes 281, and 281 stays as it is under "| 1".
    const bool bEvenUpper = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) ||
                            (c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF) ||
                            (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) ||
                            (c >= 0x4D0 && c <= 0x52F);
    // Here the capital has the odd number, so the small letter is one higher.
    const bool bOddUpper =
        (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE);
    if (bEvenUpper) {
        return c | 1;
    }
    if (bOddUpper) {
        return (c & 1) != 0 ? c + 1 : c;
    }
    // 0x3A2 is an unassigned gap among the Greek capitals. Example: 931 (0x3A3) plus 0x20 is 963.
    if ((c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F) ||
        (c >= 0xFF21 && c <= 0xFF3A)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    if (c >= 0x531 && c <= 0x556) {
        return c + 0x30;
    }
    return c;
}

void AppendUtf8(std::string& io_Text, char32_t in_Char) {
    if (in_Char < 0x80) {
        io_Text += static_cast<char>(in_Char);
    } else if (in_Char < 0x800) {
        io_Text += static_cast<char>(0xC0 | (in_Char >> 6));
        io_Text += static_cast<char>(0x80 | (in_Char & 0x3F));
    } else if (in_Char < 0x10000) {
        io_Text += static_cast<char>(0xE0 | (in_Char >> 12));
        io_Text += static_cast<char>(0x80 | ((in_Char >> 6) & 0x3F));
        io_Text += static_cast<char>(0x80 | (in_Char & 0x3F));
    } else {
        io_Text += static_cast<char>(0xF0 | (in_Char >> 18));
        io_Text += static_cast<char>(0x80 | ((in_Char >> 12) & 0x3F));
        io_Text += static_cast<char>(0x80 | ((in_Char >> 6) & 0x3F));
        io_Text += static_cast<char>(0x80 | (in_Char & 0x3F));
    }
}

// The lower-cased UTF-8 form of a word as the tokenizer writes it: code page 1252 bytes and, for
// the characters the code page lacks, decimal references "&#N;".
std::string FoldedWordUtf8(std::string_view in_Word) {
    std::string out;
    std::size_t lCopied = 0;
    // A "&#" that is no well-formed reference is skipped here and stays in the text, copied with
    // the next plain stretch. "PODR&#280;CZNIK" is put together from "podr", character 281 and,
    // after the loop, "cznik".
    for (std::size_t lAt = in_Word.find("&#"); lAt != std::string_view::npos;
         lAt = in_Word.find("&#", lAt + 1)) {
        const std::size_t lEnd = in_Word.find(';', lAt + 2);
        if (lEnd == std::string_view::npos || lEnd == lAt + 2 ||
            !IsDigits(in_Word.substr(lAt + 2, lEnd - lAt - 2)) || lEnd - lAt - 2 > 7) {
            continue;
        }
        out += plat::fs::Cp1252ToUtf8(plat::fs::FoldCase(in_Word.substr(lCopied, lAt - lCopied)));
        AppendUtf8(
            out, FoldUnicodeCase(static_cast<char32_t>(std::strtoul(
                     std::string(in_Word.substr(lAt + 2, lEnd - lAt - 2)).c_str(), nullptr, 10))));
        lCopied = lEnd + 1;
        // The loop adds one, so the search goes on just behind the ";".
        lAt = lEnd;
    }
    out += plat::fs::Cp1252ToUtf8(plat::fs::FoldCase(in_Word.substr(lCopied)));
    return out;
}

}  // namespace

std::string KeyTerm(std::string_view in_Key) {
    return "Q" + std::string(in_Key);
}

bool IsValidZoneName(std::string_view in_Zone) {
    if (in_Zone.empty() || in_Zone.size() > kMaxZoneName) {
        return false;
    }
    for (const char c : in_Zone) {
        const bool bOk =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!bOk) {
            return false;
        }
    }
    return true;
}

std::string ZonePrefix(std::string_view in_Zone) {
    if (!IsValidZoneName(in_Zone)) {
        return {};
    }
    std::string prefix = "X";
    for (const char c : in_Zone) {
        prefix += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    prefix += ':';
    return prefix;
}

std::string WordTerm(std::string_view in_Prefix, std::string_view in_Word) {
    // A code page 1252 byte takes at least one UTF-8 byte, a reference "&#N;" more bytes than
    // its character: a word longer than the limit can be refused unconverted.
    if (in_Prefix.size() + in_Word.size() > kMaxTermBytes &&
        in_Word.find("&#") == std::string_view::npos) {
        return {};
    }
    std::string term(in_Prefix);
    term += FoldedWordUtf8(in_Word);
    // Measured again because conversion can lengthen the word: 123 bytes of E9 become 246 bytes,
    // one over the limit.
    return term.size() > kMaxTermBytes ? std::string() : term;
}

std::string ValueTerm(std::string_view in_Zone, std::string_view in_Value) {
    const std::string prefix = ZonePrefix(in_Zone);
    if (prefix.empty() || in_Value.empty()) {
        return {};
    }
    const std::string value = plat::fs::Cp1252ToUtf8(plat::fs::FoldCase(in_Value));
    if (prefix.size() + value.size() <= kMaxTermBytes) {
        return prefix + value;
    }
    char suffix[kHashSuffix + 1];
    std::snprintf(suffix, sizeof suffix, "#%016llx", static_cast<unsigned long long>(Fnv1a(value)));
    // A valid prefix has at most 66 bytes, so the subtraction cannot wrap. With "XKEYWORD:" 245 -
    // 9 - 17 leaves 219 bytes; a value of two-byte characters is cut at 218.
    return prefix + std::string(CutUtf8(value, kMaxTermBytes - prefix.size() - kHashSuffix)) +
           suffix;
}

bool IsDateWord(std::string_view in_Text) {
    // The size test comes first and makes the fixed positions after it valid.
    return in_Text.size() == 16 && IsDigits(in_Text.substr(0, 10)) && in_Text[10] == 'M' &&
           IsDigits(in_Text.substr(11, 2)) && in_Text[13] == 'D' && IsDigits(in_Text.substr(14, 2));
}

}  // namespace plat::fulltext
