/*
 * Finds tags, headings and attribute values in one held text by plain searches and answers with
 * positions in that text. FindTag and FindHeading each propose a hit and let IsOutsideComments
 * judge it; a hit inside a comment moves the start past that comment and the search goes on.
 * NextComment keeps its last search in two fields, so these searches change the object although
 * they only read the text. FindAttribute then works from the tag start that such a search
 * returned.
 */
#include "compiler/KrdOebHtmlParser.h"

namespace {

bool IsBlank(char16_t in_c) {
    return in_c == u' ' || in_c == u'\t' || in_c == u'\r' || in_c == u'\n';
}

}  // namespace

// The remembered comment position belongs to the old text; left in place, NextComment could answer
// with an index into a text that is gone.
void KrdOebHtmlParser::SetText(wstring in_Text) {
    m_Text = std::move(in_Text);
    m_lCommentFrom = kNone;
    m_lCommentAt = kNone;
}

std::size_t KrdOebHtmlParser::FindText(wstring_view in_Text, std::size_t in_lFrom) const {
    if (in_lFrom > m_Text.size()) {
        return kNone;
    }
    return wstring_view(m_Text).find(in_Text, in_lFrom);
}

std::size_t KrdOebHtmlParser::NextComment(std::size_t in_lFrom) {
    // A later search from a position not past the comment found last finds that comment
    // again: the text is read once however many searches a walk makes.
    if (m_lCommentFrom != kNone && in_lFrom >= m_lCommentFrom &&
        (m_lCommentAt == kNone || in_lFrom <= m_lCommentAt)) {
        return m_lCommentAt;
    }
    m_lCommentFrom = in_lFrom;
    m_lCommentAt = FindText(u"<!--", in_lFrom);
    return m_lCommentAt;
}

// The close is looked for after the four characters of the opening, so the opening's own dashes
// cannot serve as the close. For "<!--a-->" at 0 the close is found at 5 and the end is 8.
std::size_t KrdOebHtmlParser::CommentEnd(std::size_t in_lStart) const {
    const std::size_t lClose = FindText(u"-->", in_lStart + 4);
    return lClose == kNone ? m_Text.size() : lClose + 3;
}

bool KrdOebHtmlParser::IsOutsideComments(std::size_t in_lHit, std::size_t& io_lFrom) {
    std::size_t lComment = NextComment(io_lFrom);
    while (lComment != kNone && lComment < in_lHit) {
        const std::size_t lEnd = CommentEnd(lComment);
        // An end equal to the hit leaves the hit outside. After false the caller searches again
        // from lEnd, which lies past the hit, so its loop moves forward each time.
        if (lEnd > in_lHit) {
            io_lFrom = lEnd;
            return false;
        }
        lComment = NextComment(lEnd);
    }
    return true;
}

std::size_t KrdOebHtmlParser::FindTag(std::size_t in_lFrom, wstring_view in_Tag) {
    std::size_t lFrom = in_lFrom;
    for (;;) {
        const std::size_t lHit = FindText(in_Tag, lFrom);
        if (lHit == kNone) {
            return kNone;
        }
        if (IsOutsideComments(lHit, lFrom)) {
            return lHit;
        }
    }
}

std::size_t KrdOebHtmlParser::FindHeading(std::size_t in_lFrom) {
    std::size_t lFrom = in_lFrom;
    for (;;) {
        std::size_t lHit = FindText(u"<h", lFrom);
        while (lHit != kNone && !IsHeadingAt(lHit)) {
            lHit = FindText(u"<h", lHit + 1);
        }
        if (lHit == kNone) {
            return kNone;
        }
        if (IsOutsideComments(lHit, lFrom)) {
            return lHit;
        }
    }
}

// The caller has already found "<h" here; only the digit and the character after it are tested.
// "<h2>" and "<h2 id=a>" pass, "<hr>" and "<h12>" do not, nor does a text that ends right after
// the digit.
bool KrdOebHtmlParser::IsHeadingAt(std::size_t in_lAt) const {
    if (in_lAt + 3 >= m_Text.size() || m_Text[in_lAt + 2] < u'0' || m_Text[in_lAt + 2] > u'9') {
        return false;
    }
    const char16_t cAfter = m_Text[in_lAt + 3];
    return cAfter == u'>' || IsBlank(cAfter);
}

std::size_t KrdOebHtmlParser::FindTagEnd(std::size_t in_lFrom) const {
    const std::size_t lEnd = FindText(u">", in_lFrom);
    return lEnd == kNone ? m_Text.size() : lEnd;
}

KrdOebHtmlParser::Attribute KrdOebHtmlParser::FindAttribute(wstring_view in_Name,
                                                            std::size_t in_lFrom) const {
    Attribute attribute;
    if (in_lFrom >= m_Text.size() || in_Name.empty()) {
        return attribute;
    }
    const std::size_t lTagEnd = FindTagEnd(in_lFrom);
    // The view begins at 0 and not at the tag, so that an index in it is also an index in m_Text.
    const wstring_view tag = wstring_view(m_Text).substr(0, lTagEnd);
    // The name stands alone: at the position or after a blank, and followed by a blank, "=",
    // or the tag's end ("id" is not the end of "width", "src" not the start of "srcset").
    std::size_t lName = tag.find(in_Name, in_lFrom);
    while (lName != kNone) {
        const std::size_t lAfter = lName + in_Name.size();
        const bool bStartsAlone = lName == in_lFrom || IsBlank(tag[lName - 1]);
        const bool bEndsAlone =
            lAfter >= lTagEnd || IsBlank(tag[lAfter]) || tag[lAfter] == u'=' || tag[lAfter] == u'/';
        if (bStartsAlone && bEndsAlone) {
            break;
        }
        lName = tag.find(in_Name, lName + 1);
    }
    if (lName == kNone) {
        return attribute;
    }
    attribute.m_lNameStart = lName;
    std::size_t p = lName + in_Name.size();
    attribute.m_lEnd = p;
    attribute.m_lValueStart = p;
    while (p < lTagEnd && IsBlank(tag[p])) {
        ++p;
    }
    if (p >= lTagEnd || tag[p] != u'=') {
        return attribute;
    }
    ++p;
    while (p < lTagEnd && IsBlank(tag[p])) {
        ++p;
    }
    // In <img src="a.gif"> searched from 0, the name is at 5 and the opening quote at 9; the
    // closing quote at 15 gives value start 10, length 5 and attribute end 16.
    if (p < lTagEnd && (tag[p] == u'"' || tag[p] == u'\'')) {
        const std::size_t lClose = tag.find(tag[p], p + 1);
        attribute.m_lValueStart = p + 1;
        if (lClose == kNone) {
            attribute.m_lValueLength = lTagEnd - p - 1;
            attribute.m_lEnd = lTagEnd;
        } else {
            attribute.m_lValueLength = lClose - p - 1;
            attribute.m_lEnd = lClose + 1;
        }
        return attribute;
    }
    std::size_t lEnd = p;
    while (lEnd < lTagEnd && !IsBlank(tag[lEnd])) {
        ++lEnd;
    }
    // "<img src=a.gif/>": the "/" that closes an empty element is no part of the value.
    if (lEnd == lTagEnd && lEnd > p && tag[lEnd - 1] == u'/') {
        --lEnd;
    }
    attribute.m_lValueStart = p;
    attribute.m_lValueLength = lEnd - p;
    attribute.m_lEnd = lEnd;
    return attribute;
}

// A missing attribute and one with an empty value both give an empty text; a caller that must tell
// them apart uses FindAttribute.
wstring KrdOebHtmlParser::GetAttribute(wstring_view in_Name, std::size_t in_lFrom) const {
    const Attribute attribute = FindAttribute(in_Name, in_lFrom);
    if (!attribute.IsFound()) {
        return wstring();
    }
    return m_Text.substr(attribute.m_lValueStart, attribute.m_lValueLength);
}
