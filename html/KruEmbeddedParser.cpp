/*
 * Takes the text of an embedded medium apart during construction. Split cuts off the name at the
 * first separator and hands each later word to TakeWord, which stores it as a setting or appends
 * it to the other words.
 */
#include "html/KruEmbeddedParser.h"

#include "foundation/KruText.h"

namespace {

constexpr char16_t kAlignMarker[] = u"align=";
constexpr char16_t kFrameMarker[] = u"frame=";
constexpr char16_t kWidthMarker[] = u"width=";
constexpr char16_t kHeightMarker[] = u"height=";

}  // namespace

// m_lLength is declared before m_Text and so initialised first, hence its use of in_Text. An empty
// separator is replaced because it would match at every position and yield only empty words.
KruEmbeddedParser::KruEmbeddedParser(const wstring& in_Text, const wstring& in_Separator)
    : m_lLength(static_cast<int>(in_Text.size())),
      m_Text(in_Text),
      m_Separator(in_Separator.empty() ? wstring(u" ") : in_Separator) {
    Split();
}

KruEmbeddedParser::~KruEmbeddedParser() = default;

void KruEmbeddedParser::Split() {
    const std::size_t lFirst = m_Text.find(m_Separator);
    if (lFirst == wstring::npos) {
        m_Name = m_Text;
        return;
    }
    m_Name = m_Text.substr(0, lFirst);
    // Words are cut at the separator's first character only: see the header.
    m_lPosition = static_cast<int>(lFirst) + 1;
    while (m_lPosition < m_lLength) {
        const std::size_t lStart = static_cast<std::size_t>(m_lPosition);
        std::size_t lEnd = m_Text.find(m_Separator, lStart);
        if (lEnd == wstring::npos) {
            lEnd = m_Text.size();
        }
        // With ";;" as separator, "m;;x;;width=2" passes ";x" first, then ";width=2".
        TakeWord(m_Text.substr(lStart, lEnd - lStart));
        m_lPosition = static_cast<int>(lEnd) + 1;
    }
}

void KruEmbeddedParser::TakeWord(const wstring& in_Word) {
    if (in_Word.empty()) {
        return;
    }
    // Used only for searching; the value is cut from in_Word at the same offset, so lower-casing
    // must keep positions.
    const wstring lower = ToLowerText(in_Word);
    struct Setting {
        wstring_view m_Marker;
        wstring* m_pValue;
    };
    // The order decides for a word with two markers: "width=align=3" sets the alignment to "3".
    const Setting settings[] = {{kAlignMarker, &m_Align},
                                {kFrameMarker, &m_Frame},
                                {kWidthMarker, &m_Width},
                                {kHeightMarker, &m_Height}};
    for (const Setting& setting : settings) {
        const std::size_t lAt = lower.find(setting.m_Marker);
        if (lAt != wstring::npos) {
            *setting.m_pValue = in_Word.substr(lAt + setting.m_Marker.size());
            return;
        }
    }
    m_Others += m_Separator;
    m_Others += in_Word;
}
