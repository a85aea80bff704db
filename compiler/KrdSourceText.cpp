/*
 * Converts source documents to book text and back. Book text holds one code page 1252 byte in each
 * 16-bit unit, and a character outside that page as a decimal reference such as "&#1046;".
 * DecodeSourceText settles the character set, from the document's own declarations first, and
 * brings the bytes to UTF-8 where needed; Utf8ToBookText then makes the units. BookTextToUtf8 goes
 * the other way and resolves the references again. The functions keep no state between calls.
 */
#include "compiler/KrdSourceText.h"

#include <cstdint>

#include "foundation/CodePage1252.h"
#include "html/KrdFreezeAscii.h"
#include "html/KrdFreezeClean.h"
#include "platform/fs/CodePage.h"
#include "platform/html/Charset.h"

namespace {

// DecodeSourceText compares these by exact text with the answer of FrozenPageCharset, so the
// spelling and case matter.
constexpr std::string_view kUtf8Decoder = "UTF-8";
constexpr std::string_view kWindows1252Decoder = "WINDOWS-1252";
// How far into a document its XML declaration may stand (after a byte-order mark).
constexpr std::size_t kDeclarationReach = 256;
// The last character Unicode has, and the surrogates' range, which stands for no character.
constexpr char32_t kLastCharacter = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

bool IsCharacter(char32_t in_Char) {
    return in_Char <= kLastCharacter && (in_Char < kFirstSurrogate || in_Char > kLastSurrogate);
}

// The length of the UTF-8 sequence at the position, 0 when none starts there (a stray or
// missing continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view in_Bytes, std::size_t in_lAt, char32_t& io_Char) {
    // The position must lie inside the bytes: the lead byte is read without a check.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(in_Bytes[i]); };
    const std::uint8_t lead = byte(in_lAt);
    if (lead < 0x80) {
        io_Char = lead;
        return 1;
    }
    std::size_t lLength = 0;
    char32_t c = 0;
    // The lead byte's high bits give the length, its low bits the start of the value. For C3 A9
    // the length is 2 and c starts as 3; the loop below makes it (3 << 6) | 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        lLength = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        lLength = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        lLength = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    if (in_lAt + lLength > in_Bytes.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < lLength; ++i) {
        if ((byte(in_lAt + i) & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (byte(in_lAt + i) & 0x3F);
    }
    // Indexed by length: the smallest value that needs that many bytes. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong. io_Char is written only after this test, so a refusal
    // leaves it alone.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[lLength] || !IsCharacter(c)) {
        return 0;
    }
    io_Char = c;
    return lLength;
}

// Empty input and plain ASCII pass as UTF-8.
bool IsUtf8(std::string_view in_Bytes) {
    char32_t c = 0;
    for (std::size_t lAt = 0; lAt < in_Bytes.size();) {
        const std::size_t lLength = Utf8SequenceLength(in_Bytes, lAt, c);
        if (lLength == 0) {
            return false;
        }
        lAt += lLength;
    }
    return true;
}

// Appends the character as a code page 1252 unit, or as a character reference when the code
// page lacks it.
void AppendBookCharacter(wstring& io_Text, char32_t in_Char) {
    // A negative answer means the code page has no such character. U+20AC becomes the unit 0x80,
    // while U+0416 is written out as "&#1046;".
    const int lByte = plat::fs::UnicodeToCp1252(in_Char);
    if (lByte >= 0) {
        io_Text.push_back(static_cast<char16_t>(lByte));
        return;
    }
    for (const char digit : "&#" + std::to_string(static_cast<std::uint32_t>(in_Char)) + ";") {
        io_Text.push_back(static_cast<char16_t>(digit));
    }
}

// UTF-8 text in code page 1252 units; a character the code page lacks as a character
// reference. The text is valid UTF-8 (the decoder's output).
wstring Utf8ToBookText(std::string_view in_Utf8) {
    wstring text;
    text.reserve(in_Utf8.size());
    char32_t c = 0;
    for (std::size_t lAt = 0; lAt < in_Utf8.size();) {
        const std::size_t lLength = Utf8SequenceLength(in_Utf8, lAt, c);
        if (lLength == 0) {
            c = 0xFFFD;  // not met in decoder output; kept visible all the same
            ++lAt;
        } else {
            lAt += lLength;
        }
        AppendBookCharacter(text, c);
    }
    return text;
}

std::string_view WithoutByteOrderMark(std::string_view in_Bytes) {
    if (in_Bytes.starts_with("\xEF\xBB\xBF")) {
        return in_Bytes.substr(3);
    }
    if (in_Bytes.starts_with("\xFF\xFE") || in_Bytes.starts_with("\xFE\xFF")) {
        return in_Bytes.substr(2);
    }
    return in_Bytes;
}

bool HasByteOrderMark(std::string_view in_Bytes) {
    return WithoutByteOrderMark(in_Bytes).size() != in_Bytes.size();
}

}  // namespace

std::string XmlDeclaredCharset(std::string_view in_Bytes) {
    // The charset name is cut from this converted copy, not from in_Bytes. The mark has to go
    // first, or "<?xml" would not be found at the start.
    const std::string start =
        FreezeLowerText(WithoutByteOrderMark(in_Bytes).substr(0, kDeclarationReach));
    const std::size_t lBegin = start.find_first_not_of(" \t\r\n");
    if (lBegin == std::string::npos || start.compare(lBegin, 5, "<?xml") != 0) {
        return {};
    }
    const std::size_t lEnd = start.find("?>", lBegin);
    const std::size_t lEncoding = start.find("encoding", lBegin);
    // An "encoding" after "?>" belongs to the document's text and does not count. When "?>" lies
    // beyond the reach, the declaration is still used.
    if (lEncoding == std::string::npos || (lEnd != std::string::npos && lEncoding > lEnd)) {
        return {};
    }
    // 8 is the length of "encoding"; blanks may stand on both sides of the equals sign.
    std::size_t lValue = start.find_first_not_of(" \t\r\n", lEncoding + 8);
    if (lValue == std::string::npos || start[lValue] != '=') {
        return {};
    }
    lValue = start.find_first_not_of(" \t\r\n", lValue + 1);
    if (lValue == std::string::npos || (start[lValue] != '"' && start[lValue] != '\'')) {
        return {};
    }
    // The value ends at the same kind of quote that opened it: encoding='utf-8' gives utf-8.
    // Without a closing quote within the reach the answer is empty.
    const std::size_t lClose = start.find(start[lValue], lValue + 1);
    return lClose == std::string::npos ? std::string()
                                       : start.substr(lValue + 1, lClose - lValue - 1);
}

wstring BytesToBookText(std::string_view in_Bytes) {
    // The bytes C3 A9 and a lone E9 both end as the unit 0xE9: the first pair is valid UTF-8, the
    // second is not and is taken byte by byte.
    if (IsUtf8(in_Bytes)) {
        return Utf8ToBookText(in_Bytes);
    }
    wstring text;
    text.reserve(in_Bytes.size());
    for (const char c : in_Bytes) {
        // Without the step through unsigned char, a signed char E9 would widen to 0xFFE9.
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return text;
}

wstring UnitsToBookText(wstring_view in_Text) {
    wstring text;
    text.reserve(in_Text.size());
    for (const char16_t wUnit : in_Text) {
        // Units up to 0xFF are taken as code page 1252 already, 0x80 to 0x9F included; only higher
        // ones are looked up, so 0x20AC becomes 0x80.
        if (wUnit <= 0xFF) {
            text.push_back(wUnit);
        } else {
            AppendBookCharacter(text, wUnit);
        }
    }
    return text;
}

std::string BookTextToUtf8(wstring_view in_Text) {
    std::string out;
    std::string run;  // code page 1252 bytes not yet converted
    for (std::size_t i = 0; i < in_Text.size(); ++i) {
        char32_t c = 0;
        std::size_t lEnd = i + 2;
        if (in_Text[i] == u'&' && i + 1 < in_Text.size() && in_Text[i + 1] == u'#') {
            // Stopping once c passes the last character keeps a long row of digits from
            // overflowing: c can reach at most 11141119.
            for (; lEnd < in_Text.size() && in_Text[lEnd] >= u'0' && in_Text[lEnd] <= u'9' &&
                   c <= kLastCharacter;
                 ++lEnd) {
                c = c * 10 + (in_Text[lEnd] - u'0');
            }
        }
        // Needs at least one digit and the closing semicolon. "&#;", "&#0;" and "&#x41;" fail and
        // are copied as ordinary text, starting with the "&" alone.
        const bool bReference = lEnd > i + 2 && lEnd < in_Text.size() && in_Text[lEnd] == u';' &&
                                c != 0 && IsCharacter(c);
        if (!bReference) {
            run.push_back(static_cast<char>(UnitToCodePage1252(in_Text[i])));
            continue;
        }
        // The waiting bytes must go out before the character, or the order of the text would
        // change.
        out += plat::fs::Cp1252ToUtf8(run);
        run.clear();
        plat::fs::AppendUtf8(c, out);
        // Leaves i on the semicolon; the loop's own step moves past it.
        i = lEnd;
    }
    return out + plat::fs::Cp1252ToUtf8(run);
}

KrdSourceDecoding DecodeSourceText(std::string_view in_Bytes, std::string_view in_PackageCharset,
                                   wstring& io_Text, std::string& io_Problem) {
    io_Text.clear();
    io_Problem.clear();
    // The XML declaration wins over a meta charset, and the package's charset counts only when
    // both are absent. A meta charset is not copied into label.
    std::string label = XmlDeclaredCharset(in_Bytes);
    const std::string meta = label.empty() ? MetaCharset(in_Bytes) : std::string();
    if (label.empty() && meta.empty()) {
        label = FreezeLowerText(in_PackageCharset);
    }
    const std::string_view bytes = WithoutByteOrderMark(in_Bytes);
    std::string decoder;
    if (HasByteOrderMark(in_Bytes) || !label.empty() || !meta.empty()) {
        decoder = FrozenPageCharset(in_Bytes, label);
        if (decoder.empty()) {
            io_Problem =
                "its character set \"" + (label.empty() ? meta : label) + "\" is not known here";
            return KrdSourceDecoding::kUndecodable;
        }
    } else {
        // With no mark and no charset given, the bytes themselves decide.
        decoder = IsUtf8(bytes) ? kUtf8Decoder : kWindows1252Decoder;
    }
    KrdSourceDecoding answer = KrdSourceDecoding::kDecoded;
    // For "caf" followed by E9 under a UTF-8 label, E9 announces three bytes that are not there,
    // so the text is read as Windows-1252. io_Problem is then set although io_Text is filled:
    // callers must go by the returned value.
    if (decoder == kUtf8Decoder && !IsUtf8(bytes)) {
        io_Problem = "it is declared UTF-8 but is not: it is read as Windows-1252";
        decoder = kWindows1252Decoder;
        answer = KrdSourceDecoding::kReadAsWindows1252;
    }
    if (decoder == kWindows1252Decoder) {
        // Code page 1252 is the book's own: every byte is its unit.
        io_Text.assign(bytes.begin(), bytes.end());
        for (char16_t& unit : io_Text) {
            // Cuts off the sign extension that assign brings in where char is signed.
            unit = static_cast<std::uint8_t>(unit);
        }
        return answer;
    }
    if (decoder == kUtf8Decoder) {
        io_Text = Utf8ToBookText(bytes);
        return answer;
    }
    plat::Result<std::string> utf8 = plat::html::DecodeToUtf8(bytes, decoder);
    // io_Text is still empty here, as it was cleared at the start.
    if (!utf8) {
        io_Problem = utf8.GetStatus().Message();
        return KrdSourceDecoding::kUndecodable;
    }
    io_Text = Utf8ToBookText(*utf8);
    return answer;
}
