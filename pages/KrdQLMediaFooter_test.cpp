// The copyright footer of an article page by output kind, and which links the page's link
// rewriting drops, keeps or resolves for each media flag.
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

// A page with an article link, an external link and an anchor.
constexpr char16_t kLinkedPage[] =
    u"<p>See <a href=\"ql:000000008\">marks</a>, <a href=\"http://x.example/\">x</a>"
    u"<a name=top></a>.</p>";

class PageFooterTest : public MediaPageTest {
protected:
    void SetUp() override {
        MediaPageTest::SetUp();
        WriteBookAttribute(false, u"Copyrights Page #", u"7");
        WriteBookAttribute(false, u"Book Version #", u"2.5");
        WriteBookAttribute(false, u"Hyperlink attributes", u"**FileName**");
        WriteTemplateValues(false, {{u"Copyright Hyperlink",
                                     u"<a href=\"ql:**aidee**\">&#169; Press</a> &#169; "}});
        Book()->FreeAttributeCache();
    }

    // The footer that AppendPageFooter adds to an empty page of article 8 (placement 1).
    wstring Footer(MediaFlags in_lFlags, std::uint8_t in_Placement = 1, bool in_bSkip = true) {
        std::unique_ptr<KrdQLMediaDO> pObject = Object(8);
        pObject->SetPlacement(in_Placement);
        pObject->SetMediaFlags(in_lFlags);
        wstring page;
        pObject->AppendPageFooter(page, in_bSkip);
        return page;
    }
};

// The footer's breaks, markers and copyright signs follow the page kind.
TEST_F(PageFooterTest, TheFooterFollowsThePageKind) {
    const wstring link = u"<a href=\"ql:000000007\">&#169; Press</a> &#169; 2.5";
    const struct {
        const char* m_pName;
        MediaFlags m_lFlags;
        std::uint8_t m_Placement;
        wstring m_Page;
    } cases[] = {
        {"ordinary", 0x100, 1, u"<br><br><br><font size=2>" + link + u"</font>"},
        {"own media page", 0x100, 3, u"<br><font size=2>" + link + u"</font>"},
        {"single breaks", 0x80, 1, u"<br><br><font size=2>" + link + u"</font><br>"},
        // The speech page keeps the second sign only.
        {"speech", kMediaFlagsSpeechPage, 1,
         u"<br><br><font size=2><a href=\"ql:000000007\"> Press</a> &#169; 2.5</font><br>"},
        {"added text", 0x40, 1,
         u"<!**HOSAFA**><br><br><br><font size=2>" + link + u"<!**SOF_HOSAFA**></font>"},
        // The plain-text kind: the whole footer, the last break included, as text.
        {"plain text", kMediaFlagsPlainText, 1, u"\r\n  \u00A9 Press \u00A9 2.5 "},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pName);
        EXPECT_EQ(test.m_Page, Footer(test.m_lFlags, test.m_Placement));
    }
}

// Without a copyrights page nothing is added and no link is touched, even when asked to
// rewrite; with one the rewrite drops every reader link of the page and keeps the others.
TEST_F(PageFooterTest, TheRewriteAfterTheFooterDropsReaderLinks) {
    std::unique_ptr<KrdQLMediaDO> pObject = Object(8);
    pObject->SetPlacement(1);
    pObject->SetMediaFlags(0x100);
    wstring page = kLinkedPage;
    pObject->AppendPageFooter(page, false);
    EXPECT_EQ(
        u"<p>See marks, <a href=\"http://x.example/\">x</a><a name=top></a>.</p>"
        u"<br><br><br><font size=2>&#169; Press &#169; 2.5</font>",
        page);

    WriteBookAttribute(false, u"Copyrights Page #", u"");
    Book()->FreeAttributeCache();
    page = kLinkedPage;
    pObject->AppendPageFooter(page, false);
    EXPECT_EQ(wstring(kLinkedPage), page);
}

// A template without the copyright link leaves the version alone in the footer.
TEST_F(PageFooterTest, AMissingLinkTemplateLeavesTheVersion) {
    WriteTemplateValues(false, {{u"Copyright Hyperlink", u""}});
    EXPECT_EQ(u"<br><br><br><font size=2>2.5</font>", Footer(0x100));
}

// Each of the four flags turns on its own option of the rewriter; without any the page is
// left as it was.
TEST_F(PageFooterTest, EachFlagSelectsItsRewriteOption) {
    const struct {
        const char* m_pName;
        MediaFlags m_lFlags;
        const char16_t* m_pPage;
    } cases[] = {
        {"none", 0x41B3C, kLinkedPage},
        {"drop reader links", 0x1,
         u"<p>See marks, <a href=\"http://x.example/\">x</a><a name=top></a>.</p>"},
        {"drop external links", 0x2,
         u"<p>See <a href=\"ql:000000008\">marks</a>, x<a name=top></a>.</p>"},
        {"resolve reader links", 0x10000000,
         u"<p>See <a href=\"000000008.htm\">marks</a>, <a href=\"http://x.example/\">x</a>"
         u"<a name=top></a>.</p>"},
        // The page-folder option alone changes no link but runs the rewriter.
        {"page folder", 0x20000, kLinkedPage},
        {"drop both", 0x3, u"<p>See marks, x<a name=top></a>.</p>"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pName);
        std::unique_ptr<KrdQLMediaDO> pObject = Object(8);
        pObject->SetMediaFlags(test.m_lFlags);
        wstring page = kLinkedPage;
        EXPECT_TRUE(pObject->RewriteHyperlinks(page));
        EXPECT_EQ(wstring(test.m_pPage), page);
    }
}

}  // namespace
}  // namespace quillora::testing
