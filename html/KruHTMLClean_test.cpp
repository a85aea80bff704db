#include "html/KruHTMLClean.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/CodePage.h"
#include "testsupport/TestEnvironment.h"

namespace {

constexpr const char* kImages[] = {"img", "image", nullptr};
constexpr const char* kBreaks[] = {"br", nullptr};

struct TextCase {
    const char16_t* m_pInput;
    const char16_t* m_pOutput;
};

TEST(KruHTMLCleanTest, PlainText) {
    const TextCase cases[] = {
        {u"<p>One</p><p>Two&amp;three</p>", u" One Two&three"},
        {u"a<!-- note -->b", u"ab"},
        {u"x<script>var a='<b>';</script>y", u"xy"},
        {u"a<br>b", u"a b"},
        {u"a<b>b</b>c", u"abc"},
        {u"<table><tr><td>a<td>b</table>", u" a b"},
        {u"<ul><li>x<li>y</ul><dl><dt>t<dd>d</dl><hr>", u" x y t d "},
        {u"a<style>p { color: red }</style>b<STYLE>x</STYLE>c", u"abc"},
        {u"a &lt;b&gt; &quot;c&quot; &copy; &nbsp;", u"a <b> \"c\" \u00a9 \u00a0"},
        // Every form of a character gives the one character: names, decimal and hexadecimal
        // numbers, and the numbers 128 to 159 as code page 1252 reads them.
        {u"&ldquo;x&rdquo; &mdash; &#8212; &#x2014; &#151; &#X97; &#65;",
         u"\u201cx\u201d \u2014 \u2014 \u2014 \u2014 \u2014 A"},
        {u"&#x3C;a&#x3e; &hellip; &euro; &dagger; &rarr; &pi; &Omega; &apos;",
         u"<a> \u2026 \u20ac \u2020 \u2192 \u03c0 \u03a9 '"},
        // Names without ";" as the toolkit reads them; a name HTML lacks stays as written.
        {u"&copy 2024 &amp co &mdash x &emdash; &zzz;", u"\u00a9 2024 & co \u2014 x \u2014 &zzz;"},
        {u"&#x; &#xZ; &#x1F600; &#x110000; &#55296;", u"&#x; &#xZ; \ufffd \ufffd \ufffd"},
        {u"caf\u00e9 \u0093q\u0094", u"caf\u00e9 \u0093q\u0094"},
        // A "<" followed by anything but a letter, "/", "!" or "?" is text, with what follows.
        {u"1 < 2 > 3", u"1 < 2 > 3"},
        {u"a < b and c > d", u"a < b and c > d"},
        {u"x<3 and y<=4, <-arrow, <<b>z</b>", u"x<3 and y<=4, <-arrow, <z"},
        {u"a<b x=1 <i>c</i>", u"a<b x=1 c"},
        // A "<" that opens no tag is a character; the text after it stays.
        {u"1 < 2 and more", u"1 < 2 and more"},
        {u"x <", u"x <"},
        {u"a<p title=\"unclosed>b", u"a<p title=\"unclosed>b"},
        // An end tag in another case still ends the script.
        {u"a<script>x</Script>rest of the page", u"arest of the page"},
        // Zero and out-of-range references keep the text after them.
        {u"a&#0;b", u"a\ufffdb"},
        {u"a&#;b &foo; c", u"a&#;b &foo; c"},
        {u"x&#65596;y", u"x\ufffdy"},
        {u"", u""},
    };
    for (const TextCase& test : cases) {
        wstring text = test.m_pInput;
        KruHTMLClean cleaner;
        cleaner.GetPlainText(text);
        EXPECT_EQ(text, wstring(test.m_pOutput)) << WideToNarrowString(test.m_pInput);
    }
}

TEST(KruHTMLCleanTest, PlainTextKeepsZeroCharacters) {
    wstring text = u"<p>a";
    text.push_back(0);
    text += u"b</p>";
    KruHTMLClean cleaner;
    cleaner.GetPlainText(text);
    EXPECT_EQ(text, wstring(u" a\0b", 4));
}

struct CleanCase {
    const char16_t* m_pInput;
    const char* const* m_pNames;
    const char16_t* m_pOutput;
};

TEST(KruHTMLCleanTest, Clean) {
    const CleanCase cases[] = {
        {u"a<!-- note -->b", nullptr, u"a<!-- note -->b"},
        {u"a<img src=x.gif>b<b>c</b>", kImages, u"ab<b>c</b>"},
        {u"a<IMAGE src=x>b<img/>c", kImages, u"abc"},
        {u"<p>x</p><br>y", nullptr, u" x y"},
        {u"a<br>b<BR/>c<b>d</b>", kBreaks, u"a b c<b>d</b>"},
        {u"<script>if (a<b) x();</script><img src=x>", kImages, u"<script>if (a<b) x();</script>"},
        {u"<b>x</b><script>s</script>y", nullptr, u"xy"},
        {u"<!-- <img src=x> --><img src=y>", kImages, u"<!-- <img src=x> -->"},
    };
    for (const CleanCase& test : cases) {
        wstring text = test.m_pInput;
        KruHTMLClean cleaner;
        cleaner.Clean(text, test.m_pNames);
        EXPECT_EQ(text, wstring(test.m_pOutput)) << WideToNarrowString(test.m_pInput);
    }
}

// RemoveTrailingBlank takes back the space of the last blank-making tag, once.
TEST(KruHTMLCleanTest, RemoveTrailingBlank) {
    class NoBreakBlank : public KruHTMLClean {
    public:
        bool OnStartTag(const std::string& in_Name, const std::string& in_TagText) override {
            const bool bKept = KruHTMLClean::OnStartTag(in_Name, in_TagText);
            if (in_Name == "br") {
                RemoveTrailingBlank();
                RemoveTrailingBlank();
            }
            return bKept;
        }
    };
    wstring text = u"a<br>b<p>c";
    NoBreakBlank cleaner;
    cleaner.GetPlainText(text);
    EXPECT_EQ(text, u"ab c");
}

// The words of the plain text equal the visible text html5lib reads from the same page.
TEST(KruHTMLCleanTest, WordsAgreeWithHtml5lib) {
    quillora::testing::TempFolder temp;
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::directory_iterator(HTML_WELLFORMED_PAGES)) {
        pages.push_back(entry.path());
    }
    std::sort(pages.begin(), pages.end());
    ASSERT_GE(pages.size(), 3u);
    for (const auto& page : pages) {
        SCOPED_TRACE(page.filename().string());
        wstring text = NarrowToWide(quillora::testing::ReadFileBytes(page));
        KruHTMLClean cleaner;
        cleaner.GetPlainText(text);
        // Units up to 255 are code page 1252 characters; above, Unicode characters.
        std::string utf8;
        for (char16_t unit : text) {
            if (unit <= 0xFF) {
                utf8 += plat::fs::Cp1252ToUtf8(std::string(1, static_cast<char>(unit)));
            } else if (unit < 0x800) {
                utf8 += static_cast<char>(0xC0 | (unit >> 6));
                utf8 += static_cast<char>(0x80 | (unit & 0x3F));
            } else {
                utf8 += static_cast<char>(0xE0 | (unit >> 12));
                utf8 += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (unit & 0x3F));
            }
        }
        const auto plainPath = temp / "plain.txt";
        quillora::testing::WriteFileBytes(plainPath, utf8);
        const auto result = quillora::testing::RunCommand(
            {"/usr/bin/python3", HTML_PLAINTEXT_REFERENCE, page.string(), plainPath.string()});
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
    }
}

}  // namespace
