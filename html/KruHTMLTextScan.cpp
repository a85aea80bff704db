/*
 * Reads HTML held as 16-bit text: decodes character references, sorts characters into spaces,
 * digits, punctuation and word characters, and steps over tags and comments. The At tests share
 * DecodeForTest, which uses DecodeCharAt and reports how many units the character took, so callers
 * can advance by that amount. NextWord and SkipVisibleChars join those tests with SkipTagAt to
 * move through a page. The visible text functions use a fuller decoder of their own, which gives
 * Unicode characters where DecodeCharAt gives code page 1252 values for names. The rest escapes,
 * compares and wraps text and makes Roman numerals.
 */
#include "html/KruHTMLTextScan.h"

#include <algorithm>
#include <array>

#include "foundation/CodePage1252.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "html/KruTagParse.h"
#include "platform/html/Entities.h"

namespace {

// Code page 1252 sets of the scanner.
constexpr std::uint8_t kHyphens[] = {45, 173};
// Used by IsPunctChar together with IsLatin1Punct. That function already covers the entries from
// 166 to 187, so those from 130 to 159 are the ones this set adds.
constexpr std::uint8_t kPunctuationSymbols[] = {
    130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 147, 148, 154, 155, 156,
    166, 167, 168, 170, 171, 172, 175, 176, 177, 178, 179, 180, 185, 186, 187, 159};
// These count as parts of words. IsPunctChar would accept 161, 163, 165, 169 and 174, so
// IsPunctuationAt and IsWordCharAt must look here before they ask it.
constexpr std::uint8_t kWordSymbols[] = {145, 146, 149, 150, 151, 152,
                                         153, 161, 163, 165, 169, 174};

template <std::size_t N>
constexpr bool InSet(const std::uint8_t (&in_Set)[N], char16_t in_wChar) {
    // The limit must be tested before the cast, which keeps just the low byte: 0x012D would turn
    // into 45 and pass as a hyphen.
    return in_wChar <= 255 &&
           std::find(in_Set, in_Set + N, static_cast<std::uint8_t>(in_wChar)) != in_Set + N;
}

// Both ends belong to the range.
struct Range {
    char16_t first;
    char16_t last;
};

template <std::size_t N>
constexpr bool InRanges(const Range (&in_Ranges)[N], char16_t in_wChar) {
    for (const Range& r : in_Ranges) {
        if (in_wChar >= r.first && in_wChar <= r.last) {
            return true;
        }
    }
    return false;
}

// Classes above 255, by Unicode block: white space, punctuation and symbols, decimal digits.
constexpr Range kWideSpaces[] = {{0x1680, 0x1680}, {0x2000, 0x200A}, {0x2028, 0x2029},
                                 {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};
// The gaps matter: 0x2028, 0x2029, 0x202F, 0x205F and 0x3000 are in kWideSpaces and 0xFF10 to
// 0xFF19 in kWideDigits, so no character falls into two classes.
constexpr Range kWidePunctuation[] = {
    {0x2010, 0x2027}, {0x2030, 0x205E}, {0x20A0, 0x20CF}, {0x2190, 0x23FF},
    {0x2500, 0x27BF}, {0x27C0, 0x27FF}, {0x2980, 0x2AFF}, {0x2E00, 0x2E7F},
    {0x3001, 0x3004}, {0x3008, 0x3020}, {0xFE30, 0xFE6F}, {0xFF01, 0xFF0F},
    {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65}, {0xFFFC, 0xFFFD}};
constexpr Range kWideDigits[] = {
    {0x0660, 0x0669}, {0x06F0, 0x06F9}, {0x0966, 0x096F}, {0xFF10, 0xFF19}};

// Latin-1 punctuation and symbol signs (161-191 but for the letter 181, and 215, 247), as a
// 16-bit classification sees them.
constexpr bool IsLatin1Punct(char16_t in_wChar) {
    return (in_wChar >= 161 && in_wChar <= 191 && in_wChar != 181) || in_wChar == 215 ||
           in_wChar == 247;
}

// The apostrophe (39) and the underscore (95) are included, so NextWord splits "don't" into "don"
// and "t". With character 146 in place of the apostrophe it stays one word.
constexpr bool IsAsciiPunct(char16_t in_wChar) {
    return (in_wChar >= 33 && in_wChar <= 47) || (in_wChar >= 58 && in_wChar <= 64) ||
           (in_wChar >= 91 && in_wChar <= 96) || (in_wChar >= 123 && in_wChar <= 126);
}

// A reference name without its "&" and ";", and its character as a code page 1252 value: "lsquo"
// gives 145, not the Unicode 0x2018.
struct Entity {
    std::u16string_view name;
    char16_t wCode;
};

// The named entities, in the order they are tried.
constexpr Entity kEntities[] = {
    {u"quot", 34},    {u"amp", 38},      {u"lt", 60},      {u"gt", 62},      {u"lsquo", 145},
    {u"rsquo", 146},  {u"ldquo", 147},   {u"rdquo", 148},  {u"bull", 149},   {u"endash", 150},
    {u"ndash", 150},  {u"emdash", 151},  {u"mdash", 151},  {u"trade", 153},  {u"TRADE", 153},
    {u"Yuml", 159},   {u"nbsp", 160},    {u"NBSP", 160},   {u"iexcl", 161},  {u"cent", 162},
    {u"pound", 163},  {u"curren", 164},  {u"yen", 165},    {u"brvbar", 166}, {u"sect", 167},
    {u"uml", 168},    {u"copy", 169},    {u"COPY", 169},   {u"ordf", 170},   {u"laquo", 171},
    {u"not", 172},    {u"shy", 173},     {u"reg", 174},    {u"REG", 174},    {u"macr", 175},
    {u"deg", 176},    {u"plusmin", 177}, {u"sup2", 178},   {u"sup3", 179},   {u"acute", 180},
    {u"micro", 181},  {u"para", 182},    {u"middot", 183}, {u"cedil", 184},  {u"sup1", 185},
    {u"ordm", 186},   {u"raquo", 187},   {u"frac14", 188}, {u"frac12", 189}, {u"frac34", 190},
    {u"iquest", 191}, {u"Agrave", 192},  {u"Aacute", 193}, {u"Acirc", 194},  {u"Atilde", 195},
    {u"Auml", 196},   {u"Aring", 197},   {u"AElig", 198},  {u"Ccedil", 199}, {u"Egrave", 200},
    {u"Eacute", 201}, {u"Ecirc", 202},   {u"Euml", 203},   {u"Igrave", 204}, {u"Iacute", 205},
    {u"Icirc", 206},  {u"Iuml", 207},    {u"ETH", 208},    {u"Ntilde", 209}, {u"Ograve", 210},
    {u"Oacute", 211}, {u"Ocirc", 212},   {u"Otilde", 213}, {u"Ouml", 214},   {u"Oslash", 216},
    {u"Ugrave", 217}, {u"Uacute", 218},  {u"Ucirc", 219},  {u"Uuml", 220},   {u"Yacute", 221},
    {u"THORN", 222},  {u"szlig", 223},   {u"agrave", 224}, {u"aacute", 225}, {u"acirc", 226},
    {u"atilde", 227}, {u"auml", 228},    {u"aring", 229},  {u"aelig", 230},  {u"ccedil", 231},
    {u"egrave", 232}, {u"eacute", 233},  {u"ecirc", 234},  {u"euml", 235},   {u"igrave", 236},
    {u"iacute", 237}, {u"icirc", 238},   {u"iuml", 239},   {u"ieth", 240},   {u"ntilde", 241},
    {u"ograve", 242}, {u"oacute", 243},  {u"ocirc", 244},  {u"otilde", 245}, {u"ouml", 246},
    {u"divide", 247}, {u"oslash", 248},  {u"ugrave", 249}, {u"uacute", 250}, {u"ucirc", 251},
    {u"uuml", 252},   {u"yacute", 253},  {u"thorn", 254},  {u"yuml", 255},
};
// Adding or removing an entry means changing this count with it.
static_assert(std::size(kEntities) == 114);

// IsPunctChar counts this character as punctuation, so a number reference that decodes to it ends
// a word.
constexpr char16_t kReplacementChar = 0xFFFD;

// The start shared by the IsXAt tests: false at the end or at a raw "<" or ">"; otherwise
// true with the decoded character.
bool DecodeForTest(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed,
                   char16_t& io_wChar) {
    if (in_lIndex >= in_Text.size()) {
        io_lConsumed = 0;
        return false;
    }
    // Set before the test for "<" and ">", so a caller that gets false there still has a step of
    // one unit.
    io_lConsumed = 1;
    // Looks at the raw unit, not the decoded one. A written "&lt;" therefore passes and is judged
    // as a character.
    if (in_Text[in_lIndex] == u'<' || in_Text[in_lIndex] == u'>') {
        return false;
    }
    io_wChar = DecodeCharAt(in_Text, in_lIndex, io_lConsumed);
    return true;
}

}  // namespace

bool IsSpaceChar(char16_t in_wChar) {
    if (in_wChar <= 255) {
        // The no-break space (160) counts as white space, so "&nbsp;" separates words.
        return in_wChar == 160 || in_wChar == 32 || (in_wChar >= 9 && in_wChar <= 13);
    }
    return InRanges(kWideSpaces, in_wChar);
}

bool IsPunctChar(char16_t in_wChar) {
    if (in_wChar <= 255) {
        return IsAsciiPunct(in_wChar) || IsLatin1Punct(in_wChar) ||
               InSet(kPunctuationSymbols, in_wChar);
    }
    return InRanges(kWidePunctuation, in_wChar);
}

bool IsDigitChar(char16_t in_wChar) {
    return (in_wChar >= u'0' && in_wChar <= u'9') || InRanges(kWideDigits, in_wChar);
}

// Returns the character at the index and sets io_lConsumed to the units it took: 0 at the end of
// the text, 1 for a plain character, more for a reference. Text after "&" that is no reference
// gives back the "&" itself, so a caller always advances before the end.
char16_t DecodeCharAt(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed) {
    if (in_lIndex >= in_Text.size()) {
        io_lConsumed = 0;
        return 0;
    }
    io_lConsumed = 1;
    const char16_t wChar = in_Text[in_lIndex];
    // An "&" as the last unit has nothing after it to read and stands for itself; this also makes
    // rest[0] below valid.
    if (wChar != u'&' || in_lIndex + 1 >= in_Text.size()) {
        return wChar;
    }
    const wstring_view rest = in_Text.substr(in_lIndex + 1);
    if (rest[0] == u'#') {
        std::size_t lDigits = 0;
        while (1 + lDigits < rest.size() && IsDecimalDigitUnit(rest[1 + lDigits])) {
            ++lDigits;
        }
        if (lDigits == 0) {
            return u'&';  // "&#" without digits is text, like an unknown name
        }
        // ParseDecimal answers 0 for more than ten digits; the value may also be negative
        // after wrapping. Zero and anything beyond one unit is no character.
        const std::int64_t lValue =
            static_cast<std::uint32_t>(ParseDecimal(rest.substr(1, lDigits)));
        // Counts "&#" and the digits. "&#65;" gives 2 + 2 and one more for the ";", 5 units in
        // all; without the ";" it is 4.
        std::size_t lLength = 2 + lDigits;
        if (1 + lDigits < rest.size() && rest[1 + lDigits] == u';') {
            ++lLength;
        }
        // Set before the range check, so a number that is no character is consumed whole and gives
        // one replacement character instead of leaving its digits behind as text.
        io_lConsumed = static_cast<TextPosition>(lLength);
        if (lValue == 0 || lValue > 0xFFFF) {
            return kReplacementChar;
        }
        return static_cast<char16_t>(lValue);
    }
    for (const Entity& entity : kEntities) {
        // The name only has to begin the rest, and the ";" is optional. "&notable" therefore
        // decodes as "not" (172) with 4 units consumed, and "able" follows as text.
        if (rest.substr(0, entity.name.size()) == entity.name) {
            std::size_t lLength = 1 + entity.name.size();
            if (entity.name.size() < rest.size() && rest[entity.name.size()] == u';') {
                ++lLength;
            }
            io_lConsumed = static_cast<TextPosition>(lLength);
            return entity.wCode;
        }
    }
    // io_lConsumed is still 1 from above, so the name after the "&" is read as ordinary
    // characters.
    return u'&';
}

bool IsHyphenAt(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed) {
    char16_t wChar = 0;
    // Because the character is decoded first, "&shy;" (5 units) and "&#173;" (6 units) pass like a
    // raw 173.
    return DecodeForTest(in_Text, in_lIndex, io_lConsumed, wChar) && wChar >= 1 &&
           InSet(kHyphens, wChar);
}

bool IsSpaceAt(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed) {
    char16_t wChar = 0;
    return DecodeForTest(in_Text, in_lIndex, io_lConsumed, wChar) && IsSpaceChar(wChar);
}

bool IsDigitAt(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed) {
    char16_t wChar = 0;
    return DecodeForTest(in_Text, in_lIndex, io_lConsumed, wChar) && IsDigitChar(wChar);
}

bool IsPunctuationAt(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed) {
    char16_t wChar = 0;
    if (!DecodeForTest(in_Text, in_lIndex, io_lConsumed, wChar) || wChar == 0) {
        return false;
    }
    if (InSet(kHyphens, wChar)) {
        return true;
    }
    // Must come before IsPunctChar, which would claim several of these signs.
    if (InSet(kWordSymbols, wChar)) {
        return false;
    }
    return IsPunctChar(wChar);
}

// Word characters are defined by exclusion: whatever is not zero, space or punctuation, plus the
// signs in kWordSymbols. io_bIsDigit is set on each call, and is true just when the character is a
// digit.
bool IsWordCharAt(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed,
                  bool& io_bIsDigit) {
    io_bIsDigit = false;
    char16_t wChar = 0;
    if (!DecodeForTest(in_Text, in_lIndex, io_lConsumed, wChar) || wChar == 0) {
        return false;
    }
    if (InSet(kWordSymbols, wChar)) {
        return true;
    }
    if (IsDigitChar(wChar)) {
        io_bIsDigit = true;
        return true;
    }
    // Letters of any script pass without a table. The test works on single units, so a character
    // stored as a surrogate pair counts as two.
    return !IsSpaceChar(wChar) && !IsPunctChar(wChar);
}

// For a single step. A loop over one text should keep one memo across its calls, as
// WalkVisibleText does.
bool SkipTagAt(wstring_view in_Text, TextPosition& io_lPosition) {
    KruTagScanMemo memo;
    return SkipTagAt(in_Text, io_lPosition, memo);
}

// Has three outcomes. True means the position moved past a tag or comment; false with the position
// unchanged means no tag starts here; false with the position set to kNoPosition means a comment
// is never closed. Callers save the old position to tell the last two apart.
bool SkipTagAt(wstring_view in_Text, TextPosition& io_lPosition, KruTagScanMemo& io_Memo) {
    if (io_lPosition >= in_Text.size() || in_Text[io_lPosition] != u'<') {
        return false;
    }
    if (in_Text.substr(io_lPosition, 4) == u"<!--") {
        // The search starts after the four opening units, so the dashes of "<!-->" cannot serve as
        // its end as well.
        const std::size_t lClose = in_Text.find(u"-->", io_lPosition + std::size_t{4});
        if (lClose == wstring_view::npos) {
            io_lPosition = kNoPosition;
            return false;
        }
        io_lPosition = static_cast<TextPosition>(lClose + 3);
        return true;
    }
    KruTagFields tag;
    ScanTagText(in_Text, io_lPosition, tag, &io_Memo);
    if (!tag.m_bFound) {
        return false;
    }
    io_lPosition += tag.m_lLength;
    return true;
}

namespace {

// Walks the visible text of the HTML and hands each character to in_Put, in order. Every
// character handed over was read at or after the position it will be written to by
// KeepVisibleText, and nothing before the read position is read again (the memo too only
// describes the text ahead of the walk).
bool IsAsciiLetterUnit(char16_t in_wChar) {
    return (in_wChar >= u'a' && in_wChar <= u'z') || (in_wChar >= u'A' && in_wChar <= u'Z');
}

// Whether the "<" at in_lIndex can open a tag or comment: HTML reads a "<" followed by anything
// but a letter, "/", "!" or "?" as text.
bool CanOpenTagInText(wstring_view in_Html, TextPosition in_lIndex) {
    // A "<" at the very end of the text has no next unit to look at and is shown as text.
    if (in_lIndex + 1 >= in_Html.size()) {
        return false;
    }
    const char16_t wNext = in_Html[in_lIndex + 1];
    // So "a < b" and "x<3" keep their "<" as visible text, while "</b" or "<!" goes on to
    // SkipTagAt.
    return IsAsciiLetterUnit(wNext) || wNext == u'/' || wNext == u'!' || wNext == u'?';
}

// One unit for a code point: a character beyond one unit is no character (U+FFFD).
char16_t CodePointUnit(char32_t in_lCode) {
    // 0x1F600, for example, becomes the replacement character rather than a surrogate pair, so one
    // reference never yields more than one unit.
    return in_lCode > 0xFFFF ? kReplacementChar : static_cast<char16_t>(in_lCode);
}

// The character of the reference at in_lIndex (an "&") as a browser decodes it, so that every
// form of a character gives one result: a decimal or hexadecimal number (Entities.h
// NumericEntity), or any HTML reference name followed by ";". A name without ";", or one HTML
// does not know, is read by DecodeCharAt; its code page 1252 characters 0x80 to 0x9F are taken
// as the Unicode characters they stand for, as the numbers are.
char16_t DecodeVisibleReference(wstring_view in_Html, TextPosition in_lIndex,
                                TextPosition& io_lConsumed) {
    const wstring_view rest = in_Html.substr(in_lIndex + 1);
    if (!rest.empty() && rest[0] == u'#') {
        const bool bHex = rest.size() > 1 && (rest[1] == u'x' || rest[1] == u'X');
        // Index of the first digit within rest: after "#x" or after "#". If the loop ends with lAt
        // still here, there were no digits.
        const std::size_t lFirst = bHex ? 2 : 1;
        const int lBase = bHex ? 16 : 10;
        std::size_t lAt = lFirst;
        unsigned long long lValue = 0;
        for (; lAt < rest.size(); ++lAt) {
            const int lDigit = HexDigitValue(rest[lAt]);
            // HexDigitValue also accepts a to f, so the base check is what stops a decimal number
            // at "a" in "&#12a".
            if (lDigit < 0 || lDigit >= lBase) {
                break;
            }
            // Past U+10FFFF the value is no character whatever follows: stop growing it.
            lValue = std::min<unsigned long long>(lValue * lBase + lDigit, 0x110000);
        }
        if (lAt == lFirst) {
            io_lConsumed = 1;
            return u'&';  // "&#" or "&#x" without digits is text, like an unknown name
        }
        if (lAt < rest.size() && rest[lAt] == u';') {
            ++lAt;
        }
        // The 1 is for the "&", which rest leaves out. For "&#x41;" lAt ends at 5, giving 6 units.
        io_lConsumed = static_cast<TextPosition>(1 + lAt);
        return CodePointUnit(plat::html::NumericEntity(lValue));
    }
    std::size_t lName = 0;
    // Bounds the scan, so an "&" before a long run of letters costs little. It may read one unit
    // past the longest name, so an overlong name is not cut down to a known one.
    while (lName < rest.size() && lName <= plat::html::kLongestEntityName &&
           (IsAsciiLetterUnit(rest[lName]) || IsDecimalDigitUnit(rest[lName]))) {
        ++lName;
    }
    if (lName > 0 && lName < rest.size() && rest[lName] == u';') {
        std::string name;
        for (std::size_t l = 0; l < lName; ++l) {
            // The loop above let in just ASCII letters and digits, so the cast loses nothing.
            name.push_back(static_cast<char>(rest[l]));
        }
        const char32_t lCode = plat::html::NamedEntity(name);
        if (lCode != 0) {
            // The name plus "&" and ";": "&eacute;" takes 6 + 2 = 8 units.
            io_lConsumed = static_cast<TextPosition>(lName + 2);
            return CodePointUnit(lCode);
        }
    }
    // Reached for names without ";" or unknown to HTML. "&bull" followed by a space gives 149
    // here, which the step below turns into U+2022.
    const char16_t wChar = DecodeCharAt(in_Html, in_lIndex, io_lConsumed);
    if (io_lConsumed > 1 && wChar >= 0x80 && wChar <= 0x9F) {
        return CodePointUnit(plat::html::NumericEntity(wChar));
    }
    return wChar;
}

// Each character handed to in_Put is paid for by at least one unit read, and that unit is fetched
// before the call. KeepVisibleText depends on both when it writes into the text being walked.
template <class Put>
void WalkVisibleText(wstring_view in_Html, Put in_Put) {
    KruTagScanMemo memo;
    TextPosition lPosition = 0;
    while (lPosition < in_Html.size()) {
        if (in_Html[lPosition] == u'<' && !CanOpenTagInText(in_Html, lPosition)) {
            in_Put(u'<');
            ++lPosition;
            continue;
        }
        if (in_Html[lPosition] == u'<') {
            const TextPosition lBefore = lPosition;
            if (SkipTagAt(in_Html, lPosition, memo)) {
                continue;
            }
            // A moved position after a false result is the sign of an unclosed comment; an unmoved
            // one means the "<" is plain text.
            if (lPosition != lBefore) {
                return;  // an unclosed comment hides the rest
            }
            in_Put(u'<');  // a "<" that opens no tag is a character
            ++lPosition;
            continue;
        }
        if (in_Html[lPosition] != u'&') {
            in_Put(in_Html[lPosition]);  // a plain character stands for itself
            ++lPosition;
            continue;
        }
        TextPosition lConsumed = 0;
        const char16_t wChar = DecodeVisibleReference(in_Html, lPosition, lConsumed);
        lPosition += lConsumed;
        in_Put(wChar);
    }
}

}  // namespace

// Adds to io_Out and keeps what it already holds.
void AppendVisibleText(wstring_view in_Html, wstring& io_Out) {
    WalkVisibleText(in_Html, [&io_Out](char16_t in_wChar) { io_Out.push_back(in_wChar); });
}

// Works in place without a second buffer. "a&amp;b" has 7 units: "a" goes to index 0, "&" to 1 and
// "b", read at index 6, to 2.
void KeepVisibleText(wstring& io_Html) {
    std::size_t lWritten = 0;
    WalkVisibleText(io_Html, [&](char16_t in_wChar) { io_Html[lWritten++] = in_wChar; });
    // The string may shrink only after the walk, because the view being walked points into it with
    // the old length.
    io_Html.resize(lWritten);
}

// Finds the next word, puts its start in io_lPosition and returns its length in characters, or 0
// when none is left. With io_pEnd the search starts at *io_pEnd, which then receives the word's
// end; without it, the rest of the word at io_lPosition is passed over first. In
// "<b>caf&eacute;</b>" searched from 0, the start is 3, the end 14 and the result 4, as the
// reference counts once.
TextPosition NextWord(wstring_view in_Text, TextPosition& io_lPosition, TextPosition* io_pEnd) {
    TextPosition lConsumed = 0;
    bool bIsDigit = false;
    if (io_pEnd != nullptr) {
        io_lPosition = *io_pEnd;
    } else {
        while (IsWordCharAt(in_Text, io_lPosition, lConsumed, bIsDigit)) {
            io_lPosition += lConsumed;
        }
    }
    while (io_lPosition < in_Text.size()) {
        const char16_t wChar = in_Text[io_lPosition];
        if (wChar == u'<') {
            const TextPosition lBefore = io_lPosition;
            if (SkipTagAt(in_Text, io_lPosition)) {
                continue;
            }
            if (io_lPosition != lBefore) {
                // *io_pEnd is left as it was, so another call with it starts from the same place
                // and returns 0 again.
                return 0;  // an unclosed comment ends the walk
            }
            ++io_lPosition;  // a "<" that opens no tag is passed over
        } else if (wChar == u'>') {
            ++io_lPosition;
        } else if (IsWordCharAt(in_Text, io_lPosition, lConsumed, bIsDigit)) {
            break;
        } else {
            // The step is at least one unit, so the loop cannot stand still.
            io_lPosition += std::max<TextPosition>(lConsumed, 1);
        }
    }
    TextPosition lCount = 0;
    TextPosition lEnd = io_lPosition;
    // A tag ends the word, since IsWordCharAt is false at "<": "<b>H</b>ello" is read as two
    // words, "H" and "ello".
    while (IsWordCharAt(in_Text, lEnd, lConsumed, bIsDigit)) {
        lEnd += lConsumed;
        ++lCount;
    }
    if (io_pEnd != nullptr) {
        *io_pEnd = lEnd;
    }
    return lCount;
}

// Moves on by in_lCount steps or to the end of the text. A character or a whole reference takes
// one step, and so does a tag: two steps from 0 in "<b>xy" lead to 4.
TextPosition SkipVisibleChars(wstring_view in_Text, TextPosition in_lCount,
                              TextPosition in_lPosition) {
    TextPosition lPosition = in_lPosition;
    for (TextPosition lStep = 0; lStep < in_lCount && lPosition < in_Text.size(); ++lStep) {
        if (in_Text[lPosition] == u'<') {
            const TextPosition lBefore = lPosition;
            if (SkipTagAt(in_Text, lPosition) || lPosition != lBefore) {
                continue;
            }
        }
        TextPosition lConsumed = 0;
        bool bIsDigit = false;
        // Called for lConsumed alone; whether the character belongs to a word does not matter
        // here.
        IsWordCharAt(in_Text, lPosition, lConsumed, bIsDigit);
        lPosition += std::max<TextPosition>(lConsumed, 1);
    }
    return lPosition;
}

// An empty view means the character needs no replacement. The apostrophe is not among the four
// replaced.
wstring_view GetCharEntity(char16_t in_wChar) {
    switch (in_wChar) {
        case u'"':
            return u"&quot;";
        case u'&':
            return u"&amp;";
        case u'<':
            return u"&lt;";
        case u'>':
            return u"&gt;";
        default:
            return wstring_view();
    }
}

// Each "&" is escaped, even one that begins a reference: "&#65;" becomes "&amp;#65;".
// EscapeBookText is the variant that keeps numeric references.
wstring EscapeHTMLText(wstring_view in_Text) {
    wstring out;
    out.reserve(in_Text.size());
    for (const char16_t wChar : in_Text) {
        const wstring_view entity = GetCharEntity(wChar);
        if (entity.empty()) {
            out.push_back(wChar);
        } else {
            out.append(entity);
        }
    }
    return out;
}

// Gives -1 for anything that is no hexadecimal digit. Callers reading decimal numbers must also
// reject results of 10 and more.
int HexDigitValue(char16_t in_wChar) {
    if (in_wChar >= u'0' && in_wChar <= u'9') {
        return in_wChar - u'0';
    }
    if (in_wChar >= u'a' && in_wChar <= u'f') {
        return in_wChar - u'a' + 10;
    }
    if (in_wChar >= u'A' && in_wChar <= u'F') {
        return in_wChar - u'A' + 10;
    }
    return -1;
}

namespace {

// The length of the numeric character reference ("&#" decimal digits or "&#x" hexadecimal
// digits, then ";") at the position; 0 when none begins there.
std::size_t NumericReferenceLengthAt(wstring_view in_Text, std::size_t in_lAt) {
    // substr throws when in_lAt is beyond the end, so the position must lie within the text;
    // EscapeBookText passes indexes below the size.
    if (!in_Text.substr(in_lAt).starts_with(u"&#")) {
        return 0;
    }
    std::size_t lAt = in_lAt + 2;
    const bool bHex = lAt < in_Text.size() && (in_Text[lAt] == u'x' || in_Text[lAt] == u'X');
    lAt += bHex ? 1 : 0;
    const std::size_t lDigits = lAt;
    while (lAt < in_Text.size() && HexDigitValue(in_Text[lAt]) >= 0 &&
           (bHex || HexDigitValue(in_Text[lAt]) < 10)) {
        ++lAt;
    }
    // The ";" is required here, though the decoders accept a number without it. "&#8212;" gives 7,
    // and "&#8212" gives 0 and has its "&" escaped.
    if (lAt == lDigits || lAt >= in_Text.size() || in_Text[lAt] != u';') {
        return 0;
    }
    return lAt + 1 - in_lAt;
}

}  // namespace

// Escapes like EscapeHTMLText but copies complete numeric references unchanged: "&#8212; & <"
// becomes "&#8212; &amp; &lt;". Named references are not spared, so "&amp;" becomes "&amp;amp;".
wstring EscapeBookText(wstring_view in_Text) {
    wstring out;
    out.reserve(in_Text.size());
    for (std::size_t i = 0; i < in_Text.size(); ++i) {
        const std::size_t lReference = NumericReferenceLengthAt(in_Text, i);
        if (lReference != 0) {
            out.append(in_Text.substr(i, lReference));
            // One less than the length, because the loop's own increment adds the last unit.
            i += lReference - 1;
            continue;
        }
        const wstring_view entity = GetCharEntity(in_Text[i]);
        if (entity.empty()) {
            out.push_back(in_Text[i]);
        } else {
            out.append(entity);
        }
    }
    return out;
}

// Orders the visible text of the HTML against plain text and returns -1, 0 or 1. The HTML side is
// normalised after tags and references are gone, so markup does not take part in the comparison.
int CompareHTMLText(wstring_view in_Html, std::string_view in_Text8) {
    wstring text = WidenText(in_Text8);
    wstring visible;
    AppendVisibleText(in_Html, visible);
    NormaliseText(visible, NormFlag0040() | NormFlag0008());
    NormaliseText(text, NormFlag0040());
    const std::size_t lShorter = std::min(visible.size(), text.size());
    for (std::size_t i = 0; i < lShorter; ++i) {
        if (visible[i] != text[i]) {
            // The order is by unit value, not by the rules of any language.
            return visible[i] < text[i] ? -1 : 1;
        }
    }
    if (visible.size() == text.size()) {
        return 0;
    }
    // One text begins with the whole of the other, and the shorter sorts first.
    return visible.size() < text.size() ? -1 : 1;
}

// Copies the HTML with in_Prefix before and in_Suffix after each stretch of text between tags. The
// counter, if given, is increased by the length of the added pieces and is not reset first.
wstring WrapTextRuns(wstring_view in_Html, wstring_view in_Prefix, wstring_view in_Suffix,
                     std::uint32_t* io_pCounter) {
    wstring out;
    out.reserve(in_Html.size() + in_Html.size() / 4);
    bool bInTag = false;
    bool bInRun = false;
    auto add = [&](wstring_view in_Piece) {
        out.append(in_Piece);
        if (io_pCounter != nullptr) {
            *io_pCounter += static_cast<std::uint32_t>(in_Piece.size());
        }
    };
    for (const char16_t wChar : in_Html) {
        if (!bInTag) {
            if (wChar == u'<') {
                if (bInRun) {
                    add(in_Suffix);
                    bInRun = false;
                }
                out.push_back(wChar);
                bInTag = true;
            } else {
                if (!bInRun) {
                    add(in_Prefix);
                    bInRun = true;
                }
                out.push_back(wChar);
            }
        } else {
            out.push_back(wChar);
            if (wChar == u'>') {
                bInTag = false;
                if (!bInRun) {
                    // The run opens right after the ">", before it is known whether text follows,
                    // so two adjacent tags get an empty wrapped run between them. With "P" and "S"
                    // as the pieces, "<b>x</b>" becomes "<b>PxS</b>PS".
                    add(in_Prefix);
                    bInRun = true;
                }
            }
        }
    }
    if (bInRun) {
        add(in_Suffix);
    }
    return out;
}

// Gives an empty string for 0. The letters used are M, C, L, X, V and I; hundreds are written by
// repeating C, so 400 is "CCCC".
std::string MakeRomanNumeral(std::uint32_t in_lValue, bool in_bUpperCase) {
    const char* const pLetters = in_bUpperCase ? "MCLXVI" : "mclxvi";
    const char cM = pLetters[0], cC = pLetters[1], cL = pLetters[2], cX = pLetters[3],
               cV = pLetters[4], cI = pLetters[5];
    std::string out(in_lValue / 1000, cM);
    std::uint32_t lValue = in_lValue % 1000;
    out.append(lValue / 100, cC);
    lValue %= 100;
    // The tests run downwards and each subtracts its part, so at most 39 is left for the repeated
    // X. 94 gives "XC" and leaves 4, 49 gives "XL" and leaves 9.
    if (lValue >= 90) {
        out += {cX, cC};
        lValue -= 90;
    }
    if (lValue >= 50) {
        out += cL;
        lValue -= 50;
    }
    if (lValue >= 40) {
        out += {cX, cL};
        lValue -= 40;
    }
    out.append(lValue / 10, cX);
    lValue %= 10;
    if (lValue == 9) {
        out += {cI, cX};
    } else if (lValue == 4) {
        out += {cI, cV};
    } else if (lValue >= 5) {
        // Handles 5 to 8, as 9 was taken above: 7 is "V" and two times "I".
        out += cV;
        out.append(lValue - 5, cI);
    } else {
        out.append(lValue, cI);
    }
    return out;
}
