#include "html/KrdFreezeClean.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

namespace {

const std::set<std::string, std::less<>> kPages = {"Frame1.html", "Link1.html"};
const std::set<std::string, std::less<>> kFiles = {"Image1.gif", "Stylesheet1.css"};

KrdFreezeCleanContext Context() {
    KrdFreezeCleanContext context;
    context.m_IsSavedPage = [](std::string_view in_Name) { return kPages.count(in_Name) > 0; };
    context.m_IsSavedFile = [](std::string_view in_Name) { return kFiles.count(in_Name) > 0; };
    return context;
}

std::string Clean(std::string_view in_Html) {
    std::string out;
    EXPECT_TRUE(CleanFrozenPage(in_Html, Context(), out));
    return out;
}

// The text between "<body>" and "</body>" (or of the whole page when it has no body).
std::string Body(const std::string& in_Page) {
    const std::size_t lStart = in_Page.find("<body>");
    const std::size_t lEnd = in_Page.rfind("</body>");
    if (lStart == std::string::npos || lEnd == std::string::npos) {
        return in_Page;
    }
    return in_Page.substr(lStart + 6, lEnd - lStart - 6);
}

TEST(KrdFreezeCleanTest, KeepsOnlyWhatTheAllowListKeeps) {
    struct Case {
        const char* m_pHtml;
        const char* m_pBody;
    };
    const Case cases[] = {
        // Comments end where a browser ends them; the text that follows is text or a tag,
        // as a browser reads it, and written again as such.
        {"<!--><img src=x onerror=alert(1)>-->", "<img>--&gt;"},
        {"<!--a--!><b onclick=x>b</b>", "<b>b</b>"},
        // A tag rebuilt from pieces around a removed one stays text.
        {"<scr<script>x</script>ipt>alert(1)", "xipt&gt;alert(1)"},
        // Form feed and "/" separate attributes.
        {"<details open\fontoggle=alert(1)>d", "<details open=\"\">d</details>"},
        {"<details open/ontoggle=alert(1)>d", "<details open=\"\">d</details>"},
        // Addresses.
        {"<a href=\"&#106;avascript:x\">a</a><a href=\" java\tscript:y\">b</a>",
         "<a>a</a><a>b</a>"},
        {"<a href=mailto:x>m</a><a href=#top>t</a><a href=http://e.org/>h</a>",
         "<a href=\"mailto:x\">m</a><a href=\"#top\">t</a><a href=\"http://e.org/\">h</a>"},
        {"<img src=Image1.gif srcset=\"http://e.org/x.gif 2x\"><img src=http://e.org/y.gif>",
         "<img src=\"Image1.gif\"><img>"},
        {"<iframe src=Frame1.html srcdoc=\"<script>x</script>\">t</iframe>",
         "<iframe src=\"Frame1.html\"></iframe>"},
        {"<iframe src=Image1.gif></iframe><frameset><frame src=http://e.org/></frameset>",
         "<iframe></iframe>"},
        {"<object data=\"data:text/html,<script>x</script>\">o</object><embed src=x>"
         "<applet code=x>a</applet>e",
         "e"},
        {"<button formaction=http://e.org/>b</button><form action=http://e.org/ method=post>",
         "<button>b</button><form method=\"post\"></form>"},
        {"<svg><image href=http://e.org/x.gif /></svg><math><mi>m</mi></math>s", "s"},
        // Style: only addresses of saved files, nothing else that fetches or runs.
        {"<p style=\"background:url(Image1.gif)\">a</p><p "
         "style=\"background:url(http://e.org/)\">b</p>"
         "<p style=\"color:red;x:expression(alert(1))\">c</p><p "
         "style=\"b\\61ckground:url(x)\">d</p>",
         "<p style=\"background:url(Image1.gif)\">a</p><p>b</p><p>c</p><p>d</p>"},
        // Mutation through elements read one way here and another way elsewhere.
        {"<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">n</p></noscript>",
         "<p title=\"&lt;/noscript&gt;&lt;img src=x onerror=alert(1)&gt;\">n</p>"},
        {"<template><img src=x onerror=alert(1)></template>t", "t"},
        {"<svg><style><img src=x onerror=alert(1)></style></svg>", "<img>"},
        {"<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>", ""},
        {"<xmp><img src=x onerror=alert(1)></xmp>", "&lt;img src=x onerror=alert(1)&gt;"},
        // Attribute quoting tricks.
        {"<p title='a\"b' class=`c`>p</p>", "<p title=\"a&quot;b\" class=\"`c`\">p</p>"},
        {"<p title=\"a\" \"onclick=alert(1)\">p</p>", "<p title=\"a\">p</p>"},
        {"<div title=\"&quot;><img src=x onerror=alert(1)>\">d</div>",
         "<div title=\"&quot;&gt;&lt;img src=x onerror=alert(1)&gt;\">d</div>"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pHtml);
        EXPECT_EQ(Body(Clean(test.m_pHtml)), test.m_pBody);
    }
}

// The head: the policy first, then the charset; metas, links and style blocks of the page
// only as far as they stay inside the folder.
TEST(KrdFreezeCleanTest, WritesThePolicyFirstAndCleansTheHead) {
    const std::string page = Clean(
        "<!DOCTYPE html><html lang=en><head><meta charset=iso-2022-jp><title>T&amp;</title>"
        "<meta http-equiv=refresh content=\"5;URL=Link1.html\">"
        "<meta http-equiv=refresh content=\"0;url=javascript:alert(1)\">"
        "<meta http-equiv=set-cookie content=a=b><meta name=keywords content=k>"
        "<link rel=stylesheet href=Stylesheet1.css><link rel=\"stylesheet \" "
        "href=http://e.org/s.css>"
        "<link rel=icon href=favicon.ico><base href=http://e.org/>"
        "<style>p{color:red}</style><style>@import 'http://e.org/s.css';</style></head>"
        "<body onload=alert(1)>x</body></html>");
    EXPECT_EQ(page, std::string("<!DOCTYPE html><html lang=\"en\"><head>") +
                        "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                        kFreezeContentPolicy +
                        "\"><meta charset=\"utf-8\"><title>T&amp;</title>"
                        "<meta http-equiv=\"refresh\" content=\"5;URL=Link1.html\">"
                        "<meta name=\"keywords\" content=\"k\">"
                        "<link rel=\"stylesheet\" href=\"Stylesheet1.css\">"
                        "<link rel=\"icon\" href=\"favicon.ico\">"
                        "<style>p{color:red}</style><style></style></head><body>x</body></html>");
}

// A cleaning can be stopped; what was written up to then is clean.
TEST(KrdFreezeCleanTest, StopsWhenAsked) {
    std::string html;
    for (int i = 0; i < 20000; ++i) {
        html += "<p onclick=x>p</p>";
    }
    KrdFreezeCleanContext context = Context();
    // Stopped in the walk, the second time it asks (the parse asks with 0 nodes done).
    int lAsked = 0;
    context.m_Continue = [&lAsked](std::uint64_t in_lDone, std::uint64_t) {
        return in_lDone == 0 || ++lAsked < 2;
    };
    std::string out;
    EXPECT_FALSE(CleanFrozenPage(html, context, out));
    EXPECT_EQ(lAsked, 2);
    EXPECT_GT(out.size(), 0u);
    EXPECT_LT(out.size(), html.size() / 2);
    EXPECT_EQ(out.find("onclick"), std::string::npos);
}

// A cancel during the parse of a deep page (blocks 500 levels deep, 2 MB: within the bounds,
// so the parser reads it all) comes back at once, with nothing written; the same page left to
// run is cleaned whole.
TEST(KrdFreezeCleanTest, ACancelReachesIntoTheParse) {
    std::string block;
    for (int i = 0; i < 500; ++i) {
        block += "<div>";
    }
    block += "text";
    for (int i = 0; i < 500; ++i) {
        block += "</div>";
    }
    std::string deep = "<!DOCTYPE html><title>deep</title>";
    while (deep.size() < (2u << 20)) {
        deep += block;
    }
    deep += "bottom";
    KrdFreezeCleanContext context = Context();
    // The parse asks with 0 nodes done: first before it starts, then from within.
    int lInParse = 0;
    std::chrono::steady_clock::time_point cancelled;
    context.m_Continue = [&](std::uint64_t in_lDone, std::uint64_t) {
        if (in_lDone != 0 || ++lInParse < 2) {
            return true;
        }
        cancelled = std::chrono::steady_clock::now();
        return false;
    };
    std::string out;
    const plat::Status stopped = CleanFrozenPage(deep, context, out);
    const auto lReturnMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - cancelled)
                               .count();
    EXPECT_EQ(stopped.Code(), plat::ErrorCode::Cancelled);
    EXPECT_EQ(lInParse, 2);
    EXPECT_TRUE(out.empty());
    EXPECT_LT(lReturnMs, 1000);

    context.m_Continue = {};
    ASSERT_TRUE(CleanFrozenPage(deep, context, out));
    EXPECT_NE(out.find("bottom"), std::string::npos);
}

TEST(KrdFreezeCleanTest, FindsTheCharsetAsABrowser) {
    struct Case {
        std::string m_Bytes;
        const char* m_pDeclared;
        const char* m_pCharset;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF<meta charset=iso-8859-2>", "shift_jis", "UTF-8"},
        {"<meta charset=iso-8859-2>", "ISO-2022-JP", "ISO-2022-JP"},
        {"<meta charset=\"Shift_JIS\">", "", "CP932"},
        {"<meta http-equiv=Content-Type content=\"text/html; charset=euc-kr\">", "", "CP949"},
        {"<meta charset=utf-16>", "", "UTF-8"},
        {"<p>plain", "", "WINDOWS-1252"},
        {"<p>x", "latin1", "WINDOWS-1252"},
        {"<p>x", "utf-7", ""},
        // Within the first 1024 bytes, as browsers look before they parse: a script's text
        // is read as any text, and a tag's attributes are passed over whole.
        {"<script>document.write('<meta charset=\"iso-8859-2\">')</script>", "", "ISO-8859-2"},
        {"<p title=\"<meta charset=koi8-r>\"><meta charset=iso-8859-7>", "", "ISO-8859-7"},
        {"<!-- <meta charset=koi8-r> --><meta charset=iso-8859-5>", "", "ISO-8859-5"},
        {"<meta charset=x-unknown><META CHARSET=iso-8859-2>", "", "ISO-8859-2"},
        // A "content" counts only with http-equiv="content-type".
        {"<meta http-equiv=refresh content=\"0; charset=koi8-r\"><meta charset=iso-8859-2>", "",
         "ISO-8859-2"},
        {"<meta content='text/html; charset=\"koi8-r\"' http-equiv=\"Content-Type\">", "",
         "KOI8-R"},
        // Beyond them a script holds no element.
        {"<script>" + std::string(1100, ' ') + "'<meta charset=iso-8859-2>'</script>", "",
         "WINDOWS-1252"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_Bytes);
        EXPECT_EQ(FrozenPageCharset(test.m_Bytes, test.m_pDeclared), test.m_pCharset);
    }
    EXPECT_EQ(CharsetOfContentType("text/html; Charset=\"ISO-2022-JP\""), "iso-2022-jp");
    EXPECT_EQ(CharsetOfContentType("text/html"), "");

    std::string utf8;
    ASSERT_TRUE(DecodeFrozenPage("caf\xE9", "", utf8));
    EXPECT_EQ(utf8, "caf\xC3\xA9");
    EXPECT_FALSE(DecodeFrozenPage("x", "utf-7", utf8));
    const std::string text = FrozenPageAsText("<script>\xE9</script>");
    EXPECT_EQ(Body(text), "<pre>&lt;script&gt;\xEF\xBF\xBD&lt;/script&gt;</pre>");
}

// Every label browsers know decodes, declared by the server or by the page: a byte of the
// upper half of each set read as that set's character.
TEST(KrdFreezeCleanTest, DecodesEveryLabelBrowsersKnow) {
    struct Case {
        const char* m_pLabel;
        std::string m_Bytes;
        const char* m_pUtf8;
    };
    const Case cases[] = {
        {"iso-8859-8", "\xE0", "\xD7\x90"},  // alef
        {"iso-8859-8-i", "\xE0", "\xD7\x90"},
        {"iso-8859-4", "\xA1", "\xC4\x84"},   // A with ogonek
        {"iso-8859-6", "\xC7", "\xD8\xA7"},   // alef (Arabic)
        {"iso-8859-13", "\xC0", "\xC4\x84"},  // A with ogonek
        {"ibm866", "\x80", "\xD0\x90"},       // Cyrillic A
        {"macintosh", "\x80", "\xC3\x84"},    // A with diaeresis
        {"iso8859-2", "\xA1", "\xC4\x84"},    // the alias without the hyphen
        {"iso_8859-2:1987", "\xA1", "\xC4\x84"},
        {"iso-8859-3", "\xA1", "\xC4\xA6"},  // H with stroke
        {"iso-8859-10", "\xA1", "\xC4\x84"},
        {"iso-8859-14", "\xA1", "\xE1\xB8\x82"},  // B with dot above
        {"iso-8859-16", "\xA1", "\xC4\x84"},
        {"x-mac-cyrillic", "\x80", "\xD0\x90"},
        {"koi8-ru", "\xE1", "\xD0\x90"},        // Cyrillic A
        {"ms932", "\x82\xA0", "\xE3\x81\x82"},  // hiragana a
        {"x-user-defined", "a\x80", "a\xEF\x9E\x80"},
        {"iso-2022-kr", "<p>any", "\xEF\xBF\xBD"},  // too dangerous: one replacement
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pLabel);
        std::string utf8;
        ASSERT_TRUE(DecodeFrozenPage(test.m_Bytes, test.m_pLabel, utf8));
        EXPECT_EQ(utf8, test.m_pUtf8);
        // Declared by the page itself.
        const std::string page = std::string("<meta charset=") + test.m_pLabel + ">";
        EXPECT_NE(FrozenPageCharset(page, ""), "");
    }
}

}  // namespace
