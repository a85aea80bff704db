// The tokenizer's words and positions, case by case: the break rules decide the positions
// that the index stores and that highlighting must find again.
#include "platform/fulltext/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fulltext/IndexDocument.h"

namespace {

using plat::fulltext::Tokenizer;
using plat::fulltext::Word;

// "word@position" for every word, joined by blanks.
std::string Words(std::string_view in_Text) {
    Tokenizer tokenizer(in_Text);
    Word word;
    std::string out;
    while (tokenizer.Next(word)) {
        out += (out.empty() ? "" : " ") + tokenizer.WordText(word) + "@" +
               std::to_string(word.m_lPosition);
    }
    return out;
}

TEST(TokenizerTest, WordsAndPositionsFollowTheBreakRules) {
    struct Case {
        const char* m_pText;
        const char* m_pWords;
    };
    const Case cases[] = {
        {"", ""},
        {"  \r\n ", ""},
        {"one two", "one@1 two@2"},
        // a sentence end counts one break, a second one only after other punctuation
        {"end. Next", "end@1 Next@3"},
        {"end.. Next", "end@1 Next@3"},
        {"end.). Next", "end@1 Next@4"},
        {"wait ! Next", "wait@1 Next@2"},       // white space right before it
        {"wait .5 more", "wait@1 5@3 more@4"},  // ... unless a digit follows
        // "." inside a word, hyphens and other punctuation
        {"3.5 e.g. x", "3.5@1 e.g@2 x@4"},
        {"well-known, fine", "well@1 known@2 fine@3"},
        {"don't", "don@1 t@2"},
        // empty lines: a line break after a line break with at most one blank between
        {"a\nb", "a@1 b@2"},
        {"a\n\nb", "a@1 b@3"},
        {"a\r\n\r\nb", "a@1 b@3"},
        {"a\n \nb", "a@1 b@3"},
        {"a\n  \nb", "a@1 b@2"},
        {"a\n\n\nb", "a@1 b@4"},
        // markup: skipped; a marker comment with a value counts one break
        {"<p>one</p><p>two</p>", "one@1 two@2"},
        {"one<!-- two three -->four", "one@1 four@2"},
        {"one <!keyword=Paris> two", "one@1 two@3"},
        {"one <!keyword=> two", "one@1 two@2"},
        {"one <!p12> two", "one@1 two@2"},
        {"b<b>o</b>ld", "b@1 o@2 ld@3"},
        {"a < b", "a@1 b@2"},
        {"unclosed <b", "unclosed@1"},
        // character references: a letter stays in the word, a blank separates
        {"caf&eacute; cr&egrave;me", "caf\xE9@1 cr\xE8me@2"},
        {"na&#239;ve &#x4F;K", "na\xEFve@1 OK@2"},
        {"a&nbsp;b&amp;c", "a@1 b@2 c@3"},
        {"&unknown; x", "unknown@1 x@2"},
        // a character the code page lacks: a letter of it stays in the word, written as its
        // decimal reference; a symbol separates; an ideograph or kana is a word of its own
        {"podr&#281;cznik PODR&#x118;CZNIK", "podr&#281;cznik@1 PODR&#280;CZNIK@2"},
        {"&#1075;&#1083;&#1072;&#1074;&#1072; 2", "&#1075;&#1083;&#1072;&#1074;&#1072;@1 2@2"},
        {"ab&#x4E00;cd", "ab@1 &#19968;@2 cd@3"},
        {"&#12371;&#12398;&#26412;&#12290;x", "&#12371;@1 &#12398;@2 &#26412;@3 x@4"},
        {"a&#8594;b &#65533; &#0; &#xD800;c", "a@1 b@2 c@3"},
        // a name of HTML for such a character stands for it, never for the word of its name
        {"p &rarr; q&thetasym;r &pi;", "p@1 q&#977;r@2 &#960;@3"},
        // code page 1252 letters, and signs that are no letters
        {"\xC0la \xD7 \x8Auma", "\xC0la@1 \x8Auma@2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Words(c.m_pText), c.m_pWords) << c.m_pText;
    }
}

TEST(TokenizerTest, WordsKeepTheirPlaceInTheText) {
    const std::string text = "<b>caf&eacute;</b> and more";
    Tokenizer tokenizer(text);
    Word word;
    ASSERT_TRUE(tokenizer.Next(word));
    EXPECT_EQ(text.substr(word.m_lOffset, word.m_lLength), "caf&eacute;");
    ASSERT_TRUE(tokenizer.Next(word));
    EXPECT_EQ(text.substr(word.m_lOffset, word.m_lLength), "and");
    ASSERT_TRUE(tokenizer.Next(word));
    ASSERT_FALSE(tokenizer.Next(word));
    ASSERT_FALSE(tokenizer.Next(word));  // stays at the end
}

TEST(IndexDocumentTest, TheHeadGivesZonesAndTheRestIsBody) {
    const std::string text =
        "<HTML><HEAD><keyword>XXXParisXXX;XXXRomeXXX</keyword><MEDIA>XXX6XXX</MEDIA>"
        "<odd><ST>A title</st></HEAD><BODY>Body <high>text</high></BODY></HTML>";
    const plat::fulltext::IndexDocumentParts parts = plat::fulltext::SplitIndexDocument(text);
    ASSERT_EQ(parts.m_Zones.size(), 3u);
    EXPECT_EQ(parts.m_Zones[0].m_Name, "keyword");
    EXPECT_EQ(parts.m_Zones[0].m_Content, "XXXParisXXX;XXXRomeXXX");
    EXPECT_EQ(parts.m_Zones[1].m_Name, "MEDIA");
    EXPECT_EQ(parts.m_Zones[2].m_Name, "ST");  // "<odd>" has no end: passed over
    EXPECT_EQ(parts.m_Zones[2].m_Content, "A title");
    EXPECT_EQ(parts.m_Body, "<BODY>Body <high>text</high></BODY></HTML>");
    EXPECT_EQ(plat::fulltext::MarkedValues(parts.m_Zones[0].m_Content),
              (std::vector<std::string_view>{"Paris", "Rome"}));
    EXPECT_EQ(plat::fulltext::MarkedValues("XXXXXX;XXXaXXX;XXXopen"),
              (std::vector<std::string_view>{"a"}));
    EXPECT_EQ(plat::fulltext::ElementContents(parts.m_Body, "HIGH"),
              (std::vector<std::string_view>{"text"}));
    EXPECT_EQ(
        plat::fulltext::ElementContents("<higher>x</higher><high a=1>y</high><high>z", "high"),
        (std::vector<std::string_view>{"y"}));

    const plat::fulltext::IndexDocumentParts plain =
        plat::fulltext::SplitIndexDocument("no head <HEAD> here");
    EXPECT_TRUE(plain.m_Zones.empty());
    EXPECT_EQ(plain.m_Body, "no head <HEAD> here");
}

}  // namespace
