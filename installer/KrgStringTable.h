// The numbered strings of a resource library, checked and ready to be formatted.
//
// A table is made only from strings that match the installer's roles (KrgStringRoles.h):
// every role present once, each string declaring exactly its role's arguments, and its text
// well formed: "{n}" refers to argument n (1 to the number declared), "{{" is one "{", and no
// other "{" occurs. So formatting a string of a table never fails on the library's side.
//
// Formatting is typed: each argument carries its kind, checked against the declaration, and is
// written by that kind (integers in decimal, floating values with one decimal, texts as they
// are); a stored text is never used as a printf format. Texts are code page 1252.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "installer/KrgStringRoles.h"
#include "platform/Status.h"

// One argument of a formatted string, with its kind.
class KrgTextArgument {
public:
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
        KrgTextArgument(T in_Value)  // NOLINT: implicit by design
        : m_Kind(KrgArgumentKind::Integer), m_lInteger(static_cast<std::int64_t>(in_Value)) {}
    template <std::floating_point T>
    KrgTextArgument(T in_Value)  // NOLINT: implicit by design
        : m_Kind(KrgArgumentKind::Floating), m_dFloating(static_cast<double>(in_Value)) {}
    KrgTextArgument(std::string_view in_Text)  // NOLINT: implicit by design
        : m_Kind(KrgArgumentKind::Text), m_Text(in_Text) {}
    KrgTextArgument(const char* in_pText)  // NOLINT: implicit by design
        : KrgTextArgument(std::string_view(in_pText)) {}
    KrgTextArgument(const std::string& in_Text)  // NOLINT: implicit by design
        : KrgTextArgument(std::string_view(in_Text)) {}

    KrgArgumentKind Kind() const { return m_Kind; }
    // The argument as it appears in a formatted text.
    std::string Written() const;

private:
    KrgArgumentKind m_Kind;
    std::int64_t m_lInteger = 0;
    double m_dFloating = 0;
    std::string m_Text;
};

// A string as a resource library declares it.
struct KrgDeclaredString {
    int m_lNumber = 0;
    std::string m_Arguments;  // one letter per argument (KrgStringRoles.h)
    std::string m_Text;
};

class KrgStringTable {
public:
    // Checks the strings (see the file comment). The refusal (Corrupt) names in_Source, the
    // string's number and what is wrong with it.
    static plat::Result<KrgStringTable> Make(const std::vector<KrgDeclaredString>& in_Strings,
                                             const std::string& in_Source);

    // The stored text of a number, placeholders and all; null when the table has none.
    const std::string* FindText(int in_lNumber) const;

    // The text of a number with its arguments filled in. Arguments that do not match the
    // string's declaration (count or kinds), or a number the table lacks, are misuse by the
    // caller and throw plat::UsageError.
    std::string Format(int in_lNumber, std::initializer_list<KrgTextArgument> in_Arguments) const;

private:
    // A piece of a text: literal text, or argument m_lArgument (0-based) when it is not -1.
    struct Piece {
        int m_lArgument = -1;
        std::string m_Literal;
    };
    struct Entry {
        std::vector<KrgArgumentKind> m_Kinds;
        std::string m_Text;
        std::vector<Piece> m_Pieces;
    };

    std::map<int, Entry> m_Entries;
};
