#include "foundation/KruNormalise.h"

#include <gtest/gtest.h>

#include "foundation/KruText.h"

namespace {

struct NormaliseCase {
    wstring_view in;
    std::uint16_t wOptions;
    wstring_view expected;
};

void ExpectNormalised(const NormaliseCase& in_Case) {
    wstring text(in_Case.in);
    EXPECT_TRUE(NormaliseText(text, in_Case.wOptions));
    EXPECT_EQ(text, in_Case.expected)
        << "\"" << NarrowText(in_Case.in) << "\" with 0x" << std::hex << in_Case.wOptions;
}

}  // namespace

TEST(NormaliseText, EvenNoOptionsTurnLineBreaksToSpacesAndDropCrossReferences) {
    const NormaliseCase kCases[] = {
        {u"line1\r\nline2", 0, u"line1  line2"},
        {u"see qv Index", 0, u"seeIndex"},
        {u"see qqv Index", 0, u"seeIndex"},
        {u"see q v Index", 0, u"seeIndex"},
        {u"see\nqv\nIndex", 0, u"seeIndex"},  // line breaks become spaces first
        {u"qv at the start", 0, u"qv at the start"},
        {u"a  b", 0, u"a  b"},
        {u"", 0, u""},
        {u"a\x92"
         u"b",
         0x0200 | 0x0800,
         u"a\x92"
         u"b"},  // bits without effect
    };
    for (const auto& c : kCases) {
        ExpectNormalised(c);
    }
}

TEST(NormaliseText, CharacterReferences) {
    const NormaliseCase kCases[] = {
        {u"Caf&eacute;", 0x0001, u"Caf\xE9"},
        {u"Caf&eacute;", 0x0004, u"Caf&eacute;"},  // not a markup reference
        {u"&copy2002", 0x0001,
         u"\xA9"
         u"2002"},  // no ";" needed
        {u"&COPY; &REG; &TRADE; &trade;", 0x0001, u"\xA9 \xAE \x99 \x99"},
        {u"&Eacute;&eacute;", 0x0001, u"\xC9\xE9"},  // case counts
        {u"&EACUTE;", 0x0001, u"&EACUTE;"},
        {u"&nbsp;", 0x0001, u"&nbsp;"},  // not in the Latin-1 set
        {u"A&AMP;B", 0x0004, u"A&B"},
        {u"&Quot;x&LT;&gt", 0x0004, u"\"x<>"},
        {u"a&nbsp;b", 0x0004, u"ab"},
        {u"a&NBSP;b", 0x0004, u"a&NBSP;b"},
        {u"&amp;amp;", 0x0004, u"&amp;"},  // decoded once
        {u"& &; &&lt;", 0x0004, u"& &; &<"},
        {u"x&#65;y", 0x0002, u"xAy"},
        {u"&#0;", 0x0002, u""},
        {u"&#x41;", 0x0002, u"x41;"},
        {u"&#;", 0x0002, u""},
        {u"&#233", 0x0002, u"\xE9"},
        {u"&#12345678901;x", 0x0002, u"x"},  // too many digits: removed
        {u"&#38;#65;", 0x0002, u"&#65;"},    // the decoded "&" is not decoded again
        {u"&#38;&#65;", 0x0002, u"&A"},
        {u"Rock&#8217;n", 0x0002, u"Rock\x2019n"},
        {u"&#65;", 0x0000, u"&#65;"},
    };
    for (const auto& c : kCases) {
        ExpectNormalised(c);
    }
}

TEST(NormaliseText, TagsAndComments) {
    const NormaliseCase kCases[] = {
        {u"<b>Bold</b> text", 0x0004, u"Bold text"},
        {u"a < b", 0x0004, u"a < b"},
        {u"a<b>c<d", 0x0004, u"ac<d"},
        {u"a<!-- <b> -->b", 0x0004, u"ab"},
        {u"<!-->x", 0x0004, u"x"},
        {u"a<!-- c", 0x0004, u"a<!-- c"},  // unclosed: the rest stays
        {u"a<!-- c -->b", 0x8000, u"ab"},
        {u"a<!-- c", 0x8000, u"a"},  // unclosed: removed to the end
        {u"<b>a</b><!--x-->", 0x8000, u"<b>a</b>"},
        {u"<a href=\"x\">&lt;tag&gt;</a>", 0x0004, u"<tag>"},  // tags go before decoding
        {u"&lt;b&gt;x", 0x0004, u"<b>x"},
        {u"<p>x &#38; y</p>", 0x0006, u"x & y"},
    };
    for (const auto& c : kCases) {
        ExpectNormalised(c);
    }
}

TEST(NormaliseText, FoldTypographicAndPunctuation) {
    const NormaliseCase kCases[] = {
        {u"\xC6r\xF8", 0x0008, u"AEro"},
        {u"\xBD cup", 0x0008, u"1/2 cup"},
        {u"\xBA", 0x0008, u"0"},
        {u"\xDF\xE7\xF1\xFD\xFF\xFE\xDE\xD7\xD0", 0x0008, u"sscnyyppxD"},
        {u"\x83\x8A\x8C\x9F\xA1\xA9\xAE\xB2\xB3\xB9\xBC\xBE\xBF", 0x0008, u"fSOEY!CR2311/43/4?"},
        {u"a\x99", 0x0008, u"a TM"},
        {u"a\xA2\xBB"
         u"b",
         0x0008, u"a  b"},
        {u"\x80\x92\x9A\xA0\xB1\xF7", 0x0008, u"\x80\x92\x9A\xA0\xB1\xF7"},  // unchanged
        {u"\x160"
         u"koda",
         0x0008, u"Skoda"},  // Unicode S caron folds like byte 138
        {u"a\x2019"
         u"b",
         0x0008,
         u"a\x92"
         u"b"},
        {u"Rock\x92n\x92Roll", 0x0100, u"Rock n Roll"},
        {u"it's a well-known \x91x\x92 \x96 \x97", 0x0100, u"it s a well known  x     "},
        {u"\x93Hi\x94", 0x0080, u"\"Hi\""},
        {u"\x8A\x9A\x9F\x96\x97", 0x0080, u"SsY-\x97"},
        {u"Rock&#8217;n", 0x0082, u"Rock'n"},  // a decoded right quote maps like byte 146
        {u"Rock&#8217;n", 0x0102 | 0x0080, u"Rock n"},
        {u"a\x99", 0x0080, u"a (tm)"},
        {u"a\x99", 0x0090, u"a"},  // only the leading space survives, then is trimmed
        {u"Hello, World!", 0x0010, u"Hello World"},
        {u"Hello, World!", 0x0400, u"Hello  World"},
        {u"Hello, World!", 0x4400, u"Hello World"},
        {u" Hello! ", 0x0400, u" Hello  "},  // separators at the ends: no trim
        {u"wait\x85", 0x0010, u"wait"},
        {u"a{b}c~d", 0x0010, u"abcd"},
        {u"\xBC", 0x0018, u"14"},
    };
    for (const auto& c : kCases) {
        ExpectNormalised(c);
    }
}

TEST(NormaliseText, CaseTrimAndSpaces) {
    const NormaliseCase kCases[] = {
        {u"\xC0\xC9\xCE", 0x2000, u"\xE0\xE9\xEE"},
        {u"\xD0\xD7\xDE\xDF", 0x2000, u"\xD0\xF7\xFE\xDF"},
        {u"ABC \xC0", 0x0040, u"abc \xC0"},
        {u" \t<b> x </b>\r\n", 0x0024, u"x"},
        {u"a b  c", 0x1000, u"abc"},
        {u"a     b", 0x4000, u"a b"},
        {u"a \t b", 0x4000, u"a \t b"},
    };
    for (const auto& c : kCases) {
        ExpectNormalised(c);
    }
}

TEST(NormaliseText, FixedUses) {
    EXPECT_EQ(MakeCompareKey(u"The <i>Caf\xE9</i>"), u"the cafe");
    EXPECT_EQ(MakeCompareKey(u"\x93Smith &amp; Sons\x94"), u"smith  sons");
    EXPECT_FALSE(NormalisedTextsDiffer(u"Rock-n-Roll", u"rock n roll"));
    EXPECT_FALSE(NormalisedTextsDiffer(u"<b>\xC9T\xC9</b>", u"\xE9t\xE9"));
    EXPECT_TRUE(NormalisedTextsDiffer(u"abc", u"abd"));
    EXPECT_TRUE(NormalisedTextsDiffer(u"abc", u"abcd"));
}

TEST(NormaliseText, FoldCoversTheUpperHalfOfTheCodePage) {
    const auto Range = [](int in_First, int in_Last) {
        wstring text;
        for (int i = in_First; i <= in_Last; ++i) {
            text.push_back(static_cast<char16_t>(i));
        }
        return text;
    };
    ExpectNormalised({Range(160, 191), 0x0008,
                      u"\xA0!       Ca   R o\xB1"
                      u"23     10 1/41/23/4?"});
    ExpectNormalised({Range(192, 255), 0x0008,
                      u"AAAAAAAECEEEEIIIIDNOOOOOxOUUUUYpssaaaaaaaeceeeeiiiionooooo\xF7ouuuuypy"});
}
