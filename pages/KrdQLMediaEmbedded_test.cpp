// Embedded media objects over the fixture book: presentation kinds, the plain and the template
// branch of an "<!EMBEDDED=" marker, left wrapping, two media, paragraph children, and titles
// that hold markup.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/MediaPageTestSupport.h"

namespace quillora::testing {
namespace {

// Article 8 ("Shelf marks", placement MC) and article 7 ("Catalogue drawer photo", placement
// AMI) with media of the book's folder.
class EmbeddedObjectTest : public MediaPageTest {
protected:
    void SetUp() override {
        MediaPageTest::SetUp();
        WriteFileBytes(BookFolder() / "shelf.jpg", MakeFixtureJpeg(800, 600));
        WriteFileBytes(BookFolder() / "second.gif", "GIF89a");
        WriteFileBytes(BookFolder() / "clip.mov", "moov");
        WriteFileBytes(BookFolder() / "movie.swf", "FWS");
        SetViewData(8, 2, u"shelf.jpg", u"Shelf marks, close up", 0, u"");
        SetViewData(7, 2, u"shelf.jpg", u"A drawer", 0, u"");
    }

    // The user's copy of the view-data record: a file of the book folder (location 2) with
    // the format, and a second medium when in_Format2 is not 0.
    void SetViewData(std::uint32_t in_lID, std::uint8_t in_Format, const wstring& in_File,
                     const wstring& in_Caption, std::uint8_t in_Format2, const wstring& in_File2) {
        WriteViewDataRecord(in_lID, in_Format, in_File, in_Caption, in_Format2, in_File2);
    }

    wstring Embedded(std::uint32_t in_lObject, const wstring& in_Marker,
                     MediaFlags in_lFlags = MediaFlagsDefault) {
        std::unique_ptr<KrdQLMediaDO> pObject = Object(in_lObject);
        pObject->SetMediaFlags(in_lFlags);
        const wstring html = pObject->BuildEmbeddedObject(in_Marker, 0, false);
        EXPECT_FALSE(pObject->IsEmbedded());
        return html;
    }
};

TEST_F(EmbeddedObjectTest, PlainBranchInATable) {
    ExpectGolden("embedded_plain", Embedded(2, u"000000008 frame=off align=RIGHT HSPACE=4"));
}

TEST_F(EmbeddedObjectTest, PlainBranchWithoutAlignment) {
    // No frame and no alignment, and the article is not of placement AMI: the medium alone.
    const wstring html = Embedded(2, u"000000008 width=120 height=90");
    EXPECT_EQ(0u, html.find(u"<IMG SRC=\"")) << NarrowText(html);
    EXPECT_NE(wstring::npos, html.find(u"WIDTH=120 HEIGHT=90 BORDER=0")) << NarrowText(html);
}

TEST_F(EmbeddedObjectTest, TemplateBranch) {
    SetArticle(8, WidenText(kHostileTitle));
    ExpectGolden("embedded_template", Embedded(2, u"000000008 frame=on width=200"), kHostileTitle);
}

TEST_F(EmbeddedObjectTest, LeftWrap) {
    const wstring html = Embedded(2, u"000000008 align=LEFT width=200");
    ExpectGolden("embedded_left_wrap", html);
    // The wrap is 20 wider than the medium.
    EXPECT_EQ(0u, html.find(u"<TABLE ALIGN=LEFT WIDTH=0000000220>")) << NarrowText(html);
}

TEST_F(EmbeddedObjectTest, TwoMedia) {
    SetViewData(8, 2, u"shelf.jpg", u"", 1, u"second.gif");
    ExpectGolden("embedded_two_media", Embedded(2, u"000000008 frame=on"));
}

TEST_F(EmbeddedObjectTest, ObjectWithAPageOfItsOwn) {
    SetArticle(7, WidenText(kHostileTitle));
    ExpectGolden("embedded_media_page_link", Embedded(2, u"000000007"), kHostileTitle);
}

TEST_F(EmbeddedObjectTest, PlayersEmbedded) {
    struct Case {
        const char* m_pGolden;
        std::uint8_t m_Format;
        const char16_t* m_pFile;
    };
    const Case cases[] = {
        {"embedded_quick", 4, u"clip.mov"},
        {"embedded_flash", 10, u"movie.swf"},
        {"embedded_flashsf", 16, u"movie.swf"},
        {"embedded_fpix", 14, u"shelf.jpg"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pGolden);
        SetViewData(8, test.m_Format, test.m_pFile, u"", 0, u"");
        ExpectGolden(test.m_pGolden, Embedded(2, u"000000008 frame=off align=RIGHT"));
    }
}

TEST_F(EmbeddedObjectTest, DefaultAlignmentComesFromTheTemplates) {
    // "Alignment default" of the fixture's set is RIGHT.
    const wstring html = Embedded(2, u"000000008 frame=off align=DEFAULT");
    EXPECT_EQ(0u, html.find(u"<TABLE ALIGN = RIGHT><TR><TD> \r\n<IMG ")) << NarrowText(html);
}

TEST_F(EmbeddedObjectTest, ObjectThatCannotBeResolved) {
    EXPECT_EQ(u"", Embedded(2, u"000000099 frame=on"));
}

// Paragraph children: article 2's children 5 and 7 are of placement AMI.
TEST_F(EmbeddedObjectTest, ParagraphChildrenAtTheirMarkers) {
    SetViewData(5, 2, u"shelf.jpg", u"", 0, u"");
    SetParagraph(5, 0x85);
    SetParagraph(7, 99);
    std::unique_ptr<KrdQLMediaDO> pObject = Object(2);
    wstring text = u"<P>one<!p1></P><P>five<!p5></P>";
    ASSERT_TRUE(pObject->InsertParagraphMedia(text, 2));
    ExpectGolden("embedded_paragraph", text);
    // One object placed: the next one would be the second of the page.
    EXPECT_EQ(2, pObject->GetPageBuilder().GetObjectCounter());
}

}  // namespace
}  // namespace quillora::testing
