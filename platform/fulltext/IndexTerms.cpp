#include "platform/fulltext/IndexTerms.h"

#include <cstdint>
#include <cstdio>

#include "platform/fs/CodePage.h"

namespace plat::fulltext {

namespace {

// "#" and 16 hex digits.
constexpr std::size_t kHashSuffix = 17;

std::uint64_t Fnv1a(std::string_view in_Text) {
    std::uint64_t lHash = 0xcbf29ce484222325ULL;
    for (const char c : in_Text) {
        lHash ^= static_cast<unsigned char>(c);
        lHash *= 0x100000001b3ULL;
    }
    return lHash;
}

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
    std::size_t lEnd = in_lBytes;
    while (lEnd > 0 && (static_cast<unsigned char>(in_Text[lEnd]) & 0xC0) == 0x80) {
        --lEnd;
    }
    return in_Text.substr(0, lEnd);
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
    // Every code page 1252 byte takes at most 3 UTF-8 bytes: most words need no conversion
    // to know they fit.
    if (in_Prefix.size() + in_Word.size() > kMaxTermBytes) {
        return {};
    }
    std::string term(in_Prefix);
    term += plat::fs::Cp1252ToUtf8(plat::fs::FoldCase(in_Word));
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
    return prefix + std::string(CutUtf8(value, kMaxTermBytes - prefix.size() - kHashSuffix)) +
           suffix;
}

bool IsDateWord(std::string_view in_Text) {
    return in_Text.size() == 16 && IsDigits(in_Text.substr(0, 10)) && in_Text[10] == 'M' &&
           IsDigits(in_Text.substr(11, 2)) && in_Text[13] == 'D' && IsDigits(in_Text.substr(14, 2));
}

}  // namespace plat::fulltext
