#include "pages/KrdParagraphBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Texts with several objects, "[" and "]" marking each, taken out before the calls.
struct MarkedText {
    wstring m_Text;
    std::vector<PlacedObject> m_Objects;
};

MarkedText TakeOutMarks(wstring_view in_Marked) {
    MarkedText marked;
    for (const char16_t wUnit : in_Marked) {
        if (wUnit == u'[') {
            marked.m_Objects.emplace_back(marked.m_Text.size(), 0);
        } else if (wUnit == u']') {
            marked.m_Objects.back().second = marked.m_Text.size();
        } else {
            marked.m_Text += wUnit;
        }
    }
    return marked;
}

// One pass over all the objects gives the text that one call per object gives, from the last
// object to the first: where a paragraph is open is read from the text as it was, and behind an
// object the text as the later objects left it (their "</P>", a paragraph end they took away).
TEST(KeepBlocksOutOfParagraph, OnePassGivesWhatACallPerObjectGives) {
    std::vector<wstring> texts = {
        // Objects right behind one another: the second one's "</P>" is what the first finds.
        u"<p>a [<hr>][<hr>] b</p>",
        u"<p>a [<hr>] <!m> [<TABLE></TABLE>]</p> c",
        u"<P>a [<hr>]<!m>[<img>] b</P><p>c [<div>x</div>]</p>",
        // Paragraphs closed between the objects, in either case, and "</pre" closing one too.
        u"<p>a [<hr>]</P>x [<hr>] <P>y [<hr>] z</pre> [<hr>] w",
        // A marker without its ">" behind an object, reaching over the next one.
        u"<p>a [<hr>] <!open [<hr>] b</p> c",
        // Tags that only look like paragraphs; an object right behind "<p" and one at "<".
        u"<pre>a [<hr>]<param> [<hr>] <p>b [<hr>]<p[<hr>]re> c</p>",
        u"<p>a <[<hr>]p>b [<hr>] c</p>",
        u"[<hr>]<p>[<hr>]</p>[<hr>]",
    };
    // A page of many objects, each alone in its paragraph or behind another.
    wstring many;
    for (int i = 0; i < 300; ++i) {
        many += (i % 2 == 0) ? u"<p>Text " : u"<P CLASS=x>More ";
        many += (i % 3 == 0)
                    ? u"[<!EMBEDDED=1><HR><TABLE></TABLE>]</p>\r\n"
                    : u"[<!EMBEDDED=2><IMG SRC=a>][<!EMBEDDED=3><CENTER>x</CENTER>] tail</P>";
        if (i % 7 == 0) {
            many += u"<DIV>[<!EMBEDDED=4><HR>]</DIV>";
        }
    }
    texts.push_back(many);
    for (const wstring& marked : texts) {
        const MarkedText input = TakeOutMarks(marked);
        wstring oneByOne = input.m_Text;
        for (auto it = input.m_Objects.rbegin(); it != input.m_Objects.rend(); ++it) {
            KeepBlocksOutOfParagraph(oneByOne, it->first, it->second);
        }
        wstring onePass = input.m_Text;
        KeepBlocksOutOfParagraphs(onePass, input.m_Objects);
        EXPECT_EQ(NarrowText(oneByOne), NarrowText(onePass)) << NarrowText(marked).substr(0, 200);
    }
    // The many objects' page: every paragraph that holds an object is closed before it.
    const MarkedText input = TakeOutMarks(many);
    wstring text = input.m_Text;
    KeepBlocksOutOfParagraphs(text, input.m_Objects);
    std::size_t lClosed = 0;
    for (std::size_t at = text.find(u"</P><!EMBEDDED="); at != wstring::npos;
         at = text.find(u"</P><!EMBEDDED=", at + 1)) {
        ++lClosed;
    }
    // One object of each paragraph holds a block (a picture alone does not); the objects in
    // the DIVs stand outside any paragraph.
    EXPECT_EQ(300u, lClosed);
}

}  // namespace
