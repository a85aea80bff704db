#include "pages/KrdParagraphBlocks.h"

#include <array>
#include <string>
#include <vector>

namespace {

// The elements that close an open paragraph where they start.
constexpr std::array<wstring_view, 23> kBlockElements = {
    u"address",  u"article", u"aside", u"blockquote", u"center", u"dir",   u"div", u"dl",
    u"fieldset", u"form",    u"h1",    u"h2",         u"h3",     u"h4",    u"h5",  u"h6",
    u"hr",       u"menu",    u"ol",    u"p",          u"pre",    u"table", u"ul"};

constexpr wstring_view kParagraphClose = u"</P>";
constexpr wstring_view kParagraphReopen = u"<P>";
// The most one object adds to the text.
constexpr std::size_t kMostAddedPerObject = kParagraphClose.size() + kParagraphReopen.size();

constexpr std::size_t kNone = wstring_view::npos;

// Tags are matched with A to Z folded to a to z; no other character is folded.
char16_t FoldCase(char16_t in_Char) {
    return (in_Char >= u'A' && in_Char <= u'Z') ? static_cast<char16_t>(in_Char + 32) : in_Char;
}

// True when in_Text holds in_Lower (lower case) at in_lAt, letter case aside.
bool HoldsAt(wstring_view in_Text, std::size_t in_lAt, wstring_view in_Lower) {
    if (in_lAt > in_Text.size() || in_Text.size() - in_lAt < in_Lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < in_Lower.size(); ++i) {
        if (FoldCase(in_Text[in_lAt + i]) != in_Lower[i]) {
            return false;
        }
    }
    return true;
}

bool IsNameChar(char16_t in_Char) {
    const char16_t folded = FoldCase(in_Char);
    return (folded >= u'a' && folded <= u'z') || (folded >= u'0' && folded <= u'9');
}

// The name, as written, of the start tag at in_lAt (a "<" followed by a letter), or empty.
wstring_view StartTagName(wstring_view in_Text, std::size_t in_lAt) {
    std::size_t lEnd = in_lAt + 1;
    if (lEnd >= in_Text.size() || FoldCase(in_Text[lEnd]) < u'a' ||
        FoldCase(in_Text[lEnd]) > u'z') {
        return {};
    }
    while (lEnd < in_Text.size() && IsNameChar(in_Text[lEnd])) {
        ++lEnd;
    }
    return in_Text.substr(in_lAt + 1, lEnd - in_lAt - 1);
}

bool IsNamed(wstring_view in_Name, wstring_view in_Lower) {
    return in_Name.size() == in_Lower.size() && HoldsAt(in_Name, 0, in_Lower);
}

bool IsBlockElement(wstring_view in_Name) {
    for (const wstring_view block : kBlockElements) {
        if (IsNamed(in_Name, block)) {
            return true;
        }
    }
    return false;
}

bool IsParagraphStart(wstring_view in_Text, std::size_t in_lAt) {
    return in_Text[in_lAt] == u'<' && IsNamed(StartTagName(in_Text, in_lAt), u"p");
}

bool HoldsBlockElement(wstring_view in_Text) {
    for (std::size_t lAt = in_Text.find(u'<'); lAt != kNone; lAt = in_Text.find(u'<', lAt + 1)) {
        if (IsBlockElement(StartTagName(in_Text, lAt))) {
            return true;
        }
    }
    return false;
}

// Whether a paragraph is open at each of a rising series of places: the last "<p" start tag
// before the place, with no "</p" after it, in the text cut at the place. Each call reads only
// the text since the place before, so the whole series reads the text about once.
class ParagraphScan {
public:
    explicit ParagraphScan(wstring_view in_Text) : m_Text(in_Text) {}

    // in_lAt is at or after the place of the call before.
    bool IsOpenAt(std::size_t in_lAt) {
        const wstring_view before = m_Text.substr(0, in_lAt);
        FindLastStart(before);
        FindLastClose(before);
        m_lScanned = in_lAt;
        return m_lStart != kNone && (m_lClose == kNone || m_lClose < m_lStart);
    }

private:
    // A start tag whose name ran up to the last cut reads anew: a "<" right before the cut may
    // have become "<p", and a "<p" right before it something longer.
    void FindLastStart(wstring_view in_Before) {
        const std::size_t lFloor = m_lScanned == 0 ? 0 : m_lScanned - 1;
        for (std::size_t lAt = in_Before.size(); lAt > lFloor;) {
            --lAt;
            if (IsParagraphStart(in_Before, lAt)) {
                m_lStart = lAt;
                return;
            }
        }
        if (m_lStart != kNone && !IsParagraphStart(in_Before, m_lStart)) {
            m_lStart = FindStartBefore(in_Before, m_lStart);
        }
    }

    static std::size_t FindStartBefore(wstring_view in_Before, std::size_t in_lAt) {
        while (in_lAt > 0) {
            --in_lAt;
            if (IsParagraphStart(in_Before, in_lAt)) {
                return in_lAt;
            }
        }
        return kNone;
    }

    // "</p" whole in the cut text; one that the last cut split is found now.
    void FindLastClose(wstring_view in_Before) {
        constexpr wstring_view kClose = u"</p";
        const std::size_t lFloor = m_lScanned < kClose.size() ? 0 : m_lScanned - kClose.size() + 1;
        for (std::size_t lAt = in_Before.size(); lAt > lFloor;) {
            --lAt;
            if (HoldsAt(in_Before, lAt, kClose)) {
                m_lClose = lAt;
                return;
            }
        }
    }

    wstring_view m_Text;
    std::size_t m_lScanned = 0;
    std::size_t m_lStart = kNone;
    std::size_t m_lClose = kNone;
};

// The text with a gap that only moves towards its start: the changes go in from the last
// object to the first, each at the gap, so every unit of the text moves about once.
class GapText {
public:
    GapText(wstring&& io_Text, std::size_t in_lGap) : m_Buffer(std::move(io_Text)) {
        m_lGapStart = m_Buffer.size();
        m_Buffer.resize(m_Buffer.size() + in_lGap);
        m_lGapEnd = m_Buffer.size();
    }

    // The text behind the gap.
    wstring_view After() const { return wstring_view(m_Buffer).substr(m_lGapEnd); }

    // in_lAt is at or before the gap.
    void MoveGapTo(std::size_t in_lAt) {
        const std::size_t lCount = m_lGapStart - in_lAt;
        std::char_traits<char16_t>::move(&m_Buffer[m_lGapEnd - lCount], &m_Buffer[in_lAt], lCount);
        m_lGapStart = in_lAt;
        m_lGapEnd -= lCount;
    }

    void InsertAtGap(wstring_view in_Text) {
        m_lGapEnd -= in_Text.size();
        std::char_traits<char16_t>::copy(&m_Buffer[m_lGapEnd], in_Text.data(), in_Text.size());
    }

    // Removes in_lCount units at in_lAt of After(); the units before them move up to them.
    void EraseAfterGap(std::size_t in_lAt, std::size_t in_lCount) {
        std::char_traits<char16_t>::move(&m_Buffer[m_lGapEnd + in_lCount], &m_Buffer[m_lGapEnd],
                                         in_lAt);
        m_lGapEnd += in_lCount;
    }

    void Close(wstring& out_Text) {
        const std::size_t lAfter = m_Buffer.size() - m_lGapEnd;
        std::char_traits<char16_t>::move(&m_Buffer[m_lGapStart], &m_Buffer[m_lGapEnd], lAfter);
        m_Buffer.resize(m_lGapStart + lAfter);
        out_Text = std::move(m_Buffer);
    }

private:
    wstring m_Buffer;
    std::size_t m_lGapStart = 0;
    std::size_t m_lGapEnd = 0;
};

// Behind an object: blanks and "<!" markers, then the place the paragraph's end tag or its text
// would stand.
std::size_t SkipBlanksAndMarkers(wstring_view in_Text) {
    std::size_t lAt = 0;
    for (;;) {
        while (lAt < in_Text.size() && (in_Text[lAt] == u' ' || in_Text[lAt] == u'\r' ||
                                        in_Text[lAt] == u'\n' || in_Text[lAt] == u'\t')) {
            ++lAt;
        }
        if (!HoldsAt(in_Text, lAt, u"<!")) {
            return lAt;
        }
        const std::size_t lMarkerEnd = in_Text.find(u'>', lAt);
        if (lMarkerEnd == kNone) {
            return lAt;
        }
        lAt = lMarkerEnd + 1;
    }
}

// Closes the open paragraph before the object that the gap stands behind, and takes its end
// tag away behind the object or opens a paragraph for the text that follows.
void SetBetweenParagraphParts(GapText& io_Text, const PlacedObject& in_Object) {
    io_Text.MoveGapTo(in_Object.second);
    const wstring_view after = io_Text.After();
    const std::size_t lAt = SkipBlanksAndMarkers(after);
    if (HoldsAt(after, lAt, u"</p>")) {
        io_Text.EraseAfterGap(lAt, 4);
    } else if (lAt < after.size() && !HoldsAt(after, lAt, u"</") &&
               !IsBlockElement(StartTagName(after, lAt))) {
        // Text of the paragraph follows: it gets a paragraph again. Before an end tag of an
        // enclosing element, a block or the end of the text, there is none to give.
        io_Text.InsertAtGap(kParagraphReopen);
    }
    io_Text.MoveGapTo(in_Object.first);
    io_Text.InsertAtGap(kParagraphClose);
}

}  // namespace

void KeepBlocksOutOfParagraphs(wstring& io_Text, std::span<const PlacedObject> in_Objects) {
    // Which objects stand in a paragraph, read from the text as it is.
    std::vector<const PlacedObject*> inParagraph;
    ParagraphScan scan(io_Text);
    std::size_t lPreviousEnd = 0;
    for (const PlacedObject& object : in_Objects) {
        if (object.first > object.second || object.second > io_Text.size() ||
            object.first < lPreviousEnd) {
            continue;
        }
        lPreviousEnd = object.second;
        const wstring_view markup =
            wstring_view(io_Text).substr(object.first, object.second - object.first);
        if (HoldsBlockElement(markup) && scan.IsOpenAt(object.first)) {
            inParagraph.push_back(&object);
        }
    }
    if (inParagraph.empty()) {
        return;
    }
    GapText text(std::move(io_Text), inParagraph.size() * kMostAddedPerObject);
    for (auto it = inParagraph.rbegin(); it != inParagraph.rend(); ++it) {
        SetBetweenParagraphParts(text, **it);
    }
    text.Close(io_Text);
}

void KeepBlocksOutOfParagraph(wstring& io_Text, std::size_t in_lStart, std::size_t in_lEnd) {
    const PlacedObject object(in_lStart, in_lEnd);
    KeepBlocksOutOfParagraphs(io_Text, std::span<const PlacedObject>(&object, 1));
}
