// Articles shown in an ancestor's page: the page ancestor by placements and merging level,
// the merged-page resolution, speech pages cut at the article's anchor, and the parent link
// of a media page.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "pages/ArticlePageTestSupport.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "preferences/KrdUserPreferences.h"

namespace quillora::testing {
namespace {

// Tree levels count the book's title (1, placement 1) as level 1. "Shelving" (3, placement 2,
// level 2) gets a line of text articles of placement 2 below it, each named by its level: 20 at
// level 3 down to 23 at level 6.
constexpr std::uint32_t kMergedShelving = 3;
constexpr std::uint32_t kLine[] = {20, 21, 22, 23};

// An ancestor whose page generation writes a given speech page (or fails).
class SpeechAncestor : public KrdQLMediaDO {
public:
    SpeechAncestor(KrdBook* in_pBook, std::optional<std::string> in_Page)
        : KrdQLMediaDO(in_pBook, KrdLocalMOID(kMergedShelving)), m_Page(std::move(in_Page)) {}
    bool GeneratePage(const wstring& in_Folder, wstring& io_Result, int, bool, bool*) override {
        m_Flags = GetMediaFlags();
        if (!m_Page) {
            return false;
        }
        io_Result = in_Folder + u"speech.htm";
        std::string host = NarrowText(io_Result).substr(2);
        for (char& c : host) {
            c = c == '\\' ? '/' : c;
        }
        std::ofstream(host, std::ios::binary) << *m_Page;
        return true;
    }
    MediaFlags m_Flags = 0;

private:
    std::optional<std::string> m_Page;
};

class MergedPagesTest : public ArticlePageTest {
protected:
    void SetUp() override {
        ArticlePageTest::SetUp();
        std::uint32_t lParent = kMergedShelving;
        for (std::uint32_t lID : kLine) {
            AddArticle(lID, lParent, u"Level " + WidenText(std::to_string(lID - 17)));
            lParent = lID;
        }
    }

    // The placements of 3, 20, 21 and 22, top down.
    void SetLinePlacements(const std::vector<std::uint8_t>& in_Placements) {
        const std::uint32_t ids[] = {kMergedShelving, 20, 21, 22};
        for (std::size_t i = 0; i < in_Placements.size(); ++i) {
            SetArticle(ids[i], std::nullopt, in_Placements[i]);
        }
    }
};

// The page ancestor: leading ancestors with pages of their own are passed over (the book's
// title among them), the ancestor is taken no higher than the merging level, and an object at
// that level is its own page only when asked for.
TEST_F(MergedPagesTest, ThePageAncestorFollowsPlacementsAndTheMergingLevel) {
    const struct {
        const char* m_pName;
        std::uint16_t m_wMergingLevel;
        std::vector<std::uint8_t> m_Placements;  // of 3, 20, 21, 22
        std::uint32_t m_lObject;
        bool m_bStopAtFirst;
        bool m_bSameLevel;
        std::uint32_t m_lAncestor;  // 0: none
        std::uint16_t m_wAncestorLevel;
    } cases[] = {
        {"level 5 under level 3", 3, {2, 2, 2, 2}, 22, false, false, 20, 3},
        {"level 6 under level 3", 3, {2, 2, 2, 2}, 23, false, false, 20, 3},
        {"level 4 under level 3", 3, {2, 2, 2, 2}, 21, false, false, 20, 3},
        {"level 3 at level 3", 3, {2, 2, 2, 2}, 20, false, false, 0, 0},
        {"level 3 at level 3, same level", 3, {2, 2, 2, 2}, 20, false, true, 20, 3},
        {"level 2 below the title",
         2,
         {2, 2, 2, 2},
         kMergedShelving,
         false,
         true,
         kMergedShelving,
         2},
        {"own page at the merging level", 3, {2, 1, 2, 2}, 22, false, false, 20, 3},
        {"no merging level", 0, {2, 2, 2, 2}, 23, false, false, kMergedShelving, 2},
        {"merging level 1", 1, {2, 2, 2, 2}, 23, false, false, kMergedShelving, 2},
        {"one leading own page", 0, {1, 2, 2, 2}, 23, false, false, 20, 3},
        {"two leading own pages", 2, {6, 1, 2, 2}, 23, false, false, 21, 4},
        {"stop at the first", 2, {6, 1, 2, 2}, 23, true, false, kMergedShelving, 2},
        {"stop at the first, no merging level", 0, {6, 1, 2, 2}, 23, true, false, 1, 1},
        {"every ancestor its own page", 0, {1, 1, 1, 1}, 23, false, false, 0, 0},
        {"every ancestor, same level", 0, {1, 1, 1, 1}, 23, false, true, 23, 6},
        {"own page itself", 0, {2, 2, 2, 1}, 22, false, false, 0, 0},
        {"merged group itself", 0, {2, 2, 2, 6}, 22, false, true, 0, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pName);
        SetMergingLevel(test.m_wMergingLevel);
        SetLinePlacements(test.m_Placements);
        std::unique_ptr<KrdQLMediaDO> pObject = Object(test.m_lObject);
        int host = 0;
        pObject->SetAssociatedObject(&host);
        std::unique_ptr<KrdQLMediaDO> pAncestor =
            pObject->GetPageAncestor(test.m_bStopAtFirst, test.m_bSameLevel);
        ASSERT_EQ(test.m_lAncestor != 0, pAncestor != nullptr);
        if (pAncestor) {
            EXPECT_EQ(test.m_lAncestor, pAncestor->GetLocalIDValue());
            // The copy carries the level it was found at, which is its own tree level, and the
            // asker's host object.
            EXPECT_EQ(test.m_wAncestorLevel, pAncestor->GetLevel());
            EXPECT_EQ(test.m_wAncestorLevel, pAncestor->GetTreeLevel());
            EXPECT_EQ(&host, pAncestor->GetAssociatedObject());
        }
        // The media slot answers the same.
        std::unique_ptr<KrdMediaDO> pSlot =
            pObject->GetContainingPage(test.m_bStopAtFirst, test.m_bSameLevel);
        EXPECT_EQ(test.m_lAncestor, pSlot ? pSlot->GetLocalIDValue() : 0);
    }
}

// Tree levels count the book's title as 1 and its children as 2; the level that the page
// ancestor walk stores in the object is the same.
TEST_F(MergedPagesTest, TreeLevelsCountTheTitleAsLevelOne) {
    SetMergingLevel(0);
    const struct {
        std::uint32_t m_lObject;
        std::uint16_t m_wLevel;
    } cases[] = {{1, 1}, {2, 2}, {kMergedShelving, 2}, {5, 3}, {20, 3}, {21, 4}, {22, 5}, {23, 6}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_lObject);
        EXPECT_EQ(test.m_wLevel, Object(test.m_lObject)->GetTreeLevel());
        std::unique_ptr<KrdQLMediaDO> pWalked = Object(test.m_lObject);
        pWalked->GetPageAncestor(false, true);
        EXPECT_EQ(test.m_wLevel, pWalked->GetTreeLevel());
    }
}

// A link to an article goes to the page the article is shown in: for the articles that page
// generation shows in an ancestor's page (placement 2), the book's merged-page lookup (which
// link rewriting uses) and the page ancestor name the same page, at every merging level that
// merges below the title.
TEST_F(MergedPagesTest, TheBooksMergedPageIsThePageAncestor) {
    const std::vector<std::vector<std::uint8_t>> placements = {
        {2, 2, 2, 2},
        {2, 1, 2, 2},  // an own page at level 3
        {2, 2, 6, 2},  // a merged group at level 4
    };
    const std::uint32_t objects[] = {kMergedShelving, 20, 21, 22, 23};
    for (std::uint16_t wMergingLevel = 2; wMergingLevel <= 6; ++wMergingLevel) {
        SetMergingLevel(wMergingLevel);
        for (const auto& line : placements) {
            SetLinePlacements(line);
            for (const std::uint32_t lObject : objects) {
                SCOPED_TRACE(::testing::Message()
                             << "merging level " << wMergingLevel << ", object " << lObject
                             << ", placements " << int(line[0]) << int(line[1]) << int(line[2]));
                std::unique_ptr<KrdQLMediaDO> pObject = Object(lObject);
                if (pObject->GetPlacement() != kMergeablePlacement) {
                    continue;
                }
                std::unique_ptr<KrdQLMediaDO> pAncestor = pObject->GetPageAncestor(false, false);
                EXPECT_EQ(pAncestor ? pAncestor->GetLocalIDValue() : 0,
                          Book()->GetMergedPageID(lObject));
            }
        }
    }
}

// Whether an article is shown inside an ancestor's page: "SubArticles" on, no export of
// file pages, placement 2, at or below the merging level, with a mergeable child or a parent
// of placement 2 that is itself deep enough.
TEST_F(MergedPagesTest, TheMergedObjectTest) {
    const struct {
        const char* m_pName;
        bool m_bSubArticles;
        bool m_bAttach;
        std::uint16_t m_wMergingLevel;
        std::uint32_t m_lObject;
        MediaFlags m_lFlags;
        bool m_bMerged;
    } cases[] = {
        {"deepest, by its parent", true, true, 4, 23, MediaFlagsDefault, true},
        {"at the level, by its child", true, true, 4, 21, MediaFlagsDefault, true},
        {"above the level", true, true, 4, 20, MediaFlagsDefault, false},
        {"parent not deep enough", true, true, 6, 23, MediaFlagsDefault, false},
        {"parent just deep enough", true, true, 5, 23, MediaFlagsDefault, true},
        {"child of the title at level 2", true, true, 2, kMergedShelving, MediaFlagsDefault, true},
        {"child of the title above level 3", true, true, 3, kMergedShelving, MediaFlagsDefault,
         false},
        {"file pages", true, true, 4, 23, MediaFlagsDefault | 0x80000, false},
        {"own page by placement", true, true, 0, 8, MediaFlagsDefault, false},
        {"sub-articles off", false, true, 4, 23, MediaFlagsDefault, false},
        {"preferences not attached", true, false, 4, 23, MediaFlagsDefault, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pName);
        SetSubArticles(test.m_bSubArticles);
        SetMergingLevel(test.m_wMergingLevel);
        std::unique_ptr<KrdQLMediaDO> pObject = Object(test.m_lObject);
        pObject->SetMediaFlags(test.m_lFlags);
        if (test.m_bAttach) {
            pObject->EnsureUserPreferences();
        }
        EXPECT_EQ(test.m_bMerged, pObject->IsMergedIntoParent());
    }
}

// The page owner is the page ancestor only with "SubArticles" on.
TEST_F(MergedPagesTest, ThePageOwnerFollowsSubArticles) {
    SetMergingLevel(4);
    std::unique_ptr<KrdQLMediaDO> pObject = Object(23);
    std::unique_ptr<KrdQLMediaDO> pOwner = pObject->GetPageOwner();
    ASSERT_NE(nullptr, pOwner);
    EXPECT_EQ(23u, pOwner->GetLocalIDValue());
    SetSubArticles(true);
    pOwner = pObject->GetPageOwner();
    ASSERT_NE(nullptr, pOwner);
    EXPECT_EQ(21u, pOwner->GetLocalIDValue());
}

// The redirect script moves to the anchor; an anchor can neither end the script's string nor
// its element.
TEST(RedirectScriptTest, TheAnchorStaysInsideTheScriptString) {
    const struct {
        const char16_t* m_pAnchor;
        const char16_t* m_pHref;
    } cases[] = {
        {u"A000000023", u"A000000023"},
        {u"", u""},
        {u"a\"b", u"a\\\"b"},
        {u"a'b", u"a\\'b"},
        {u"a\\b", u"a\\\\b"},
        {u"x</SCRIPT><SCRIPT>alert(1)//", u"x\\x3C/SCRIPT>\\x3CSCRIPT>alert(1)//"},
        {u"a\r\nb", u"a\\r\\nb"},
        {u"a\u2028b\u2029", u"a\\u2028b\\u2029"},
    };
    for (const auto& test : cases) {
        KrdQLMediaDO object;
        object.SetAnchorName(test.m_pAnchor);
        wstring script = u"old text";
        EXPECT_EQ(u"<SCRIPT LANGUAGE=\"JavaScript\">\r\nlocation.href=\"#" + wstring(test.m_pHref) +
                      u"\"\r\n</SCRIPT>\r\n",
                  object.MakeRedirectScript(script))
            << NarrowText(test.m_pAnchor);
        // One "</" only: the element's end.
        EXPECT_EQ(script.find(u"</"), script.rfind(u"</")) << NarrowText(test.m_pAnchor);
    }
}

// An article with a page of its own is not handled; one shown in its ancestor's page gets the
// ancestor's existing page file.
TEST_F(MergedPagesTest, AMergedArticleGetsItsAncestorsPageFile) {
    SetMergingLevel(4);
    const struct {
        const char* m_pName;
        bool m_bSubArticles;
        std::uint32_t m_lObject;
        bool m_bHandled;
    } cases[] = {
        {"sub-articles off", false, 23, false},
        {"own page by placement", true, 8, false},
        {"no page ancestor", true, 21, false},
        {"in the ancestor's page", true, 23, true},
    };
    const std::filesystem::path page = PageFolder() / "0000000210-00-000001-X3.htm";
    std::ofstream(page) << "<html></html>";
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pName);
        SetSubArticles(test.m_bSubArticles);
        std::unique_ptr<KrdQLMediaDO> pObject = Object(test.m_lObject);
        bool bHandled = !test.m_bHandled;
        bool bMerge = !test.m_bSubArticles;
        wstring link = u"unchanged";
        EXPECT_TRUE(pObject->ResolveMergedPage(bHandled, link, 0, bMerge, false));
        EXPECT_EQ(test.m_bHandled, bHandled);
        EXPECT_EQ(test.m_bSubArticles, bMerge);
        EXPECT_EQ(test.m_bHandled ? WinPath(page) : u"unchanged", link);
    }
}

// The speech page is the ancestor's page from the article's anchor on; without the anchor,
// or without a page, the answer is false and the page stays as it was written.
TEST_F(MergedPagesTest, ASpeechPageStartsAtTheAnchor) {
    const std::string anchored = "<A NAME= \"000000023\"></A>Level 5 text";
    const struct {
        const char* m_pName;
        std::optional<std::string> m_Page;
        bool m_bBuilt;
        std::string m_File;
    } cases[] = {
        {"anchor", "<HTML><BODY>Before " + anchored + "</BODY></HTML>", true,
         anchored + "</BODY></HTML>"},
        {"no anchor", "<HTML><BODY>Before</BODY></HTML>", false,
         "<HTML><BODY>Before</BODY></HTML>"},
        {"no page", std::nullopt, false, "old"},
    };
    const std::filesystem::path speech = PageFolder() / "speech.htm";
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pName);
        std::ofstream(speech) << "old";
        std::unique_ptr<KrdQLMediaDO> pObject = Object(23);
        pObject->SetMediaFlags(kMediaFlagsSpeechPage);
        SpeechAncestor ancestor(Book(), test.m_Page);
        wstring path;
        EXPECT_EQ(test.m_bBuilt, pObject->BuildSpeechPage(ancestor, false, u"000000023", path, 0));
        EXPECT_EQ(kMediaFlagsSpeechPage, ancestor.m_Flags);
        EXPECT_EQ(test.m_File, ReadFile(speech));
        if (test.m_bBuilt) {
            EXPECT_EQ(WinPath(speech), path);
        }
    }
}

// The link up from a media page: the parent, named with the page ancestor's title when the
// page shows it; at level 2 (a child of the book's title) the object itself.
TEST_F(MergedPagesTest, TheParentLinkNamesThePageItLeadsTo) {
    const struct {
        const char* m_pName;
        std::uint16_t m_wMergingLevel;
        std::uint32_t m_lObject;
        const char16_t* m_pID;
        const char16_t* m_pTitle;
    } cases[] = {
        {"level 6", 4, 23, u"000000022", u"Level 4 - Level 5"},
        {"level 5", 3, 22, u"000000021", u"Level 3 - Level 4"},
        {"level 4, one below the merging level", 3, 21, u"000000020", u"Level 3"},
        {"level 4", 2, 21, u"000000020", u"Shelving - Level 3"},
        {"level 3, one below the merging level", 2, 20, u"000000003", u"Shelving"},
        // The first entry of the ancestor list is the book's title.
        {"level 3, no merging level", 0, 20, u"000000003", u"The Librarian's Handbook - Shelving"},
        {"level 2", 0, kMergedShelving, u"000000003", u"Shelving"},
        {"level 2 at merging level 2", 2, kMergedShelving, u"000000003", u"Shelving"},
        {"no parent", 0, 1, u"", u""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pName);
        SetMergingLevel(test.m_wMergingLevel);
        std::unique_ptr<KrdQLMediaDO> pObject = Object(test.m_lObject);
        wstring id = u"stale";
        wstring title = u"stale";
        pObject->GetParentLink(id, title);
        EXPECT_EQ(test.m_pID, id);
        EXPECT_EQ(test.m_pTitle, title);
    }
}

}  // namespace
}  // namespace quillora::testing
