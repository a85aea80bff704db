// The hyperlink rewriter: removing and keeping links as tables of cases, and resolving "ql:"
// links through the fixture book's merged pages and page folders.
#include "html/KrdProcessHyperlinks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/WideString.h"
#include "library/KrdBook.h"
#include "library/testsupport/MediaFixtureBook.h"

namespace {

using quillora::testing::MediaFixtureBookTest;

// Keeps only the low byte of each 16-bit unit, so U+00EE becomes the single byte 0xEE, not UTF-8.
// Units above 0xFF would lose their high bits and two different texts could compare equal, so
// pages and expectations here have to stay within U+00FF.
std::string Narrow(const wstring& in_Text) {
    return std::string(in_Text.begin(), in_Text.end());
}

// Runs one page through a rewriter made for this call alone, so nothing carried over from an
// earlier page can show up here; the test of repeated calls drives its own object for that reason.
// With the defaults no link is resolved and no book is consulted.
wstring Rewrite(const char16_t* in_pPage, bool in_bDropExternal, bool in_bDropQl,
                bool in_bResolveQl = false, bool in_bPageFolder = false,
                KrdBook* in_pBook = nullptr) {
    wstring text = in_pPage;
    KrdProcessHyperlinks rewriter;
    rewriter.Process(text, in_bDropExternal, in_bDropQl, in_bResolveQl, in_bPageFolder, in_pBook);
    return text;
}

// One page run without a book and with resolving off, so a link can only be kept or lose its tags.
// The name serves just to identify a failing case.
struct DropCase {
    const char* m_pName;
    const char16_t* m_pPage;
    bool m_bDropExternal;
    bool m_bDropQl;
    const char16_t* m_pExpected;
};

TEST(KrdProcessHyperlinksTest, LinksAreRemovedOrKeptByTheirKind) {
    const DropCase cases[] = {
        {"ql link dropped, its text kept", u"see <a href=ql:000001234>here</a>.", false, true,
         u"see here."},
        {"external link dropped", u"<a href=page.htm>x</a>", true, false, u"x"},
        {"ql link kept when only external links go", u"<a href=ql:12>y</a>", true, false,
         u"<a href=ql:12>y</a>"},
        {"external link kept when only ql links go", u"<a href=\"http://x.org/\">y</a>", false,
         true, u"<a href=\"http://x.org/\">y</a>"},
        {"the scheme in any case", u"<a href=QL:12>y</a>|<A HREF=\"Ql:3\">z</A>", false, true,
         u"y|z"},
        // Single-quoted and unquoted values are HTML's too: a ql link either way.
        {"a single-quoted ql link", u"<a href='ql:3'>y</a>|<a href = 'QL:4' title='a b'>z</a>",
         false, true, u"y|z"},
        {"a single-quoted ql link kept when external links go", u"<a href='ql:3'>y</a>", true,
         false, u"<a href='ql:3'>y</a>"},
        {"a single-quoted external link", u"<a href='x.htm'>y</a>", true, false, u"y"},
        {"anything but ql before the first colon is external",
         u"<a href=qlx:1>a</a><a href=mailto:ql:1>b</a><a href=:1>c</a><a href=q.htm>d</a>", true,
         false, u"abcd"},
        {"neither option copies the page",
         u"<p>a <a href=ql:1>b</a> <!-- c --> <a href=x.htm>d</a> caf\u00e9", false, false,
         u"<p>a <a href=ql:1>b</a> <!-- c --> <a href=x.htm>d</a> caf\u00e9"},
        {"an anchor is never changed", u"<a name=top></a><a href=\"\">e</a>", true, true,
         u"<a name=top></a><a href=\"\">e</a>"},
        {"other tags and attributes stay",
         u"<b class=x>1</b><img src=ql:2><a title=t href=ql:3 target=_top>3</a>", false, true,
         u"<b class=x>1</b><img src=ql:2>3"},
        {"links inside comments are text", u"<!-- <a href=ql:1>x</a> -->", true, true,
         u"<!-- <a href=ql:1>x</a> -->"},
        {"a link left open loses its start tag", u"<a href=ql:1>x", false, true, u"x"},
        // Each end tag follows its own start tag, also when the links nest.
        {"inner link kept inside a dropped one", u"<a href=http://x>1<a href=ql:2>2</a>3</a>4",
         true, false, u"1<a href=ql:2>2</a>34"},
        {"inner link dropped inside a kept one", u"<a href=http://x>1<a href=ql:2>2</a>3</a>4",
         false, true, u"<a href=http://x>123</a>4"},
        {"a stray end tag stays text", u"x</a><a href=ql:1>y</a>", false, true, u"x</a>y"},
    };
    for (const DropCase& test : cases) {
        EXPECT_EQ(Narrow(test.m_pExpected),
                  Narrow(Rewrite(test.m_pPage, test.m_bDropExternal, test.m_bDropQl)))
            << test.m_pName;
    }
}

// With a null book OnStartTag reaches neither the drop nor the resolve branch, so the tag is
// copied as it stands. In the second check the drop option is tested first, so the missing book
// never matters.
TEST(KrdProcessHyperlinksTest, ResolvingWithoutABookKeepsTheLinksAndDroppingWins) {
    EXPECT_EQ("<a href=ql:1>x</a>", Narrow(Rewrite(u"<a href=ql:1>x</a>", false, false, true)));
    EXPECT_EQ("x", Narrow(Rewrite(u"<a href=ql:1>x</a>", false, true, true)));
}

TEST(KrdProcessHyperlinksTest, EachCallStartsAfresh) {
    KrdProcessHyperlinks rewriter;
    // The second link is never closed, so its "dropped" entry is still on the stack when the text
    // ends.
    wstring first = u"<a href=ql:1>one</a><a href=ql:9>open";
    rewriter.Process(first, false, true, false, false, nullptr);
    EXPECT_EQ("oneopen", Narrow(first));
    // Starts with a stray end tag on purpose: an entry left from the first page would be popped
    // here and "</a>" would vanish. Leftover output would show as "oneopen" in front.
    wstring second = u"two</a><a href=x.htm>2</a>";
    rewriter.Process(second, false, true, false, false, nullptr);
    EXPECT_EQ("two</a><a href=x.htm>2</a>", Narrow(second));
}

// The fixture book's tree: 1 the title (tree level 1); 2, 3 and 4 under it (level 2); 5 to 7
// under 2 (5 and 7 placed on their own, 6 embedded), 8 and 9 under 3, 10 to 12 under 4
// (level 3). At merging level 2 the objects of level 3 are shown in their parent's page,
// except those placed on their own; at level 3 nothing is merged.
class ProcessHyperlinksBookTest : public MediaFixtureBookTest {
protected:
    // Called again on the same book for each case, so the attribute cache is emptied after the
    // write; a template cached for the previous case could otherwise be used again.
    void UseTemplate(const wstring& in_Template, std::uint16_t in_wMergingLevel) {
        WriteBookAttribute(false, u"Hyperlink attributes", in_Template);
        Book()->FreeAttributeCache();
        Book()->SetCachedMergingLevel(in_wMergingLevel);
    }
};

struct ResolveCase {
    const char* m_pName;
    const char16_t* m_pTemplate;
    bool m_bPageFolder;
    const char16_t* m_pPage;
    const char16_t* m_pExpected;
};

// For "ql:000000006" at merging level 2 the book answers page 2, so the file name is the
// nine-digit page id, ".htm", "#" and the link's digits as written. When the book answers 0, as
// for 99, those digits themselves become the file name, without padding: "ql:2" gives "2.htm". The
// path tokens add no separator of their own, so a template supplies the slash where the path ends
// in a folder name.
TEST_F(ProcessHyperlinksBookTest, QlLinksBecomeLinksToTheirPageFiles) {
    const ResolveCase cases[] = {
        {"an object with its own page", u"**FileName**", false, u"<a href=ql:000000002>x</a>",
         u"<a href=000000002.htm>x</a>"},
        {"an object shown in its parent's page", u"**FileName**", false,
         u"<a href=ql:000000006>x</a>", u"<a href=000000002.htm#000000006>x</a>"},
        {"the anchor is the link's own id text", u"**FileName**", false, u"<a href=QL:8>x</a>",
         u"<a href=000000003.htm#8>x</a>"},
        {"an object placed on its own keeps its page", u"**FileName**", false,
         u"<a href=ql:000000005>x</a>", u"<a href=000000005.htm>x</a>"},
        {"an id the tree lacks", u"**FileName**", false, u"<a href=ql:99>x</a>",
         u"<a href=99.htm>x</a>"},
        {"the relative path reaches the target page's folder", u"**RelativePath**/**FileName**",
         true, u"<a href=\"ql:000000006\">x</a>",
         u"<a href=\"../../000000a/000000002.htm#000000006\">x</a>"},
        {"the relative path without the folder", u"**RelativePath****FileName**", false,
         u"<a href=ql:000000010>x</a>", u"<a href=../000000004.htm#000000010>x</a>"},
        {"the full path without the folder is empty", u"[**FullPath**]", false,
         u"<a href=ql:2>x</a>", u"<a href=[]>x</a>"},
        {"each token once", u"**FileName**|**FileName**", false, u"<a href=ql:2>x</a>",
         u"<a href=2.htm|**FileName**>x</a>"},
        {"a template with blanks is quoted", u"go **FileName**", false,
         u"<a class=c href=ql:2 target=t>x</a>", u"<a class=c href=\"go 2.htm\" target=t>x</a>"},
        {"a single-quoted ql link is resolved", u"**FileName**", false,
         u"<a href='ql:000000002'>x</a>", u"<a href='000000002.htm'>x</a>"},
        {"external links and anchors stay", u"**FileName**", false,
         u"<a href=x.htm>1</a><a name=ql:2>2</a>", u"<a href=x.htm>1</a><a name=ql:2>2</a>"},
    };
    for (const ResolveCase& test : cases) {
        UseTemplate(test.m_pTemplate, 2);
        EXPECT_EQ(Narrow(test.m_pExpected),
                  Narrow(Rewrite(test.m_pPage, false, false, true, test.m_bPageFolder, Book())))
            << test.m_pName;
    }
}

TEST_F(ProcessHyperlinksBookTest, AWholePageIsRewrittenInOnePass) {
    UseTemplate(u"**FileName**", 2);
    const wstring page =
        u"<HTML><BODY><h1>T\u00eete</h1><p>See <a href=ql:000000006>the card</a>, "
        u"<a href=\"http://example.org/\">the site</a> and <a href=ql:000000003>shelving</a>."
        u"<a name=end></a></BODY></HTML>";
    const wstring resolved = Rewrite(page.c_str(), true, false, true, false, Book());
    // The escape "\xee" ends only because "t" is not a hexadecimal digit; a following letter from
    // a to f would be read as part of it.
    EXPECT_EQ(
        "<HTML><BODY><h1>T\xeete</h1><p>See <a href=000000002.htm#000000006>the card</a>, "
        "the site and <a href=000000003.htm>shelving</a>.<a name=end></a></BODY></HTML>",
        Narrow(resolved));
    // At a merging level that merges nothing every object has its own page.
    UseTemplate(u"**FileName**", 3);
    // The same link led to "000000002.htm#000000006" at level 2; with no merged page the anchor
    // disappears and the object's own id names the file.
    EXPECT_EQ("<a href=000000006.htm>x</a>",
              Narrow(Rewrite(u"<a href=ql:000000006>x</a>", false, false, true, false, Book())));
}

}  // namespace
