#include "foundation/KruText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <functional>
#include <limits>
#include <vector>

#include "foundation/CodePage1252.h"
#include "platform/EachUnit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A std::u16string_view position as a TextPosition (npos becomes kNoPosition).
TextPosition ToPosition(std::size_t in_Index) {
    return in_Index == wstring_view::npos ? kNoPosition : static_cast<TextPosition>(in_Index);
}

bool IsSeparatorUnit(char16_t in_wUnit) {
    return in_wUnit == u' ' || in_wUnit == u'\t' || in_wUnit == u'\n' || in_wUnit == u'\r';
}

// The white space that TextToLong skips: the C library's isspace set.
bool IsNumberLeadingSpace(char16_t in_wUnit) {
    return in_wUnit == u' ' || (in_wUnit >= u'\t' && in_wUnit <= u'\r');
}

// Replaces io_Out with the digits of the value in the base, zero-padded on the left to
// in_MinWidth digits.
bool FormatDigits(wstring& io_Out, std::uint32_t in_lValue, int in_Base, std::size_t in_MinWidth) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, in_lValue, in_Base);
    const std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
    wstring formatted;
    if (text.size() < in_MinWidth) {
        formatted.assign(in_MinWidth - text.size(), u'0');
    }
    formatted.append(text.begin(), text.end());
    io_Out = std::move(formatted);
    return true;
}

char16_t LowerUnit(char16_t in_wUnit) {
    return (in_wUnit >= u'A' && in_wUnit <= u'Z') ? static_cast<char16_t>(in_wUnit + 32) : in_wUnit;
}

char16_t UpperUnit(char16_t in_wUnit) {
    return (in_wUnit >= u'a' && in_wUnit <= u'z') ? static_cast<char16_t>(in_wUnit - 32) : in_wUnit;
}

// The first position at or after in_lFrom that holds in_wUnit; kNoPosition when none does.
TextPosition FindUnitFrom(wstring_view in_Text, char16_t in_wUnit, TextPosition in_lFrom) {
    if (in_lFrom == kNoPosition) {
        return kNoPosition;
    }
    return ToPosition(in_Text.find(in_wUnit, in_lFrom));
}

std::uint16_t SaturatingCount(std::size_t in_Count) {
    return static_cast<std::uint16_t>(
        std::min<std::size_t>(in_Count, std::numeric_limits<std::uint16_t>::max()));
}

}  // namespace

// ---- Conversion ----

bool WidenText(wstring& io_Out, const char* in_pBytes, std::uint32_t in_lCount) {
    return WidenText(io_Out, std::string_view(in_pBytes, in_lCount));
}

bool WidenText(wstring& io_Out, std::string_view in_Bytes) {
    io_Out.clear();
    AppendWidenedText(io_Out, in_Bytes);
    return true;
}

void AppendWidenedText(wstring& io_Out, std::string_view in_Bytes) {
    // Each byte as an unsigned unit, straight into the text's own buffer (assigning from a
    // range of bytes would build a second, temporary one).
    const auto* pBytes = reinterpret_cast<const unsigned char*>(in_Bytes.data());
    const std::size_t lAt = io_Out.size();
    io_Out.resize(lAt + in_Bytes.size());
    std::copy(pBytes, pBytes + in_Bytes.size(), io_Out.begin() + static_cast<std::ptrdiff_t>(lAt));
}

wstring WidenText(std::string_view in_Bytes) {
    wstring wide;
    WidenText(wide, in_Bytes);
    return wide;
}

std::string NarrowText(wstring_view in_Text) {
    std::string narrow;
    NarrowText(narrow, in_Text);
    return narrow;
}

void NarrowText(std::string& io_Out, wstring_view in_Text) {
    io_Out.clear();
    AppendNarrowText(io_Out, in_Text);
}

void AppendNarrowText(std::string& io_Out, wstring_view in_Text) {
    const std::size_t lAt = io_Out.size();
    io_Out.resize(lAt + in_Text.size());
    char* pOut = io_Out.data() + lAt;
    // A unit of 255 or less is its own byte, as nearly every unit is: one plain pass narrows
    // them all, and only a text that had a unit above that asks the code page's table.
    char16_t wUnits = 0;
    for (std::size_t i = 0; i < in_Text.size(); ++i) {
        wUnits |= in_Text[i];
        pOut[i] = static_cast<char>(in_Text[i]);
    }
    if (wUnits > 0xFF) {
        for (std::size_t i = 0; i < in_Text.size(); ++i) {
            if (in_Text[i] > 0xFF) {
                pOut[i] = static_cast<char>(UnitToCodePage1252(in_Text[i]));
            }
        }
    }
}

std::uint32_t NarrowText(char* io_pDest, std::size_t in_DestSize, wstring_view in_Text) {
    if (io_pDest == nullptr || in_Text.size() >= in_DestSize ||
        in_Text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        return 0;
    }
    for (std::size_t i = 0; i < in_Text.size(); ++i) {
        io_pDest[i] = static_cast<char>(UnitToCodePage1252(in_Text[i]));
    }
    io_pDest[in_Text.size()] = '\0';
    return static_cast<std::uint32_t>(in_Text.size() + 1);
}

// ---- Numbers ----

std::int32_t TextToLong(wstring_view in_Text) {
    std::size_t i = 0;
    while (i < in_Text.size() && IsNumberLeadingSpace(in_Text[i])) {
        ++i;
    }
    bool bNegative = false;
    if (i < in_Text.size() && (in_Text[i] == u'+' || in_Text[i] == u'-')) {
        bNegative = in_Text[i] == u'-';
        ++i;
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    bool bOverflow = false;
    for (; i < in_Text.size() && IsDecimalDigitUnit(in_Text[i]); ++i) {
        value = value * 10 + (in_Text[i] - u'0');
        if (value > kMax) {
            bOverflow = true;
            break;
        }
    }
    if (bOverflow) {
        return -1;
    }
    auto lValue = static_cast<std::uint32_t>(value);
    if (bNegative) {
        lValue = 0u - lValue;
    }
    return static_cast<std::int32_t>(lValue);
}

std::int32_t TextToInt(wstring_view in_Text) {
    return TextToLong(in_Text);
}

std::int32_t ParseDecimal(wstring_view in_Text) {
    if (in_Text.empty() || in_Text.size() > 10 ||
        !std::all_of(in_Text.begin(), in_Text.end(), IsDecimalDigitUnit)) {
        return 0;
    }
    return TextToLong(in_Text);
}

bool FormatHex32(wstring& io_Out, std::uint32_t in_lValue) {
    return FormatDigits(io_Out, in_lValue, 16, 8);
}

bool FormatULong(wstring& io_Out, std::uint32_t in_lValue, bool in_bPad) {
    return FormatDigits(io_Out, in_lValue, 10, in_bPad ? 10 : 1);
}

bool FormatUShort4(wstring& io_Out, std::uint16_t in_wValue, bool in_bPad) {
    return FormatDigits(io_Out, in_wValue, 10, in_bPad ? 4 : 1);
}

bool FormatUnsigned5(wstring& io_Out, std::uint16_t in_wValue, bool in_bPad) {
    return FormatDigits(io_Out, in_wValue, 10, in_bPad ? 5 : 1);
}

bool FormatHexByte(wstring& io_Out, std::uint8_t in_Value) {
    return FormatDigits(io_Out, in_Value, 16, 2);
}

bool FormatByte3(wstring& io_Out, std::uint8_t in_Value, bool in_bPad) {
    return FormatDigits(io_Out, in_Value, 10, in_bPad ? 3 : 1);
}

// ---- Case ----

wstring ToLowerText(wstring_view in_Text) {
    wstring lower(in_Text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerUnit);
    return lower;
}

wstring ToUpperText(wstring_view in_Text) {
    wstring upper;
    ToUpperText(upper, in_Text);
    return upper;
}

void ToUpperText(wstring& io_Out, wstring_view in_Text) {
    io_Out.assign(in_Text);
    plat::ChangeEachUnit(io_Out.data(), io_Out.size(),
                         [](char16_t in_wUnit) { return UpperUnit(in_wUnit); });
}

// ---- Separators and words ----

bool IsSeparatorAt(wstring_view in_Text, TextPosition in_lPosition) {
    return in_lPosition != kNoPosition && in_lPosition < in_Text.size() &&
           IsSeparatorUnit(in_Text[in_lPosition]);
}

TextPosition SkipSeparators(wstring_view in_Text, TextPosition in_lPosition, bool in_bForward) {
    TextPosition lPosition = in_lPosition;
    while (IsSeparatorAt(in_Text, lPosition)) {
        // Backward from 0 wraps to kNoPosition, which lies outside every text.
        lPosition = in_bForward ? lPosition + 1 : lPosition - 1;
    }
    return lPosition;
}

bool TrimSeparators(wstring_view in_Text, wstring& io_Out) {
    if (in_Text.empty()) {
        io_Out.clear();
        return false;
    }
    const TextPosition lFirst = SkipSeparators(in_Text, 0, true);
    if (lFirst >= in_Text.size()) {
        io_Out.clear();
        return false;
    }
    const TextPosition lLast =
        SkipSeparators(in_Text, static_cast<TextPosition>(in_Text.size() - 1), false);
    // Built apart first: in_Text may view io_Out.
    wstring trimmed(in_Text.substr(lFirst, lLast - lFirst + 1));
    io_Out = std::move(trimmed);
    return true;
}

TextPosition FindNextWordStart(wstring_view in_Text, TextPosition in_lPosition,
                               bool in_bAlsoHyphen) {
    const TextPosition lStart = SkipSeparators(in_Text, in_lPosition, true);
    TextPosition lBreak = FindUnitFrom(in_Text, u' ', lStart);
    if (in_bAlsoHyphen) {
        // kNoPosition is the greatest value, so min picks the break that exists.
        lBreak = std::min(lBreak, FindUnitFrom(in_Text, u'-', lStart));
    }
    if (lBreak == kNoPosition) {
        return kNoPosition;
    }
    const TextPosition lNext = SkipSeparators(in_Text, lBreak + 1, true);
    return lNext < in_Text.size() ? lNext : kNoPosition;
}

bool IsSingleWord(wstring_view in_Text) {
    // The word's first character is not examined: "#abc" is one word.
    const TextPosition lFirst = SkipSeparators(in_Text, 0, true);
    const TextPosition lRest = lFirst + 1;
    if (lRest >= in_Text.size()) {
        return true;
    }
    if (FindNextWordStart(in_Text, lRest, false) != kNoPosition) {
        return false;
    }
    return std::all_of(in_Text.begin() + lRest, in_Text.end(), IsLetterOrDigitUnit);
}

void CapitaliseWords(wstring& io_Text) {
    TextPosition lPosition = SkipSeparators(io_Text, 0, true);
    if (lPosition >= io_Text.size()) {
        return;
    }
    // Each next word start lies behind the previous one, so the loop ends.
    while (lPosition != kNoPosition) {
        io_Text[lPosition] = UpperUnit(io_Text[lPosition]);
        lPosition = FindNextWordStart(io_Text, lPosition, true);
    }
}

TextPosition FindNextSeparator(wstring_view in_Text, TextPosition in_lPosition) {
    if (in_lPosition == kNoPosition) {
        return kNoPosition;
    }
    for (std::size_t i = in_lPosition; i < in_Text.size(); ++i) {
        if (IsSeparatorUnit(in_Text[i])) {
            return static_cast<TextPosition>(i);
        }
    }
    return kNoPosition;
}

TextPosition FindPrevSeparator(wstring_view in_Text, TextPosition in_lPosition) {
    if (in_Text.empty() || in_lPosition == kNoPosition) {
        return kNoPosition;
    }
    std::size_t i = std::min<std::size_t>(in_lPosition, in_Text.size() - 1) + 1;
    while (i-- > 0) {
        if (IsSeparatorUnit(in_Text[i])) {
            return static_cast<TextPosition>(i);
        }
    }
    return kNoPosition;
}

// ---- Search, replace and split ----

std::size_t FindEitherUnit(wstring_view in_Text, std::size_t in_lFrom, char16_t in_wA,
                           char16_t in_wB) {
    const char16_t* pText = in_Text.data();
    const std::size_t lSize = in_Text.size();
    std::size_t i = in_lFrom;
#if defined(__SSE2__)
    // Eight units at a time: each compared with both, the first match found by its mask.
    constexpr std::size_t kUnits = sizeof(__m128i) / sizeof(char16_t);
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(in_wA));
    const __m128i wantB = _mm_set1_epi16(static_cast<short>(in_wB));
    for (; i < lSize && lSize - i >= kUnits; i += kUnits) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pText + i));
        const __m128i equal =
            _mm_or_si128(_mm_cmpeq_epi16(units, wantA), _mm_cmpeq_epi16(units, wantB));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(equal));
        if (mask != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(mask)) / sizeof(char16_t);
        }
    }
#endif
    for (; i < lSize; ++i) {
        if (pText[i] == in_wA || pText[i] == in_wB) {
            return i;
        }
    }
    return wstring_view::npos;
}

std::size_t FindText(wstring_view in_Text, wstring_view in_Find, std::size_t in_lFrom) {
    if (in_Find.empty()) {
        return in_lFrom <= in_Text.size() ? in_lFrom : wstring_view::npos;
    }
    if (in_lFrom > in_Text.size() || in_Find.size() > in_Text.size() - in_lFrom) {
        return wstring_view::npos;
    }
    const std::size_t lLast = in_Text.size() - in_Find.size();
    for (std::size_t at = FindEitherUnit(in_Text, in_lFrom, in_Find[0], in_Find[0]);
         at != wstring_view::npos && at <= lLast;
         at = FindEitherUnit(in_Text, at + 1, in_Find[0], in_Find[0])) {
        if (in_Text.substr(at, in_Find.size()) == in_Find) {
            return at;
        }
    }
    return wstring_view::npos;
}

namespace {

// Puts in_Replacement in place of the in_FindLength units at each of the matches (ascending,
// not overlapping), in place when the text has the room.
void ReplaceAt(wstring& io_Text, const std::vector<std::size_t>& in_Matches,
               std::size_t in_FindLength, wstring_view in_Replacement) {
    using Traits = wstring::traits_type;
    const std::size_t count = in_Matches.size();
    const std::size_t oldSize = io_Text.size();
    if (in_Replacement.size() <= in_FindLength) {
        // Shrinking or equal: the text moves towards its start, match by match.
        std::size_t written = 0;
        std::size_t from = 0;
        for (const std::size_t match : in_Matches) {
            Traits::move(io_Text.data() + written, io_Text.data() + from, match - from);
            written += match - from;
            Traits::copy(io_Text.data() + written, in_Replacement.data(), in_Replacement.size());
            written += in_Replacement.size();
            from = match + in_FindLength;
        }
        Traits::move(io_Text.data() + written, io_Text.data() + from, oldSize - from);
        io_Text.resize(written + oldSize - from);
        return;
    }
    const std::size_t newSize = oldSize + count * (in_Replacement.size() - in_FindLength);
    if (newSize > io_Text.capacity()) {
        // No room: the text is rebuilt once in a buffer of its final size.
        wstring result;
        result.reserve(newSize);
        std::size_t from = 0;
        for (const std::size_t match : in_Matches) {
            result.append(io_Text, from, match - from);
            result.append(in_Replacement);
            from = match + in_FindLength;
        }
        result.append(io_Text, from);
        io_Text = std::move(result);
        return;
    }
    // Room enough: the text grows in place, filled from its end, so that no part is moved
    // before it has been read.
    io_Text.resize(newSize);
    std::size_t sourceEnd = oldSize;
    std::size_t targetEnd = newSize;
    for (std::size_t i = count; i-- > 0;) {
        const std::size_t after = in_Matches[i] + in_FindLength;
        const std::size_t length = sourceEnd - after;
        targetEnd -= length;
        Traits::move(io_Text.data() + targetEnd, io_Text.data() + after, length);
        targetEnd -= in_Replacement.size();
        Traits::copy(io_Text.data() + targetEnd, in_Replacement.data(), in_Replacement.size());
        sourceEnd = in_Matches[i];
    }
}

}  // namespace

std::uint16_t ReplaceAll(wstring& io_Text, wstring_view in_Find, wstring_view in_Replacement,
                         bool in_bIgnoreCase) {
    if (in_Find.empty()) {
        return 0;
    }
    // The matches are found first: each is searched for behind the previous match in the
    // original text, which is the same as searching behind the inserted replacement. Without
    // regard to case, the search runs over lower-cased copies.
    std::vector<std::size_t> matches;
    {
        const wstring lowerText = in_bIgnoreCase ? ToLowerText(io_Text) : wstring();
        const wstring lowerFind = in_bIgnoreCase ? ToLowerText(in_Find) : wstring();
        const wstring_view searched =
            in_bIgnoreCase ? wstring_view(lowerText) : wstring_view(io_Text);
        const wstring_view find = in_bIgnoreCase ? wstring_view(lowerFind) : in_Find;
        for (std::size_t match = FindText(searched, find); match != wstring_view::npos;
             match = FindText(searched, find, match + find.size())) {
            matches.push_back(match);
        }
    }
    if (matches.empty()) {
        return 0;
    }
    // A replacement that is a piece of the text itself is copied before the text changes.
    const std::less<const char16_t*> before;
    const bool bInText = !in_Replacement.empty() &&
                         !before(in_Replacement.data(), io_Text.data()) &&
                         before(in_Replacement.data(), io_Text.data() + io_Text.capacity());
    const wstring ownCopy = bInText ? wstring(in_Replacement) : wstring();
    ReplaceAt(io_Text, matches, in_Find.size(), bInText ? wstring_view(ownCopy) : in_Replacement);
    return SaturatingCount(matches.size());
}

bool ReplaceFirst(wstring& io_Text, wstring_view in_Find, wstring_view in_Replacement) {
    const std::size_t match = FindText(io_Text, in_Find);
    if (match == wstring_view::npos) {
        return false;
    }
    io_Text.replace(match, in_Find.size(), in_Replacement);
    return true;
}

bool InsertAtMarker(wstring& io_Text, wstring_view in_Marker, wstring_view in_Insertion,
                    bool in_bBefore) {
    const std::size_t match = wstring_view(io_Text).find(in_Marker);
    if (match == wstring_view::npos) {
        return false;
    }
    io_Text.insert(in_bBefore ? match : match + in_Marker.size(), in_Insertion);
    return true;
}

wstring& ExtractBetween(wstring& io_Out, wstring_view in_Text, wstring_view in_Start,
                        wstring_view in_End) {
    const wstring lower = ToLowerText(in_Text);
    const std::size_t start = wstring_view(lower).find(ToLowerText(in_Start));
    if (start == wstring_view::npos) {
        io_Out.clear();
        return io_Out;
    }
    // Only the start marker is lower-cased; the end marker is looked for as it is given.
    const std::size_t end = wstring_view(lower).find(in_End, start + 1);
    wstring extract(in_Text.substr(start, end == wstring_view::npos ? end : end - start));
    io_Out = std::move(extract);
    return io_Out;
}

void SplitText(wstring& io_Text, std::vector<wstring>& io_Parts, wstring_view in_Delimiter) {
    io_Parts.clear();
    if (in_Delimiter.empty()) {
        io_Parts.push_back(io_Text);
        return;
    }
    const char16_t wDelimiter = in_Delimiter.front();
    io_Text.push_back(wDelimiter);
    std::size_t from = 0;
    for (std::size_t at = io_Text.find(wDelimiter); at != wstring::npos;
         at = io_Text.find(wDelimiter, from)) {
        io_Parts.push_back(io_Text.substr(from, at - from));
        from = at + 1;
    }
}

void AppendNewline(wstring& io_Text) {
    io_Text.push_back(u'\n');
}

void RemoveLineBreakPairs(wstring& io_Out, wstring_view in_Text) {
    wstring result;
    result.reserve(in_Text.size());
    for (std::size_t i = 0; i < in_Text.size(); ++i) {
        if (in_Text[i] == u'\r' && i + 1 < in_Text.size() && in_Text[i + 1] == u'\n') {
            ++i;
            continue;
        }
        result.push_back(in_Text[i]);
    }
    io_Out = std::move(result);
}

bool ContainsDigit(wstring_view in_Text) {
    return std::any_of(in_Text.begin(), in_Text.end(), IsDecimalDigitUnit);
}

void KeepAlphanumerics(wstring& io_Out, wstring_view in_Text) {
    wstring result;
    for (const char16_t wUnit : in_Text) {
        if (IsDecimalDigitUnit(wUnit) || (LowerUnit(wUnit) >= u'a' && LowerUnit(wUnit) <= u'z')) {
            result.push_back(wUnit);
        }
    }
    io_Out = std::move(result);
}
