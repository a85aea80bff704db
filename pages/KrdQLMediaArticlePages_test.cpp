// Whole article pages of the fixture book, one for each main page kind, compared with golden
// files (testdata/articles) and read by the page checker; and a title that looks like markup,
// which every kind shows as text in the heading, the child list and the parent link.
//
// "Lending" (4) is renamed to that title; its text holds links to other articles, a table and
// an embedded picture, and its children (media, one of them titled the same way) are listed.
// Two text articles are added below "Shelving" (3): 20 and, merged into 20's page, 21.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "pages/ArticlePageTestSupport.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "platform/fs/PathMap.h"
#include "preferences/KrdUserPreferences.h"

namespace quillora::testing {
namespace {

constexpr std::uint32_t kShelving = 3;
constexpr std::uint32_t kLending = 4;
constexpr std::uint32_t kStacks = 20;
constexpr std::uint32_t kStackRules = 21;
// A picture below the article titled like markup, whose parent is titled the same way.
constexpr std::uint32_t kSealDetail = 25;
constexpr std::uint32_t kHostileChild = 19;
constexpr std::uint8_t kMediaPagePlacement = 3;
constexpr KrdMediaType kPictureType = ListedMediaType(1);
constexpr std::uint8_t kJpegFormat = 2;

// The escaped form of the title that looks like markup.
const std::string kEscapedTitle = "&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;";

class ArticlePagesTest : public ArticlePageTest {
protected:
    void SetUp() override {
        ArticlePageTest::SetUp();
        WriteBookAttribute(false, u"Copyrights Page #", u"7");
        WriteBookAttribute(false, u"Book Version #", u"2.5");
        WriteBookAttribute(false, u"Hyperlink attributes", u"**FileName**");
        WriteBookAttribute(false, u"Before <p>", u"<!--p-->");
        WriteBookAttribute(false, u"Before <table>", u"<CENTER>");
        WriteBookAttribute(false, u"After </table>", u"</CENTER>");
        // A merged article's heading is a link target of its own, closed after the heading;
        // the page's own heading (the same texts for every level) takes the empty level-1 text.
        WriteBookAttribute(false, u"Before <H2>", u"<A NAME=\"h**aidee**\">");
        WriteBookAttribute(false, u"Before <H2-6>", u"<A NAME=\"h**aidee**\">");
        WriteTemplateValues(false, {{u"Copyright Hyperlink",
                                     u"<a href=\"ql:**aidee**\">&#169; Quillora Press</a> "}});
        Book()->FreeAttributeCache();
        SetMergingLevel(3);
        m_Library.GetUserPreferences().SetMediaHyperLinks(true);

        SetArticle(kLending, WidenText(kHostileTitle));
        WriteArticleText(kLending,
                         u"<p>Loans run for <b>two weeks</b>; see <a href=\"ql:000000008\">shelf "
                         u"marks</a> and <a href=\"ql:000000021\">the stack rules</a>.</p>\r\n"
                         u"<TABLE TYPE=loans><TR><TD>Days</TD><TD>14</TD></TR></TABLE>\r\n"
                         u"<p>The reading room:<!EMBEDDED=000000013 frame=on></p>\r\n"
                         u"<p>Return books to the desk.</p>");

        AddArticle(kStacks, kShelving, u"Stacks");
        AddArticle(kStackRules, kStacks, u"Stack rules");
        WriteArticleText(kStacks, u"<p>The stacks hold the older books.</p>");
        WriteArticleText(kStackRules, u"<p>Only staff enter the stacks.</p>");

        AddArticle(kSealDetail, kHostileChild, u"Seal detail", kMediaPagePlacement, kPictureType);
        WriteViewDataRecord(kSealDetail, kJpegFormat, u"reading.jpg", u"A detail", 0, u"");
    }

    // Generates the article's page with the flags and gives the page file's text (or the page
    // text itself under 0x100000). The page folder starts empty.
    wstring Generate(std::uint32_t in_lID, MediaFlags in_lFlags) {
        std::filesystem::remove_all(PageFolder());
        std::filesystem::create_directories(PageFolder());
        std::unique_ptr<KrdQLMediaDO> pObject = Object(in_lID);
        pObject->SetMediaFlags(in_lFlags);
        wstring result;
        EXPECT_TRUE(pObject->GeneratePage(WinPath(PageFolder()), result, 0, false, nullptr));
        if ((in_lFlags & kMediaFlagInlinePage) != 0) {
            return result;
        }
        std::filesystem::path file;
        for (const auto& entry : std::filesystem::directory_iterator(PageFolder())) {
            if (entry.is_regular_file() && entry.path().extension() == ".htm") {
                EXPECT_TRUE(file.empty()) << "two pages: " << file << " " << entry.path();
                file = entry.path();
            }
        }
        EXPECT_FALSE(file.empty()) << "no page written for " << NarrowText(result);
        return WidenText(ReadFile(file));
    }
};

// The title that looks like markup shows as text wherever a kind of page shows it.
void ExpectTitleAsText(const std::string& in_Page, std::size_t in_lAtLeast) {
    std::size_t lCount = 0;
    for (std::size_t lAt = in_Page.find(kEscapedTitle); lAt != std::string::npos;
         lAt = in_Page.find(kEscapedTitle, lAt + 1)) {
        ++lCount;
    }
    EXPECT_LE(in_lAtLeast, lCount) << in_Page;
    EXPECT_EQ(std::string::npos, in_Page.find("<script>")) << in_Page;
}

// The HTML kinds of page: heading and child list carry the title as text.
TEST_F(ArticlePagesTest, EachKindOfPageMatchesItsGoldenFile) {
    const struct {
        const char* m_pGolden;
        MediaFlags m_lFlags;
        std::size_t m_lTitles;  // heading and child entry, where the kind lists children
    } cases[] = {
        {"article_reader", MediaFlagsDefault, 2},
        {"article_export", MediaFlagsDefault | kMediaFlagExport, 2},
        {"article_printed", MediaFlagsDefault | kMediaFlagPrinting, 1},
        {"article_speech", kMediaFlagsSpeechPage, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pGolden);
        const wstring page = Generate(kLending, test.m_lFlags);
        ExpectGolden(test.m_pGolden, page, kHostileTitle);
        ExpectTitleAsText(Normalised(page), test.m_lTitles);
        // A browser reads the page as it is written: no parse error but the frame's.
        EXPECT_TRUE(quillora::testing::PageTextIsWellFormed(
            TempPath(std::string(test.m_pGolden) + "-parsed.htm"), Normalised(page), std::nullopt,
            false, true));
    }
}

// A name with characters beyond code page 1252 holds them as references (as an imported book
// keeps them): the heading, the child list and the page's title show the characters, not the
// references' text.
TEST_F(ArticlePagesTest, NamesWithReferencesShowTheirCharacters) {
    SetArticle(kStacks, wstring(u"&#12371;&#12398; &#1075;&#1083;&#1072;&#1074;&#1072; & Co"));
    const std::string shown = "&#12371;&#12398; &#1075;&#1083;&#1072;&#1074;&#1072; &amp; Co";
    for (const std::uint32_t lID : {kStacks, kShelving}) {
        SCOPED_TRACE(lID);
        const std::string page = Normalised(Generate(lID, MediaFlagsDefault));
        EXPECT_NE(std::string::npos, page.find(shown)) << page;
        EXPECT_EQ(std::string::npos, page.find("&amp;#")) << page;
    }
}

// The host path of a Windows-form path the system gives.
std::filesystem::path HostPathOf(const wstring& in_Path) {
    const plat::Result<std::string> host = plat::fs::ToHostPath(NarrowText(in_Path));
    EXPECT_TRUE(host) << host.Message();
    return host ? std::filesystem::path(*host) : std::filesystem::path();
}

// Every link target that an exported page names: "src", "href" and "background" values that
// are not reader commands ("ql:") or web addresses, without their "#" part.
std::vector<std::string> ExportedTargets(const std::string& in_Page) {
    std::vector<std::string> targets;
    std::string lower = in_Page;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const std::string key : {"src", "href", "background"}) {
        for (std::size_t lAt = lower.find(key); lAt != std::string::npos;
             lAt = lower.find(key, lAt + 1)) {
            if (lAt > 0 && std::isalpha(static_cast<unsigned char>(lower[lAt - 1]))) {
                continue;
            }
            std::size_t lOpen = lAt + key.size();
            while (lOpen < lower.size() && lower[lOpen] == ' ') {
                ++lOpen;
            }
            if (lOpen >= lower.size() || lower[lOpen] != '=') {
                continue;
            }
            ++lOpen;
            while (lOpen < lower.size() && lower[lOpen] == ' ') {
                ++lOpen;
            }
            const char quote = lower[lOpen];
            const std::size_t lClose = lower.find(quote, lOpen + 1);
            if ((quote != '"' && quote != '\'') || lClose == std::string::npos) {
                ADD_FAILURE() << "unquoted link: " << in_Page.substr(lAt, 60);
                continue;
            }
            std::string target = in_Page.substr(lOpen + 1, lClose - lOpen - 1);
            if (target.starts_with("ql:") || target.starts_with("QL:") ||
                target.starts_with("http:") || target.starts_with("#")) {
                continue;
            }
            targets.push_back(target.substr(0, target.find('#')));
        }
    }
    return targets;
}

// An exported book opens from wherever its folder is moved: the pictures, icons and background
// its pages show are copies inside the page folder (whose name is not in lower case), linked
// from the page's own folder with the names they have on disk, and every page that a page
// links to (articles, a merged article's page, the copyright page) is a page of the folder,
// named as the link names it.
TEST_F(ArticlePagesTest, AnExportedPagesPicturesAreFoundAfterItsFolderIsMoved) {
    const std::filesystem::path icons = m_Root / "Program" / "Data" / "Icons";
    for (const char* pIcon : {"04", "05", "09", "65", "media"}) {
        std::ofstream(icons / pIcon, std::ios::binary) << "icon " << pIcon;
    }
    // The fixture's copyright page (7) and "Shelf marks" (8) have no content of their own:
    // here 8 gets a text and is the copyright page, so that both links lead to a page.
    WriteArticleText(8, u"<p>Shelf marks name a book's place.</p>");
    // The children whose media the fixture leaves out get a picture of the book's folder.
    for (const std::uint32_t lChild : {10u, 11u, 12u, 17u, 18u}) {
        WriteViewDataRecord(lChild, kJpegFormat, u"reading.jpg", u"A child", 0, u"");
    }
    WriteBookAttribute(false, u"Copyrights Page #", u"8");
    Book()->FreeAttributeCache();
    SetMergingLevel(3);
    const std::filesystem::path background = HostPathOf(Book()->GetBackgroundFile());
    std::filesystem::create_directories(background.parent_path());
    std::ofstream(background, std::ios::binary) << "background";
    const std::string page = NarrowText(Generate(kLending, MediaFlagsDefault | kMediaFlagExport));
    // The rest of the book, as far as the links lead: each page that a page links to.
    std::vector<std::uint32_t> pending;
    std::set<std::uint32_t> exported = {kLending};
    const auto follow = [&](const std::string& in_Page) {
        for (const std::string& target : ExportedTargets(in_Page)) {
            if (target.size() == 13 && target.ends_with(".htm")) {
                const auto lID = static_cast<std::uint32_t>(std::stoul(target.substr(0, 9)));
                if (exported.insert(lID).second) {
                    pending.push_back(lID);
                }
            }
        }
    };
    follow(page);
    while (!pending.empty()) {
        const std::uint32_t lID = pending.back();
        pending.pop_back();
        std::unique_ptr<KrdQLMediaDO> pObject = Object(lID);
        pObject->SetMediaFlags(MediaFlagsDefault | kMediaFlagExport);
        wstring result;
        if (pObject->GeneratePage(WinPath(PageFolder()), result, 0, false, nullptr)) {
            follow(ReadFile(HostPathOf(result)));
        } else {
            ADD_FAILURE() << "no page for " << lID;
        }
    }
    const std::filesystem::path moved = m_Root / "Moved Pages";
    std::filesystem::rename(PageFolder(), moved);

    std::size_t lPages = 0;
    std::size_t lTargets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(moved)) {
        if (entry.path().extension() != ".htm") {
            continue;
        }
        ++lPages;
        const std::string text = ReadFile(entry.path());
        for (const std::string& target : ExportedTargets(text)) {
            SCOPED_TRACE(entry.path().filename().string() + ": " + target);
            EXPECT_FALSE(target.starts_with("file:")) << "outside the folder";
            EXPECT_TRUE(std::filesystem::is_regular_file(moved / target));
            ++lTargets;
        }
    }
    // The article itself: the background, the child list's ten icons, the embedded picture
    // and the embedded object's page icon; the links to its ten children, to the embedded
    // object's page, to two articles and to the copyright page.
    std::size_t lPictures = 0;
    for (const std::string& target : ExportedTargets(page)) {
        lPictures += target.starts_with("./") ? 1 : 0;
    }
    EXPECT_EQ(13u, lPictures) << page;
    EXPECT_EQ(13u + 14u, ExportedTargets(page).size()) << page;
    EXPECT_NE(std::string::npos, page.find("\"000000020.htm#000000021\"")) << page;
    // The article, its ten children and the two articles it links to.
    EXPECT_EQ(13u, lPages);
    EXPECT_LT(ExportedTargets(page).size(), lTargets);
    EXPECT_TRUE(std::filesystem::is_regular_file(moved / "images" / "04.gif"));
    EXPECT_NE(std::string::npos, page.find(".jpg\"")) << page;
}

// A reader's page and its speech page name each file by the URL a browser here opens: every
// "file:" target, its escapes decoded, is the file on disk.
TEST_F(ArticlePagesTest, AReaderPagesFilesAreFoundByTheirURLs) {
    const std::filesystem::path icons = m_Root / "Program" / "Data" / "Icons";
    for (const char* pIcon : {"04", "05", "65", "media"}) {
        std::ofstream(icons / pIcon, std::ios::binary) << "icon " << pIcon;
    }
    const std::filesystem::path background = HostPathOf(Book()->GetBackgroundFile());
    std::filesystem::create_directories(background.parent_path());
    std::ofstream(background, std::ios::binary) << "background";
    const auto decoded = [](const std::string& in_Url) {
        std::string path;
        for (std::size_t i = std::string("file://").size(); i < in_Url.size(); ++i) {
            if (in_Url[i] == '%' && i + 2 < in_Url.size()) {
                path += static_cast<char>(std::stoi(in_Url.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                path += in_Url[i];
            }
        }
        return path;
    };
    for (const MediaFlags lFlags : {MediaFlagsDefault, kMediaFlagsSpeechPage}) {
        SCOPED_TRACE(lFlags);
        const std::string page = NarrowText(Generate(kLending, lFlags));
        std::size_t lFiles = 0;
        for (const std::string& target : ExportedTargets(page)) {
            if (target.ends_with(".htm")) {
                continue;
            }
            SCOPED_TRACE(target);
            ASSERT_TRUE(target.starts_with("file:///")) << page;
            EXPECT_TRUE(std::filesystem::is_regular_file(decoded(target)));
            ++lFiles;
        }
        // The background; on the reader's page also the icons and the embedded picture.
        EXPECT_EQ(lFlags == MediaFlagsDefault ? 13u : 1u, lFiles) << page;
    }
}

// The plain-text kind holds the title as the text it is.
TEST_F(ArticlePagesTest, ThePlainTextKindMatchesItsGoldenFile) {
    const wstring text = Generate(kLending, kMediaFlagsPlainText);
    ExpectGolden("article_plain_text", text, std::nullopt, false);
    EXPECT_NE(wstring::npos, text.find(WidenText(kHostileTitle))) << NarrowText(text);
    for (const char16_t* pTag : {u"<p>", u"<TABLE", u"<a ", u"<!"}) {
        EXPECT_EQ(wstring::npos, text.find(pTag)) << NarrowText(text);
    }
}

// With "SubArticles" on and a merging level of 2, "Stack rules" (level 3) is shown in the
// page of "Stacks" (level 2), at its anchor, with its own heading.
TEST_F(ArticlePagesTest, ASubArticleIsShownInItsAncestorsPage) {
    SetSubArticles(true);
    const wstring page = Generate(kStackRules, MediaFlagsDefault);
    ExpectGolden("article_merged", page);
    EXPECT_TRUE(quillora::testing::PageTextIsWellFormed(
        TempPath("article_merged-parsed.htm"), Normalised(page), std::nullopt, false, true));
    const std::string text = Normalised(page);
    const std::size_t lAnchor = text.find("<A NAME= \"000000021\">");
    ASSERT_NE(std::string::npos, lAnchor) << text;
    EXPECT_LT(text.find("The stacks hold"), lAnchor);
    EXPECT_LT(lAnchor, text.find("Only staff enter"));
}

// Each merged article's heading is the link target of its own id; a book whose heading texts
// open no link target gets no end tag after the heading.
TEST_F(ArticlePagesTest, AMergedHeadingNamesItsOwnArticle) {
    SetSubArticles(true);
    std::string text = Normalised(Generate(kStackRules, MediaFlagsDefault));
    EXPECT_NE(std::string::npos, text.find("<A NAME=\"h000000021\"><H2>Stack rules</H2></A>"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("h000000020")) << text;

    WriteBookAttribute(false, u"Before <H2>", u"<P>");
    WriteBookAttribute(false, u"Before <H2-6>", u"<P>");
    Book()->FreeAttributeCache();
    text = Normalised(Generate(kStackRules, MediaFlagsDefault));
    const std::size_t lHeading = text.find("<H2>Stack rules</H2>");
    ASSERT_NE(std::string::npos, lHeading) << text;
    EXPECT_NE("</A>", text.substr(lHeading + 20, 4)) << text;
    std::size_t lStarts = 0;
    std::size_t lEnds = 0;
    for (std::size_t lAt = text.find("<A "); lAt != std::string::npos;
         lAt = text.find("<A ", lAt + 1)) {
        ++lStarts;
    }
    for (std::size_t lAt = text.find("</A>"); lAt != std::string::npos;
         lAt = text.find("</A>", lAt + 1)) {
        ++lEnds;
    }
    EXPECT_EQ(lStarts, lEnds) << text;
}

// The speech page of a sub-article is its ancestor's speech page from the sub-article's
// anchor on.
TEST_F(ArticlePagesTest, ASubArticlesSpeechPageStartsAtItsAnchor) {
    SetSubArticles(true);
    std::unique_ptr<KrdQLMediaDO> pObject = Object(kStackRules);
    pObject->SetMediaFlags(kMediaFlagsSpeechPage);
    wstring link;
    ASSERT_TRUE(pObject->GeneratePage(WinPath(PageFolder()), link, 0, false, nullptr));
    EXPECT_EQ(WinPath(PageFolder() / "speech.htm"), link);
    const std::string page = ReadFile(PageFolder() / "speech.htm");
    EXPECT_EQ(0u, page.find("<A NAME= \"000000021\">")) << page;
    EXPECT_NE(std::string::npos, page.find("Only staff enter")) << page;
    EXPECT_EQ(std::string::npos, page.find("The stacks hold")) << page;
}

// An ancestor's page file is reused, unless the page is asked for as text: then it is made
// again.
TEST_F(ArticlePagesTest, AnAncestorsPageIsReusedUnlessAskedForAsText) {
    SetSubArticles(true);
    const std::filesystem::path old = PageFolder() / "0000000200-00-000001-X1.htm";
    std::ofstream(old) << "<HTML>old</HTML>";
    std::unique_ptr<KrdQLMediaDO> pObject = Object(kStackRules);
    wstring link;
    ASSERT_TRUE(pObject->GeneratePage(WinPath(PageFolder()), link, 0, false, nullptr));
    EXPECT_EQ(WinPath(old) + u"#000000021", link);

    pObject = Object(kStackRules);
    pObject->SetMediaFlags(MediaFlagsDefault | kMediaFlagInlinePage);
    ASSERT_TRUE(pObject->GeneratePage(WinPath(PageFolder()), link, 0, false, nullptr));
    EXPECT_NE(wstring::npos, link.find(u"The stacks hold")) << NarrowText(link);
    EXPECT_NE(wstring::npos, link.find(u"Only staff enter")) << NarrowText(link);
}

// An article with two tables (one of a type), two embedded objects and children of both
// kinds in its list.
TEST_F(ArticlePagesTest, TablesEmbeddedObjectsAndAChildList) {
    WriteArticleText(kShelving,
                     u"<p>Books stand by their marks.<!EMBEDDED=000000013 frame=on></p>\r\n"
                     u"<TABLE><TR><TD>A</TD><TD>Atlases</TD></TR></TABLE>\r\n"
                     u"<p>Oversized books:<!EMBEDDED=000000016 frame=off align=LEFT></p>\r\n"
                     u"<TABLE TYPE=loans><TR><TD>Q</TD><TD>Quartos</TD></TR></TABLE>");
    const wstring page = Generate(kShelving, MediaFlagsDefault);
    ExpectGolden("article_tables_children", page);
    EXPECT_TRUE(
        quillora::testing::PageTextIsWellFormed(TempPath("article_tables_children-parsed.htm"),
                                                Normalised(page), std::nullopt, false, true));
}

// The media page of a picture whose parent carries the title: its link up shows it as text.
TEST_F(ArticlePagesTest, TheParentLinkOfAMediaPageShowsTheTitleAsText) {
    const wstring page = Generate(kSealDetail, MediaFlagsDefault);
    ExpectGolden("media_page_parent_link", page, kHostileTitle);
    ExpectTitleAsText(Normalised(page), 1);
}

}  // namespace
}  // namespace quillora::testing
