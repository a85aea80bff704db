// The numbered strings the installer takes from its resource library, each with the arguments
// its use passes (its role). A resource library is accepted only when it has every one of
// these strings, each declaring exactly these arguments, and no other string: so a text can
// never be formatted with arguments it does not expect.
#pragma once

#include <string_view>
#include <vector>

enum class KrgArgumentKind { Integer, Floating, Text };

struct KrgStringRole {
    int m_lNumber;
    // The arguments, one letter each, as the library declares them: 'i' integer, 'f' floating,
    // 't' text.
    std::string_view m_Arguments;
    // What the string is for, for the messages that refuse a library.
    std::string_view m_Use;
};

// Every role, by ascending number.
const std::vector<KrgStringRole>& GetStringRoles();

// The role of a number; null when the installer has no string of that number.
const KrgStringRole* FindStringRole(int in_lNumber);

// The kind of an argument letter; false for a letter that names none.
bool ArgumentKindOfLetter(char in_cLetter, KrgArgumentKind& io_Kind);
