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

namespace quillora::testing {
namespace {

constexpr std::uint8_t kPlacementMC = 1;
constexpr std::uint8_t kPlacementAMI = 3;
constexpr MediaFlags kTitleInBody = 0x10000000;
constexpr MediaFlags kFragment = 0x40000000;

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
    const wstring fragment = Completed(kFragment);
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
    const wstring page = Completed(kTitleInBody);
    EXPECT_NE(wstring::npos, page.find(u"<title> alert(1) &amp; &quot;x&quot; </title>"))
        << NarrowText(page);
    EXPECT_EQ(wstring::npos, page.find(u"<script>")) << NarrowText(page);
    // Without the flag no title goes into the body.
    EXPECT_EQ(wstring::npos, Completed(MediaFlagsDefault).find(u"<title>"));
}

TEST_F(CompletionTest, ArticleTextIsCompletedForExport) {
    wstring text = u"<!**AchreiGuf**>**aidee**: E=mc{2}**gif2**";
    Article(kMediaFlagsArticleExport)->CompleteArticleText(text);
    EXPECT_TRUE(text.starts_with(u"<H")) << NarrowText(text);
    EXPECT_TRUE(text.ends_with(u">000000002: E=mc<SUP>2</SUP>")) << NarrowText(text);
}

}  // namespace
}  // namespace quillora::testing
