/*
 * Tests how a style is rewritten and which styles are accepted, using Google Test. Two tables run
 * short styles through the rewrite and through both checks, and the trace names the style that
 * fails. A generated style a little over ten question intervals long shows how often the rewrite
 * asks its caller and where a refusal stops it.
 */
#include "html/KrdFreezeStyle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The localiser of the tests: "a.gif" is saved as "Image1.gif", nothing else is.
std::string Localise(std::string_view in_Url) {
    // The match is exact, so it succeeds only when the address arrives without its quotes and
    // surrounding blanks.
    return in_Url == "a.gif" ? "Image1.gif" : "";
}

std::string Rewritten(std::string_view in_Css) {
    std::string out;
    // With an empty continue function the rewrite never asks, so it has no reason to return false.
    EXPECT_TRUE(RewriteFrozenStyle(in_Css, Localise, {}, out));
    return out;
}

TEST(KrdFreezeStyleTest, RewritesEachAddressAndLeavesOutImports) {
    struct Case {
        const char* m_pCss;
        const char* m_pRewritten;
    };
    // In the third style the blank between the two imports survives, because each rule is cut just
    // past its semicolon.
    const Case cases[] = {
        {"p { background: url(a.gif) #fff; color: rgb(0,128,0) }",
         "p { background: url(Image1.gif) #fff; color: rgb(0,128,0) }"},
        {"b{background:URL( 'a.gif' )}i{background:url(\"b.gif\")}",
         "b{background:url(Image1.gif)}i{background:none}"},
        {"@import url(x.css); @IMPORT 'y.css';p{}", " p{}"},
        {"@import \"a;b.css\" screen;p{}", "p{}"},
        {"url(a)@url(a)@", "none@none@"},
        {"p{width:calc(100% - 2em)}", "p{width:calc(100% - 2em)}"},
        // An address that never ends stays as it is, for the check to refuse.
        {"p{background:url(a.gif", "p{background:url(a.gif"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pCss);
        EXPECT_EQ(Rewritten(test.m_pCss), test.m_pRewritten);
    }
}

// A long style asks its caller as it goes, every so many bytes; told to stop, it stops at
// once: the addresses after that point are never handed out.
TEST(KrdFreezeStyleTest, AStopIsHonouredWithinTheRewrite) {
    std::string css;
    while (css.size() < 10 * kStyleContinueEvery) {
        css += "url(a)@";
    }
    // One repeat is 7 bytes, so the division is exact: 93623 repeats in 655361 bytes.
    const std::size_t lAddresses = css.size() / 7;
    std::size_t lLocalised = 0;
    auto count = [&lLocalised](std::string_view) {
        ++lLocalised;
        return std::string();
    };
    std::size_t lAsked = 0;
    std::string out;
    ASSERT_TRUE(RewriteFrozenStyle(
        css, count,
        [&lAsked, &css](std::uint64_t in_lDone, std::uint64_t in_lAll) {
            EXPECT_EQ(in_lAll, css.size());
            EXPECT_LT(in_lDone, in_lAll);
            ++lAsked;
            return true;
        },
        out));
    EXPECT_EQ(lLocalised, lAddresses);
    // (Asked when it reaches a point past each stretch, between two addresses.)
    EXPECT_GE(lAsked, css.size() / kStyleContinueEvery - 1);
    // The next question is due one interval after the last was really asked: the first two fall at
    // bytes 65540 and 131081. This drift pushes a tenth past the end, leaving 9.
    EXPECT_LE(lAsked, css.size() / kStyleContinueEvery);

    lLocalised = lAsked = 0;
    EXPECT_FALSE(RewriteFrozenStyle(
        css, count, [&lAsked](std::uint64_t, std::uint64_t) { return ++lAsked < 2; }, out));
    EXPECT_EQ(lAsked, 2u);
    // The refusal at byte 131081 follows 18726 addresses, exactly the upper limit of 18724 + 2.
    EXPECT_LE(lLocalised, 2 * kStyleContinueEvery / 7 + 2);
    EXPECT_GE(lLocalised, 2 * kStyleContinueEvery / 7 - 2);
}

TEST(KrdFreezeStyleTest, KeepsOnlyWhatCanNeitherFetchNorRun) {
    auto isSaved = [](std::string_view in_Name) { return in_Name == "Image1.gif"; };
    struct Case {
        const char* m_pCss;
        bool m_bSafe;
        bool m_bRunsScript;
    };
    // The flags differ for imports, "image-set" and markup ends, which are refused without
    // counting as script. The "behavior" style is refused although its picture is saved.
    const Case cases[] = {
        {"p{background:url(\"Image1.gif\") rgb(0,128,0);width:calc(10% + 1px)}", true, false},
        {"p{background:url( Image1.gif )}", true, false},
        {"p{background:url(Image2.gif)}", false, false},
        {"p{background:url(\"Image1.gif\" url(x.gif))}", false, false},
        {"p{background:url(Image1.gif}", false, false},
        {"p{width:expression(alert(1))}", false, true},
        {"p{behavior:url(Image1.gif)}", false, true},
        {"p{-moz-binding:url(Image1.gif)}", false, true},
        {"p{background:u\\72l(x.gif)}", false, true},
        {"p{background:url(JavaScript:alert(1))}", false, true},
        {"@import 'x.css';", false, false},
        {"p{background:image-set('x.gif' 1x)}", false, false},
        {"p{}</style><script>", false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pCss);
        EXPECT_EQ(IsSafeFrozenStyle(test.m_pCss, isSaved), test.m_bSafe);
        EXPECT_EQ(CanFrozenStyleRunScript(test.m_pCss), test.m_bRunsScript);
    }
}

}  // namespace
