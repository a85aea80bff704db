// Paragraph search, numbering with "<!p" markers, marker removal and the text before
// paragraphs.
#include "pages/KrdParagraphMarkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "foundation/KruText.h"

namespace {

constexpr wstring_view kEnd = u"<EM CLASS = dotxt_e></EM>";

std::string Narrow(const wstring& in_Text) {
    return NarrowText(in_Text);
}

// ---- the numbering written step by step on a text that changes with every insertion, the
// way the numbering is defined; the fast numbering plans on the unchanged text instead

TextPosition SlowFirstOf(const wstring& in_Text, std::initializer_list<const char16_t*> in_Forms,
                         TextPosition in_lFrom) {
    TextPosition best = kNoPosition;
    for (const char16_t* pForm : in_Forms) {
        const std::size_t pos = in_Text.find(pForm, in_lFrom);
        if (pos != wstring::npos) {
            best = std::min(best, static_cast<TextPosition>(pos));
        }
    }
    return best;
}

TextPosition SlowNextParagraph(const wstring& in_Text, TextPosition in_lFrom) {
    return SlowFirstOf(in_Text, {u"<P ", u"<p ", u"<P>", u"<p>"}, in_lFrom);
}

void SlowInsertMarkers(wstring& io_Text, TextPosition& io_lPos, TextPosition in_lLimit,
                       std::uint32_t& io_lCounter) {
    while (io_lPos < in_lLimit) {
        const wstring marker = u"<!p" + WidenText(std::to_string(io_lCounter++)) + u">";
        io_Text.insert(io_lPos, marker);
        io_lPos =
            SlowNextParagraph(io_Text, io_lPos + static_cast<TextPosition>(marker.size()) + 1);
    }
}

wstring SlowNumbered(wstring in_Text) {
    const auto tableStart = [&](TextPosition in_lFrom) {
        return SlowFirstOf(in_Text, {u"<table", u"<TABLE"}, in_lFrom);
    };
    std::uint32_t counter = 1;
    TextPosition pos = SlowNextParagraph(in_Text, 0);
    TextPosition table = tableStart(0);
    if (table != kNoPosition && table >= pos) {
        TextPosition end = kNoPosition;
        while (table != kNoPosition) {
            SlowInsertMarkers(in_Text, pos, table, counter);
            end = SlowFirstOf(in_Text, {u"</table>", u"</TABLE>"}, table);
            table = tableStart(end);
        }
        pos = SlowNextParagraph(in_Text, end);
    } else {
        pos = SlowNextParagraph(in_Text, 0);
    }
    SlowInsertMarkers(in_Text, pos, kNoPosition, counter);
    return in_Text + wstring(kEnd);
}

// A page of the given pieces.
wstring Page(std::initializer_list<const char16_t*> in_Pieces) {
    wstring page;
    for (const char16_t* pPiece : in_Pieces) {
        page += pPiece;
    }
    return page;
}

TEST(ParagraphMarkersTest, ParagraphOpeningsAreFoundExactly) {
    // "<PRE>" at 0, "<p>" at 6, "<Pa>" at 11, "<P class=1>" at 16, "<P\t>" at 28, "<P>" at 33.
    const wstring text = u"<PRE>x<p>a <Pa> <P class=1>b<P\t>c<P>";
    EXPECT_EQ(6u, FindNextParagraph(text, 0));
    EXPECT_EQ(16u, FindNextParagraph(text, 7));   // "<Pa>" is no opening
    EXPECT_EQ(33u, FindNextParagraph(text, 17));  // nor is "<P\t>"
    EXPECT_EQ(kNoPosition, FindNextParagraph(text, 34));
    EXPECT_EQ(kNoPosition, FindNextParagraph(text, kNoPosition));
    EXPECT_EQ(33u, FindLastParagraph(text, kNoPosition));
    EXPECT_EQ(16u, FindLastParagraph(text, 32));
    EXPECT_EQ(16u, FindLastParagraph(text, 16));
    EXPECT_EQ(6u, FindLastParagraph(text, 15));
    EXPECT_EQ(kNoPosition, FindLastParagraph(text, 5));
    EXPECT_EQ(kNoPosition, FindLastParagraph(u"<p", kNoPosition));
}

// The cases of the numbering, pieces long enough that the markers never push a paragraph past
// a table (that is the next test).
TEST(ParagraphMarkersTest, TablesDecideWhichParagraphsAreNumbered) {
    const struct {
        const char* m_pWhat;
        wstring m_Page;
        wstring m_Numbered;
    } cases[] = {
        {"no paragraph: only the end mark", u"<H1>t</H1><TABLE><TD>x</TABLE>",
         u"<H1>t</H1><TABLE><TD>x</TABLE>"},
        {"no table", u"<p>one<P class=x>two", u"<!p1><p>one<!p2><P class=x>two"},
        {"one table after the first paragraph: its paragraphs are skipped",
         Page({u"<p>first paragraph text", u"<TABLE><TR><TD><p>cell</TABLE>", u"<p>after"}),
         Page({u"<!p1><p>first paragraph text", u"<TABLE><TR><TD><p>cell</TABLE>",
               u"<!p2><p>after"})},
        {"two tables: those of the first are numbered, those of the last skipped",
         Page({u"<p>first paragraph text", u"<TABLE><p>in one</TABLE>",
               u"<p>between the two tables", u"<table><p>in two</table>", u"<p>last"}),
         Page({u"<!p1><p>first paragraph text", u"<TABLE><!p2><p>in one</TABLE>",
               u"<!p3><p>between the two tables", u"<table><p>in two</table>", u"<!p4><p>last"})},
        {"a table before the first paragraph: everything is numbered",
         Page({u"<TABLE><p>in</TABLE>", u"<p>out"}),
         Page({u"<TABLE><!p1><p>in</TABLE>", u"<!p2><p>out"})},
        {"a table without its end: nothing from its start on",
         Page({u"<p>first paragraph text", u"<TABLE><p>in", u"<p>after"}),
         Page({u"<!p1><p>first paragraph text", u"<TABLE><p>in", u"<p>after"})},
        {"a mixed-case table tag is no table",
         Page({u"<p>first paragraph text", u"<Table><p>in</Table>", u"<p>after"}),
         Page({u"<!p1><p>first paragraph text", u"<Table><!p2><p>in</Table>", u"<!p3><p>after"})},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        wstring text = test.m_Page;
        EXPECT_TRUE(NumberParagraphs(text));
        EXPECT_EQ(Narrow(test.m_Numbered + wstring(kEnd)), Narrow(text));
        EXPECT_EQ(Narrow(SlowNumbered(test.m_Page)), Narrow(text));
    }
}

// A stretch's limit is the table's position before its markers were added: the short
// paragraphs just before a table are pushed past it and wait for the next stretch, or stay
// unnumbered before the last table. Stored paragraph numbers depend on this.
TEST(ParagraphMarkersTest, MarkersPushShortParagraphsPastTheTable) {
    const wstring page = Page({u"<p>long first paragraph", u"<p>a", u"<p>b", u"<TABLE></TABLE>",
                               u"<p>c", u"<TABLE></TABLE>", u"<p>d"});
    wstring text = page;
    NumberParagraphs(text);
    // "<p>b" begins 4 units before the first table, less than the two markers before it, so it
    // waits for the stretch after that table; there "<p>c" is pushed past the last table in the
    // same way and stays unnumbered.
    EXPECT_EQ(Narrow(Page({u"<!p1><p>long first paragraph", u"<!p2><p>a", u"<!p3><p>b",
                           u"<TABLE></TABLE>", u"<p>c", u"<TABLE></TABLE>", u"<!p4><p>d"}) +
                     wstring(kEnd)),
              Narrow(text));
    EXPECT_EQ(Narrow(SlowNumbered(page)), Narrow(text));
}

// Markers stay unique past 255 paragraphs (an 8-bit count would give "<!p1>" twice).
TEST(ParagraphMarkersTest, EveryMarkerOfALongPageIsUnique) {
    wstring page;
    for (int i = 0; i < 300; ++i) {
        page += u"<p>paragraph</p>";
    }
    NumberParagraphs(page);
    std::size_t pos = 0;
    for (std::uint32_t number = 1; number <= 300; ++number) {
        const wstring marker = MakeParagraphMarker(number);
        const std::size_t found = page.find(marker + u"<p>", pos);
        ASSERT_NE(wstring::npos, found) << number;
        EXPECT_EQ(wstring::npos, page.find(marker + u"<p>", found + 1)) << number;
        pos = found;
    }
    EXPECT_EQ(wstring::npos, page.find(u"<!p0>"));
    EXPECT_EQ(wstring::npos, page.find(u"<!p301>"));
}

// Generated pages of paragraphs, tables in both cases, tags that only look like them and text,
// numbered as the step-by-step numbering does it.
TEST(ParagraphMarkersTest, GeneratedPagesAreNumberedAsStepByStep) {
    const char16_t* const pieces[] = {
        u"<p>",      u"<P class=a>",
        u"<p>x",     u"<P>some longer paragraph text",
        u"<TABLE>",  u"<table border=1>",
        u"</TABLE>", u"</table>",
        u"<Table>",  u"<TD>",
        u"text ",    u"<PRE>",
        u"<p",       u"<!p9>",
    };
    std::mt19937 random(34);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 60);
    for (int round = 0; round < 400; ++round) {
        wstring page;
        for (int i = length(random); i > 0; --i) {
            page += pieces[piece(random)];
        }
        wstring fast = page;
        NumberParagraphs(fast);
        ASSERT_EQ(Narrow(SlowNumbered(page)), Narrow(fast)) << Narrow(page);
    }
}

TEST(ParagraphMarkersTest, InsertingMarkersStopsAtTheLimitAndReportsWhereItStopped) {
    const struct {
        TextPosition m_lFrom;
        TextPosition m_lLimit;
        std::uint32_t m_lCounter;
        const char16_t* m_pText;
        TextPosition m_lNext;
        std::uint32_t m_lNextCounter;
    } cases[] = {
        // Limit 17: "<p>bbbbbbbbbb" at 13 is moved to 18 by the first marker and is not marked.
        {0, 17, 7, u"<!p7><p>aaaaaaaaaa<p>bbbbbbbbbb<p>c", 18, 8},
        {0, kNoPosition, 254, u"<!p254><p>aaaaaaaaaa<!p255><p>bbbbbbbbbb<!p256><p>c", kNoPosition,
         257},
        {26, kNoPosition, 1, u"<p>aaaaaaaaaa<p>bbbbbbbbbb<!p1><p>c", kNoPosition, 2},
        {0, 0, 1, u"<p>aaaaaaaaaa<p>bbbbbbbbbb<p>c", 0, 1},
        {kNoPosition, kNoPosition, 1, u"<p>aaaaaaaaaa<p>bbbbbbbbbb<p>c", kNoPosition, 1},
    };
    for (const auto& test : cases) {
        wstring text = u"<p>aaaaaaaaaa<p>bbbbbbbbbb<p>c";
        TextPosition pos = test.m_lFrom;
        std::uint32_t counter = test.m_lCounter;
        InsertParagraphMarkers(text, pos, test.m_lLimit, counter);
        EXPECT_EQ(Narrow(test.m_pText), Narrow(text));
        EXPECT_EQ(test.m_lNext, pos);
        EXPECT_EQ(test.m_lNextCounter, counter);
        if (pos != kNoPosition && pos != 0) {
            EXPECT_EQ(u"<p>", text.substr(pos, 3));
        }
    }
}

TEST(ParagraphMarkersTest, RemovingMarkersTakesEachUpToItsFirstClose) {
    const struct {
        const char16_t* m_pText;
        const char16_t* m_pRemoved;
    } cases[] = {
        {u"<!p1><p>a<!p2><p>b", u"<p>a<p>b"},
        {u"no markers <p>", u"no markers <p>"},
        // A removal that joins "<" and "!p" makes a marker that goes as well.
        {u"x<<!p1>!p2>y", u"xy"},
        // The first ">" after it ends a marker, even that of a later marker.
        {u"<!p1>a<!p2 b <!p3>c", u"ac"},
        // Without a ">" after it the marker stays, and so does everything behind it.
        {u"<!p1>a<!p2 b", u"a<!p2 b"},
        {u"a<!p", u"a<!p"},
        {u"<!p1>", u""},
    };
    for (const auto& test : cases) {
        wstring text = test.m_pText;
        RemoveParagraphMarkers(text);
        EXPECT_EQ(Narrow(test.m_pRemoved), Narrow(text)) << Narrow(test.m_pText);
    }
    // Numbering and removing give back the page and the end mark.
    wstring page = u"<p>a<TABLE><p>b</TABLE><p>c";
    NumberParagraphs(page);
    RemoveParagraphMarkers(page);
    EXPECT_EQ(Narrow(u"<p>a<TABLE><p>b</TABLE><p>c" + wstring(kEnd)), Narrow(page));
}

TEST(ParagraphMarkersTest, TheTextBeforeParagraphsGoesOnceBeforeEachTag) {
    const struct {
        const char16_t* m_pBefore;
        const char16_t* m_pText;
        const char16_t* m_pResult;
    } cases[] = {
        {u"<BR>", u"<p>a<P class=x>b", u"<BR><p>a<BR><P class=x>b"},
        {u"", u"<p>a<p>b", u"<p>a<p>b"},
        // A text holding a paragraph tag, longer than the tag, is not itself searched.
        {u"<p class=\"lead\"><p>", u"<p>a<p>b",
         u"<p class=\"lead\"><p><p>a<p class=\"lead\"><p><p>b"},
        {u"<BR>", u"no paragraphs", u"no paragraphs"},
        // A paragraph tag that no ">" closes ends the pass.
        {u"<BR>", u"<p>a<P class=x", u"<BR><p>a<P class=x"},
    };
    for (const auto& test : cases) {
        wstring text = test.m_pText;
        InsertBeforeParagraphText(text, test.m_pBefore);
        EXPECT_EQ(Narrow(test.m_pResult), Narrow(text)) << Narrow(test.m_pText);
    }
}

}  // namespace
