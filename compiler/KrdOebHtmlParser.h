// KrdOebHtmlParser: a small scanner over the text of an Open eBook document or package
// section. It does not parse HTML: it finds fixed texts, tags written exactly as searched for
// (lower case; a heading as "<h" and a digit, followed by ">" or by its attributes), and
// reads attribute values of one tag. Positions are 0-based character indexes; kNone means none.
//
// Searches other than FindText do not see text inside HTML comments ("<!--" to the next
// "-->", or to the end of the text when there is none); a hit that begins exactly where a
// comment ends is outside it. The scanner remembers where the next comment begins, so that
// a walk through a long text with many searches reads the text once.
//
// Attribute values (GetAttribute) are read only inside the tag, which runs from the position
// given to the next ">". The name must stand alone (at the position or after a blank, and
// followed by a blank, "=", "/" or the tag's end). After it and an "=" (blanks around it
// allowed), a value in
// double or single quotes runs to the matching quote (to the tag's end when it has none);
// an unquoted value runs to a blank or the tag's end. A name without "=" has an empty value.
// Nothing past the tag's ">" is ever read or removed.
#pragma once

#include <cstddef>

#include "foundation/WideString.h"

class KrdOebHtmlParser {
public:
    static constexpr std::size_t kNone = wstring::npos;

    // Where an attribute stands in the text: the name's first character, the end of the
    // whole attribute (after the closing quote or the unquoted value), and the value.
    struct Attribute {
        std::size_t m_lNameStart = kNone;
        std::size_t m_lEnd = kNone;
        std::size_t m_lValueStart = kNone;
        std::size_t m_lValueLength = 0;
        bool IsFound() const { return m_lNameStart != kNone; }
    };

    KrdOebHtmlParser() = default;
    explicit KrdOebHtmlParser(wstring in_Text) : m_Text(std::move(in_Text)) {}

    void SetText(wstring in_Text);
    const wstring& GetText() const { return m_Text; }
    wstring TakeText() { return std::move(m_Text); }

    // The first occurrence of the text at or after the position outside comments.
    std::size_t FindTag(std::size_t in_lFrom, wstring_view in_Tag);
    std::size_t FindImage(std::size_t in_lFrom) { return FindTag(in_lFrom, u"<img"); }
    std::size_t FindObject(std::size_t in_lFrom) { return FindTag(in_lFrom, u"<object"); }
    std::size_t FindHref(std::size_t in_lFrom) { return FindTag(in_lFrom, u"href"); }
    std::size_t FindAnchor(std::size_t in_lFrom) { return FindTag(in_lFrom, u"<a "); }
    std::size_t FindArea(std::size_t in_lFrom) { return FindTag(in_lFrom, u"<area"); }
    // The first occurrence at or after the position, comments not considered.
    std::size_t FindText(wstring_view in_Text, std::size_t in_lFrom) const;
    // The first heading tag ("<h" digit, then ">" or a blank and attributes) at or after the
    // position outside comments.
    std::size_t FindHeading(std::size_t in_lFrom);
    // Whether a heading tag begins at the position.
    bool IsHeadingAt(std::size_t in_lAt) const;

    // The end of the tag that starts at the position: the position of its ">", or the end of
    // the text when it has none.
    std::size_t FindTagEnd(std::size_t in_lFrom) const;
    // The attribute of the tag starting at in_lFrom (see above); not found when the name does
    // not occur before the tag's ">".
    Attribute FindAttribute(wstring_view in_Name, std::size_t in_lFrom) const;
    // Its value, empty when not found.
    wstring GetAttribute(wstring_view in_Name, std::size_t in_lFrom) const;

private:
    // The start of the first comment at or after the position (kNone when there is none).
    std::size_t NextComment(std::size_t in_lFrom);
    // Where the comment that starts at the position ends (after its "-->").
    std::size_t CommentEnd(std::size_t in_lStart) const;
    // Moves a hit found at or after in_lFrom out of comments: the hit when no comment holds it,
    // else kNone with io_lFrom moved to the end of the comment that holds it.
    bool IsOutsideComments(std::size_t in_lHit, std::size_t& io_lFrom);

    wstring m_Text;
    // The last comment search: from where it looked and what it found.
    std::size_t m_lCommentFrom = kNone;
    std::size_t m_lCommentAt = kNone;
};
