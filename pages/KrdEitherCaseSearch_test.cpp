// Searching for a token written all lower or all upper case.
#include "pages/KrdEitherCaseSearch.h"

#include <gtest/gtest.h>

#include "foundation/KruText.h"

namespace {

TEST(EitherCaseSearchTest, FindsTheFirstOfTheLowerAndTheUpperForm) {
    const struct {
        const char16_t* m_pText;
        const char16_t* m_pToken;
        TextPosition m_lFrom;
        TextPosition m_lFound;
    } cases[] = {
        {u"x<table>", u"<TABLE", 0, 1},
        {u"x<TABLE>", u"<table", 0, 1},
        {u"<TABLE><table>", u"<TABLE", 0, 0},
        {u"<TABLE><table>", u"<TABLE", 1, 7},
        {u"<table><TABLE>", u"<Table", 1, 7},
        // Mixed case in the text is not found; a mixed-case token finds both plain forms.
        {u"<Table>", u"<TABLE", 0, kNoPosition},
        {u"a TyPe=x type=y", u"TyPe=", 0, 9},
        {u"<TABLE>", u"<TABLE", 1, kNoPosition},
        {u"<TABLE>", u"<TABLE", 7, kNoPosition},
        {u"<TABLE>", u"<TABLE", kNoPosition, kNoPosition},
        {u"<TAB", u"<TABLE", 0, kNoPosition},
        // A token without letters is found as it is; an empty one where the search starts.
        {u"a>b>", u">", 2, 3},
        {u"abc", u"", 2, 2},
        {u"abc", u"", 3, 3},
        {u"abc", u"", 4, kNoPosition},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.m_lFound, FindEitherCase(test.m_pText, test.m_pToken, test.m_lFrom))
            << NarrowText(test.m_pText) << " / " << NarrowText(test.m_pToken) << " from "
            << test.m_lFrom;
    }
}

TEST(EitherCaseSearchTest, FindsTheLastOfEitherFormBackwards) {
    const struct {
        const char16_t* m_pText;
        const char16_t* m_pToken;
        TextPosition m_lBefore;
        TextPosition m_lFound;
    } cases[] = {
        // Both forms present: the later one.
        {u"</H1>x</h1>y", u"</H1>", kNoPosition, 6},
        {u"</h1>x</H1>y", u"</h1>", kNoPosition, 6},
        {u"</H1>x</h1>y", u"</H1>", 5, 0},
        {u"</H1>x</h1>y", u"</H1>", 6, 6},
        {u"</H1>", u"</H1>", 0, 0},
        {u"x</Hx>", u"</H1>", kNoPosition, kNoPosition},
        {u"</H", u"</H1>", kNoPosition, kNoPosition},
        {u"abc", u"", 1, 1},
        {u"abc", u"", kNoPosition, 3},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.m_lFound, FindLastEitherCase(test.m_pText, test.m_pToken, test.m_lBefore))
            << NarrowText(test.m_pText) << " / " << NarrowText(test.m_pToken) << " before "
            << test.m_lBefore;
    }
}

TEST(EitherCaseSearchTest, TableTagsInEitherCase) {
    const wstring text = u"<p><table><Table></TABLE></Table><TABLE>";
    EXPECT_EQ(3u, FindTableStart(text, 0));
    EXPECT_EQ(33u, FindTableStart(text, 4));
    EXPECT_EQ(17u, FindTableEnd(text, 0));
    EXPECT_EQ(kNoPosition, FindTableEnd(text, 18));
}

}  // namespace
