#include "pages/KrdEitherCaseSearch.h"

#include <algorithm>

#include "foundation/KruText.h"
#include "html/KrdMediaTokens.h"

namespace {

// Whether the text holds, at the position, the lower or the upper form of the token (both of
// the token's length; the caller keeps the position within the text).
bool EitherFormAt(wstring_view in_Text, std::size_t in_Position, wstring_view in_Lower,
                  wstring_view in_Upper) {
    const wstring_view candidate = in_Text.substr(in_Position, in_Lower.size());
    return candidate == in_Lower || candidate == in_Upper;
}

}  // namespace

TextPosition FindEitherCase(wstring_view in_Text, wstring_view in_Token, TextPosition in_lFrom) {
    if (in_lFrom > in_Text.size() || in_Token.size() > in_Text.size() - in_lFrom) {
        return kNoPosition;
    }
    if (in_Token.empty()) {
        return in_lFrom;
    }
    const wstring lower = ToLowerText(in_Token);
    const wstring upper = ToUpperText(in_Token);
    // One walk that stops at the first place where either form begins: the same answer as the
    // smaller of two searches, without reading the text twice when one form is missing.
    const std::size_t last = in_Text.size() - in_Token.size();
    for (std::size_t i = FindEitherUnit(in_Text, in_lFrom, lower[0], upper[0]);
         i != wstring_view::npos && i <= last;
         i = FindEitherUnit(in_Text, i + 1, lower[0], upper[0])) {
        if (EitherFormAt(in_Text, i, lower, upper)) {
            return static_cast<TextPosition>(i);
        }
    }
    return kNoPosition;
}

TextPosition FindLastEitherCase(wstring_view in_Text, wstring_view in_Token,
                                TextPosition in_lBefore) {
    if (in_Token.size() > in_Text.size()) {
        return kNoPosition;
    }
    const std::size_t last = std::min<std::size_t>(in_lBefore, in_Text.size() - in_Token.size());
    if (in_Token.empty()) {
        return static_cast<TextPosition>(last);
    }
    const wstring lower = ToLowerText(in_Token);
    const wstring upper = ToUpperText(in_Token);
    for (std::size_t i = last + 1; i-- > 0;) {
        const char16_t unit = in_Text[i];
        if ((unit == lower[0] || unit == upper[0]) && EitherFormAt(in_Text, i, lower, upper)) {
            return static_cast<TextPosition>(i);
        }
    }
    return kNoPosition;
}

TextPosition FindTableStart(wstring_view in_Text, TextPosition in_lFrom) {
    return FindEitherCase(in_Text, TableStartTag, in_lFrom);
}

TextPosition FindTableEnd(wstring_view in_Text, TextPosition in_lFrom) {
    return FindEitherCase(in_Text, TableEndTag, in_lFrom);
}
