// Article page completion over the fixture book: the page frame and its markers by the media
// flags, the title as text, the exported-text completion and the superscripts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/KruText.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/MediaPageTestSupport.h"
#include "preferences/KrdUserPreferences.h"

namespace quillora::testing {
namespace {

constexpr std::uint8_t kPlacementMC = 1;
constexpr std::uint8_t kPlacementAMI = 3;

// A user's highlight as the reader's page holds it, and as the stored markup writes it.
constexpr const char16_t* kHighlightSpan =
    u"<SPAN CLASS=\"XXXQlUserXXX\" STYLE=\"background-color:#FFFF00\"><HIGH>word</HIGH></SPAN>";
constexpr const char16_t* kHighlightMarkup = u"**START HIGH COLOR=#FFFF00**word**END HIGH**";

TEST(MarkSuperscriptsTest, BracedNumbersOnly) {
    struct Case {
        const char16_t* m_pText;
        const char16_t* m_pExpected;
    };
    const Case cases[] = {
        {u"E=mc{2}", u"E=mc<SUP>2</SUP>"},
        {u"{}", u"<SUP></SUP>"},
        {u"{12}{3}", u"<SUP>12</SUP><SUP>3</SUP>"},
        {u"{{1}}", u"{<SUP>1</SUP>}"},
        {u"x{1a}{2}", u"x{1a}<SUP>2</SUP>"},
        {u"{a}", u"{a}"},
        {u"{12", u"{12"},
        {u"no braces", u"no braces"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        wstring text = c.m_pText;
        KrdQLMediaDO::MarkSuperscripts(text);
        EXPECT_EQ(wstring(c.m_pExpected), text) << NarrowText(c.m_pText);
    }
}

class CompletionTest : public MediaPageTest {
protected:
    std::unique_ptr<KrdQLMediaDO> Article(MediaFlags in_lFlags,
                                          std::uint8_t in_Placement = kPlacementMC) {
        std::unique_ptr<KrdQLMediaDO> pObject = Object(2);
        pObject->SetMediaFlags(in_lFlags);
        pObject->SetPlacement(in_Placement);
        pObject->EnsureTemplatePrefs();
        return pObject;
    }
    wstring Completed(MediaFlags in_lFlags, std::uint8_t in_Placement = kPlacementMC,
                      const wstring& in_Page = u"<p>**aidee**</p>") {
        wstring page = in_Page;
        Article(in_lFlags, in_Placement)->CompletePageFrame(page);
        return page;
    }
};

TEST_F(CompletionTest, FrameAndMarkersByKind) {
    WriteBookAttribute(false, u"Java", u"<SCRIPT>var book = 1;</SCRIPT>");
    WriteBookAttribute(false, u"After <BODY>", u"<DIV CLASS=top></DIV>");
    const wstring reader = Completed(MediaFlagsDefault);
    EXPECT_TRUE(reader.starts_with(u"<HTML><HEAD>")) << NarrowText(reader);
    EXPECT_TRUE(reader.ends_with(u"</BODY></HTML>")) << NarrowText(reader);
    EXPECT_NE(wstring::npos, reader.find(u"<SCRIPT>var book = 1;</SCRIPT>")) << NarrowText(reader);
    EXPECT_NE(wstring::npos, reader.find(u"<DIV CLASS=top></DIV>")) << NarrowText(reader);
    EXPECT_NE(wstring::npos, reader.find(u"<p>000000002</p>")) << NarrowText(reader);
    for (const char16_t* pMarker :
         {u"<!**tasrit**>", u"<!**AchreiGuf**>", u"<!**HosafaElyona**>"}) {
        EXPECT_EQ(wstring::npos, reader.find(pMarker)) << NarrowText(reader);
    }
    // The speech kind keeps its script marker; a media page keeps the heading's place.
    const wstring speech = Completed(kMediaFlagsSpeechPage);
    EXPECT_NE(wstring::npos, speech.find(u"<!**tasrit**>")) << NarrowText(speech);
    const wstring ami = Completed(MediaFlagsDefault, kPlacementAMI);
    EXPECT_NE(wstring::npos, ami.find(u"<!**HosafaElyona**>")) << NarrowText(ami);
    // A fragment: only the two markers' texts in front, no frame and no document end.
    const wstring fragment = Completed(kMediaFlagFragment);
    EXPECT_TRUE(fragment.starts_with(u"<DIV CLASS=top></DIV>\r\n")) << NarrowText(fragment);
    EXPECT_EQ(wstring::npos, fragment.find(u"<HTML>")) << NarrowText(fragment);
    EXPECT_EQ(wstring::npos, fragment.find(u"</BODY>")) << NarrowText(fragment);
}

TEST_F(CompletionTest, HeadingTagJoinsTheBooksTextBeforeTheHeading) {
    struct Case {
        const char16_t* m_pBefore;
        const char16_t* m_pExpected;
    };
    const Case cases[] = {
        {u"<DIV><!HeadingTag></DIV>", u"<DIV><H2"},  // at the book's marker
        {u"<HR>", u"<HR><H2"},                       // appended without one
    };
    for (const Case& c : cases) {
        WriteBookAttribute(false, u"Before <H2>", c.m_pBefore);
        Book()->FreeAttributeCache();
        wstring page = u"<p>x</p>";
        Article(MediaFlagsDefault)->CompletePageFrame(page);
        EXPECT_NE(wstring::npos, page.find(c.m_pExpected)) << NarrowText(page);
    }
}

TEST_F(CompletionTest, TitleInTheBodyIsText) {
    // The title's display form drops the name's tags; what stays is escaped.
    SetArticle(2, WidenText(kHostileTitle));
    const wstring page = Completed(kMediaFlagExport);
    EXPECT_NE(wstring::npos, page.find(u"<title> alert(1) &amp; &quot;x&quot; </title>"))
        << NarrowText(page);
    EXPECT_EQ(wstring::npos, page.find(u"<script>")) << NarrowText(page);
    // Without the flag no title goes into the body.
    EXPECT_EQ(wstring::npos, Completed(MediaFlagsDefault).find(u"<title>"));
}

// A printed page: the highlights go back to their markup when the user prints them, the
// book's scripts stay out, and the after-body text loses its style block.
TEST_F(CompletionTest, PrintedPage) {
    WriteBookAttribute(false, u"Java", u"<SCRIPT>var book = 1;</SCRIPT>");
    WriteBookAttribute(false, u"After <BODY>",
                       u"<DIV CLASS=top><STYLE>P { color: red }</STYLE>top</DIV>");
    WriteBookAttribute(false, u"Copyrights Page #", u"");
    const wstring body = u"<p>**aidee** " + wstring(kHighlightSpan) + u"</p>";
    const MediaFlags lPrinted =
        (MediaFlagsDefault & ~kMediaFlagCopyrightFooter) | kMediaFlagPrintedPage;

    ASSERT_TRUE(m_Library.GetUserPreferences().SetPrintHighlights(true));
    const wstring printed = Completed(lPrinted, kPlacementMC, body);
    // The printing program reads the highlight markup and the head's marker: the page
    // checker, which refuses placeholders, does not apply.
    ExpectGolden("completion_printed", printed, {}, false);
    EXPECT_NE(wstring::npos, printed.find(kHighlightMarkup)) << NarrowText(printed);
    EXPECT_NE(wstring::npos, printed.find(u"<DIV CLASS=top>top</DIV>")) << NarrowText(printed);
    EXPECT_EQ(wstring::npos, printed.find(u"var book")) << NarrowText(printed);
    EXPECT_NE(wstring::npos, printed.find(u"<!**tasrit**>")) << NarrowText(printed);

    // Without the preference the highlights stay as the reader shows them.
    ASSERT_TRUE(m_Library.GetUserPreferences().SetPrintHighlights(false));
    const wstring plain = Completed(lPrinted, kPlacementMC, body);
    EXPECT_NE(wstring::npos, plain.find(kHighlightSpan)) << NarrowText(plain);
    EXPECT_EQ(wstring::npos, plain.find(u"var book")) << NarrowText(plain);

    // A page for the screen keeps both the style block and the highlights.
    ASSERT_TRUE(m_Library.GetUserPreferences().SetPrintHighlights(true));
    const wstring screen =
        Completed(MediaFlagsDefault & ~kMediaFlagCopyrightFooter, kPlacementMC, body);
    EXPECT_NE(wstring::npos, screen.find(u"<STYLE>P { color: red }</STYLE>")) << NarrowText(screen);
    EXPECT_NE(wstring::npos, screen.find(kHighlightSpan)) << NarrowText(screen);
    EXPECT_NE(wstring::npos, screen.find(u"var book")) << NarrowText(screen);
}

// The added-text markers: the opening one after the heading, the closing one after the page's
// end heading and before the navigation bar; the footer between the book's copyright texts.
TEST_F(CompletionTest, AddedTextMarkersAndFooter) {
    WriteBookAttribute(false, u"Copyrights Page #", u"7");
    WriteBookAttribute(false, u"Before Copyright", u"<!--before-->");
    WriteBookAttribute(false, u"After Copyright", u"<!--after-->");
    WriteTemplateValues(false, {{u"Copyright Hyperlink", u"<a href=\"ql:**aidee**\">(c)</a>"}});
    Book()->FreeAttributeCache();
    const MediaFlags lBase =
        MediaFlagsDefault & ~(kMediaFlagCopyrightFooter | kMediaFlagMarkAddedText);

    struct Case {
        MediaFlags m_lFlags;
        bool m_bMarkers;
        bool m_bFooter;
    };
    const Case cases[] = {
        {lBase, false, false},
        {lBase | kMediaFlagMarkAddedText, true, false},
        {lBase | kMediaFlagCopyrightFooter, false, true},
        {lBase | kMediaFlagMarkAddedText | kMediaFlagCopyrightFooter, true, true},
    };
    for (const Case& c : cases) {
        const wstring page = Completed(c.m_lFlags, kPlacementMC, u"<p>body</p>");
        const std::size_t lBody = page.find(u"<p>body</p>");
        const std::size_t lOpen = page.find(u"<!**SOF_HOSAFA**>");
        const std::size_t lClose = page.rfind(u"<!**HOSAFA**>");
        const std::size_t lBefore = page.find(u"<!--before-->");
        const std::size_t lFooter = page.find(u"(c)");
        const std::size_t lAfter = page.find(u"<!--after-->");
        const std::size_t lBar = page.find(u"</BODY>");
        SCOPED_TRACE(NarrowText(page));
        ASSERT_NE(wstring::npos, lBody);
        ASSERT_NE(wstring::npos, lBar);
        EXPECT_EQ(c.m_bMarkers, lOpen != wstring::npos);
        EXPECT_EQ(c.m_bMarkers, lClose != wstring::npos);
        if (c.m_bMarkers) {
            EXPECT_LT(page.find(u"<H2"), lOpen);
            EXPECT_LT(lOpen, lBody);
            EXPECT_LT(lBody, lClose);
            EXPECT_LT(lClose, lBar);
        }
        EXPECT_EQ(c.m_bFooter, lBefore != wstring::npos);
        EXPECT_EQ(c.m_bFooter, lFooter != wstring::npos);
        EXPECT_EQ(c.m_bFooter, lAfter != wstring::npos);
        if (c.m_bFooter) {
            // The footer sits between the book's texts, after the body, inside the added text.
            EXPECT_LT(lBody, lBefore);
            EXPECT_LT(lBefore, lFooter);
            EXPECT_LT(lFooter, lAfter);
            EXPECT_LT(lAfter, lBar);
            if (c.m_bMarkers) {
                EXPECT_LT(lAfter, lClose);
            }
            // Completion rewrites the page's links once: the footer's "ql:" link loses its tags.
            EXPECT_EQ(wstring::npos, page.find(u"ql:7"));
        }
    }
}

// The second entry point completes a page exactly as the first does.
TEST_F(CompletionTest, BothEntryPointsCompleteAlike) {
    for (const MediaFlags lFlags :
         {MediaFlagsDefault, kMediaFlagFragment, kMediaFlagPrintedPage | kMediaFlagMarkAddedText}) {
        wstring first = u"<p>**aidee**</p>";
        wstring second = first;
        Article(lFlags)->CompletePageFrame(first);
        Article(lFlags)->CompleteArticlePage(second);
        EXPECT_EQ(NarrowText(first), NarrowText(second)) << lFlags;
    }
}

TEST_F(CompletionTest, ArticleTextIsCompletedForExport) {
    wstring text = u"<!**AchreiGuf**>**aidee**: E=mc{2}**gif2**";
    Article(kMediaFlagsArticleExport)->CompleteArticleText(text);
    EXPECT_TRUE(text.starts_with(u"<H")) << NarrowText(text);
    EXPECT_TRUE(text.ends_with(u">000000002: E=mc<SUP>2</SUP>")) << NarrowText(text);
}

}  // namespace
}  // namespace quillora::testing
