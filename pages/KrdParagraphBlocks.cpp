#include "pages/KrdParagraphBlocks.h"

#include <array>

#include "foundation/KruText.h"

namespace {

// The elements that close an open paragraph where they start.
constexpr std::array<wstring_view, 23> kBlockElements = {
    u"address",  u"article", u"aside", u"blockquote", u"center", u"dir",   u"div", u"dl",
    u"fieldset", u"form",    u"h1",    u"h2",         u"h3",     u"h4",    u"h5",  u"h6",
    u"hr",       u"menu",    u"ol",    u"p",          u"pre",    u"table", u"ul"};

bool IsNameChar(char16_t in_Char) {
    return (in_Char >= u'a' && in_Char <= u'z') || (in_Char >= u'0' && in_Char <= u'9');
}

// The lower-cased name of the start tag at in_lAt (a "<" followed by a letter), or empty.
wstring_view StartTagName(wstring_view in_Lower, std::size_t in_lAt) {
    std::size_t lEnd = in_lAt + 1;
    if (lEnd >= in_Lower.size() || in_Lower[lEnd] < u'a' || in_Lower[lEnd] > u'z') {
        return {};
    }
    while (lEnd < in_Lower.size() && IsNameChar(in_Lower[lEnd])) {
        ++lEnd;
    }
    return in_Lower.substr(in_lAt + 1, lEnd - in_lAt - 1);
}

bool IsBlockElement(wstring_view in_Name) {
    for (const wstring_view block : kBlockElements) {
        if (in_Name == block) {
            return true;
        }
    }
    return false;
}

bool HoldsBlockElement(wstring_view in_Lower) {
    for (std::size_t lAt = in_Lower.find(u'<'); lAt != wstring_view::npos;
         lAt = in_Lower.find(u'<', lAt + 1)) {
        if (IsBlockElement(StartTagName(in_Lower, lAt))) {
            return true;
        }
    }
    return false;
}

bool ParagraphOpenAt(wstring_view in_Lower, std::size_t in_lAt) {
    const wstring_view before = in_Lower.substr(0, in_lAt);
    std::size_t lOpen = before.rfind(u"<p");
    while (lOpen != wstring_view::npos && StartTagName(before, lOpen) != u"p") {
        lOpen = lOpen == 0 ? wstring_view::npos : before.rfind(u"<p", lOpen - 1);
    }
    if (lOpen == wstring_view::npos) {
        return false;
    }
    const std::size_t lClose = before.rfind(u"</p");
    return lClose == wstring_view::npos || lClose < lOpen;
}

}  // namespace

void KeepBlocksOutOfParagraph(wstring& io_Text, std::size_t in_lStart, std::size_t in_lEnd) {
    const wstring lower = ToLowerText(io_Text);
    if (in_lStart > in_lEnd || in_lEnd > lower.size() ||
        !HoldsBlockElement(wstring_view(lower).substr(in_lStart, in_lEnd - in_lStart)) ||
        !ParagraphOpenAt(lower, in_lStart)) {
        return;
    }
    // Behind the object: blanks and "<!" markers, then the paragraph's end tag or its text.
    std::size_t lAt = in_lEnd;
    for (;;) {
        while (lAt < lower.size() && (lower[lAt] == u' ' || lower[lAt] == u'\r' ||
                                      lower[lAt] == u'\n' || lower[lAt] == u'\t')) {
            ++lAt;
        }
        if (lower.compare(lAt, 2, u"<!") != 0) {
            break;
        }
        const std::size_t lMarkerEnd = lower.find(u'>', lAt);
        if (lMarkerEnd == wstring::npos) {
            break;
        }
        lAt = lMarkerEnd + 1;
    }
    if (lower.compare(lAt, 4, u"</p>") == 0) {
        io_Text.erase(lAt, 4);
    } else if (lAt < lower.size() && lower.compare(lAt, 2, u"</") != 0 &&
               !IsBlockElement(StartTagName(lower, lAt))) {
        // Text of the paragraph follows: it gets a paragraph again. Before an end tag of an
        // enclosing element, a block or the end of the text, there is none to give.
        io_Text.insert(in_lEnd, u"<P>");
    }
    io_Text.insert(in_lStart, u"</P>");
}
