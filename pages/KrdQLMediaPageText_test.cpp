// Page text assembly over the fixture book: where the heading goes, what each output kind
// keeps, the title as text, the plain-text output and the embedded objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/MediaPageTestSupport.h"
#include "preferences/KrdUserPreferences.h"

namespace quillora::testing {
namespace {

constexpr std::uint8_t kTextPlacementMC = 1;
constexpr std::uint8_t kPlacementME = 2;
constexpr std::uint8_t kTextPlacementAMI = 3;
constexpr std::uint8_t kPlacementMG = 6;

std::size_t Count(const wstring& in_Text, wstring_view in_Part) {
    std::size_t count = 0;
    for (std::size_t at = in_Text.find(in_Part); at != wstring::npos;
         at = in_Text.find(in_Part, at + in_Part.size())) {
        ++count;
    }
    return count;
}

class PageTextTest : public MediaPageTest {
protected:
    // The page text of article 2 ("Cataloguing", placement MC) built from in_Body.
    wstring PageText(const wstring& in_Body, MediaFlags in_lFlags, bool in_bTopLevel = true,
                     const wstring& in_Title = u"Cataloguing",
                     std::uint8_t in_Placement = kTextPlacementMC) {
        std::unique_ptr<KrdQLMediaDO> pObject = Object(2);
        pObject->SetMediaFlags(in_lFlags);
        pObject->SetPlacement(in_Placement);
        pObject->EnsureTemplatePrefs();
        return pObject->BuildPageText(in_Body, in_bTopLevel, 2, 2, in_Title);
    }
};

TEST_F(PageTextTest, HeadingGoesBehindTheBodysOwnLeadingConstructs) {
    // The speech kind returns the text right after the heading is placed; the heading alone is
    // what an empty body gets.
    const wstring head = PageText(u"", kMediaFlagsSpeechPage);
    ASSERT_NE(wstring::npos, head.find(u"Cataloguing")) << NarrowText(head);
    struct Case {
        const char16_t* m_pBody;
        std::size_t m_lAt;  // where the heading goes
    };
    const Case cases[] = {
        {u"<p>Text</p>", 0},
        {u"<!**HOSAFA**><p>Text</p>", 0},                      // a template marker
        {u"<!-- one --><!-- two --><p>Text</p>", 24},          // behind the second comment
        {u"<!-- one --><p>Text</p>", 12},                      // behind the only comment
        {u"<!-- one --><!**x**><!-- two --><p>Text</p>", 12},  // the walk stops at a marker
        {u"<!-- one --><!EMBEDDED=000000008><p>x</p>", 12},    // and at an embedded object
        {u"<!embedded=000000008><!-- one --><p>x</p>", 0},     // which may come first
        {u"<!-- no end", 0},                                   // no ">" to go behind
    };
    for (const Case& c : cases) {
        const wstring body = c.m_pBody;
        const wstring text = PageText(body, kMediaFlagsSpeechPage);
        EXPECT_EQ(body.substr(0, c.m_lAt) + head + body.substr(c.m_lAt), text) << NarrowText(body);
    }
}

TEST_F(PageTextTest, OutputKindsKeepWhatTheyAskFor) {
    const wstring body = u"<p>One</p><p>Two</p>";
    // The speech kind: no paragraph markers, and the child-list marker stays.
    const wstring speech = PageText(body, kMediaFlagsSpeechPage);
    EXPECT_EQ(wstring::npos, speech.find(u"<!p1>")) << NarrowText(speech);
    EXPECT_NE(wstring::npos, speech.find(u"<!**sofkoteret**>")) << NarrowText(speech);
    // The reader page: numbered paragraphs, the marker gone, the text's end marked.
    const wstring reader = PageText(body, MediaFlagsDefault);
    EXPECT_NE(wstring::npos, reader.find(u"<!p1><p>One</p><!p2><p>Two</p>")) << NarrowText(reader);
    EXPECT_EQ(wstring::npos, reader.find(u"<!**sofkoteret**>")) << NarrowText(reader);
    EXPECT_TRUE(reader.ends_with(u"<EM CLASS = dotxt_e></EM>")) << NarrowText(reader);
    // Under 0x8000 every "<!" construct goes at the end.
    const wstring stripped = PageText(body, MediaFlagsDefault | 0x8000);
    EXPECT_EQ(wstring::npos, stripped.find(u"<!")) << NarrowText(stripped);
    // A medium with a page of its own gets no heading.
    const wstring ami = PageText(body, MediaFlagsDefault, true, u"Cataloguing", kTextPlacementAMI);
    EXPECT_EQ(wstring::npos, ami.find(u"Cataloguing")) << NarrowText(ami);
}

TEST_F(PageTextTest, TitleReachesThePageAsText) {
    const wstring title = WidenText(kHostileTitle);
    for (bool bTopLevel : {true, false}) {
        for (MediaFlags lFlags : {MediaFlagsDefault, kMediaFlagsSpeechPage, MediaFlags{0x400}}) {
            const wstring text = PageText(u"<p>x</p>", lFlags, bTopLevel, title);
            EXPECT_EQ(wstring::npos, text.find(u"<script>")) << NarrowText(text);
            if (!bTopLevel || lFlags != 0x400) {
                EXPECT_NE(wstring::npos,
                          text.find(u"&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;"))
                    << NarrowText(text);
            }
        }
    }
}

TEST_F(PageTextTest, MergedChildBuildsItsOwnHeading) {
    WriteBookAttribute(false, u"Before <H2>", u"<DIV><!HeadingTag>");
    const wstring child = PageText(u"<p>x</p>", MediaFlagsDefault, false);
    // The opening tag at the book's marker, the title, the closing tag.
    EXPECT_NE(wstring::npos, child.find(u"<DIV><H2")) << NarrowText(child);
    EXPECT_NE(wstring::npos, child.find(u"Cataloguing</H2>")) << NarrowText(child);
    // The page frame supplies the opening tag of the article asked for.
    const wstring top = PageText(u"<p>x</p>", MediaFlagsDefault, true);
    EXPECT_EQ(wstring::npos, top.find(u"<H2")) << NarrowText(top);
    EXPECT_NE(wstring::npos, top.find(u"Cataloguing</H2>")) << NarrowText(top);
}

TEST_F(PageTextTest, PlainTextTurnsBreakingTagsIntoLineBreaks) {
    struct Case {
        const char16_t* m_pBody;
        const char16_t* m_pExpected;
    };
    const Case cases[] = {
        {u"<P>One<BR>two\r\nthree<br>four &amp; more</P><P>Five",
         u"One\r\ntwothree\r\nfour & more\r\nFive"},
        {u"<p>a\r\n b\n c\r d\r\r\n  e|</p>", u"ab c d e|"},  // a blank goes after CR LF only
        {u"<p>x<B\r\nR>y|</p>", u"x\r\ny|"},                  // a tag the HTML divided
        {u"<TABLE><TR><TD>c</TD></TR></TABLE>z|", u"c\r\nz|"},
    };
    for (const Case& c : cases) {
        const wstring text = PageText(c.m_pBody, kMediaFlagsPlainText);
        EXPECT_NE(wstring::npos, text.find(c.m_pExpected)) << NarrowText(text);
        EXPECT_EQ(wstring::npos, text.find(u"<")) << NarrowText(text);
    }
}

TEST_F(PageTextTest, EveryEmbeddedMarkerIsExpandedBehindItself) {
    WriteFileBytes(BookFolder() / "shelf.jpg", MakeFixtureJpeg(800, 600));
    WriteViewDataRecord(8, 2, u"shelf.jpg", u"Shelf marks", 0, u"");
    const MediaFlags lFlags = kMediaFlagBit3 | kMediaFlagFileUrls;
    struct Case {
        const char16_t* m_pBody;
        std::size_t m_lObjects;
    };
    const Case cases[] = {
        // Objects right behind one another, the second one's marker within a few characters
        // of the first one's end, and a marker in lower case.
        {u"<p>a<!EMBEDDED=000000008 width=10 height=10><!EMBEDDED=000000008 width=20 "
         u"height=20></p>",
         2},
        {u"<p>a<!EMBEDDED=unknown><!EMBEDDED=nothing><!embedded=000000008 width=5></p>", 3},
        {u"<p>nothing embedded</p>", 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<KrdQLMediaDO> pObject = Object(2);
        pObject->SetMediaFlags(lFlags);
        pObject->SetPlacement(kTextPlacementMC);
        pObject->EnsureTemplatePrefs();
        const std::uint8_t before = pObject->GetPageBuilder().GetObjectCounter();
        const wstring text = pObject->BuildPageText(c.m_pBody, true, 2, 2, u"Cataloguing");
        EXPECT_EQ(c.m_lObjects, Count(text, u"<!**shibutz**>")) << NarrowText(text);
        EXPECT_EQ(before + c.m_lObjects, pObject->GetPageBuilder().GetObjectCounter())
            << NarrowText(text);
        // The markers stay, each followed by its object.
        EXPECT_EQ(Count(c.m_pBody, u"<!EMBEDDED=") + Count(c.m_pBody, u"<!embedded="),
                  Count(text, u"<!EMBEDDED=") + Count(text, u"<!embedded="));
    }
    std::unique_ptr<KrdQLMediaDO> pObject = Object(2);
    pObject->SetMediaFlags(lFlags);
    pObject->EnsureTemplatePrefs();
    const wstring text = pObject->BuildPageText(u"<p>a<!EMBEDDED=000000008 width=10 height=10></p>",
                                                true, 2, 2, u"Cataloguing");
    EXPECT_NE(wstring::npos, text.find(u"width=10 height=10><!**shibutz**>")) << NarrowText(text);
    EXPECT_NE(wstring::npos, text.find(u"<IMG")) << NarrowText(text);
}

// A page of many paragraphs, each with an embedded picture (whose markup holds block
// elements): every paragraph is closed before its object and its end tag behind the object
// goes, the paragraphs without an object are left as they are, and each object is placed once.
TEST_F(PageTextTest, EveryParagraphOfAPageOfManyObjectsIsClosedBeforeItsObject) {
    WriteFileBytes(BookFolder() / "shelf.jpg", MakeFixtureJpeg(800, 600));
    WriteViewDataRecord(8, 2, u"shelf.jpg", u"Shelf marks", 0, u"");
    constexpr std::size_t kParagraphs = 300;
    wstring body;
    for (std::size_t i = 0; i < kParagraphs; ++i) {
        const wstring number = WidenText(std::to_string(i));
        body += i % 3 == 2 ? u"<p>Plain " + number + u"</p>\r\n"
                           : u"<p>Text " + number + u"<!EMBEDDED=000000008 width=10></p>\r\n";
    }
    std::unique_ptr<KrdQLMediaDO> pObject = Object(2);
    pObject->SetMediaFlags(kMediaFlagBit3 | kMediaFlagFileUrls);
    pObject->SetPlacement(kTextPlacementMC);
    pObject->EnsureTemplatePrefs();
    const wstring text = pObject->BuildPageText(body, true, 2, 2, u"Cataloguing");
    const std::size_t lObjects = kParagraphs - kParagraphs / 3;
    ASSERT_EQ(lObjects, Count(text, u"width=10><!**shibutz**><HR CLASS=\"before\">"))
        << NarrowText(text).substr(0, 2000);
    EXPECT_EQ(lObjects, Count(text, u"</P><!EMBEDDED=000000008 width=10>"));
    for (std::size_t i = 0; i < kParagraphs; ++i) {
        const wstring number = WidenText(std::to_string(i));
        const wstring paragraph = i % 3 == 2 ? u"<p>Plain " + number + u"</p>"
                                             : u"<p>Text " + number + u"</P><!EMBEDDED=";
        EXPECT_EQ(1u, Count(text, paragraph)) << i;
    }
    // Only the paragraphs without an object keep their end tag.
    EXPECT_EQ(kParagraphs / 3, Count(text, u"</p>"));
}

TEST_F(PageTextTest, PrintingWithoutMediaLeavesMarkersUnexpanded) {
    const wstring body = u"<p>a<!EMBEDDED=000000008 width=10></p>";
    KrdUserPreferences& prefs = m_Library.GetUserPreferences();
    for (bool bPrintMedia : {false, true}) {
        ASSERT_TRUE(prefs.SetPrintMedia(bPrintMedia));
        const wstring text =
            PageText(body, kMediaFlagPrinting | kMediaFlagBit3 | kMediaFlagFileUrls);
        EXPECT_EQ(bPrintMedia ? 1u : 0u, Count(text, u"<!**shibutz**>")) << NarrowText(text);
        EXPECT_EQ(1u, Count(text, u"<!EMBEDDED=000000008 width=10>")) << NarrowText(text);
    }
}

TEST_F(PageTextTest, TablesGetTheBooksTextsOnlyOutsideMediaPages) {
    WriteBookAttribute(false, u"Before <table>", u"<!--before-->");
    const wstring body = u"<TABLE><TR><TD>x</TD></TR></TABLE>";
    for (std::uint8_t placement : {kTextPlacementMC, kPlacementME, kTextPlacementAMI}) {
        const wstring text = PageText(body, kMediaFlagsSpeechPage, true, u"T", placement);
        EXPECT_EQ(placement == kPlacementME ? 1u : 0u, Count(text, u"<!--before-->"))
            << int{placement} << " " << NarrowText(text);
    }
}

// Whether a page lists its children: placement, children, the flags and, for the outputs
// without a page frame, "SubArticles".
TEST_F(PageTextTest, ChildListFollowsPlacementFlagsAndPreference) {
    // Article 1 has children; article 5 has none.
    KrdUserPreferences& prefs = m_Library.GetUserPreferences();
    struct Case {
        std::uint32_t m_lArticle;
        std::uint8_t m_Placement;
        MediaFlags m_lFlags;
        bool m_bSubArticles;
        bool m_bExpected;
    };
    const Case cases[] = {
        {1, kPlacementME, MediaFlagsDefault, false, true},
        {1, kPlacementMG, MediaFlagsDefault, false, true},
        {1, kTextPlacementMC, MediaFlagsDefault, false, false},
        {1, kTextPlacementAMI, MediaFlagsDefault, false, false},
        {5, kPlacementME, MediaFlagsDefault, false, false},             // no children
        {1, kPlacementME, MediaFlagsDefault & ~0x1800u, false, false},  // neither list bit
        {1, kPlacementME, 0x800, false, true},
        {1, kPlacementME, 0x1000, false, true},
        {1, kPlacementME, MediaFlagsDefault | kMediaFlagPrinting, false, false},
        {1, kPlacementME, MediaFlagsDefault | 0x20000000, false, false},
        // Outputs without a page frame list children only with "SubArticles" on.
        {1, kPlacementME, kMediaFlagsPlainText, true, false},  // no list bit
        {1, kPlacementME, kMediaFlagsPlainText | 0x1000, false, false},
        {1, kPlacementME, kMediaFlagsPlainText | 0x1000, true, true},
        {1, kPlacementME, kMediaFlagsNoFrameB, false, false},
        {1, kPlacementME, kMediaFlagsNoFrameB, true, true},
        {1, kPlacementME, kMediaFlagsNoFrameA, false, false},
        {1, kPlacementME, kMediaFlagsNoFrameANoStyle, true, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(prefs.SetSubArticles(c.m_bSubArticles));
        std::unique_ptr<KrdQLMediaDO> pObject = Object(c.m_lArticle);
        pObject->SetMediaFlags(c.m_lFlags);
        pObject->SetPlacement(c.m_Placement);
        EXPECT_EQ(c.m_bExpected, pObject->WantsChildList(c.m_lArticle))
            << c.m_lArticle << " " << int{c.m_Placement} << " " << std::hex << c.m_lFlags;
    }
}

}  // namespace
}  // namespace quillora::testing
