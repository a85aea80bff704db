#include "foundation/KruText.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "foundation/CodePage1252.h"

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
    // Each byte as an unsigned unit, written once (no zero fill before).
    const auto* pBytes = reinterpret_cast<const unsigned char*>(in_Bytes.data());
    io_Out.assign(pBytes, pBytes + in_Bytes.size());
    return true;
}

wstring WidenText(std::string_view in_Bytes) {
    wstring wide;
    WidenText(wide, in_Bytes);
    return wide;
}

std::string NarrowText(wstring_view in_Text) {
    std::string narrow(in_Text.size(), '\0');
    for (std::size_t i = 0; i < in_Text.size(); ++i) {
        narrow[i] = static_cast<char>(UnitToCodePage1252(in_Text[i]));
    }
    return narrow;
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
    wstring upper(in_Text);
    std::transform(upper.begin(), upper.end(), upper.begin(), UpperUnit);
    return upper;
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

std::uint16_t ReplaceAll(wstring& io_Text, wstring_view in_Find, wstring_view in_Replacement,
                         bool in_bIgnoreCase) {
    if (in_Find.empty()) {
        return 0;
    }
    // The text is rebuilt in one pass: each match is searched for behind the previous match
    // in the original text, which is the same as searching behind the inserted replacement.
    // Without regard to case, the search runs over lower-cased copies.
    const wstring lowerText = in_bIgnoreCase ? ToLowerText(io_Text) : wstring();
    const wstring lowerFind = in_bIgnoreCase ? ToLowerText(in_Find) : wstring();
    const wstring_view searched = in_bIgnoreCase ? wstring_view(lowerText) : wstring_view(io_Text);
    const wstring_view find = in_bIgnoreCase ? wstring_view(lowerFind) : in_Find;

    std::size_t count = 0;
    std::size_t from = 0;
    wstring result;
    for (std::size_t match = searched.find(find); match != wstring_view::npos;
         match = searched.find(find, from)) {
        if (count == 0) {
            // Room for the text at once: a long text is not copied again each time it grows.
            result.reserve(io_Text.size() + std::max(in_Replacement.size(), find.size()) * 8);
        }
        result.append(io_Text, from, match - from);
        result.append(in_Replacement);
        from = match + find.size();
        ++count;
    }
    if (count == 0) {
        return 0;
    }
    result.append(io_Text, from);
    io_Text = std::move(result);
    return SaturatingCount(count);
}

bool ReplaceFirst(wstring& io_Text, wstring_view in_Find, wstring_view in_Replacement) {
    const std::size_t match = wstring_view(io_Text).find(in_Find);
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
