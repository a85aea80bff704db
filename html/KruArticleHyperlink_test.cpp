#include "html/KruArticleHyperlink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string AsciiText(const wstring& in_Text) {
    return std::string(in_Text.begin(), in_Text.end());
}

struct LinkCase {
    const char16_t* m_pLink;
    int m_lForm;
    const char* m_pArticle;
    const char* m_pISBN;
    const char* m_pTarget;
};

TEST(KruArticleHyperlinkTest, TellsTheFormAndItsParts) {
    const LinkCase cases[] = {
        {u"ql:000123", 2, "000123", "", ""},
        {u"ql:000123;isbn=0-12-345678-9", 3, "000123", "0-12-345678-9", ""},
        {u"ql:000123;target=main", 4, "000123", "", "main"},
        {u"QL:000123;TARGET=main;ISBN=978", 5, "000123", "978", "main"},
        {u"ql:7;isbn=X1;target=Side", 5, "7", "X1", "Side"},
        // Malformed: no article id, or an ISBN or target part left empty.
        {u"ql:;isbn=1", 1, "", "", ""},
        {u"ql:5;target=", 1, "5", "", ""},
        {u"ql:5;isbn=", 1, "5", "", ""},
        {u"ql:5;target=;isbn=3", 1, "5", "", ""},
        {u"isbn=1", 1, "", "", ""},
        {u"", 1, "", "", ""},
        {u"ql:", 1, "", "", ""},
        // Other parts are ignored; the marker need not open the text; the first one counts.
        {u"ql:5;page=2", 2, "5", "", ""},
        {u"see ql:42", 2, "42", "", ""},
        {u"ql:1;isbn=A;isbn=B", 3, "1", "A", ""},
        {u"ql:1;ql:2", 2, "1", "", ""},
    };
    for (const LinkCase& test : cases) {
        SCOPED_TRACE(AsciiText(test.m_pLink));
        KruArticleHyperlink link;
        EXPECT_EQ(link.Parse(test.m_pLink), test.m_lForm);
        EXPECT_EQ(AsciiText(link.GetArticleID()), test.m_pArticle);
        EXPECT_EQ(AsciiText(link.GetISBN()), test.m_pISBN);
        EXPECT_EQ(AsciiText(link.GetTarget()), test.m_pTarget);
    }
}

// A second parse starts from nothing: parts of the first do not linger.
TEST(KruArticleHyperlinkTest, EachParseStartsAfresh) {
    KruArticleHyperlink link;
    ASSERT_EQ(link.Parse(u"ql:9;isbn=1;target=t"), 5);
    EXPECT_EQ(link.Parse(u"ql:8"), 2);
    EXPECT_EQ(AsciiText(link.GetArticleID()), "8");
    EXPECT_EQ(AsciiText(link.GetISBN()), "");
    EXPECT_EQ(AsciiText(link.GetTarget()), "");
}

}  // namespace
