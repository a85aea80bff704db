/*
 * Appends the value's unpadded decimal digits to a fixed prefix, widening each.
 */
#include "pages/KrdMediaTypeWord.h"

#include <string>

wstring MakeMediaTypeWord(std::uint32_t in_lValue) {
    wstring word = u"QLMED";
    for (char c : std::to_string(in_lValue)) {
        word.push_back(static_cast<char16_t>(c));
    }
    return word;
}
