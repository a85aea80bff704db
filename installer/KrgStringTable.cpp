/*
 * Turns the declared strings of a resource library into a checked table and formats texts from it.
 * Make compares each string with its role, cuts its text into literal and argument pieces, and
 * refuses the whole library at the first fault. Format then checks the caller's arguments against
 * the stored kinds, has each one write itself, and joins the pieces without parsing the text
 * again. Bad library data thus comes back as a failed Result, while a wrong call from the program
 * throws.
 */
#include "installer/KrgStringTable.h"

#include <charconv>

namespace {

const char* KindName(KrgArgumentKind in_Kind) {
    switch (in_Kind) {
        case KrgArgumentKind::Integer:
            return "integer";
        case KrgArgumentKind::Floating:
            return "floating";
        case KrgArgumentKind::Text:
            return "text";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new kind lacks a name.
    return "?";
}

}  // namespace

// Integers and floating values go through to_chars, which ignores the locale, so the decimal
// separator is a point everywhere.
std::string KrgTextArgument::Written() const {
    // A 64-bit integer needs at most 20 characters. Fixed notation writes out all the digits
    // before the point, so a floating value near 1e100 does not fit and sets result.ec.
    char digits[64];
    std::to_chars_result result{};
    switch (m_Kind) {
        case KrgArgumentKind::Text:
            return m_Text;
        case KrgArgumentKind::Integer:
            result = std::to_chars(digits, digits + sizeof digits, m_lInteger);
            break;
        case KrgArgumentKind::Floating:
            // One decimal, rounded: 0.04 becomes "0.0" and -2.96 becomes "-3.0".
            result = std::to_chars(digits, digits + sizeof digits, m_dFloating,
                                   std::chars_format::fixed, 1);
            break;
    }
    // A floating value too large for the buffer has no useful digits to show.
    return result.ec == std::errc() ? std::string(digits, result.ptr) : std::string("?");
}

// The order of the checks matters: the role must be known before its arguments can be compared,
// and the kinds must be stored before the placeholders can be checked against their count.
plat::Result<KrgStringTable> KrgStringTable::Make(const std::vector<KrgDeclaredString>& in_Strings,
                                                  const std::string& in_Source) {
    auto refuse = [&in_Source](int in_lNumber, const std::string& in_Reason) {
        return plat::Status::Failure(plat::ErrorCode::Corrupt, "the resource library " + in_Source +
                                                                   " is not usable: string " +
                                                                   std::to_string(in_lNumber) +
                                                                   " " + in_Reason);
    };
    KrgStringTable table;
    for (const KrgDeclaredString& declared : in_Strings) {
        const KrgStringRole* pRole = FindStringRole(declared.m_lNumber);
        if (pRole == nullptr) {
            return refuse(declared.m_lNumber, "is not a string of this program");
        }
        // Without this test emplace would silently keep the first of two strings with the same
        // number.
        if (table.m_Entries.count(declared.m_lNumber) != 0) {
            return refuse(declared.m_lNumber, "is given twice");
        }
        // Letters are compared in order as well as in count, since placeholders refer to arguments
        // by position.
        if (declared.m_Arguments != pRole->m_Arguments) {
            return refuse(declared.m_lNumber, "declares the arguments \"" + declared.m_Arguments +
                                                  "\", but its use (" + std::string(pRole->m_Use) +
                                                  ") passes \"" + std::string(pRole->m_Arguments) +
                                                  "\"");
        }
        Entry entry;
        for (char cLetter : declared.m_Arguments) {
            KrgArgumentKind kind{};
            ArgumentKindOfLetter(cLetter, kind);  // the role's letters are all valid
            entry.m_Kinds.push_back(kind);
        }
        entry.m_Text = declared.m_Text;
        const std::string& text = declared.m_Text;
        std::string literal;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '{') {
                literal += text[i];
                continue;
            }
            // Reading pairs from the left makes "{{{1}" a literal "{" followed by placeholder 1. A
            // "}" outside a placeholder needs no doubling and stays as it is, so "{{a}}" is
            // written "{a}}".
            if (i + 1 < text.size() && text[i + 1] == '{') {
                literal += '{';
                ++i;
                continue;
            }
            const std::size_t lClose = text.find('}', i);
            int lArgument = 0;
            const char* pFirst = text.data() + i + 1;
            // Without a closing brace the range is empty, so from_chars has nothing to read and
            // the test below refuses the text.
            const char* pLast = lClose == std::string::npos ? pFirst : text.data() + lClose;
            const auto parsed = std::from_chars(pFirst, pLast, lArgument);
            // The number must fill the braces completely: "{1x}" stops before the "x", "{}" has no
            // digits, and a number too large for int sets ec.
            if (lClose == std::string::npos || parsed.ec != std::errc() || parsed.ptr != pLast ||
                pFirst == pLast) {
                return refuse(declared.m_lNumber, "has a \"{\" at position " + std::to_string(i) +
                                                      " that is no placeholder {n}: \"" + text +
                                                      "\"");
            }
            // from_chars accepts a minus sign, so "{-1}" gets this far; the lower bound is tested
            // first because the cast would turn a negative number into a huge one.
            if (lArgument < 1 || static_cast<std::size_t>(lArgument) > entry.m_Kinds.size()) {
                return refuse(declared.m_lNumber,
                              "refers to argument " + std::to_string(lArgument) + " of " +
                                  std::to_string(entry.m_Kinds.size()) + ": \"" + text + "\"");
            }
            // The literal before a placeholder is stored even when empty: "{2}{1}" gives five
            // pieces, three of them empty. The clear() that follows is needed because a moved-from
            // string has an unspecified value.
            entry.m_Pieces.push_back({-1, std::move(literal)});
            literal.clear();
            entry.m_Pieces.push_back({lArgument - 1, {}});
            // Continues on the closing brace, which the loop's increment then steps over.
            i = lClose;
        }
        // The rest after the last placeholder, or the whole text when there is none.
        entry.m_Pieces.push_back({-1, std::move(literal)});
        table.m_Entries.emplace(declared.m_lNumber, std::move(entry));
    }
    // Unknown and repeated numbers were refused above, so once no role is missing the table holds
    // exactly the roles.
    for (const KrgStringRole& role : GetStringRoles()) {
        if (table.m_Entries.count(role.m_lNumber) == 0) {
            return refuse(role.m_lNumber, "is missing (" + std::string(role.m_Use) + ")");
        }
    }
    return table;
}

// The pointer refers into the table and is valid as long as the table keeps that entry.
const std::string* KrgStringTable::FindText(int in_lNumber) const {
    const auto it = m_Entries.find(in_lNumber);
    return it != m_Entries.end() ? &it->second.m_Text : nullptr;
}

std::string KrgStringTable::Format(int in_lNumber,
                                   std::initializer_list<KrgTextArgument> in_Arguments) const {
    const auto it = m_Entries.find(in_lNumber);
    if (it == m_Entries.end()) {
        throw plat::UsageError("string " + std::to_string(in_lNumber) +
                               " is formatted, but the resource library has none");
    }
    const Entry& entry = it->second;
    // Must come before the loop, which indexes m_Kinds by the position of the argument.
    if (in_Arguments.size() != entry.m_Kinds.size()) {
        throw plat::UsageError("string " + std::to_string(in_lNumber) + " takes " +
                               std::to_string(entry.m_Kinds.size()) + " arguments, " +
                               std::to_string(in_Arguments.size()) + " were given");
    }
    std::vector<std::string> written;
    std::size_t i = 0;
    for (const KrgTextArgument& argument : in_Arguments) {
        // Kinds are not converted: 12.0 passed to a string that declares "i" throws, although its
        // value is whole.
        if (argument.Kind() != entry.m_Kinds[i]) {
            throw plat::UsageError("string " + std::to_string(in_lNumber) + ": argument " +
                                   std::to_string(i + 1) + " is " + KindName(argument.Kind()) +
                                   ", the string takes " + KindName(entry.m_Kinds[i]));
        }
        written.push_back(argument.Written());
        ++i;
    }
    std::string text;
    // The pieces decide the order, so an argument may appear several times or not at all; Make
    // does not require a text to use each argument it declares.
    for (const Piece& piece : entry.m_Pieces) {
        text += piece.m_lArgument < 0 ? piece.m_Literal
                                      : written[static_cast<std::size_t>(piece.m_lArgument)];
    }
    return text;
}
