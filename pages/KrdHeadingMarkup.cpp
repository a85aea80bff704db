/*
 * Builds the HTML around headings and the named anchors as plain strings. The book's texts are
 * picked through tables of pointers to KrdBook getters, so the before, after and end variants
 * share one routine and differ only in the table they pass to it. No state is kept between calls:
 * the public functions overwrite the caller's string and return a reference to it, so an answer
 * lasts only until that string is used again.
 */
#include "pages/KrdHeadingMarkup.h"

#include <array>

#include "foundation/KruText.h"
#include "html/KrdArticleMarkers.h"
#include "html/KrdMediaTokens.h"
#include "library/KrdBook.h"

namespace {

constexpr wstring_view kAnchorPrefix = u"ql";

using BookText = wstring (KrdBook::*)();

// One kind of heading text: the getter of each level 1 to 6, and the shared "<H2-6>" value.
struct HeadingTexts {
    // Index 0 holds level 1, so the getter of level 4 is at index 3.
    std::array<BookText, 6> m_Levels;
    BookText m_Shared;
};

constexpr HeadingTexts kBeforeTexts = {
    {&KrdBook::GetBeforeH1, &KrdBook::GetBeforeH2, &KrdBook::GetBeforeH3, &KrdBook::GetBeforeH4,
     &KrdBook::GetBeforeH5, &KrdBook::GetBeforeH6},
    &KrdBook::GetBeforeH2To6};
constexpr HeadingTexts kAfterTexts = {
    {&KrdBook::GetAfterH1, &KrdBook::GetAfterH2, &KrdBook::GetAfterH3, &KrdBook::GetAfterH4,
     &KrdBook::GetAfterH5, &KrdBook::GetAfterH6},
    &KrdBook::GetAfterH2To6};
constexpr HeadingTexts kEndTexts = {{&KrdBook::GetEndH1, &KrdBook::GetEndH2, &KrdBook::GetEndH3,
                                     &KrdBook::GetEndH4, &KrdBook::GetEndH5, &KrdBook::GetEndH6},
                                    &KrdBook::GetEndH2To6};
// Attributes have no shared value and no top-heading rule, so a bare level table is enough and
// GetHeadingText is not used for them.
constexpr std::array<BookText, 6> kAttributeTexts = {
    &KrdBook::GetH1Attributes, &KrdBook::GetH2Attributes, &KrdBook::GetH3Attributes,
    &KrdBook::GetH4Attributes, &KrdBook::GetH5Attributes, &KrdBook::GetH6Attributes};

bool IsHeadingLevel(std::uint8_t in_Level) {
    return in_Level >= 1 && in_Level <= 6;
}

// The text of the level from one of the level tables; empty without a book or outside 1 to 6.
wstring LevelText(const std::array<BookText, 6>& in_Getters, std::uint8_t in_Level,
                  KrdBook* in_pBook) {
    if (!in_pBook || !IsHeadingLevel(in_Level)) {
        return {};
    }
    // The range check has to come first: for level 0 the index would be 0 - 1, and operator[] of
    // std::array checks no bounds.
    return (in_pBook->*in_Getters[in_Level - 1])();
}

wstring& GetHeadingText(wstring& io_Out, const HeadingTexts& in_Texts, std::uint8_t in_Level,
                        bool in_bTopHeading, KrdBook* in_pBook) {
    io_Out = LevelText(in_Texts.m_Levels, in_Level, in_pBook);
    // Level 1 already has the text that the top-heading rule would give, and the null test guards
    // the getter calls below. A top heading of level 0 or 7 goes on with an empty text and so ends
    // up with the level-1 text.
    if (in_Level == 1 || !in_bTopHeading || !in_pBook) {
        return io_Out;
    }
    // Compared by value: with "b26" stored both for level 5 and as the shared text, level 5 counts
    // as having none of its own, and a top heading gets "b1".
    if (io_Out.empty() || io_Out == (in_pBook->*in_Texts.m_Shared)()) {
        io_Out = (in_pBook->*in_Texts.m_Levels[0])();
    }
    return io_Out;
}

}  // namespace

wstring& GetHeadingAttributes(wstring& io_Out, std::uint8_t in_Level, KrdBook* in_pBook) {
    io_Out = LevelText(kAttributeTexts, in_Level, in_pBook);
    return io_Out;
}

wstring& MakeHeadingTag(wstring& io_Out, std::uint8_t in_Level, bool in_bClosing, KrdBook* in_pBook,
                        MediaFlags in_lFlags) {
    wstring level;
    FormatByte3(level, in_Level, false);
    if (in_bClosing) {
        io_Out = u"</H" + level + u">";
        return io_Out;
    }
    io_Out = u"<H" + level;
    if (!(in_lFlags & kMediaFlagBarePage)) {
        wstring attributes;
        // No blank is added here because the stored attributes bring their own: "<H1" and "
        // ALIGN=center" give "<H1 ALIGN=center>". Without a book, or for a level such as 7,
        // nothing is appended.
        io_Out += GetHeadingAttributes(attributes, in_Level, in_pBook);
    }
    io_Out += TagEnd;
    return io_Out;
}

wstring& GetBeforeHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading,
                          KrdBook* in_pBook) {
    return GetHeadingText(io_Out, kBeforeTexts, in_Level, in_bTopHeading, in_pBook);
}

wstring& GetAfterHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading,
                         KrdBook* in_pBook) {
    return GetHeadingText(io_Out, kAfterTexts, in_Level, in_bTopHeading, in_pBook);
}

wstring& GetEndHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading,
                       KrdBook* in_pBook) {
    return GetHeadingText(io_Out, kEndTexts, in_Level, in_bTopHeading, in_pBook);
}

wstring& MakeAnchor(wstring& io_Out, wstring_view in_IdText, MediaFlags in_lFlags) {
    io_Out = AnchorOpen;
    if (in_lFlags & kMediaFlagPrintedPage) {
        io_Out += kAnchorPrefix;
    }
    // The id text goes in exactly as passed, leading zeros included, so a link must use the same
    // digits and the same prefix to reach the anchor.
    io_Out.append(in_IdText).append(AnchorClose);
    return io_Out;
}
