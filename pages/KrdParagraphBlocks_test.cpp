#include "pages/KrdParagraphBlocks.h"

#include <gtest/gtest.h>

#include "foundation/KruText.h"

namespace {

TEST(KeepBlocksOutOfParagraph, TheObjectStandsBetweenTheParagraphsParts) {
    // "[" and "]" mark the object; they are taken out before the call.
    struct Case {
        const char16_t* m_pText;
        const char16_t* m_pExpected;
    };
    const Case cases[] = {
        // The paragraph's end tag behind the object (markers and blanks between) goes.
        {u"<p>Room:[<!**a**><HR><TABLE><TR><TD>x</TD></TR></TABLE><HR><!**b**>] </p>\r\n<p>n</p>",
         u"<p>Room:</P><!**a**><HR><TABLE><TR><TD>x</TD></TR></TABLE><HR><!**b**> \r\n<p>n</p>"},
        {u"<P ALIGN=LEFT>five[<CENTER><IMG SRC=a></CENTER>]<!p2></P>",
         u"<P ALIGN=LEFT>five</P><CENTER><IMG SRC=a></CENTER><!p2>"},
        // Text of the paragraph behind the object gets a paragraph again.
        {u"<p>one [<hr>] two</p>", u"<p>one </P><hr><P> two</p>"},
        {u"<p>one [<table></table>]<b>two</b></p>", u"<p>one </P><table></table><P><b>two</b></p>"},
        // Before an enclosing element's end, a block or the end of the text, no new paragraph.
        {u"<td><p>one [<hr>]</td>", u"<td><p>one </P><hr></td>"},
        {u"<p>one [<hr>]<p>two</p>", u"<p>one </P><hr><p>two</p>"},
        {u"<p>one [<hr>]", u"<p>one </P><hr>"},
        // No change: an object of inline markup, no paragraph open, a closed paragraph.
        {u"<p>one [<IMG SRC=a><FONT>c</FONT>] two</p>",
         u"<p>one <IMG SRC=a><FONT>c</FONT> two</p>"},
        {u"<div>one [<hr>] two</div>", u"<div>one <hr> two</div>"},
        {u"<p>one</p> [<hr>] two", u"<p>one</p> <hr> two"},
        {u"<pre>one [<hr>] two</pre>", u"<pre>one <hr> two</pre>"},  // "<pre" is not "<p"
        {u"<P>one [<HR>]</P>", u"<P>one </P><HR>"},
    };
    for (const Case& test : cases) {
        wstring text = test.m_pText;
        const std::size_t lStart = text.find(u'[');
        text.erase(lStart, 1);
        const std::size_t lEnd = text.find(u']');
        text.erase(lEnd, 1);
        KeepBlocksOutOfParagraph(text, lStart, lEnd);
        EXPECT_EQ(NarrowText(text), NarrowText(test.m_pExpected)) << NarrowText(test.m_pText);
    }
}

}  // namespace
