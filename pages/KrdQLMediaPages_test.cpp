// The pages of a medium: the full-screen page by format and template set, and the media page
// body with one and two media, its buttons, parent link and caption. Whole pages are compared
// with golden files and read by the page checker.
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

// ---- full-screen page

struct FullScreenCase {
    const char* m_pName;
    std::uint16_t m_wFormat;
    bool m_bFlexible;
    std::uint8_t m_Option;
    // A golden file's name, or the expected page itself.
    const char* m_pGolden;
    const char16_t* m_pPage;
};

void PrintTo(const FullScreenCase& in_Case, std::ostream* io_pOut) {
    *io_pOut << in_Case.m_pName;
}

class FullScreenPageTest : public MediaPageTest,
                           public ::testing::WithParamInterface<FullScreenCase> {};

TEST_P(FullScreenPageTest, WritesTheFormatsFullScreenMarkup) {
    const FullScreenCase& test = GetParam();
    std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
    if (test.m_bFlexible) {
        pObject->AttachTemplatePrefs(m_Library.GetTemplatePrefs(kFixtureFlexibleSet));
    }
    pObject->SetMediaFormat(test.m_wFormat);
    pObject->GetExporter().SetFullScreenPage(true);
    pObject->GetPageBuilder().SetFullScreenOption(test.m_Option);
    pObject->SetConnected(false);
    wstring page;
    pObject->BuildFullScreenPage(page, WinPath(BookFolder() / "clip"));
    if (test.m_pGolden != nullptr) {
        // Without the tool bar the player's commented tool bar stays as the template has it,
        // placeholders and all: only the golden file is compared then.
        ExpectGolden(test.m_pGolden, page, std::nullopt, test.m_Option != 0);
    } else {
        EXPECT_EQ(wstring(test.m_pPage), page);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FullScreenPageTest,
    ::testing::Values(
        // The built-in full-screen page of QuickTime: its entry of the set is empty.
        FullScreenCase{"QuickTime", 4, false, 1, "fullscreen_quick", nullptr},
        // The tool bar made active, the height leaving room for it.
        FullScreenCase{"FlashWithToolBar", 10, false, 1, "fullscreen_flash_toolbar", nullptr},
        FullScreenCase{"FlashWithoutToolBar", 16, false, 0, "fullscreen_flashsf", nullptr},
        FullScreenCase{"FlashPix", 14, false, 1, "fullscreen_fpix", nullptr},
        // No full-screen template: the medium's own markup with no asked sizes.
        FullScreenCase{"GifStandsIn", 1, false, 1, "fullscreen_gif", nullptr},
        FullScreenCase{
            "NotPlayable", 3, false, 1, nullptr,
            u"<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; "
            u"charset=windows-1252\"></HEAD><BODY><P CLASS=\"notplayable\">This film needs a "
            u"player that is not installed.</P></BODY></HTML>"},
        // A built-in molecule has no full-screen markup even with a template.
        FullScreenCase{"MoleculeHasNone", 19, false, 1, nullptr,
                       u"<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; "
                       u"charset=windows-1252\"></HEAD><BODY></BODY></HTML>"},
        FullScreenCase{"Undefined", 0, false, 1, nullptr,
                       u"<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; "
                       u"charset=windows-1252\"></HEAD><BODY></BODY></HTML>"},
        FullScreenCase{"FlexibleWithToolBar", 10, true, 1, "fullscreen_flexible_toolbar", nullptr},
        FullScreenCase{"FlexibleWithoutToolBar", 4, true, 1, "fullscreen_flexible_quick", nullptr},
        FullScreenCase{"FlexibleAboveTheMaximum", 30, true, 1, nullptr,
                       u"<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; "
                       u"charset=windows-1252\"></HEAD><BODY></BODY></HTML>"}),
    [](const ::testing::TestParamInfo<FullScreenCase>& in_Info) { return in_Info.param.m_pName; });

TEST_F(MediaPageTest, FullScreenMarkupGivesItsWidth) {
    std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
    pObject->SetMediaFormat(4);
    wstring html;
    wstring width;
    const wstring name = u"ObjID";
    pObject->BuildFullScreenMarkup(html, u"C:\\m\\clip.mov", u"", &width, &name);
    EXPECT_EQ(u"100%", width);
    EXPECT_NE(wstring::npos, html.find(u"WIDTH=\"100%\" HEIGHT=\"100%\"")) << NarrowText(html);
}

// ---- media page body

class MediaPageBodyTest : public MediaPageTest {
protected:
    // Object 5 of the fixture ("Card catalogue picture", placement AMI, at tree level 3 below
    // "Cataloguing") or another object, with the formats.
    std::unique_ptr<KrdQLMediaDO> PageObject(std::uint16_t in_wFormat, std::int16_t in_sSecond,
                                             std::uint32_t in_lID = 5) {
        std::unique_ptr<KrdQLMediaDO> pObject = Object(in_lID);
        pObject->SetMediaFormat(in_wFormat);
        pObject->SetSecondMediumFormat(in_sSecond);
        pObject->SetConnected(false);
        pObject->SetMediaType(KrdMediaType::kPhoto);
        return pObject;
    }
    wstring Body(KrdQLMediaDO& io_Object, const wstring& in_Caption,
                 const wstring& in_First = u"C:\\m\\first",
                 const wstring& in_Second = u"C:\\m\\second") {
        wstring page;
        io_Object.BuildMediaPageBody(page, in_First, in_Second, in_Caption);
        return page;
    }
};

TEST_F(MediaPageBodyTest, OneMedium) {
    SetArticle(5, WidenText(kHostileTitle), std::nullopt, KrdMediaType::kPhoto);
    std::unique_ptr<KrdQLMediaDO> pObject = PageObject(2, 0);
    pObject->ReadCategoryOf(5);
    const std::filesystem::path picture = BookFolder() / "photo.jpg";
    WriteFileBytes(picture, MakeFixtureJpeg(800, 600));
    ExpectGolden("mediapage_jpg", Body(*pObject, u"A <B>card</B> catalogue", WinPath(picture)),
                 kHostileTitle);
}

// The sound (first) takes the width chosen for the picture (second); a sound keeps an asked
// size on its own page.
TEST_F(MediaPageBodyTest, TwoMedia) {
    SetArticle(5, WidenText(kHostileTitle), std::nullopt, KrdMediaType::kPhoto);
    std::unique_ptr<KrdQLMediaDO> pObject = PageObject(7, 1);
    pObject->ReadCategoryOf(5);
    ExpectGolden("mediapage_two_media", Body(*pObject, u"Two media"), kHostileTitle);
}

TEST_F(MediaPageBodyTest, WidthOfThePage) {
    struct Case {
        const char* m_pName;
        std::uint16_t m_wFormat;
        std::uint16_t m_wPictureWidth;
        const char16_t* m_pWidth;
    };
    // "Min Jpg AMI Wid" of the fixture's set is 500.
    const Case cases[] = {
        {"narrow JPEG takes the minimum", 2, 320, u"<TABLE WIDTH=0000000500 "},
        {"wide JPEG keeps its width", 2, 800, u"<TABLE WIDTH=0000000800 "},
        {"GIF keeps its width", 1, 0, u"<TABLE WIDTH=406 "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        const std::filesystem::path picture = BookFolder() / "picture";
        WriteFileBytes(picture, MakeFixtureJpeg(test.m_wPictureWidth, 200));
        std::unique_ptr<KrdQLMediaDO> pObject = PageObject(test.m_wFormat, 0);
        const wstring page = Body(*pObject, u"", WinPath(picture));
        EXPECT_EQ(0u, page.find(test.m_pWidth)) << NarrowText(page);
    }
}

TEST_F(MediaPageBodyTest, FullScreenButton) {
    struct Case {
        const char* m_pName;
        std::uint16_t m_wFormat;
        MediaFlags m_lFlags;
        bool m_bButton;
    };
    const Case cases[] = {
        {"QuickTime", 4, MediaFlagsDefault, true},
        {"QuickTime VR", 21, MediaFlagsDefault, true},
        {"QuickTime without templates", 4, MediaFlagsDefault | kMediaFlagBarePage, false},
        {"Flash", 10, MediaFlagsDefault, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        std::unique_ptr<KrdQLMediaDO> pObject = PageObject(test.m_wFormat, 0);
        pObject->SetMediaFlags(test.m_lFlags);
        const wstring page = Body(*pObject, u"");
        EXPECT_EQ(test.m_bButton,
                  page.find(u"<A HREF=\"ql:FS0000000005\"><IMG SRC=\"") != wstring::npos)
            << NarrowText(page);
        EXPECT_EQ(!test.m_bButton, page.find(u"<!**KolHaMasach**>") != wstring::npos);
    }
}

TEST_F(MediaPageBodyTest, ParentLink) {
    struct Case {
        const char* m_pName;
        std::uint32_t m_lObject;
        bool m_bRelatedArticles;
        bool m_bGenerating;
        const char16_t* m_pLink;
    };
    // A child of the book's title (tree level 2) has no page above it: its link up is gone,
    // with the link's text, instead of an empty link to "ql:", unless a page text is being
    // produced. Deeper, the link leads to the parent, named below the book's title (the page
    // ancestor at merging level 0).
    const Case cases[] = {
        {"related articles", 5, true, false, u"<A HREF=\"ql:relatedarticles\">"},
        {"below a chapter", 5, false, false,
         u"<A HREF=\"ql:000000002\">The Librarian's Handbook - Cataloguing</A>"},
        {"child of the title", 2, false, false, nullptr},
        {"child of the title, page text", 2, false, true,
         u"<A HREF=\"ql:000000002\">Cataloguing</A>"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        std::unique_ptr<KrdQLMediaDO> pObject = PageObject(1, 0, test.m_lObject);
        pObject->SetAlternatePage(test.m_bRelatedArticles);
        pObject->SetGenerating(test.m_bGenerating);
        const wstring page = Body(*pObject, u"");
        if (test.m_pLink != nullptr) {
            EXPECT_NE(wstring::npos, page.find(test.m_pLink)) << NarrowText(page);
        } else {
            EXPECT_EQ(wstring::npos, page.find(u"HREF=\"ql:")) << NarrowText(page);
            EXPECT_EQ(wstring::npos, page.find(u"**aba**")) << NarrowText(page);
            EXPECT_EQ(wstring::npos, page.find(u"**shem**")) << NarrowText(page);
            EXPECT_NE(wstring::npos, page.find(u"<TR><TD></TD></TR>")) << NarrowText(page);
        }
    }
}

TEST_F(MediaPageBodyTest, CaptionAndItsColour) {
    struct Case {
        const char* m_pName;
        const char16_t* m_pCaption;
        const char16_t* m_pPart;
    };
    const Case cases[] = {
        // The caption is the media record's HTML: it goes in as it is, in the book's colour.
        {"caption", u"A <B>card</B>", u"<FONT COLOR=\"#000080\">A <B>card</B></FONT>"},
        // Without a caption neither placeholder stays in the page.
        {"no caption", u"", u"<FONT COLOR=></FONT>"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        std::unique_ptr<KrdQLMediaDO> pObject = PageObject(1, 0);
        const wstring page = Body(*pObject, test.m_pCaption);
        EXPECT_NE(wstring::npos, page.find(test.m_pPart)) << NarrowText(page);
        EXPECT_EQ(wstring::npos, page.find(u"**koteret**")) << NarrowText(page);
        EXPECT_EQ(wstring::npos, page.find(u"**tzeva2**")) << NarrowText(page);
    }
}

TEST_F(MediaPageBodyTest, CopyrightMarkerAndCaptionBackgrounds) {
    for (const bool bCopyright : {false, true}) {
        std::unique_ptr<KrdQLMediaDO> pObject = PageObject(1, 0);
        pObject->SetMediaFlags(bCopyright ? MediaFlagsDefault | kMediaFlagCopyrightFooter
                                          : MediaFlagsDefault & ~kMediaFlagCopyrightFooter);
        const wstring page = Body(*pObject, u"");
        EXPECT_EQ(!bCopyright, page.find(u"<!**zchuyot yotzrim**>") != wstring::npos);
        // The first background placeholder takes the book's colour, the second none.
        EXPECT_NE(wstring::npos, page.find(u"BGCOLOR=\"#FFFFCC\">")) << NarrowText(page);
        EXPECT_NE(wstring::npos, page.find(u"CLASS=\"caption\"")) << NarrowText(page);
    }
}

TEST_F(MediaPageBodyTest, MediumThatCannotPlay) {
    std::unique_ptr<KrdQLMediaDO> pObject = PageObject(3, 0);
    const wstring page = Body(*pObject, u"");
    EXPECT_NE(wstring::npos,
              page.find(u"<TD><P CLASS=\"notplayable\">This film needs a player that is not "
                        u"installed.</P></TD>"))
        << NarrowText(page);
}

}  // namespace
}  // namespace quillora::testing
