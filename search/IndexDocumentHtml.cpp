/*
 * Turns a media item's text, in place, into the HTML document that is indexed for full-text
 * search. ComposeIndexHtml drives the work: ExtractMarkerFields first moves marker comments out of
 * the text into a growing head, then the item's own fields are appended, and last the name and the
 * remaining text are wrapped as the body. A plain marker's value goes through FormatFieldValues, a
 * date marker's through ConvertDateField, which relies on ParseDateText and FormatDateWord.
 * Nothing is kept between calls; the strings passed in carry all the state.
 */
#include "search/IndexDocumentHtml.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "foundation/KruDate.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "pages/KrdMediaDO.h"
#include "platform/fulltext/IndexTerms.h"
#include "search/KrdQryControlVerity.h"

namespace {

constexpr wstring_view kFieldMarker = u"XXX";
constexpr wstring_view kDateMark = u"(date)";
constexpr wstring_view kEmbeddedMarker = u"embedded";
constexpr char16_t kValueSeparator = u';';
constexpr char16_t kRangeSeparator = u'|';
constexpr std::uint16_t kTrim = 0x20;
// The middle of the 32-bit range: years of the common era count up from it, years before it
// down, so that ten digits order every date as text.
constexpr std::uint64_t kEraOrigin = 2147483647u;

// Characters beyond ASCII are refused while the name is still wide, so the zone name check gets
// only ASCII bytes.
bool IsZoneName(wstring_view in_Name) {
    for (const char16_t c : in_Name) {
        if (c > 0x7F) {
            return false;
        }
    }
    return plat::fulltext::IsValidZoneName(NarrowText(in_Name));
}

// The trimmed base of a date name "base (date)"; empty when the name is not one or its base
// could not name a zone.
wstring DateBaseName(wstring_view in_Name) {
    const std::size_t lMark = in_Name.find(kDateMark);
    if (lMark == wstring_view::npos) {
        return {};
    }
    wstring base(in_Name.substr(0, lMark));
    NormaliseText(base, kTrim);
    return IsZoneName(base) ? base : wstring();
}

bool IsReferenceChar(char16_t in_c) {
    return (in_c >= u'a' && in_c <= u'z') || (in_c >= u'A' && in_c <= u'Z') ||
           (in_c >= u'0' && in_c <= u'9') || in_c == u'#';
}

// The next separator from in_lFrom on, passing over a ";" that ends a character reference
// ("&eacute;", "&#233;"): the value is split before its references are decoded, and such a
// ";" belongs to the character, not between two values.
std::size_t FindValueSeparator(wstring_view in_Value, char16_t in_Separator, std::size_t in_lFrom) {
    for (std::size_t lAt = in_Value.find(in_Separator, in_lFrom); lAt != wstring_view::npos;
         lAt = in_Value.find(in_Separator, lAt + 1)) {
        std::size_t lStart = lAt;
        // Walks back over the characters that could form a reference, no further than the start of
        // the current piece. In "Caf&eacute;" the ";" at 10 leads back to 4, and the "&" at 3
        // marks a reference; in "a;b" the walk stops at 0 and the ";" separates.
        while (lStart > in_lFrom && IsReferenceChar(in_Value[lStart - 1])) {
            --lStart;
        }
        // lStart > in_lFrom must be tested before in_Value[lStart - 1] is read, or the index would
        // wrap at the start of the value. A bare "&;" has no reference characters and still
        // splits.
        const bool bReference = in_Separator == u';' && lStart < lAt && lStart > in_lFrom &&
                                in_Value[lStart - 1] == u'&';
        if (!bReference) {
            return lAt;
        }
    }
    return wstring_view::npos;
}

void AppendZone(wstring& io_Head, wstring_view in_Name, wstring_view in_Content) {
    io_Head += u"<";
    io_Head += in_Name;
    io_Head += u">";
    io_Head += in_Content;
    io_Head += u"</";
    io_Head += in_Name;
    io_Head += u">";
}

}  // namespace

wstring& ComposeIndexHtml(const KrdMediaDO& in_Item, wstring& io_Text) {
    wstring head = u"<HTML><HEAD>";
    // Must run before the text is joined to the head below, since it removes the markers from
    // io_Text.
    ExtractMarkerFields(io_Text, head);
    WriteIndexHeadFields(in_Item, head);
    head += u"</HEAD><BODY>";
    wstring name;
    head += in_Item.GetText(name, 0);
    head += u" ";
    // The right side is complete before the assignment, so io_Text can be both source and target.
    io_Text = head + io_Text + u"</BODY></HTML>";
    return io_Text;
}

void WriteIndexHeadFields(const KrdMediaDO& in_Item, wstring& io_Head) {
    // Only the low byte is kept: a type of 258 would be written as 2.
    const unsigned lMediaType = static_cast<unsigned>(in_Item.GetMediaType()) & 0xFFu;
    AppendZone(
        io_Head, u"MEDIA",
        wstring(kFieldMarker) + WidenText(std::to_string(lMediaType)) + wstring(kFieldMarker));
    if (in_Item.IsArticleType()) {
        // The marker is spelled out here, so a change to kFieldMarker has to be made in this
        // literal too.
        AppendZone(io_Head, u"ALLMEDIA", u"XXXtrueXXX");
    }
    // The name as the full text holds it (markup gone, accents kept): a title search finds
    // "café" as the full text search does.
    wstring name;
    AppendZone(io_Head, u"ST", in_Item.GetDisplayName(name, 0));
}

void ExtractMarkerFields(wstring& io_Text, wstring& io_Head) {
    std::size_t lAt = 0;
    for (;;) {
        const std::size_t lStart = io_Text.find(u"<!", lAt);
        if (lStart == wstring::npos) {
            return;
        }
        // The "=" may lie far beyond this marker: "<!x><p class=y>" yields the name "x><p class",
        // which the name check below then rejects.
        const std::size_t lEquals = io_Text.find(u'=', lStart + 2);
        if (lEquals == wstring::npos) {
            return;
        }
        const wstring name =
            ToLowerText(wstring_view(io_Text).substr(lStart + 2, lEquals - lStart - 2));
        if (name == kEmbeddedMarker) {
            return;
        }
        const bool bPlain = IsZoneName(name);
        const wstring base = bPlain ? wstring() : DateBaseName(name);
        // Every exit comes before the text or head is touched for this marker, so a rejected one
        // stays whole in the text.
        if (!bPlain && base.empty()) {
            return;
        }
        const std::size_t lEnd = io_Text.find(u'>', lEquals + 1);
        if (lEnd == wstring::npos) {
            return;
        }
        // A view into io_Text, so it has to be used up before the erase below shifts the
        // characters.
        const wstring_view value = wstring_view(io_Text).substr(lEquals + 1, lEnd - lEquals - 1);
        if (bPlain) {
            AppendZone(io_Head, name, FormatFieldValues(value, kValueSeparator));
        } else {
            io_Head += ConvertDateField(name, value);
        }
        // The marker goes even when its date gave no zone. Searching resumes where it stood: in
        // "A<!Subject=x>B<!Region=y>C" the "B" is passed over and stays in the text.
        io_Text.erase(lStart, lEnd + 1 - lStart);
        lAt = lStart;
    }
}

wstring FormatFieldValues(wstring_view in_Value, char16_t in_Separator) {
    wstring out;
    std::size_t lFrom = 0;
    for (;;) {
        // The loop writes at least one piece, so an empty value gives "XXXXXX" and "a;" gives a
        // second, empty piece.
        const std::size_t lEnd = FindValueSeparator(in_Value, in_Separator, lFrom);
        wstring piece(
            in_Value.substr(lFrom, lEnd == wstring_view::npos ? wstring_view::npos : lEnd - lFrom));
        KrdQryControlVerity::NormaliseZoneValue(piece);
        out += kFieldMarker;
        out += piece;
        out += kFieldMarker;
        if (lEnd == wstring_view::npos) {
            return out;
        }
        out += in_Separator;
        lFrom = lEnd + 1;
    }
}

wstring ConvertDateField(wstring_view in_Name, wstring_view in_Value) {
    // The first "|" divides the range; any later one stays in the end date's text.
    const std::size_t lBar = in_Value.find(kRangeSeparator);
    const wstring base = DateBaseName(in_Name);
    if (lBar == wstring_view::npos || base.empty()) {
        return {};
    }
    wstring out;
    KruDate start(false);
    // Each end is judged alone: "13/45/2001|01/02/2003" gives no start zone but still an end zone.
    if (ParseDateText(in_Value.substr(0, lBar), start, KruDateFill::kFirst)) {
        AppendZone(out, base + u"Start", WidenText(FormatDateWord(start, kDateWordFull)));
    }
    KruDate end(false);
    if (ParseDateText(in_Value.substr(lBar + 1), end, KruDateFill::kLast)) {
        AppendZone(out, base + u"End", WidenText(FormatDateWord(end, kDateWordFull)));
    }
    return out;
}

bool ParseDateText(wstring_view in_Text, KruDate& io_Date, std::int32_t in_lFillMode) {
    wstring text(in_Text);
    NormaliseText(text, kTrim);
    // The sign is looked for after trimming and removed before parsing, which gets the era as a
    // separate argument: "-03/15/0044" is parsed as "03/15/0044" with 1.
    const bool bBeforeCommonEra = !text.empty() && text.front() == u'-';
    if (bBeforeCommonEra) {
        text.erase(0, 1);
    }
    return io_Date.ParseTextA(NarrowText(text), 0, bBeforeCommonEra ? 1 : 0, 0, in_lFillMode);
}

std::string FormatDateWord(const KruDate& in_Date, int in_lKind) {
    char word[40];
    if (in_lKind == kDateWordMonthDay) {
        std::snprintf(word, sizeof word, "M%02uD%02u", unsigned{in_Date.GetMonth()},
                      unsigned{in_Date.GetDay()});
        return word;
    }
    // Held in 64 bits because the sum passes the signed 32-bit range: 1776 gives 2147485423.
    const std::uint64_t lYear = in_Date.GetYear();
    // Years before the common era beyond the origin are held at 0, as the unsigned subtraction
    // would wrap to a huge number and sort last. Year 44 gives 2147483603 before the era and
    // 2147483691 in it.
    const std::uint64_t lNumber = in_Date.IsBeforeCommonEra()
                                      ? (lYear > kEraOrigin ? 0 : kEraOrigin - lYear)
                                      : kEraOrigin + lYear;
    // Zero padding keeps text order equal to number order: 647 becomes "0000000647".
    std::snprintf(word, sizeof word, "%010" PRIu64 "M%02uD%02u", lNumber,
                  unsigned{in_Date.GetMonth()}, unsigned{in_Date.GetDay()});
    return word;
}
