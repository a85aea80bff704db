/*
 * Splits the attribute area of a tag into names and values. Each constructor lets the base class
 * scan the tag and then runs ReadAll, which calls NextAttribute until the cursor reaches content
 * end. NextAttribute stores offsets into the scanned text, not copies, in five parallel lists.
 * Lookups by name go through IndexOf, whose result indexes those lists.
 */
#include "html/KruAttribParse.h"

#include <algorithm>

#include "foundation/KruText.h"

KruAttribParse::KruAttribParse(std::string in_Text, std::uint32_t in_lFrom)
    : KruTagParse(std::move(in_Text), in_lFrom) {
    // Runs in the body, once the base class is built, because ReadAll depends on the tag fields
    // held there.
    ReadAll();
}

KruAttribParse::KruAttribParse(wstring_view in_Text, std::uint32_t in_lFrom)
    : KruTagParse(in_Text, in_lFrom) {
    ReadAll();
}

KruAttribParse::KruAttribParse(KruBorrowText, std::string_view in_Text, std::uint32_t in_lFrom)
    : KruTagParse(kBorrowText, in_Text, in_lFrom) {
    ReadAll();
}

KruAttribParse::~KruAttribParse() = default;

void KruAttribParse::ReadAll() {
    // Without an attribute area to read, the cursor stands at its end: nothing is left.
    m_lCursor = m_Fields.m_lContentEnd;
    if (!m_Fields.m_bFound || m_Fields.m_bCutShort || m_Fields.m_lAttributesLength == 0) {
        return;
    }
    m_lCursor = m_Fields.m_lAttributesStart;
    // The condition does the work. Each successful call consumes at least one character, a name
    // character or an "=", so the loop ends.
    while (NextAttribute()) {
    }
}

bool KruAttribParse::NextAttribute() {
    const std::string_view text = GetScannedText();
    // Never read past content end, nor past the text (the cursor of an unfound tag is 0).
    const std::uint32_t lLimit =
        static_cast<std::uint32_t>(std::min<std::size_t>(m_Fields.m_lContentEnd, text.size()));
    // A local cursor, moved by skipBlanks through its reference capture; both exits write it back
    // to m_lCursor.
    std::uint32_t p = m_lCursor;
    auto skipBlanks = [&]() {
        while (p < lLimit && IsHTMLBlank(text[p])) {
            ++p;
        }
    };

    skipBlanks();
    if (p >= lLimit) {
        m_lCursor = p;
        return false;
    }
    const std::uint32_t lNameStart = p;
    // The name may be empty: for "=x" the loop stops at once, giving name "" and value "x".
    while (p < lLimit && text[p] != '=' && !IsHTMLBlank(text[p])) {
        ++p;
    }
    const std::uint32_t lNameLength = p - lNameStart;
    // Allows blanks before the "=", as in name = "v". Without an "=", p now stands at the next
    // attribute or the limit, which becomes the value start of an attribute without value.
    skipBlanks();

    std::uint32_t lValueStart = p;
    std::uint32_t lValueLength = 0;
    bool bQuoted = false;
    if (p < lLimit && text[p] == '=') {
        // Blanks after the "=" never end the attribute, so "a= b=2" is one attribute a with the
        // value "b=2".
        while (p < lLimit && (text[p] == '=' || IsHTMLBlank(text[p]))) {
            ++p;
        }
        lValueStart = p;
        if (p < lLimit && (text[p] == '"' || text[p] == '\'')) {
            // Either quote opens a value, which runs to the same quote.
            const char cQuote = text[p];
            bQuoted = true;
            // Steps over the opening quote first, so the stored range covers only the content: "1"
            // in quotes has length 1.
            lValueStart = ++p;
            while (p < lLimit && text[p] != cQuote) {
                ++p;
            }
            lValueLength = p - lValueStart;
            if (p < lLimit) {
                ++p;  // past the closing quote
            }
        } else {
            while (p < lLimit && !IsHTMLBlank(text[p])) {
                ++p;
            }
            lValueLength = p - lValueStart;
        }
    }
    // Moved on before the duplicate check, so a repeated name is consumed too; otherwise ReadAll
    // would read it again forever.
    m_lCursor = p;

    std::string lowerName(text.substr(lNameStart, lNameLength));
    for (char& c : lowerName) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // The insert succeeds only for a new name. With "HREF=x href=y" the second is dropped from all
    // five lists together, which keeps their indexes in step.
    if (m_SeenNames.insert(std::move(lowerName)).second) {
        m_NameStarts.push_back(lNameStart);
        m_NameLengths.push_back(lNameLength);
        m_ValueStarts.push_back(lValueStart);
        m_ValueLengths.push_back(lValueLength);
        m_QuotedFlags.push_back(bQuoted ? 1 : 0);
    }
    // Also true for a dropped duplicate: it means an attribute was consumed, not that the count
    // grew.
    return true;
}

std::uint32_t KruAttribParse::IndexOf(std::string_view in_Name) const {
    const std::string_view text = GetScannedText();
    const std::uint32_t lCount = GetAttributeCount();
    for (std::uint32_t i = 0; i < lCount; ++i) {
        if (EqualsIgnoreCase(text.substr(m_NameStarts[i], m_NameLengths[i]), in_Name)) {
            return i;
        }
    }
    return lCount;
}

std::string KruAttribParse::GetAttributeName(std::uint32_t in_lIndex) const {
    return in_lIndex < GetAttributeCount()
               ? Piece(m_NameStarts[in_lIndex], m_NameLengths[in_lIndex])
               : std::string();
}

std::string KruAttribParse::GetAttributeValue(std::uint32_t in_lIndex) const {
    return in_lIndex < GetAttributeCount()
               ? Piece(m_ValueStarts[in_lIndex], m_ValueLengths[in_lIndex])
               : std::string();
}

std::string KruAttribParse::GetValue(std::string_view in_Name) const {
    // For an absent name IndexOf gives the count, which is out of range and so yields "".
    return GetAttributeValue(IndexOf(in_Name));
}

bool KruAttribParse::GetNamePosition(std::string_view in_Name, std::uint32_t& io_lStart,
                                     std::uint32_t& io_lLength) const {
    const std::uint32_t i = IndexOf(in_Name);
    if (i == GetAttributeCount()) {
        return false;
    }
    io_lStart = m_NameStarts[i];
    io_lLength = m_NameLengths[i];
    return true;
}

bool KruAttribParse::GetValuePosition(std::string_view in_Name, std::uint32_t& io_lStart,
                                      std::uint32_t& io_lLength, bool& io_bQuoted) const {
    const std::uint32_t i = IndexOf(in_Name);
    if (i == GetAttributeCount()) {
        return false;
    }
    io_lStart = m_ValueStarts[i];
    io_lLength = m_ValueLengths[i];
    io_bQuoted = m_QuotedFlags[i] != 0;
    return true;
}

bool KruAttribParse::HasAttribute(std::string_view in_Name) const {
    return IndexOf(in_Name) != GetAttributeCount();
}

bool KruAttribParse::GetTagAttribute(std::string_view in_TagName, std::string_view in_Attribute,
                                     std::string& io_Value) const {
    if (!IsFound() || !EqualsIgnoreCase(GetName(), in_TagName)) {
        return false;
    }
    // Held in a local so that io_Value keeps its content when the value turns out empty.
    std::string value = GetValue(in_Attribute);
    if (value.empty()) {
        return false;
    }
    io_Value = std::move(value);
    return true;
}

bool KruAttribParse::GetTagAttribute(std::string_view in_TagName, std::string_view in_Attribute,
                                     wstring& io_Value) const {
    std::string value;
    // The narrow overload makes all the checks; io_Value is written only after it succeeds.
    if (!GetTagAttribute(in_TagName, in_Attribute, value)) {
        return false;
    }
    io_Value = NarrowToWide(value);
    return true;
}
