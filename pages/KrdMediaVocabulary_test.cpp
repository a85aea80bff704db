// The media vocabulary of page generation: the nine-digit id text, the media-type search
// word, the media-flag presets and the article markers.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "datamodel/KrdMediaTypeWord.h"
#include "foundation/KruText.h"
#include "html/KrdArticleMarkers.h"
#include "html/KrdNineDigitID.h"
#include "pages/KrdMediaFlags.h"

namespace {

// Nine digits is a minimum width, not a limit: smaller ids are padded with zeros in front, larger
// ones keep their tenth digit.
TEST(NineDigitID, NineDigitsBelowABillionAndAllTenAbove) {
    struct Case {
        std::uint32_t m_lID;
        const char16_t* m_pText;
    };
    // The rows stand on both sides of the width change: 12 gets seven zeros, 999999999 fills the
    // width exactly, 1000000000 grows to ten digits, and 4294967295 is the largest 32-bit id.
    const Case cases[] = {
        {0, u"000000000"},
        {12, u"000000012"},
        {999999999, u"999999999"},
        {1000000000, u"1000000000"},
        {1234567890, u"1234567890"},
        {234567890, u"234567890"},
        {4294967295u, u"4294967295"},
    };
    for (const Case& test : cases) {
        // The target starts out filled, so a formatter that appended to it, or left part of it
        // standing, would fail here.
        wstring text = u"left over";
        EXPECT_EQ(wstring(test.m_pText), FormatNineDigitID(text, test.m_lID)) << test.m_lID;
        EXPECT_EQ(wstring(test.m_pText), text);
        EXPECT_EQ(wstring(test.m_pText), FormatNineDigitID(test.m_lID));
    }
    // Two ids never share a text (a file name, an anchor, a key).
    EXPECT_NE(FormatNineDigitID(1234567890), FormatNineDigitID(234567890));
    // Cutting to the last nine digits would turn 2000000000 into 000000000, the text of id 0.
    EXPECT_NE(FormatNineDigitID(2000000000), FormatNineDigitID(0));
}

TEST(MediaTypeWord, QlmedAndTheLowByteInTwoHexDigits) {
    struct Case {
        std::uint32_t m_lType;
        const char16_t* m_pWord;
    };
    // Only the low eight bits count: 12 gives 0c in lower case, while 256 has a zero low byte and
    // so shares its word with 0. Words are therefore distinct only for types 0 to 255.
    const Case cases[] = {
        {0, u"QLMED00"},   {5, u"QLMED05"},   {12, u"QLMED0c"},          {100, u"QLMED64"},
        {255, u"QLMEDff"}, {256, u"QLMED00"}, {0xFFFFFF0Au, u"QLMED0a"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(wstring(test.m_pWord), MakeMediaTypeWord(test.m_lType)) << test.m_lType;
        // The overload with a target must replace the old text and also answer the new word.
        wstring word = u"left over";
        EXPECT_EQ(wstring(test.m_pWord), MakeMediaTypeWord(word, test.m_lType));
    }
}

// The word made of the listed bits.
constexpr MediaFlags BitsOf(std::initializer_list<MediaFlags> in_Bits) {
    MediaFlags flags = 0;
    for (MediaFlags bit : in_Bits) {
        // Bits are joined with OR, so one listed twice would do no harm, where a sum would carry
        // into the next bit.
        flags |= bit;
    }
    return flags;
}

TEST(MediaFlags, PresetsHoldTheirBits) {
    struct Case {
        MediaFlags m_lPreset;
        MediaFlags m_lBits;
    };
    // Each row spells a preset out bit by bit, so a changed flag constant or a bit lost from a
    // combination shows up as a difference from literal numbers.
    const Case cases[] = {
        {MediaFlagsDefault, BitsOf({0x4, 0x8, 0x10, 0x20, 0x100, 0x200, 0x800, 0x1000, 0x40000})},
        {kMediaFlagsDefaultNoSubArticles, BitsOf({0x4, 0x8, 0x10, 0x20, 0x100, 0x200, 0x40000})},
        {kMediaFlagsWhitePageA, BitsOf({0x8, 0x20, 0x200, 0x400000, 0x1000000})},
        {kMediaFlagsWhitePageB, BitsOf({0x8, 0x80, 0x200, 0x400, 0x400000, 0x2000000})},
        {kMediaFlagsNoFrameA,
         BitsOf({0x1, 0x20, 0x200, 0x800, 0x8000, 0x40000, 0x200000, 0x800000, 0x1000000})},
        {kMediaFlagsNoFrameANoStyle,
         BitsOf({0x1, 0x20, 0x200, 0x800, 0x40000, 0x200000, 0x800000, 0x1000000, 0x8000000})},
        {kMediaFlagsPlainText,
         BitsOf({0x1, 0x20, 0x200, 0x8000, 0x100000, 0x200000, 0x800000, 0x1000000})},
        {kMediaFlagsNoFrameB, BitsOf({0x1, 0x20, 0x80, 0x200, 0x400, 0x800, 0x8000, 0x40000,
                                      0x200000, 0x800000, 0x2000000})},
        {kMediaFlagsNoFrameBNoStyle, BitsOf({0x1, 0x80, 0x200, 0x400, 0x800, 0x40000, 0x200000,
                                             0x800000, 0x2000000, 0x8000000})},
        {kMediaFlagsSpeechPage, BitsOf({0x8000, 0x40000, 0x1000000})},
        {kMediaFlagsSpeechFileUrls, BitsOf({0x4, 0x800, 0x8000, 0x40000, 0x1000000})},
        {kMediaFlagsIndexText,
         BitsOf({0x8, 0x10, 0x2000, 0x8000, 0x10000, 0x40000, 0x100000, 0x10000000})},
    };
    for (const Case& test : cases) {
        // A failing row names its preset in hexadecimal, the notation in which the bits are listed
        // above.
        EXPECT_EQ(test.m_lBits, test.m_lPreset) << std::hex << test.m_lPreset;
    }
    EXPECT_EQ(kMediaFlagsWhitePageA | kMediaFlagPrintedPage, kMediaFlagsWhitePageANoStyle);
    EXPECT_EQ(kMediaFlagsWhitePageB | kMediaFlagPrintedPage, kMediaFlagsWhitePageBNoStyle);
    // By the rows above, the two presets differ in 0x800 and 0x1000, so the sub-article mask must
    // cover both and touch no other bit of the default.
    EXPECT_EQ(MediaFlagsDefault & ~kMediaFlagsSubArticles, kMediaFlagsDefaultNoSubArticles);
    EXPECT_EQ(15u, std::size(kMediaFlagPresets));
    EXPECT_EQ(MediaFlagsDefault, kMediaFlagPresets[0]);
    // Two places of the table hold the same value, so a search by value cannot tell them apart;
    // the position matters.
    EXPECT_EQ(kMediaFlagPresets[9], kMediaFlagPresets[11]);

    // The generators' test: every bit of the preset, more allowed, none missing. The plain
    // text word shares its bits with the no-frame word B only in part.
    EXPECT_TRUE(MediaFlagsHasAll(kMediaFlagsPlainText | 0x4, kMediaFlagsPlainText));
    EXPECT_FALSE(MediaFlagsHasAll(kMediaFlagsPlainText & ~0x1u, kMediaFlagsPlainText));
    // The plain text word lacks 0x80, 0x400, 0x800, 0x40000 and 0x2000000, so sharing 0x1, 0x20
    // and others is not enough.
    EXPECT_FALSE(MediaFlagsHasAll(kMediaFlagsPlainText, kMediaFlagsNoFrameB));
    // Of the three speech page bits the default holds only 0x40000; a test for any common bit
    // would wrongly answer true.
    EXPECT_FALSE(MediaFlagsHasAll(MediaFlagsDefault, kMediaFlagsSpeechPage));
}

TEST(ArticleMarkers, TheMarksAreExact) {
    struct Case {
        wstring_view m_Mark;
        const char16_t* m_pText;
    };
    // Spaces, quotes and letter case are part of each mark, such as the blank after the equals
    // sign in the anchor opening.
    const Case cases[] = {
        {HitMarkOpen, u"<FONT COLOR=RED>"},
        {HitMarkClose, u"</FONT>"},
        {AnchorOpen, u"<A NAME= \""},
        {AnchorClose, u"\"></A>"},
        {UserHighlightOpen, u"<SPAN CLASS=\"XXXQlUserXXX\" STYLE=\"background-color:"},
        {UserHighlightMiddle, u"\"><HIGH>"},
        {UserHighlightClose, u"</HIGH></SPAN>"},
        {AnnotationOpen, u"<EM CLASS = ann_s></EM>"},
        {AnnotationClose, u"<EM CLASS = ann_e></EM>"},
        {TextStartMark, u"<EM CLASS = dotxt_s></EM>"},
        {TextEndMark, u"<EM CLASS = dotxt_e></EM>"},
        {PlacementOpen, u"<!**shibutz**>"},
        {PlacementClose, u"<!**sof_shibutz**>"},
        {ChildrenOpen, u"<!**yeladim**>"},
        {ChildrenClose, u"<!**sof_yeladim**>"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(wstring_view(test.m_pText), test.m_Mark) << NarrowText(test.m_pText);
    }
    // The length counts up to and including the colon, the point where the colour is put in.
    EXPECT_EQ(51u, UserHighlightOpen.size());
    EXPECT_TRUE(UserHighlightOpen.ends_with(u"background-color:"));
    // The opening ends inside the attribute's quotes, so the anchor name follows directly and the
    // closing mark supplies the second quote.
    EXPECT_EQ(u'"', AnchorOpen.back());
}

}  // namespace
