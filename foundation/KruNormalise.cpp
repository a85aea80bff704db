#include "foundation/KruNormalise.h"

#include <string_view>

#include "foundation/CodePage1252.h"
#include "foundation/KruText.h"

namespace {

constexpr std::uint16_t kDecodeLatin1Names = 0x0001;
constexpr std::uint16_t kDecodeNumericRefs = 0x0002;
constexpr std::uint16_t kStripTags = 0x0004;
constexpr std::uint16_t kFoldToAscii = 0x0008;
constexpr std::uint16_t kRemovePunctuation = 0x0010;
constexpr std::uint16_t kTrimAfterMarkup = 0x0020;
constexpr std::uint16_t kLowerAscii = 0x0040;
constexpr std::uint16_t kMapTypographic = 0x0080;
constexpr std::uint16_t kBreakAtApostrophes = 0x0100;
constexpr std::uint16_t kDecodeMarkupNames = 0x0200;  // as a decoding mode only
constexpr std::uint16_t kPunctuationToSpace = 0x0400;
constexpr std::uint16_t kRemoveSpaces = 0x1000;
constexpr std::uint16_t kLowerLatin1 = 0x2000;
constexpr std::uint16_t kCollapseSpaces = 0x4000;
constexpr std::uint16_t kStripCommentsOnly = 0x8000;

constexpr std::uint16_t kFilterOptions =
    kFoldToAscii | kRemovePunctuation | kMapTypographic | kPunctuationToSpace;

// ---- Character references ----

struct EntityName {
    wstring_view name;
    std::uint8_t number;  // 0: the reference stands for nothing
};

// The Latin-1 named references, in the order they are tried (case counts): "trade" first,
// then by number, each capitalised alias right behind its lower-case name.
constexpr EntityName kLatin1Names[] = {
    {u"trade", 153},  {u"TRADE", 153},  {u"iexcl", 161},  {u"cent", 162},   {u"pound", 163},
    {u"curren", 164}, {u"yen", 165},    {u"brvbar", 166}, {u"sect", 167},   {u"uml", 168},
    {u"copy", 169},   {u"COPY", 169},   {u"ordf", 170},   {u"laquo", 171},  {u"not", 172},
    {u"shy", 173},    {u"reg", 174},    {u"REG", 174},    {u"macr", 175},   {u"deg", 176},
    {u"plusmn", 177}, {u"sup2", 178},   {u"sup3", 179},   {u"acute", 180},  {u"micro", 181},
    {u"para", 182},   {u"middot", 183}, {u"cedil", 184},  {u"sup1", 185},   {u"ordm", 186},
    {u"raquo", 187},  {u"frac14", 188}, {u"frac12", 189}, {u"frac34", 190}, {u"iquest", 191},
    {u"Agrave", 192}, {u"Aacute", 193}, {u"Acirc", 194},  {u"Atilde", 195}, {u"Auml", 196},
    {u"Aring", 197},  {u"AElig", 198},  {u"Ccedil", 199}, {u"Egrave", 200}, {u"Eacute", 201},
    {u"Ecirc", 202},  {u"Euml", 203},   {u"Igrave", 204}, {u"Iacute", 205}, {u"Icirc", 206},
    {u"Iuml", 207},   {u"ETH", 208},    {u"Ntilde", 209}, {u"Ograve", 210}, {u"Oacute", 211},
    {u"Ocirc", 212},  {u"Otilde", 213}, {u"Ouml", 214},   {u"times", 215},  {u"Oslash", 216},
    {u"Ugrave", 217}, {u"Uacute", 218}, {u"Ucirc", 219},  {u"Uuml", 220},   {u"Yacute", 221},
    {u"THORN", 222},  {u"szlig", 223},  {u"agrave", 224}, {u"aacute", 225}, {u"acirc", 226},
    {u"atilde", 227}, {u"auml", 228},   {u"aring", 229},  {u"aelig", 230},  {u"ccedil", 231},
    {u"egrave", 232}, {u"eacute", 233}, {u"ecirc", 234},  {u"euml", 235},   {u"igrave", 236},
    {u"iacute", 237}, {u"icirc", 238},  {u"iuml", 239},   {u"eth", 240},    {u"ntilde", 241},
    {u"ograve", 242}, {u"oacute", 243}, {u"ocirc", 244},  {u"otilde", 245}, {u"ouml", 246},
    {u"divide", 247}, {u"oslash", 248}, {u"ugrave", 249}, {u"uacute", 250}, {u"ucirc", 251},
    {u"uuml", 252},   {u"yacute", 253}, {u"thorn", 254},  {u"yuml", 255},
};

// The markup references: matched without regard to the case of A to Z.
constexpr EntityName kMarkupNames[] = {
    {u"quot", 34},
    {u"amp", 38},
    {u"lt", 60},
    {u"gt", 62},
};

// "&nbsp;" (lower case only) is removed and nothing takes its place.
constexpr EntityName kNoBreakSpace = {u"nbsp", 0};

// The reference name that the text behind an "&" begins with under the mode, or null.
const EntityName* MatchEntityName(wstring_view in_Rest, std::uint16_t in_wMode) {
    if (in_wMode & kDecodeLatin1Names) {
        for (const EntityName& entity : kLatin1Names) {
            if (in_Rest.starts_with(entity.name)) {
                return &entity;
            }
        }
    }
    if (in_wMode & kDecodeMarkupNames) {
        const wstring lower = ToLowerText(in_Rest.substr(0, 4));
        for (const EntityName& entity : kMarkupNames) {
            if (wstring_view(lower).starts_with(entity.name)) {
                return &entity;
            }
        }
        if (in_Rest.starts_with(kNoBreakSpace.name)) {
            return &kNoBreakSpace;
        }
    }
    return nullptr;
}

// Removes the ";" that may close a reference whose start is now at in_Position.
void DropClosingSemicolon(wstring& io_Text, std::size_t in_Position) {
    if (in_Position < io_Text.size() && io_Text[in_Position] == u';') {
        io_Text.erase(in_Position, 1);
    }
}

// Replaces each named reference of the mode by its character. A name is matched as the start
// of the text behind the "&", so no ";" is needed ("&copy2002"). The search goes on behind
// an inserted character, so "&amp;amp;" decodes once, to "&amp;".
void DecodeNamedEntities(wstring& io_Text, std::uint16_t in_wMode) {
    std::size_t from = 0;
    while (from < io_Text.size()) {
        const std::size_t at = io_Text.find(u'&', from);
        if (at == wstring::npos) {
            return;
        }
        from = at + 1;
        const EntityName* pEntity = MatchEntityName(wstring_view(io_Text).substr(at + 1), in_wMode);
        if (pEntity == nullptr) {
            continue;
        }
        io_Text.erase(at, pEntity->name.size() + 1);
        DropClosingSemicolon(io_Text, at);
        if (pEntity->number != 0) {
            io_Text.insert(at, 1, static_cast<char16_t>(pEntity->number));
            from = at + 1;
        } else {
            from = at;
        }
    }
}

// Replaces each "&#digits;" by the character of that number (the ";" is optional). A
// reference without digits, of more than ten digits or of number 0 is removed and nothing
// takes its place. The search goes on behind an inserted character, so "&#38;#65;" gives
// "&#65;" rather than decoding the result a second time.
void DecodeNumericEntities(wstring& io_Text) {
    std::size_t from = 0;
    while (from < io_Text.size()) {
        const std::size_t at = io_Text.find(u"&#", from);
        if (at == wstring::npos) {
            return;
        }
        std::size_t digitsEnd = at + 2;
        while (digitsEnd < io_Text.size() && IsDecimalDigitUnit(io_Text[digitsEnd])) {
            ++digitsEnd;
        }
        const wstring digits = io_Text.substr(at + 2, digitsEnd - at - 2);
        io_Text.erase(at, digitsEnd - at);
        DropClosingSemicolon(io_Text, at);
        const auto wUnit = static_cast<char16_t>(static_cast<std::uint32_t>(ParseDecimal(digits)));
        if (wUnit != 0) {
            io_Text.insert(at, 1, wUnit);
            from = at + 1;
        } else {
            from = at;
        }
    }
}

// ---- Markup ----

// Removes tags and comments. A "<" without its closing ">" (or a "<!--" without "-->")
// leaves the rest of the text as it is, so "a < b" stays.
void RemoveTagsAndComments(wstring& io_Text) {
    std::size_t at = 0;
    while ((at = io_Text.find(u'<', at)) != wstring::npos) {
        const bool bComment = wstring_view(io_Text).substr(at, 4) == u"<!--";
        const wstring_view closing = bComment ? wstring_view(u"-->") : wstring_view(u">");
        const std::size_t end = io_Text.find(closing, at);
        if (end == wstring::npos) {
            return;
        }
        io_Text.erase(at, end + closing.size() - at);
    }
}

// Removes comments only; a comment that is never closed runs to the end of the text.
void RemoveComments(wstring& io_Text) {
    std::size_t at = 0;
    while ((at = io_Text.find(u"<!--", at)) != wstring::npos) {
        const std::size_t end = io_Text.find(u"-->", at);
        if (end == wstring::npos) {
            io_Text.erase(at);
            return;
        }
        io_Text.erase(at, end + 3 - at);
    }
}

void StripMarkup(wstring& io_Text, std::uint16_t in_wOptions) {
    if (in_wOptions & kDecodeLatin1Names) {
        DecodeNamedEntities(io_Text, kDecodeLatin1Names);
    }
    if (in_wOptions & kStripTags) {
        RemoveTagsAndComments(io_Text);
        DecodeNamedEntities(io_Text, kDecodeMarkupNames);
    } else if (in_wOptions & kStripCommentsOnly) {
        RemoveComments(io_Text);
    }
    if (in_wOptions & kDecodeNumericRefs) {
        DecodeNumericEntities(io_Text);
    }
}

// ---- The character filter ----

struct FoldRange {
    std::uint8_t first;
    std::uint8_t last;
    std::u16string_view fold;
};

// The ASCII folds of code page 1252 characters from 128 to 255; characters in no range stay.
constexpr FoldRange kFoldRanges[] = {
    {131, 131, u"f"},  {138, 138, u"S"},   {140, 140, u"OE"},  {153, 153, u" TM"}, {159, 159, u"Y"},
    {161, 161, u"!"},  {162, 168, u" "},   {169, 169, u"C"},   {170, 170, u"a"},   {171, 173, u" "},
    {174, 174, u"R"},  {175, 175, u" "},   {176, 176, u"o"},   {178, 178, u"2"},   {179, 179, u"3"},
    {180, 184, u" "},  {185, 185, u"1"},   {186, 186, u"0"},  // the digit zero, not the letter o
    {187, 187, u" "},  {188, 188, u"1/4"}, {189, 189, u"1/2"}, {190, 190, u"3/4"}, {191, 191, u"?"},
    {192, 197, u"A"},  {198, 198, u"AE"},  {199, 199, u"C"},   {200, 203, u"E"},   {204, 207, u"I"},
    {208, 208, u"D"},  {209, 209, u"N"},   {210, 214, u"O"},   {215, 215, u"x"},   {216, 216, u"O"},
    {217, 220, u"U"},  {221, 221, u"Y"},   {222, 222, u"p"},   {223, 223, u"ss"},  {224, 229, u"a"},
    {230, 230, u"ae"}, {231, 231, u"c"},   {232, 235, u"e"},   {236, 239, u"i"},   {240, 240, u"o"},
    {241, 241, u"n"},  {242, 246, u"o"},   {248, 248, u"o"},   {249, 252, u"u"},   {253, 253, u"y"},
    {254, 254, u"p"},  {255, 255, u"y"},
};

// The ASCII fold of a code page 1252 character; empty when it stays as it is.
std::u16string_view FoldOf(std::uint8_t in_Char) {
    for (const FoldRange& range : kFoldRanges) {
        if (in_Char >= range.first && in_Char <= range.last) {
            return range.fold;
        }
    }
    return {};
}

// The ASCII form of a code page 1252 typographic character; empty when it stays.
std::u16string_view TypographicOf(std::uint8_t in_Char) {
    switch (in_Char) {
        case 138:
            return u"S";
        case 145:
        case 146:
            return u"'";
        case 147:
        case 148:
            return u"\"";
        case 150:
            return u"-";
        case 153:
            return u" (tm)";
        case 154:
            return u"s";
        case 159:
            return u"Y";
        default:
            return {};
    }
}

bool IsPunctuation(char16_t in_wUnit) {
    return (in_wUnit >= 33 && in_wUnit <= 47) || (in_wUnit >= 58 && in_wUnit <= 64) ||
           (in_wUnit >= 91 && in_wUnit <= 96) || (in_wUnit >= 123 && in_wUnit <= 127) ||
           in_wUnit == 133;  // the ellipsis
}

// The one-character maps of the filter. Each looks at one character and answers its
// replacement, possibly longer or (for punctuation) empty.
wstring MapThroughTable(char16_t in_wUnit, std::u16string_view (*in_pTable)(std::uint8_t)) {
    const std::uint8_t cpChar = UnitToCodePage1252(in_wUnit);
    const std::u16string_view mapped = in_pTable(cpChar);
    return mapped.empty() ? wstring(1, static_cast<char16_t>(cpChar)) : wstring(mapped);
}

// Runs the filter stages over one character and appends the outcome to io_Out. A character
// that folds to several is filtered as those characters; of a longer outcome of the later
// stages (" (tm)"), the first character is final and the others are filtered in turn.
void FilterCharacter(char16_t in_wUnit, std::uint16_t in_wOptions, wstring& io_Out) {
    wstring piece(1, in_wUnit);
    if (in_wOptions & kFoldToAscii) {
        piece = MapThroughTable(in_wUnit, FoldOf);
        if (piece.size() > 1) {
            for (const char16_t wFolded : piece) {
                FilterCharacter(wFolded, in_wOptions, io_Out);
            }
            return;
        }
    }
    if (in_wOptions & kMapTypographic) {
        piece = MapThroughTable(piece.front(), TypographicOf);
    }
    if (in_wOptions & (kRemovePunctuation | kPunctuationToSpace)) {
        // Only the piece's first character counts: of " (tm)" just the space is left.
        const bool bPunctuation = IsPunctuation(piece.front());
        piece.resize(1);
        if (bPunctuation && (in_wOptions & kPunctuationToSpace)) {
            piece.front() = u' ';
        } else if (bPunctuation) {
            piece.clear();
        }
    }
    if (piece.empty()) {
        return;
    }
    io_Out.push_back(piece.front());
    for (std::size_t i = 1; i < piece.size(); ++i) {
        FilterCharacter(piece[i], in_wOptions, io_Out);
    }
}

void FilterCharacters(wstring& io_Text, std::uint16_t in_wOptions) {
    wstring filtered;
    filtered.reserve(io_Text.size());
    for (const char16_t wUnit : io_Text) {
        FilterCharacter(wUnit, in_wOptions, filtered);
    }
    io_Text = std::move(filtered);
}

// ---- Case and blanks ----

// Raises the Latin-1 capitals 192 to 207 and 209 to 222 by 32 (208 stays; 215 becomes 247).
void LowerLatin1Capitals(wstring& io_Text) {
    for (char16_t& wUnit : io_Text) {
        if ((wUnit >= 192 && wUnit <= 207) || (wUnit >= 209 && wUnit <= 222)) {
            wUnit = static_cast<char16_t>(wUnit + 32);
        }
    }
}

bool HasNoSeparatorAtEitherEnd(const wstring& in_Text) {
    return in_Text.empty() ||
           (!IsSeparatorAt(in_Text, 0) &&
            !IsSeparatorAt(in_Text, static_cast<TextPosition>(in_Text.size() - 1)));
}

void BreakAtApostrophesAndDashes(wstring& io_Text) {
    for (const wstring_view breaker :
         {wstring_view(u"'"), kHyphenText, wstring_view(u"\x91"), wstring_view(u"\x92"),
          wstring_view(u"\x96"), wstring_view(u"\x97")}) {
        ReplaceAll(io_Text, breaker, kSpaceText, false);
    }
}

// Line breaks become spaces, and the cross-reference words go together with the blanks
// around them, so that the words on either side meet ("see qv Index" -> "seeIndex").
void RemoveLineBreaksAndCrossReferences(wstring& io_Text) {
    ReplaceAll(io_Text, kCarriageReturnText, kSpaceText, false);
    ReplaceAll(io_Text, kLineFeedText, kSpaceText, false);
    for (const wstring_view crossReference : {u" qv ", u" qqv ", u" q v "}) {
        ReplaceAll(io_Text, crossReference, kEmptyText, false);
    }
}

void CollapseSpaces(wstring& io_Text) {
    while (io_Text.find(kTwoSpacesText) != wstring::npos) {
        ReplaceAll(io_Text, kTwoSpacesText, kSpaceText, false);
    }
}

}  // namespace

bool NormaliseText(wstring& io_Text, std::uint16_t in_wOptions) {
    std::uint16_t wOptions = in_wOptions;
    StripMarkup(io_Text, wOptions);
    if (wOptions & kTrimAfterMarkup) {
        TrimSeparators(io_Text, io_Text);
    }
    if (wOptions & kBreakAtApostrophes) {
        // Curly quotes and dashes must be code page 1252 bytes before they are broken at.
        if (wOptions & kMapTypographic) {
            FilterCharacters(io_Text, kMapTypographic);
            wOptions &= static_cast<std::uint16_t>(~kMapTypographic);
        }
        BreakAtApostrophesAndDashes(io_Text);
    }
    if (wOptions & kFilterOptions) {
        // Separators that the filter makes at the ends go again, unless the text had some.
        const bool bTrimAfter = HasNoSeparatorAtEitherEnd(io_Text);
        FilterCharacters(io_Text, wOptions);
        if (bTrimAfter) {
            TrimSeparators(io_Text, io_Text);
        }
    }
    if (wOptions & kLowerAscii) {
        io_Text = ToLowerText(io_Text);
    }
    if (wOptions & kLowerLatin1) {
        LowerLatin1Capitals(io_Text);
    }
    RemoveLineBreaksAndCrossReferences(io_Text);
    if (wOptions & kRemoveSpaces) {
        ReplaceAll(io_Text, kSpaceText, kEmptyText, false);
    }
    if (wOptions & kCollapseSpaces) {
        CollapseSpaces(io_Text);
    }
    return true;
}

wstring MakeCompareKey(wstring_view in_Text) {
    wstring key(in_Text);
    NormaliseText(key, 0x0087);
    NormaliseText(key, 0x0008);
    NormaliseText(key, 0x0050);
    return key;
}

bool NormalisedTextsDiffer(wstring_view in_A, wstring_view in_B) {
    wstring a(in_A);
    wstring b(in_B);
    NormaliseText(a, 0x3154);
    NormaliseText(b, 0x3154);
    return a != b;
}
