// Stripping the page's "<!" constructs and turning highlight spans back into their stored form.
#include "pages/KrdPageTextCleanup.h"

#include <gtest/gtest.h>

#include "foundation/KruText.h"

namespace {

TEST(PageTextCleanupTest, BangConstructsAreStrippedAndCommentsEndAtTheirClose) {
    const struct {
        const char16_t* m_pText;
        const char16_t* m_pStripped;
    } cases[] = {
        {u"a<!**HOSAFA**>b<!**SOF_HOSAFA**>c", u"abc"},
        {u"<!p1><p>x<!p2><p>y", u"<p>x<p>y"},
        {u"a<!-- note -->b", u"ab"},
        // A ">" inside a comment does not end it.
        {u"a<!-- a > b -->c", u"ac"},
        {u"a<!-->b<!--->c", u"abc"},
        // A server-side directive stays; what follows it is still stripped.
        {u"<!--#include virtual=\"x.htm\" --><!**tasrit**>z",
         u"<!--#include virtual=\"x.htm\" -->z"},
        {u"<!DOCTYPE html><p>", u"<p>"},
        // The search goes on behind a removed construct: the pieces on its sides do not join.
        {u"<<!x>!y>", u"<!y>"},
        // A construct without an end stops the pass; the rest stays as it is.
        {u"<!a>b<!-- open > c <!d>", u"b<!-- open > c <!d>"},
        {u"a<!b", u"a<!b"},
        {u"no constructs < ! >", u"no constructs < ! >"},
        {u"", u""},
    };
    for (const auto& test : cases) {
        wstring text = test.m_pText;
        EXPECT_FALSE(StripBangTags(text));
        EXPECT_EQ(NarrowText(test.m_pStripped), NarrowText(text)) << NarrowText(test.m_pText);
    }
}

TEST(PageTextCleanupTest, HighlightSpansBecomeTheStoredMarkup) {
    const struct {
        const char16_t* m_pText;
        const char16_t* m_pMarkup;
    } cases[] = {
        {u"a<SPAN CLASS=\"XXXQlUserXXX\" STYLE=\"background-color:#FFFF00\"><HIGH>word"
         u"</HIGH></SPAN>b",
         u"a**START HIGH COLOR=#FFFF00**word**END HIGH**b"},
        {u"<SPAN CLASS=\"XXXQlUserXXX\" STYLE=\"background-color:red\"><HIGH>1</HIGH></SPAN>"
         u"<SPAN CLASS=\"XXXQlUserXXX\" STYLE=\"background-color:blue\"><HIGH>2</HIGH></SPAN>",
         u"**START HIGH COLOR=red**1**END HIGH****START HIGH COLOR=blue**2**END HIGH**"},
        {u"<p>no highlights <SPAN CLASS=x>here</SPAN>",
         u"<p>no highlights <SPAN CLASS=x>here</SPAN>"},
        // Each piece is replaced wherever it occurs, also outside a span.
        {u"<A HREF=\"x\"><HIGH>", u"<A HREF=\"x**"},
        // The comparison is exact.
        {u"<span class=\"XXXQlUserXXX\" style=\"background-color:red\">",
         u"<span class=\"XXXQlUserXXX\" style=\"background-color:red\">"},
    };
    for (const auto& test : cases) {
        wstring text = test.m_pText;
        EXPECT_TRUE(ConvertHighlightSpansToMarkup(text));
        EXPECT_EQ(NarrowText(test.m_pMarkup), NarrowText(text)) << NarrowText(test.m_pText);
    }
}

}  // namespace
