// The child link list of an article: which children the format, the preferences and the
// media flags let through, the link form of each output, a damaged tree, and child names that
// are no HTML.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/MediaPageTestSupport.h"
#include "preferences/KrdUserPreferences.h"

namespace quillora::testing {
namespace {

constexpr std::uint16_t kNoFormat = 0;
constexpr std::uint16_t kJpegFormat = 2;
constexpr std::uint16_t kHtmlFormat = 8;
// "Shelving" (3) has a text child, "Shelf marks" (8), and a medium, "Shelf plan" (9).
constexpr std::uint32_t kShelving = 3;

class ChildLinkListTest : public MediaPageTest {
protected:
    KrdUserPreferences& Preferences() { return m_Library.GetUserPreferences(); }

    std::string List(std::uint32_t in_lParent, std::uint16_t in_wFormat, MediaFlags in_lFlags,
                     bool in_bHtmlShowsText = false) {
        std::unique_ptr<KrdQLMediaDO> pObject = Object(in_lParent);
        pObject->SetMediaFormat(in_wFormat);
        pObject->SetMediaFlags(in_lFlags);
        wstring list = u"stale";
        pObject->BuildChildLinkList(list, in_lParent, in_bHtmlShowsText);
        return Normalised(list);
    }

    void SetChildCount(std::uint32_t in_lID, std::uint32_t in_lCount) {
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(1);
        ASSERT_NE(nullptr, pTree);
        ASSERT_EQ(0, pTree->SeekUInt32(in_lID, "ID", true));
        ASSERT_EQ(0, pTree->AssignUInt32("NUMCHILD", in_lCount));
        ASSERT_EQ(0, pTree->Flush());
    }
};

const std::string kMarks = "<A HREF =\"#000000008\">Shelf marks</A>";
const std::string kPlan = "<A HREF =\"#000000009\">Shelf plan</A>";

// Which children are shown: a format without a presentation shows texts always and media
// under flag 0x1000; another format follows the preferences; HTML may be told to show texts.
TEST_F(ChildLinkListTest, TheFormatPreferencesAndFlagsChooseTheChildren) {
    const struct {
        const char* m_pName;
        std::uint16_t m_wFormat;
        MediaFlags m_lFlags;
        bool m_bMediaLinks;
        bool m_bTextLinks;
        bool m_bHtmlShowsText;
        std::string m_List;
    } cases[] = {
        {"no format, both", kNoFormat, kMediaFlagMediaChildren, false, false, false,
         "<P ALIGN = LEFT>" + kMarks + "<BR> " + kPlan + "</P>"},
        {"no format, texts only", kNoFormat, 0, true, true, false,
         "<P ALIGN = LEFT>" + kMarks + "</P>"},
        // The first child skipped: the first entry shown still starts with a break.
        {"picture, media only", kJpegFormat, kMediaFlagMediaChildren, true, false, false,
         "<P ALIGN = LEFT><BR> " + kPlan + "</P>"},
        {"picture, media flag off", kJpegFormat, 0, true, true, false,
         "<P ALIGN = LEFT>" + kMarks + "</P>"},
        {"picture, nothing", kJpegFormat, kMediaFlagMediaChildren, false, false, true, ""},
        {"html shows texts", kHtmlFormat, kMediaFlagMediaChildren, false, false, true,
         "<P ALIGN = LEFT>" + kMarks + "</P>"},
        {"html without", kHtmlFormat, kMediaFlagMediaChildren, false, false, false, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pName);
        Preferences().SetMediaHyperLinks(test.m_bMediaLinks);
        Preferences().SetTextHyperLinks(test.m_bTextLinks);
        EXPECT_EQ(test.m_List,
                  List(kShelving, test.m_wFormat, test.m_lFlags, test.m_bHtmlShowsText));
    }
}

// The link form of each output, in the order in which the flags take precedence.
TEST_F(ChildLinkListTest, TheFlagsChooseTheLinkForm) {
    wstring iconsFolder;
    ASSERT_TRUE(m_Library.GetKindPath(iconsFolder, KrdLibraryKind::kIconsFolder, 0, true));
    const std::string icons = "file://{HOST}/Program/Data/Icons/";
    const struct {
        const char* m_pName;
        MediaFlags m_lFlags;
        std::string m_List;
    } cases[] = {
        {"icons with reader links", 0x4 | 0x80000 | 0x8000000,
         "<!**yeladim**><P ALIGN = LEFT><IMG SRC= \"" + icons +
             "09\"><A HREF =\"ql:000000008\">Shelf marks</A><BR> <IMG SRC= \"" + icons +
             "03\"><A HREF =\"ql:000000009\">Shelf plan</A></P><!**sof_yeladim**>"},
        {"file names", 0x80000 | 0x8000000,
         "<P ALIGN = LEFT><A HREF =\"0000000080-00-000001-X.htm\">Shelf marks</A><BR> "
         "<A HREF =\"0000000090-00-000001-X\">Shelf plan</A></P>"},
        {"prefixed anchors", 0x8000000,
         "<P ALIGN = LEFT><A HREF =\"#ql000000008\">Shelf marks</A><BR> "
         "<A HREF =\"#ql000000009\">Shelf plan</A></P>"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pName);
        EXPECT_EQ(test.m_List, List(kShelving, kNoFormat, test.m_lFlags | kMediaFlagMediaChildren));
    }
}

// An exported page carries the type icons along into its images folder and links them there.
TEST_F(ChildLinkListTest, AnExportedListExportsTheIcons) {
    wstring iconsFolder;
    ASSERT_TRUE(m_Library.GetKindPath(iconsFolder, KrdLibraryKind::kIconsFolder, 0, true));
    std::string hostIcons = NarrowText(iconsFolder).substr(2);
    for (char& c : hostIcons) {
        c = c == '\\' ? '/' : c;
    }
    const std::filesystem::path icons = hostIcons;
    std::filesystem::create_directories(icons);
    std::ofstream(icons / "09") << MakeFixtureGif(16, 16);
    std::ofstream(icons / "03") << MakeFixtureGif(16, 16);
    const std::string list = List(kShelving, kNoFormat, 0x10000000 | kMediaFlagMediaChildren);
    // Linked from the page's own folder, so that the pages can be moved with their pictures.
    EXPECT_NE(std::string::npos, list.find("<IMG SRC= \"./images/09.gif\">")) << list;
    EXPECT_TRUE(std::filesystem::exists(PageFolder() / "images" / "09.gif"));
    EXPECT_TRUE(std::filesystem::exists(PageFolder() / "images" / "03.gif"));
}

// A node without children gives the empty paragraph (bracketed under 0x4); a gap in the
// child numbers drops the whole list rather than naming the wrong children.
TEST_F(ChildLinkListTest, NoChildrenAndGapsInTheTree) {
    EXPECT_EQ("<P ALIGN = LEFT></P>", List(8, kNoFormat, kMediaFlagMediaChildren));
    EXPECT_EQ("<!**yeladim**><P ALIGN = LEFT></P><!**sof_yeladim**>",
              List(8, kNoFormat, 0x4 | kMediaFlagMediaChildren));
    SetChildCount(kShelving, 3);
    EXPECT_EQ("", List(kShelving, kNoFormat, kMediaFlagMediaChildren));

    std::unique_ptr<KrdQLMediaDO> pObject = Object(kShelving);
    EXPECT_EQ(3u, pObject->GetChildCountOf(kShelving));
    EXPECT_EQ(10u, pObject->GetChildCountOf(4));
    EXPECT_EQ(0u, pObject->GetChildCountOf(8));
    EXPECT_EQ(0u, pObject->GetChildCountOf(999));
    KrdQLMediaDO bookless(nullptr, KrdLocalMOID(kShelving));
    EXPECT_EQ(0u, bookless.GetChildCountOf(kShelving));
}

// A child whose name looks like markup shows as that text and adds no element.
TEST_F(ChildLinkListTest, AChildsNameIsText) {
    const std::string list = List(4, kNoFormat, kMediaFlagMediaChildren);
    EXPECT_NE(std::string::npos,
              list.find("<A HREF =\"#000000019\">&lt;script&gt;alert(1)&lt;/script&gt; &amp; "
                        "&quot;x&quot;</A>"))
        << list;
    EXPECT_TRUE(PageTextIsWellFormed(
        TempPath("children.htm"), "<html><body>" + list + "</body></html>", kHostileTitle, true));
}

}  // namespace
}  // namespace quillora::testing
