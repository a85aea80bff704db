/*
 * Escapes the text once, then walks the template from left to right, and each placeholder found
 * takes the bare or the quoted form by what stands before it.
 */
#include "pages/KrdPlainTextToken.h"

#include "html/KruHTMLTextScan.h"

namespace {

// Whether the position is an unquoted attribute value: inside a tag (a "<" after the last
// ">" before it) and right behind "=", blanks between them allowed.
bool IsUnquotedAttributeValue(const wstring& in_Html, std::size_t in_lPosition) {
    const std::size_t lOpen = in_Html.rfind(u'<', in_lPosition);
    const std::size_t lClose = in_Html.rfind(u'>', in_lPosition);
    if (lOpen == wstring::npos || (lClose != wstring::npos && lClose > lOpen)) {
        return false;
    }
    std::size_t lBefore = in_lPosition;
    while (lBefore > lOpen) {
        const char16_t cUnit = in_Html[lBefore - 1];
        if (cUnit != u' ' && cUnit != u'\t' && cUnit != u'\r' && cUnit != u'\n') {
            // The first non-blank unit decides: in <A HREF= T> it is "=", in <A HREF="T"> the
            // quote, so no second pair is added.
            return cUnit == u'=';
        }
        --lBefore;
    }
    return false;
}

}  // namespace

std::size_t ReplacePlainTextToken(wstring& io_Html, wstring_view in_Token, wstring_view in_Text,
                                  bool in_bEvery) {
    // An empty token matches at every position, so with in_bEvery the loop would never end.
    if (in_Token.empty()) {
        return 0;
    }
    const wstring escaped = EscapeHTMLText(in_Text);
    const wstring quoted = u"\"" + escaped + u"\"";
    std::size_t lCount = 0;
    std::size_t lFrom = 0;
    for (;;) {
        const std::size_t lFound = io_Html.find(in_Token, lFrom);
        if (lFound == wstring::npos) {
            return lCount;
        }
        const wstring& value = IsUnquotedAttributeValue(io_Html, lFound) ? quoted : escaped;
        io_Html.replace(lFound, in_Token.size(), value);
        ++lCount;
        if (!in_bEvery) {
            return lCount;
        }
        // Resumes behind the inserted value, quotes included, so a text that contains the token is
        // not filled again.
        lFrom = lFound + value.size();
    }
}
