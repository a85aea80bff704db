/*
 * Checks the text operations with tables of inputs and exact expected outputs. URL outputs and
 * marker lists start with old content, so a result that is only partly overwritten, or a list that
 * is cleared, shows up. The host URL cases work on a real folder and file, and the extension test
 * changes process-wide state and puts it back before it ends.
 */
#include "html/KruHTMLUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "platform/fs/PathMap.h"
#include "testsupport/TestEnvironment.h"

TEST(KruHTMLUtils, MakeURL) {
    // The second row shows that the drive colon stays without the pipe flag. "D:" is the shortest
    // path whose colon is replaced, and ".htm" counts as relative because of its first character
    // alone.
    const struct {
        wstring_view path;
        bool bPipe;
        wstring_view expected;
    } kCases[] = {
        {u"C:\\Books\\a.htm", true, u"file:///C|/Books/a.htm"},
        {u"C:\\Books\\a.htm", false, u"file:///C:/Books/a.htm"},
        {u"..\\pics\\b.gif", true, u"../pics/b.gif"},
        {u".htm", true, u".htm"},
        {u"D:", true, u"file:///D|"},
        {u"D", true, u"file:///D"},
        {u"\\\\server\\share\\x.htm", true, u"file://///server/share/x.htm"},
        {u"see http://host\\a", true, u"see http://host\\a"},  // kept as it is
        {u"file://C:\\x", true, u"file://C:\\x"},
        {u"HTTP://host\\a", false, u"file:///HTTP://host/a"},  // the test is exact
        {u"", true, u""},
    };
    for (const auto& c : kCases) {
        wstring url = u"old";
        KruHTMLUtils::MakeURL(url, c.path, c.bPipe);
        EXPECT_EQ(url, c.expected) << NarrowText(c.path);
    }
}

using KruHTMLUtilsHostURL = quillora::testing::FileTest;

TEST_F(KruHTMLUtilsHostURL, PathsBecomeURLsTheHostOpens) {
    // A picture on disk as "Pics/Shelf.GIF"; the page names it in another letter case.
    std::filesystem::create_directories(m_Temp.Path() / "Pics");
    // The file must exist, because the expected "Pics/Shelf.GIF" spelling comes from the disk and
    // not from the page's "pics\shelf.gif".
    quillora::testing::WriteFileBytes(m_Temp.Path() / "Pics" / "Shelf.GIF", "GIF89a");
    const plat::Result<std::string> folder = plat::fs::ToWindowsPath(m_Temp.Path().string());
    ASSERT_TRUE(folder) << folder.Message();
    // An absolute path brings the third slash itself, so the prefix has only two.
    const std::string hostUrl = "file://" + m_Temp.Path().string();
    const struct {
        wstring path;
        std::string expected;
    } kCases[] = {
        {u"Z:\\books\\x.gif", "file:///books/x.gif"},
        {u"z:/books/x.gif", "file:///books/x.gif"},
        {WidenText(*folder) + u"\\pics\\shelf.gif", hostUrl + "/Pics/Shelf.GIF"},
        {WidenText(*folder) + u"\\Pics\\", hostUrl + "/Pics/"},
        {u".\\0001-X.jpg", "./0001-X.jpg"},  // relative: kept
        {u"**icon**", "file:///**icon**"},   // no path: as MakeURL
        {u"Q:\\x.gif", "file:///Q|/x.gif"},  // a drive the map lacks
        {u"http://host/a.gif", "http://host/a.gif"},
        {u"", ""},
    };
    for (const auto& c : kCases) {
        wstring url = u"old";
        KruHTMLUtils::MakeHostURL(url, c.path);
        EXPECT_EQ(NarrowText(url), c.expected) << NarrowText(c.path);
    }
}

TEST(KruHTMLUtils, GetMarkerList) {
    const struct {
        wstring_view page;
        std::string name;
        bool bFound;
        std::vector<wstring> expected;
    } kCases[] = {
        {u"x<!files=a.gif;;b.gif>y", "FILES", true, {u"a.gif", u"b.gif"}},
        {u"<!FILES=a>", "FILES", false, {}},  // the marker must be written in lower case
        {u"<!files=", "files", false, {}},    // not closed
        {u"<!files=>", "files", true, {}},
        {u"<!files=;a;>", "files", true, {u"a"}},
        {u"<!files=a;b><!files=c>", "files", true, {u"a", u"b"}},  // the first marker
        {u"<!filesx=a>", "files", false, {}},
        {u"<!files=a b;c>", "files", true, {u"a b", u"c"}},
    };
    for (const auto& c : kCases) {
        // The entry already in the list must survive each case, which shows that pieces are
        // appended and that a failed read adds nothing.
        std::vector<wstring> list = {u"kept"};
        EXPECT_EQ(KruHTMLUtils::GetMarkerList(list, c.page, c.name), c.bFound)
            << NarrowText(c.page);
        std::vector<wstring> expected = {u"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(list, expected) << NarrowText(c.page);
    }
}

TEST(KruHTMLUtils, CleanFileNameAndReplaceWithUnderscore) {
    wstring name = u"a b/(c):d?.htm";
    KruHTMLUtils::CleanFileName(name);
    EXPECT_EQ(name, u"a_b__c__d_.htm");
    // Eight unsafe characters stand before the "x" and give eight underscores; the accented letter
    // is not in the table and stays.
    name = u"\\[]{}\"'*x\xE9";
    KruHTMLUtils::CleanFileName(name);
    EXPECT_EQ(name, u"________x\xE9");

    // Replacing "_" by "_" ends: the search goes on after each replacement.
    const struct {
        // In "a--b---c" the search for "--" takes the first two of the three later dashes and
        // leaves the third, giving "a_b_-c".
        wstring_view text;
        wstring_view find;
        wstring_view expected;
    } kCases[] = {
        {u"a_b__c", u"_", u"a_b__c"}, {u"a--b---c", u"--", u"a_b_-c"}, {u"abab", u"ab", u"__"},
        {u"abc", u"", u"abc"},        {u"a__b", u"__", u"a_b"},
    };
    for (const auto& c : kCases) {
        wstring text(c.text);
        KruHTMLUtils::ReplaceWithUnderscore(text, c.find);
        EXPECT_EQ(text, c.expected) << NarrowText(c.text);
    }
}

TEST(KruHTMLUtils, ExtensionsPagesAndPageBreaks) {
    const KruHTMLUtils utils;
    // This expects the default, so it depends on no earlier code in the process having left
    // another extension set.
    EXPECT_EQ(utils.GetHtmExtension(), u".htm");
    wstring page = u"a";
    KruHTMLUtils::AppendHtmExtension(page);
    KruHTMLUtils::AppendHtmlExtension(page);
    EXPECT_EQ(page, u"a.htm.html");

    KruHTMLUtils::SetHtmExtension(u".html");
    EXPECT_EQ(KruHTMLUtils::GetHtmExtension(), u".html");
    page = u"b";
    KruHTMLUtils::AppendHtmExtension(page);
    EXPECT_EQ(page, u"b.html");
    // Put the default back for tests that run later in the same process. The checks above use
    // EXPECT, which does not stop the test on failure, so this line is still reached after a
    // mismatch.
    KruHTMLUtils::SetHtmExtension(u".htm");

    // The text supplies its own "<BODY>", which the closing tag added by WrapPage then matches.
    page = u"<BODY>x";
    KruHTMLUtils::WrapPage(page);
    EXPECT_EQ(page, u"<HTML><BODY>x</BODY></HTML>");

    wstring out = u"old";
    EXPECT_EQ(KruHTMLUtils::GetPageBreak(out), u"\r\n<DIV CLASS=\"page\"></DIV>\r\n");
    EXPECT_EQ(KruHTMLUtils::GetPageBreakStyle(out),
              u"\r\n<STYLE>\r\n     DIV.page { page-break-before: always } \r\n</STYLE>\r\n");
}
