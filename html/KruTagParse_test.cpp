#include "html/KruTagParse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One expected scan. Fields not named in a case are not checked: the name and attribute area
// are compared as texts, so a case reads like the tag it describes.
struct TagCase {
    std::string in;
    std::uint32_t lFrom = 0;
    bool bFound = false;
    std::string text = {};  // the whole tag
    std::string name = {};
    std::string attributes = {};  // the attribute area
    bool bCutShort = false;
    bool bEndTag = false;
    bool bSelfClosing = false;
    bool bDeclaration = false;
    bool bJoined = false;
};

std::string Area(const KruTagParse& in_Tag) {
    return std::string(
        in_Tag.GetScannedText().substr(in_Tag.GetAttributesStart(), in_Tag.GetAttributesLength()));
}

void ExpectTag(const TagCase& in_Case) {
    SCOPED_TRACE("input: " + in_Case.in);
    const KruTagParse tag(in_Case.in, in_Case.lFrom);
    ASSERT_EQ(tag.IsFound(), in_Case.bFound);
    if (!in_Case.bFound) {
        return;
    }
    EXPECT_EQ(tag.GetText(), in_Case.text);
    EXPECT_EQ(tag.GetName(), in_Case.name);
    EXPECT_EQ(Area(tag), in_Case.attributes);
    EXPECT_EQ(tag.IsCutShort(), in_Case.bCutShort);
    EXPECT_EQ(tag.IsEndTag(), in_Case.bEndTag);
    EXPECT_EQ(tag.IsSelfClosing(), in_Case.bSelfClosing);
    EXPECT_EQ(tag.IsDeclaration(), in_Case.bDeclaration);
    EXPECT_EQ(tag.IsNameJoinedToValue(), in_Case.bJoined);
    EXPECT_EQ(tag.GetLength(), tag.GetEnd() - tag.GetStart() + 1);
    EXPECT_EQ(in_Case.in.substr(tag.GetStart(), in_Case.text.size()), in_Case.text);
}

}  // namespace

TEST(KruTagParse, PlainTagsNamesAndAttributeAreas) {
    const TagCase kCases[] = {
        // in, from, found, text, name, attributes, cut, end, self, decl, joined
        {"<p>", 0, true, "<p>", "p", "", false, false, false, false, false},
        {"text<B>more", 0, true, "<B>", "B", "", false, false, false, false, false},
        {"<a href=x.htm target=_top>", 0, true, "<a href=x.htm target=_top>", "a",
         "href=x.htm target=_top", false, false, false, false, false},
        {"<a\t\r\n href=x  >", 0, true, "<a\t\r\n href=x  >", "a", "href=x  ", false, false, false,
         false, false},
        {"</td>", 0, true, "</td>", "td", "", false, true, false, false, false},
        {"< b>", 0, true, "< b>", "", "b", false, false, false, false, false},
        {"<>", 0, true, "<>", "", "", false, false, false, false, false},
        {"</>", 0, true, "</>", "", "", false, true, true, false, false},
        {"<br/>", 0, true, "<br/>", "br", "", false, false, true, false, false},
        {"<br />", 0, true, "<br />", "br", "", false, false, true, false, false},
        {"<img src=a.gif/>", 0, true, "<img src=a.gif/>", "img", "src=a.gif", false, false, true,
         false, false},
        {"<!DOCTYPE html>", 0, true, "<!DOCTYPE html>", "!DOCTYPE", "html", false, false, false,
         true, false},
        {"<!files=a.gif;b.gif>", 0, true, "<!files=a.gif;b.gif>", "!files", "!files=a.gif;b.gif",
         false, false, false, true, true},
        {"<a=1>", 0, true, "<a=1>", "a", "a=1", false, false, false, false, true},
        {"<p><b>", 1, true, "<b>", "b", "", false, false, false, false, false},
        {"<p><b>", 3, true, "<b>", "b", "", false, false, false, false, false},
        {"<%= x %>", 0, true, "<%= x %>", "%", "%= x %", false, false, false, false, true},
    };
    for (const auto& c : kCases) {
        ExpectTag(c);
    }
}

TEST(KruTagParse, QuotesServerBlocksAndCutShortTags) {
    const TagCase kCases[] = {
        // A ">" inside a quoted value does not end the tag; the quote may follow "=" after blanks.
        {"<a href=\"x>y\">z", 0, true, "<a href=\"x>y\">", "a", "href=\"x>y\"", false, false, false,
         false, false},
        {"<a title='x>y'>", 0, true, "<a title='x>y'>", "a", "title='x>y'", false, false, false,
         false, false},
        {"<x =  \"a>b\">", 0, true, "<x =  \"a>b\">", "x", "=  \"a>b\"", false, false, false, false,
         false},
        // A quote not after "=" is ordinary text: the tag ends at the first ">".
        {"<a b\"c>d\">", 0, true, "<a b\"c>", "a", "b\"c", false, false, false, false, false},
        {"<a \"x>\">", 0, true, "<a \"x>", "a", "\"x", false, false, false, false, false},
        // A server block inside a tag is skipped whole, its own ">" included.
        {"<a href=<%= url %>>", 0, true, "<a href=<%= url %>>", "a", "href=<%= url %>", false,
         false, false, false, false},
        // Another "<" breaks the tag off before it.
        {"<b x=1 <i>", 0, true, "<b x=1 ", "b", "x=1", true, false, false, false, false},
        {"<a href=\"x\" <b>", 0, true, "<a href=\"x\" ", "a", "href=\"x\"", true, false, false,
         false, false},
        {"<<x>", 0, true, "<", "", "", true, false, false, false, false},
        // A tag ending in "-->" is broken off before it (comments).
        {"<!-- note -->", 0, true, "<!-- note ", "!--", "note", true, false, false, true, false},
        {"<!-- a - b -->", 0, true, "<!-- a - b ", "!--", "a - b", true, false, false, true, false},
        {"<a -->", 0, true, "<a ", "a", "", true, false, false, false, false},
        // A "-" elsewhere is ordinary.
        {"<a-b c=d-e>", 0, true, "<a-b c=d-e>", "a-b", "c=d-e", false, false, false, false, false},
    };
    for (const auto& c : kCases) {
        ExpectTag(c);
    }
    const KruTagParse comment("<!---->", 0);
    EXPECT_TRUE(comment.IsCutShort());
    EXPECT_EQ(comment.GetText(), "<!--");
}

TEST(KruTagParse, TagsThatCannotBeClosedAreNotFound) {
    const TagCase kCases[] = {
        {"", 0, false},
        {"no tag here", 0, false},
        {"a < b", 0, false},          // no ">"
        {"<a href=\"x>y", 0, false},  // the quote is never closed, although a ">" follows
        {"<a href='x>y", 0, false},
        {"<a href=\"x\">", 5, false},  // no "<" at or after the start
        {"<a href=<% x>", 0, false},   // the server block is never closed
        {"<a href=\"x\"y>", 0, true, "<a href=\"x\"y>", "a", "href=\"x\"y"},
        {"<a b=\">\"", 0, false},  // the closing quote ends the text: no ">" after it
    };
    for (const auto& c : kCases) {
        ExpectTag(c);
    }
    EXPECT_EQ(KruTagParse("no tag", 0).GetStart(), kNoTagPosition);
    EXPECT_EQ(KruTagParse("<p>", 7).GetStart(), kNoTagPosition);  // a start past the end
    const KruTagParse unclosed("ab<c", 0);
    EXPECT_EQ(unclosed.GetStart(), 2u);  // the "<" whose tag could not be closed
    EXPECT_EQ(unclosed.GetText(), "");
    EXPECT_EQ(unclosed.GetName(), "");
}

TEST(KruTagParse, EmptyElements) {
    const struct {
        std::string in;
        bool bEmpty;
    } kCases[] = {
        {"<BR>", true},      {"<img src=x>", true},     {"<Object>", true},   {"<iframe>", true},
        {"<bgsound>", true}, {"<!doctype html>", true}, {"<!-- x -->", true}, {"<p/>", true},
        {"<p>", false},      {"<td>", false},           {"</br>", true},      {"<brx>", false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(KruTagParse(c.in, 0).IsEmptyElement(), c.bEmpty) << c.in;
    }
}

TEST(KruTagParse, WideBorrowedAndCopiedScannersAgree) {
    const std::string narrow = "x<a title=\"caf\xE9 \x92\">y";
    const wstring wide = u"x<a title=\"caf\xE9 \x2019\">y";  // 8217 narrows to 146
    const KruTagParse fromWide(wstring_view(wide), 0);
    const KruTagParse borrowed(kBorrowText, narrow, 0);
    EXPECT_EQ(fromWide.GetText(), "<a title=\"caf\xE9 \x92\">");
    EXPECT_EQ(borrowed.GetText(), fromWide.GetText());

    KruTagFields wideFields;
    ScanTagText(wstring_view(wide), 0, wideFields);
    EXPECT_TRUE(wideFields.m_bFound);
    EXPECT_EQ(wideFields.m_lEnd, borrowed.GetEnd());
    EXPECT_EQ(wideFields.m_lAttributesStart, borrowed.GetAttributesStart());

    // A copy of a scanner that owns its text keeps reading its own copy.
    auto pOriginal = std::make_unique<KruTagParse>(std::string("<p class=a>"), 0);
    KruTagParse copy(*pOriginal);
    pOriginal.reset();
    EXPECT_EQ(copy.GetText(), "<p class=a>");
    copy = KruTagParse(std::string("<b>"), 0);
    EXPECT_EQ(copy.GetName(), "b");

    // Scanning again from a new start.
    KruTagParse walker(std::string("<a><b></c>"), 0);
    std::string names;
    while (walker.IsFound()) {
        names += walker.GetName() + ";";
        walker.ScanFrom(walker.GetEnd() + 1);
    }
    EXPECT_EQ(names, "a;b;c;");
}

namespace {

bool SameFields(const KruTagFields& in_A, const KruTagFields& in_B) {
    return in_A.m_bFound == in_B.m_bFound && in_A.m_lStart == in_B.m_lStart &&
           in_A.m_lEnd == in_B.m_lEnd && in_A.m_lLength == in_B.m_lLength &&
           in_A.m_bCutShort == in_B.m_bCutShort && in_A.m_lNameStart == in_B.m_lNameStart &&
           in_A.m_lNameLength == in_B.m_lNameLength && in_A.m_lContentEnd == in_B.m_lContentEnd &&
           in_A.m_lAttributesStart == in_B.m_lAttributesStart &&
           in_A.m_lAttributesLength == in_B.m_lAttributesLength;
}

}  // namespace

// A memo of where ">" and "%>" lie never changes a scan's result, whatever the order of the
// scans that share it.
TEST(KruTagParse, ScansThroughAMemoGiveTheSameFields) {
    const std::string texts[] = {
        "<a href=\"x>y\">z<b x=1 <i>w</i><!-- c --><a href=<%= u %>>",
        "<<<< a <% b <% c %> > d >",
        "x <a title='>'> <p \"> <!-- -- --> %> <",
        "<a <% <a <% <a <%>",
    };
    for (const std::string& text : texts) {
        const auto lSize = static_cast<std::uint32_t>(text.size());
        KruTagScanMemo forward;
        KruTagScanMemo scrambled;
        for (std::uint32_t i = 0; i <= lSize + 1; ++i) {
            KruTagFields plain, viaForward, viaScrambled;
            ScanTagText(text, i, plain);
            ScanTagText(text, i, viaForward, &forward);
            const std::uint32_t j = (i * 7 + 3) % (lSize + 2);
            ScanTagText(text, j, viaScrambled, &scrambled);
            EXPECT_TRUE(SameFields(plain, viaForward)) << text << " from " << i;
            KruTagFields plainJ;
            ScanTagText(text, j, plainJ);
            EXPECT_TRUE(SameFields(plainJ, viaScrambled)) << text << " from " << j;
        }
    }
}
