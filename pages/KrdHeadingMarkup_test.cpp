// Heading tags, the book's texts around headings and object anchors.
#include "pages/KrdHeadingMarkup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "pages/BookAttributesTestSupport.h"
#include "pages/KrdQLMediaDO.h"

namespace {

using quillora::testing::BookAttributesTest;

using HeadingMarkupTest = BookAttributesTest;

using HeadingText = wstring& (*)(wstring&, std::uint8_t, bool, KrdBook*);

TEST_F(HeadingMarkupTest, TheTopHeadingTakesTheLevelOneTextUnlessItsLevelHasItsOwn) {
    // Level 3 has texts of its own; level 4 empty ones, for which the book gives the shared
    // "<H2-6>" texts; level 5 texts equal to the shared ones; level 6 none at all.
    std::vector<std::pair<wstring, wstring>> values;
    // Every kind gets its own letter, "b", "a" or "e", so a getter placed in the wrong table shows
    // up as a wrong letter and one at the wrong index as a wrong digit.
    for (const wstring kind : {u"Before", u"After", u"End"}) {
        const wstring letter = ToLowerText(kind.substr(0, 1));
        values.insert(values.end(), {{kind + u" <H1>", letter + u"1"},
                                     {kind + u" <H2-6>", letter + u"26"},
                                     {kind + u" <H3>", letter + u"3"},
                                     {kind + u" <H4>", u""},
                                     {kind + u" <H5>", letter + u"26"}});
    }
    // The values are written before the book is attached, because its getters cache what they
    // read.
    WriteAttributes(values);
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    // Levels 4 and 6 differ below the top: a stored empty value gives the shared text "b26", while
    // a value that was never stored gives an empty one. As top headings both take "b1", one
    // because its text equals the shared one, the other because it is empty. Level 7 has no getter
    // at all and still takes "b1" at the top.
    const struct {
        std::uint8_t m_Level;
        bool m_bTop;
        const char16_t* m_pBefore;
        const char16_t* m_pAfter;
        const char16_t* m_pEnd;
    } cases[] = {
        {1, false, u"b1", u"a1", u"e1"},    {1, true, u"b1", u"a1", u"e1"},
        {3, false, u"b3", u"a3", u"e3"},    {3, true, u"b3", u"a3", u"e3"},
        {4, false, u"b26", u"a26", u"e26"}, {4, true, u"b1", u"a1", u"e1"},
        {5, false, u"b26", u"a26", u"e26"}, {5, true, u"b1", u"a1", u"e1"},
        {6, false, u"", u"", u""},          {6, true, u"b1", u"a1", u"e1"},
        {0, false, u"", u"", u""},          {7, false, u"", u"", u""},
        {7, true, u"b1", u"a1", u"e1"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.m_Level) + (test.m_bTop ? " top" : ""));
        // One string serves all three calls, holding first "stale" and then the previous answer,
        // so a function that appended instead of assigning would fail.
        wstring text = u"stale";
        EXPECT_EQ(test.m_pBefore, GetBeforeHeading(text, test.m_Level, test.m_bTop, pBook.get()));
        EXPECT_EQ(test.m_pAfter, GetAfterHeading(text, test.m_Level, test.m_bTop, pBook.get()));
        EXPECT_EQ(test.m_pEnd, GetEndHeading(text, test.m_Level, test.m_bTop, pBook.get()));
    }
    // Without a book every text is empty.
    for (const HeadingText get : {HeadingText(&GetBeforeHeading), HeadingText(&GetAfterHeading),
                                  HeadingText(&GetEndHeading)}) {
        wstring text = u"stale";
        // Level 1 returns before the top-heading rule is reached, whereas level 3 with the top
        // flag set relies on the null test there, without which the shared getter would be called
        // on a null book.
        EXPECT_EQ(u"", get(text, 1, true, nullptr));
        EXPECT_EQ(u"", get(text, 3, true, nullptr));
    }
}

TEST_F(HeadingMarkupTest, HeadingTagsCarryTheLevelsAttributes) {
    // Only the two ends of the level range get attributes, so an index that is off by one would
    // miss them; level 2 shows the tag of a valid level that has none.
    WriteAttributes(
        {{u"<H1> attributes", u" ALIGN=center"}, {u"<H6> attributes", u" CLASS=small"}});
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    const struct {
        std::uint8_t m_Level;
        bool m_bClosing;
        MediaFlags m_lFlags;
        const char16_t* m_pTag;
    } cases[] = {
        {1, false, 0, u"<H1 ALIGN=center>"},
        {6, false, MediaFlagsDefault, u"<H6 CLASS=small>"},
        {2, false, 0, u"<H2>"},
        {1, true, 0, u"</H1>"},
        // Under flag 0x20000000 the tags are bare.
        {1, false, 0x20000000, u"<H1>"},
        // Other levels have no attributes but keep their number.
        {7, false, 0, u"<H7>"},
        {0, true, 0, u"</H0>"},
        {255, false, 0, u"<H255>"},
    };
    for (const auto& test : cases) {
        wstring tag = u"stale";
        EXPECT_EQ(test.m_pTag,
                  MakeHeadingTag(tag, test.m_Level, test.m_bClosing, pBook.get(), test.m_lFlags))
            << NarrowText(test.m_pTag);
    }
    wstring attributes;
    EXPECT_EQ(u" CLASS=small", GetHeadingAttributes(attributes, 6, pBook.get()));
    // The string still holds " CLASS=small" from the line before, so level 7 has to clear it and
    // not merely leave it alone.
    EXPECT_EQ(u"", GetHeadingAttributes(attributes, 7, pBook.get()));
    // A missing book costs only the attributes; the tag itself is still built.
    EXPECT_EQ(u"<H1>", MakeHeadingTag(attributes, 1, false, nullptr, 0));
}

// The media object's passes read its own book and media flags.
TEST_F(HeadingMarkupTest, TheMediaObjectsPassesUseItsBookAndFlags) {
    // One text of each pass.
    WriteAttributes({{u"Before <H2>", u"b2"}, {u"<H2> attributes", u" CLASS=two"}});
    // The checks below need values from both calls, so this second call has to add to the first
    // and not replace it.
    WriteAttributes({{u"Before <p>", u"<BR>"}, {u"Table attributes", u"WIDTH=90%"}});
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    KrdQLMediaDO media(pBook.get(), KrdLocalMOID(12));
    media.SetMediaFlags(0x8000000);
    wstring text;
    // Id 0 stands for the object's own id, here 12, and any other number, such as 345 below, is
    // used as given. Both are printed with nine digits.
    EXPECT_EQ(u"<A NAME= \"ql000000012\"></A>", media.MakeAnchor(text, 0));
    EXPECT_EQ(u"<A NAME= \"ql000000345\"></A>", media.MakeAnchor(text, 345));
    EXPECT_EQ(u"<H2 CLASS=two>", media.MakeHeadingTag(text, 2, false));
    EXPECT_EQ(u" CLASS=two", media.GetHeadingAttributes(text, 2));
    // Level 2 has a text of its own, so the top flag does not send it to the level-1 text, which
    // is not stored here.
    EXPECT_EQ(u"b2", media.GetBeforeHeading(text, 2, true));
    // Both passes edit the string in place. The table attributes are stored without a leading
    // blank, unlike heading attributes, so the pass has to supply the blank in "<TABLE
    // WIDTH=90%>".
    text = u"<p>a<TABLE></TABLE>";
    media.InsertBeforeParagraphText(text);
    media.ApplyTableAttributes(text);
    EXPECT_EQ(u"<BR><p>a<TABLE WIDTH=90%></TABLE>", text);
    media.SetMediaFlags(0x20000000);
    EXPECT_EQ(u"<H2>", media.MakeHeadingTag(text, 2, false));

    // Without a book the texts are empty and the text passes change nothing.
    KrdQLMediaDO loose;
    EXPECT_EQ(u"<H2>", loose.MakeHeadingTag(text, 2, false));
    text = u"<p>a<TABLE></TABLE>";
    loose.InsertBeforeParagraphText(text);
    loose.ApplyTableAttributes(text);
    EXPECT_EQ(u"<p>a<TABLE></TABLE>", text);
}

// The anchor needs neither a book nor stored attributes, so this is a plain TEST without the
// fixture.
TEST(HeadingAnchorTest, AnchorsNameTheIdWithThePrefixUnderFlag0x8000000) {
    wstring anchor;
    EXPECT_EQ(u"<A NAME= \"000000012\"></A>", MakeAnchor(anchor, u"000000012", 0));
    EXPECT_EQ(u"<A NAME= \"ql000000012\"></A>", MakeAnchor(anchor, u"000000012", 0x8000000));
}

}  // namespace
