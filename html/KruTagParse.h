// The tag scanner: finds the next tag of an HTML text and reports where its parts lie.
//
// The scanner never fails. From a start position it looks for the next "<" and the ">" that
// closes that tag, passing over double- or single-quoted attribute values (a quote counts as
// one only right after "=") and over "<% ... %>" server blocks inside the tag. A tag that
// no ">" closes, or whose quote or server block is never closed, is not found. A tag
// interrupted by another "<", or ending in "-->", is found but "cut short": it ends just
// before the interruption, and the parsers copy it as text.
//
// After a scan that found a tag (every position indexes the scanned text):
//   start <= end < text length, length == end - start + 1, content end <= end
//   name start <= start + 2 and lies inside the text; a name of length > 0 ends at or before
//   content end (a tag cut short right after its "<" has name start past content end and an
//   empty name)
//   attributes start + attributes length == content end, or attributes length 0
//   content end is the "/" of a self-closing tag, else end.
// A scan that found nothing leaves found false; start is then the not-found position, or
// the position of the "<" whose tag could not be closed.
//
// Blank characters are exactly space, tab, line feed and carriage return.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/WideString.h"
#include "html/KruParseUtils.h"

// The not-found position of the scanners (all bits set).
inline constexpr std::uint32_t kNoTagPosition = 0xFFFFFFFFu;

// What one scan reports. Texts longer than kNoTagPosition - 1 characters are scanned only in
// their first kNoTagPosition - 1 characters, so every position fits in 32 bits.
struct KruTagFields {
    std::uint32_t m_lLength = 0;            // characters of the tag, "<" to ">" or cut-off point
    std::uint32_t m_lStart = 0;             // position of the "<", or kNoTagPosition
    std::uint32_t m_lNameStart = 0;         // after "<", or after "</" for an end tag
    std::uint32_t m_lNameLength = 0;        // characters of the name
    std::uint32_t m_lEnd = 0;               // the ">" (or the last character before a cut-off)
    std::uint32_t m_lContentEnd = 0;        // "/" of a self-closing tag, else end
    std::uint32_t m_lAttributesStart = 0;   // first attribute character
    std::uint32_t m_lAttributesLength = 0;  // 0 when there is no attribute area
    bool m_bFound = false;
    bool m_bEndTag = false;             // the character after "<" is "/"
    bool m_bSelfClosing = false;        // the last non-blank character before the end is "/"
    bool m_bDeclaration = false;        // the character after "<" is "!"
    bool m_bNameJoinedToValue = false;  // "=" follows the name: the whole inner text is attributes
    bool m_bCutShort = false;           // broken off before its ">"
};

// Remembers, for one text that a walk scans from left to right, where the next ">" and the
// next "%>" were found. A walk over a text with many tags, or with many "<" that open none,
// then reads each stretch of the text a bounded number of times instead of once for every
// "<" ("<<<< ... >" would otherwise take time quadratic in its length). A memo serves one
// unchanged text; it stays correct whatever the order of the scans, and saves work when their
// start positions grow.
struct KruTagScanMemo {
    // Each pair: the first match at or after "from" is "at" (kNoTagPosition: none; a "from" of
    // kNoTagPosition: nothing remembered). The first ">" after a "<", and the first ">" after a
    // quoted value or server block that ran past it, are kept apart: each of the two kinds of
    // search moves forward through a walk on its own.
    std::uint32_t m_lCloseFrom = kNoTagPosition;
    std::uint32_t m_lCloseAt = kNoTagPosition;
    std::uint32_t m_lCloseAfterJumpFrom = kNoTagPosition;
    std::uint32_t m_lCloseAfterJumpAt = kNoTagPosition;
    std::uint32_t m_lServerEndFrom = kNoTagPosition;  // "%>"; "at" is the position of its "%"
    std::uint32_t m_lServerEndAt = kNoTagPosition;
};

// Scans the text for the first tag at or after in_lFrom and fills every field. The wide
// form scans wide text as it would scan its narrowed form (units above 255 are never part
// of the tag syntax), without making a copy. A memo, when given, must belong to this text.
void ScanTagText(std::string_view in_Text, std::uint32_t in_lFrom, KruTagFields& io_Fields,
                 KruTagScanMemo* io_pMemo = nullptr);

// IsEmptyElement for a tag already scanned: its fields and its name.
bool IsEmptyElementTag(const KruTagFields& in_Fields, std::string_view in_Name);
void ScanTagText(wstring_view in_Text, std::uint32_t in_lFrom, KruTagFields& io_Fields,
                 KruTagScanMemo* io_pMemo = nullptr);

// Asks a scanner to read the caller's text in place instead of copying it: the caller keeps
// the text alive and unchanged for as long as the scanner is used.
struct KruBorrowText {};
inline constexpr KruBorrowText kBorrowText{};

class KruTagParse : public KruParseUtils {
public:
    // Copy the text (narrowing the wide form), set start to in_lFrom and scan.
    KruTagParse(std::string in_Text, std::uint32_t in_lFrom);
    KruTagParse(wstring_view in_Text, std::uint32_t in_lFrom);
    // Scan the caller's text in place (see KruBorrowText).
    KruTagParse(KruBorrowText, std::string_view in_Text, std::uint32_t in_lFrom);

    KruTagParse(const KruTagParse& in_Other);
    KruTagParse& operator=(const KruTagParse& in_Other);
    ~KruTagParse() override;

    // Finds the first tag at or after the current start and fills every field.
    void Scan();
    // Sets start and scans again.
    void ScanFrom(std::uint32_t in_lFrom);

    // The name in the case written; the whole tag as scanned. Empty when nothing was found.
    std::string GetName() const;
    std::string GetText() const;

    // True for the empty elements ("!doctype", "meta", "isindex", "base", "br", "hr", "img",
    // "image", "link", "param", "frame", "object", "area", "iframe", "bgsound", compared
    // without regard to case), for a declaration and for a self-closing tag.
    bool IsEmptyElement() const;

    // The scanned text; all positions index it.
    std::string_view GetScannedText() const { return m_Text; }
    const KruTagFields& GetFields() const { return m_Fields; }

    bool IsFound() const { return m_Fields.m_bFound; }
    bool IsEndTag() const { return m_Fields.m_bEndTag; }
    bool IsSelfClosing() const { return m_Fields.m_bSelfClosing; }
    bool IsDeclaration() const { return m_Fields.m_bDeclaration; }
    bool IsNameJoinedToValue() const { return m_Fields.m_bNameJoinedToValue; }
    bool IsCutShort() const { return m_Fields.m_bCutShort; }
    std::uint32_t GetLength() const { return m_Fields.m_lLength; }
    std::uint32_t GetStart() const { return m_Fields.m_lStart; }
    std::uint32_t GetNameStart() const { return m_Fields.m_lNameStart; }
    std::uint32_t GetNameLength() const { return m_Fields.m_lNameLength; }
    std::uint32_t GetEnd() const { return m_Fields.m_lEnd; }
    std::uint32_t GetContentEnd() const { return m_Fields.m_lContentEnd; }
    std::uint32_t GetAttributesStart() const { return m_Fields.m_lAttributesStart; }
    std::uint32_t GetAttributesLength() const { return m_Fields.m_lAttributesLength; }

protected:
    // A piece of the scanned text; empty when the range does not lie inside it.
    std::string Piece(std::uint32_t in_lStart, std::uint32_t in_lLength) const;

    KruTagFields m_Fields;

private:
    std::string m_OwnText;    // the private copy, unless the text is borrowed
    std::string_view m_Text;  // what is scanned: m_OwnText or the caller's text
    bool m_bBorrowed = false;
};
