#include "html/KruHTMLTextScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "testsupport/TestEnvironment.h"

namespace {

std::string Show(wstring_view in_Text) {
    return NarrowText(in_Text);
}

}  // namespace

TEST(DecodeCharAt, EntitiesAndPlainCharacters) {
    const struct {
        wstring_view text;
        TextPosition lIndex;
        char16_t wExpected;
        TextPosition lConsumed;
    } kCases[] = {
        {u"a", 0, u'a', 1},
        {u"a", 1, 0, 0},  // at the end
        {u"a", 9, 0, 0},
        {u"&", 0, u'&', 1},
        {u"&lsquo;", 0, 145, 7},
        {u"&nbsp", 0, 160, 5},
        {u"x&nbsp;y", 1, 160, 6},
        {u"&#65;", 0, 65, 5},
        {u"&#65", 0, 65, 4},
        {u"&#8212;", 0, 8212, 7},  // no code page conversion
        {u"&#150;", 0, 150, 6},
        {u"&#00065;", 0, 65, 8},
        {u"&foo;", 0, u'&', 1},
        {u"&ampx", 0, 38, 4},  // names match as prefixes
        {u"&notin;", 0, 172, 4},
        {u"&eth;", 0, u'&', 1},  // the table has "ieth", not "eth"
        {u"&ieth;", 0, 240, 6},
        {u"&ETH;", 0, 208, 5},
        {u"&plusmn;", 0, u'&', 1},  // the table has "plusmin"
        {u"&plusmin;", 0, 177, 9},
        {u"&times;", 0, u'&', 1},
        {u"&Yuml;&yuml;", 0, 159, 6},
        {u"&Yuml;&yuml;", 6, 255, 6},
        {u"&TRADE;&trade;&REG;&COPY;&NBSP;", 0, 153, 7},
        {u"&endash;", 0, 150, 8},
        {u"&emdash;", 0, 151, 8},
        {u"&divide;", 0, 247, 8},
        {u"&AMP;", 0, u'&', 1},  // case counts
        {u"&quot;&gt;", 6, 62, 4},
        {u"&&amp;", 0, u'&', 1},
    };
    for (const auto& c : kCases) {
        TextPosition lConsumed = 77;
        EXPECT_EQ(DecodeCharAt(c.text, c.lIndex, lConsumed), c.wExpected) << Show(c.text);
        EXPECT_EQ(lConsumed, c.lConsumed) << Show(c.text);
    }
}

// A numeric entity that names no character decodes to U+FFFD and is consumed whole; "&#"
// without digits is literal text like an unknown name. (Cutting "&#65596;" to 16 bits gave
// "<", and zero ended plain text early.)
TEST(DecodeCharAt, NumericEntitiesOutOfRangeOrZeroBecomeReplacementCharacter) {
    const struct {
        wstring_view text;
        char16_t wExpected;
        TextPosition lConsumed;
    } kCases[] = {
        {u"&#65596;", 0xFFFD, 8},  // 65536 + 60 is not "<"
        {u"&#65535;", 0xFFFF, 8},  // the largest unit
        {u"&#65536;", 0xFFFD, 8},
        {u"&#0;", 0xFFFD, 4},
        {u"&#000", 0xFFFD, 5},
        {u"&#4294967356;", 0xFFFD, 13},      // 2^32 + 60
        {u"&#99999999999999;", 0xFFFD, 17},  // more than ten digits
        {u"&#;", u'&', 1},
        {u"&#", u'&', 1},
        {u"&#x41;", u'&', 1},
    };
    for (const auto& c : kCases) {
        TextPosition lConsumed = 0;
        EXPECT_EQ(DecodeCharAt(c.text, 0, lConsumed), c.wExpected) << Show(c.text);
        EXPECT_EQ(lConsumed, c.lConsumed) << Show(c.text);
    }
}

TEST(CharacterTests, ClassesAtAPosition) {
    // Columns: hyphen, space, digit, punctuation, word, word-is-digit.
    const struct {
        wstring_view text;
        bool bHyphen, bSpace, bDigit, bPunct, bWord, bWordDigit;
    } kCases[] = {
        {u"a", false, false, false, false, true, false},
        {u"\xE9", false, false, false, false, true, false},
        {u"7", false, false, true, false, true, true},
        {u"-", true, false, false, true, false, false},
        {u"&shy;", true, false, false, true, false, false},
        {u"&trade;", false, false, false, false, true, false},  // word symbol 153
        {u"&mdash;", false, false, false, false, true, false},  // word symbol 151
        {u"\x92", false, false, false, false, true, false},     // right single quote
        {u"&ldquo;", false, false, false, true, false, false},  // punctuation symbol 147
        {u"\x8A", false, false, false, true, false, false},     // 138 counts as punctuation
        {u" ", false, true, false, false, false, false},
        {u"&nbsp;", false, true, false, false, false, false},
        {u"\t", false, true, false, false, false, false},
        {u",", false, false, false, true, false, false},
        {u"&amp;", false, false, false, true, false, false},
        {u"\xD7", false, false, false, true, false, false},     // multiplication sign
        {u"&#8212;", false, false, false, true, false, false},  // a Unicode dash is punctuation
        {u"&#8195;", false, true, false, false, false, false},  // em space
        {u"&#1633;", false, false, true, false, true, true},    // Arabic-Indic digit one
        {u"&#1488;", false, false, false, false, true, false},  // Hebrew letter
        {u"&#0;", false, false, false, true, false, false},     // U+FFFD
        {u"<", false, false, false, false, false, false},
        {u">", false, false, false, false, false, false},
    };
    for (const auto& c : kCases) {
        TextPosition lConsumed = 0;
        bool bIsDigit = true;
        EXPECT_EQ(IsHyphenAt(c.text, 0, lConsumed), c.bHyphen) << Show(c.text);
        EXPECT_EQ(IsSpaceAt(c.text, 0, lConsumed), c.bSpace) << Show(c.text);
        EXPECT_EQ(IsDigitAt(c.text, 0, lConsumed), c.bDigit) << Show(c.text);
        EXPECT_EQ(IsPunctuationAt(c.text, 0, lConsumed), c.bPunct) << Show(c.text);
        EXPECT_EQ(IsWordCharAt(c.text, 0, lConsumed, bIsDigit), c.bWord) << Show(c.text);
        EXPECT_EQ(bIsDigit, c.bWordDigit) << Show(c.text);
        EXPECT_EQ(lConsumed, c.text[0] == u'&' ? c.text.size() : 1u) << Show(c.text);
    }
    TextPosition lConsumed = 5;
    bool bIsDigit = true;
    EXPECT_FALSE(IsWordCharAt(u"ab", 2, lConsumed, bIsDigit));
    EXPECT_EQ(lConsumed, 0u);
    EXPECT_FALSE(bIsDigit);
    EXPECT_FALSE(IsSpaceAt(u"", 0, lConsumed));
    EXPECT_EQ(lConsumed, 0u);
}

TEST(SkipTagAt, TagsCommentsAndLoneAngleBrackets) {
    const struct {
        wstring_view text;
        TextPosition lFrom;
        bool bSkipped;
        TextPosition lAfter;
    } kCases[] = {
        {u"<b>x", 0, true, 3},
        {u"x<b>", 1, true, 4},
        {u"x<b>", 0, false, 0},  // not at a "<"
        {u"<a title=\"x>y\">z", 0, true, 15},
        {u"<a href=<%= u %>>z", 0, true, 17},
        {u"<!-- <b> -->x", 0, true, 12},
        {u"<!---->x", 0, true, 7},
        {u"<!-- x", 0, false, kNoPosition},  // past any end: ends every walk
        {u"<b x=1 <i>", 0, true, 7},         // cut short before the second "<"
        {u"1 < 2", 2, false, 2},             // opens no tag
        {u"<", 0, false, 0},
        {u"<b", 5, false, 5},
    };
    for (const auto& c : kCases) {
        TextPosition lPosition = c.lFrom;
        EXPECT_EQ(SkipTagAt(c.text, lPosition), c.bSkipped) << Show(c.text);
        EXPECT_EQ(lPosition, c.lAfter) << Show(c.text);
    }
}

TEST(NextWord, WalksTheVisibleWords) {
    const wstring html =
        u"<p>The <b>qu&icirc;ck</b> &ndash; brown-fox's 42 &amp; x<!-- no -->y</p>";
    std::string words;
    TextPosition lPosition = 0;
    TextPosition lEnd = 0;
    for (TextPosition lLength; (lLength = NextWord(html, lPosition, &lEnd)) != 0;) {
        words +=
            Show(html.substr(lPosition, lEnd - lPosition)) + "/" + std::to_string(lLength) + " ";
    }
    // "&ndash;" is a word symbol; "-" and "'" are punctuation; a comment joins "x" and "y" as
    // two words.
    EXPECT_EQ(words, "The/3 qu&icirc;ck/5 &ndash;/1 brown/5 fox/3 s/1 42/2 x/1 y/1 ");
    EXPECT_EQ(lEnd, html.size());  // the last call stops at the end

    // Without an end, the walk first leaves the word at the position.
    TextPosition lFrom = 5;  // inside "The"
    EXPECT_EQ(NextWord(html, lFrom, nullptr), 5u);
    EXPECT_EQ(lFrom, 10u);  // "quîck"

    // A "<" that opens no tag does not end the walk; an unclosed comment does.
    const wstring_view lone = u"1 < 2 and more";
    lEnd = 1;
    EXPECT_EQ(NextWord(lone, lPosition, &lEnd), 1u);
    EXPECT_EQ(lPosition, 4u);
    const wstring_view hidden = u"a <!-- b";
    lEnd = 1;
    EXPECT_EQ(NextWord(hidden, lPosition, &lEnd), 0u);
    lEnd = 3;
    EXPECT_EQ(NextWord(u"abc ", lPosition, &lEnd), 0u);
    EXPECT_EQ(lEnd, 4u);
}

// The visible text, appended to another string or made in place, is the same.
TEST(VisibleText, AppendedAndInPlaceAgree) {
    const struct {
        const char16_t* m_pHtml;
        const char16_t* m_pVisible;
    } cases[] = {
        {u"a<b>c</b>d", u"acd"},
        {u"1 < 2 and 3", u"1 < 2 and 3"},
        // A "<" followed by anything but a letter, "/", "!" or "?" is text, as HTML reads it.
        {u"1 < 2 and <i>3</i>", u"1 < 2 and 3"},
        {u"x<3 <=y <%z%> <-w", u"x<3 <=y <%z%> <-w"},
        {u"x&amp;y&#0;z&#;", u"x&y\ufffdz&#;"},
        {u"a<!-- c -->b<!-- open", u"ab"},
        {u"<p title=\"x>y\">z&lt;&gt;", u"z<>"},
        {u"", u""},
    };
    for (const auto& test : cases) {
        wstring appended = u"[";
        AppendVisibleText(test.m_pHtml, appended);
        EXPECT_EQ(appended, u"[" + wstring(test.m_pVisible));
        wstring inPlace = test.m_pHtml;
        KeepVisibleText(inPlace);
        EXPECT_EQ(inPlace, wstring(test.m_pVisible));
    }
}

TEST(SkipVisibleChars, CountsTagsAndCharactersAsSteps) {
    const wstring_view html = u"<b>a&amp;b</b>c";
    EXPECT_EQ(SkipVisibleChars(html, 0, 0), 0u);
    EXPECT_EQ(SkipVisibleChars(html, 1, 0), 3u);  // the tag
    EXPECT_EQ(SkipVisibleChars(html, 3, 0), 9u);  // tag, "a", "&amp;"
    EXPECT_EQ(SkipVisibleChars(html, 99, 0), html.size());
    EXPECT_EQ(SkipVisibleChars(u"1 < 2", 4, 0), 4u);  // the lone "<" is one character
    EXPECT_EQ(SkipVisibleChars(u"a<!-- x", 5, 0), kNoPosition);
}

TEST(EscapeHTMLText, EscapesTheFourCharacters) {
    EXPECT_EQ(EscapeHTMLText(u"a<b>&\"c\"'\xE9"), u"a&lt;b&gt;&amp;&quot;c&quot;'\xE9");
    EXPECT_EQ(EscapeHTMLText(u"&amp;"), u"&amp;amp;");
    EXPECT_EQ(EscapeHTMLText(u""), u"");
    EXPECT_EQ(GetCharEntity(u'<'), u"&lt;");
    EXPECT_TRUE(GetCharEntity(u'\'').empty());
}

// A book's text holds the characters beyond code page 1252 as numeric references: they stay,
// everything else escapes as EscapeHTMLText escapes it.
TEST(EscapeBookText, KeepsNumericReferencesAndEscapesTheRest) {
    const struct {
        const char16_t* m_pText;
        const char16_t* m_pEscaped;
    } cases[] = {
        {u"&#12371;&#12398; A", u"&#12371;&#12398; A"},
        {u"&#x3053;&#X3053;", u"&#x3053;&#X3053;"},
        {u"a<b>&\"c\"", u"a&lt;b&gt;&amp;&quot;c&quot;"},
        {u"&amp; &#; &#12 &#x; &#xg; & #1;",
         u"&amp;amp; &amp;#; &amp;#12 &amp;#x; &amp;#xg; &amp; #1;"},
        {u"&#169;<&#8212;>", u"&#169;&lt;&#8212;&gt;"},
        {u"", u""},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(EscapeBookText(test.m_pText), test.m_pEscaped) << NarrowText(test.m_pText);
    }
}

TEST(CompareHTMLText, ComparesVisibleTextWithPlainText) {
    const struct {
        wstring_view html;
        std::string text;
        int lExpected;
    } kCases[] = {
        {u"<b>ab</b>", "abc", -1},
        {u"A<i>b</i>", "ab", 0},
        {u"abc", "ab", 1},
        {u"Caf&eacute;", "cafe", 0},  // the visible text is folded to ASCII
        {u"Caf&eacute;", "caf\xE9", -1},
        {u"x&amp;y", "x&y", 0},
        {u"1 < 2", "1 < 2", 0},  // a lone "<" is visible text
        {u"b", "a", 1},
        {u"", "", 0},
        {u"a<!-- x", "a", 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(CompareHTMLText(c.html, c.text), c.lExpected) << Show(c.html);
    }
}

TEST(WrapTextRuns, WrapsEveryRunOutsideTags) {
    const struct {
        wstring_view html;
        wstring_view expected;
        std::uint32_t lAdded;
    } kCases[] = {
        {u"a<b>c", u"[a]<b>[c]", 4},
        {u"<p><i>x</i></p>", u"<p>[]<i>[x]</i>[]</p>[]", 8},
        {u"", u"", 0},
        {u"plain", u"[plain]", 2},
        {u"<a title=\"x\">", u"<a title=\"x\">[]", 2},
        {u"<unclosed", u"<unclosed", 0},
    };
    for (const auto& c : kCases) {
        std::uint32_t lCounter = 10;
        EXPECT_EQ(WrapTextRuns(c.html, u"[", u"]", &lCounter), c.expected) << Show(c.html);
        EXPECT_EQ(lCounter, 10 + c.lAdded) << Show(c.html);
    }
    EXPECT_EQ(WrapTextRuns(u"x", u"<em>", u"</em>", nullptr), u"<em>x</em>");
}

TEST(MakeRomanNumeral, WritesTheSystemsRomanForm) {
    const struct {
        std::uint32_t lValue;
        bool bUpper;
        std::string expected;
    } kCases[] = {{0, true, ""},         {1, true, "I"},      {3, true, "III"},
                  {4, true, "IV"},       {5, true, "V"},      {8, true, "VIII"},
                  {9, true, "IX"},       {14, false, "xiv"},  {40, true, "XL"},
                  {49, true, "XLIX"},    {50, true, "L"},     {89, true, "LXXXIX"},
                  {94, true, "XCIV"},    {400, true, "CCCC"}, {1999, true, "MCCCCCCCCCXCIX"},
                  {2024, true, "MMXXIV"}};
    for (const auto& c : kCases) {
        EXPECT_EQ(MakeRomanNumeral(c.lValue, c.bUpper), c.expected) << c.lValue;
    }
    // The text grows with the number instead of overrunning a buffer.
    const std::string big = MakeRomanNumeral(4294967295u, true);
    EXPECT_EQ(big.size(), 4294967u + 5u);
    EXPECT_EQ(big.substr(big.size() - 6), "MCCXCV");
}

namespace {

// Reads back every <p> element's text and every <a title="..."> of a code page 1252 page, and
// writes them, each followed by a zero byte, in code page 1252.
constexpr const char* kPythonReader = R"PY(
import sys
from html.parser import HTMLParser

class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.pieces = []
        self.text = None
    def handle_starttag(self, tag, attrs):
        if tag == "p":
            self.text = ""
        elif tag == "a":
            self.pieces.append(dict(attrs).get("title") or "")
    def handle_endtag(self, tag):
        if tag == "p":
            self.pieces.append(self.text)
            self.text = None
    def handle_data(self, data):
        if self.text is not None:
            self.text += data

reader = Reader()
with open(sys.argv[1], "rb") as f:
    reader.feed(f.read().decode("cp1252"))
reader.close()
with open(sys.argv[2], "wb") as f:
    for piece in reader.pieces:
        f.write(piece.encode("cp1252") + b"\0")
)PY";

}  // namespace

class EscapeHTMLTextReadBack : public quillora::testing::FileTest {};

// Texts holding <, >, &, " and code page 1252 letters, escaped and put into element content
// and into a double-quoted attribute, are read back unchanged by python3's html.parser.
TEST_F(EscapeHTMLTextReadBack, PythonHtmlParserReadsTheTextsBackUnchanged) {
    std::vector<std::string> texts = {"",
                                      "a<b",
                                      "x > y & z",
                                      "\"quoted\" & 'single'",
                                      "&amp; stays literal",
                                      "&lt;&gt;",
                                      "<script>alert(\"x\")</script>",
                                      "</p><p>",
                                      "a&b=c;",
                                      "--> <!--",
                                      "&#65; &#x41;",
                                      "Caf\xE9 \x80 \x92\x93\x94 \x9C\x8A \xFF \xC0\xDF",
                                      "<a title=\"t\">",
                                      "\" onmouseover=\"x",
                                      "&nbsp&copy"};
    // And texts drawn from the characters that matter to HTML, mixed with letters.
    const std::string alphabet = "<>&\"'=;#/!- aZ0\xE9\xC0\x80\x8A\x9C\x92\x93\xA0\xDF";
    std::uint32_t lSeed = 12345;
    for (int i = 0; i < 200; ++i) {
        std::string text;
        const int lLength = static_cast<int>(lSeed % 24);
        for (int k = 0; k < lLength; ++k) {
            lSeed = lSeed * 1103515245u + 12345u;
            text.push_back(alphabet[(lSeed >> 16) % alphabet.size()]);
        }
        lSeed = lSeed * 1103515245u + 12345u;
        texts.push_back(text);
    }

    wstring page = u"<html><body>\n";
    for (const std::string& text : texts) {
        const wstring escaped = EscapeHTMLText(WidenText(text));
        page += u"<p>" + escaped + u"</p><a title=\"" + escaped + u"\"></a>\n";
    }
    page += u"</body></html>\n";
    quillora::testing::WriteFileBytes(TempPath("page.htm"), NarrowText(page));
    quillora::testing::WriteFileBytes(TempPath("reader.py"), kPythonReader);

    const auto result = quillora::testing::RunCommand(
        {"/usr/bin/python3", TempPath("reader.py").string(), TempPath("page.htm").string(),
         TempPath("out.bin").string()});
    ASSERT_EQ(result.m_lExitCode, 0) << result.m_Output;

    const std::string out = quillora::testing::ReadFileBytes(TempPath("out.bin"));
    std::vector<std::string> pieces;
    std::size_t lStart = 0;
    for (std::size_t lZero; (lZero = out.find('\0', lStart)) != std::string::npos;) {
        pieces.push_back(out.substr(lStart, lZero - lStart));
        lStart = lZero + 1;
    }
    ASSERT_EQ(pieces.size(), 2 * texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(pieces[2 * i], texts[i]) << "as content";
        EXPECT_EQ(pieces[2 * i + 1], texts[i]) << "as attribute";
    }
}

// Many "<" that open no tag, or that break off at the next one, are read in linear time: the
// text below took close to a minute when every "<" searched the rest of the text again.
TEST(AppendVisibleText, ManyBrokenTagsAreWalkedOnce) {
    wstring html;
    wstring expected;
    for (int i = 0; i < 200000; ++i) {
        html += u"<a <%";  // "<a " opens no tag (its "<%" is never closed); "<%" is text
        expected += u"<a <%";
    }
    html += u">";
    expected += u">";
    wstring visible;
    AppendVisibleText(html, visible);
    EXPECT_EQ(visible, expected);
}
