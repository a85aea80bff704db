// Terms stay within the engine's limit, zone names cannot shape them, and one value always
// makes one term.
#include "platform/fulltext/IndexTerms.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace plat::fulltext;

TEST(IndexTermsTest, ZoneNamesAreCheckedAndUpperCasedIntoPrefixes) {
    struct Case {
        std::string m_Zone;
        const char* m_pPrefix;
    };
    const Case cases[] = {
        {"keyword", "XKEYWORD:"},
        {"St", "XST:"},
        {"birth_Start2", "XBIRTH_START2:"},
        {"", ""},
        {"two words", ""},
        {"a:b", ""},
        {"x\xE9", ""},
        {"<script>", ""},
        {std::string(kMaxZoneName, 'z'), nullptr},
        {std::string(kMaxZoneName + 1, 'z'), ""},
    };
    for (const Case& c : cases) {
        const std::string expected =
            c.m_pPrefix != nullptr ? c.m_pPrefix : "X" + std::string(kMaxZoneName, 'Z') + ":";
        EXPECT_EQ(ZonePrefix(c.m_Zone), expected) << c.m_Zone;
        EXPECT_EQ(IsValidZoneName(c.m_Zone), !expected.empty()) << c.m_Zone;
    }
}

TEST(IndexTermsTest, WordsAreLowerCasedUtf8AndLongOnesSkipped) {
    EXPECT_EQ(WordTerm("", "Caf\xC9"), "caf\xC3\xA9");
    EXPECT_EQ(WordTerm("XST:", "\x8A\x8C"), "XST:\xC5\xA1\xC5\x93");
    const std::string fits(kMaxTermBytes - 4, 'a');
    EXPECT_EQ(WordTerm("XST:", fits).size(), kMaxTermBytes);
    EXPECT_EQ(WordTerm("XST:", fits + "a"), "");
    // Fits as bytes of the code page, not as UTF-8.
    EXPECT_EQ(WordTerm("", std::string(kMaxTermBytes / 2 + 1, '\xE9')), "");
    // A character the code page lacks, as the tokenizer writes it: its lower case in UTF-8.
    EXPECT_EQ(WordTerm("", "PODR&#280;CZNIK"),
              "podr\xC4\x99"
              "cznik");
    EXPECT_EQ(WordTerm("", "&#1043;&#1083;&#1072;&#1042;&#1040;"),
              "\xD0\xB3\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0");
    EXPECT_EQ(WordTerm("XST:", "&#12371;"), "XST:\xE3\x81\x93");
    EXPECT_EQ(WordTerm("", "&#931;&#963;"), "\xCF\x83\xCF\x83");
    // 80 such characters take 240 bytes as UTF-8: the term fits although the word is longer.
    std::string kana;
    for (int i = 0; i < 80; ++i) {
        kana += "&#12371;";
    }
    EXPECT_EQ(WordTerm("", kana).size(), 240u);
    EXPECT_EQ(KeyTerm("0000000012 7"), "Q0000000012 7");
}

TEST(IndexTermsTest, LongValuesAreHashedWithinTheLimitAndStayDistinct) {
    EXPECT_EQ(ValueTerm("keyword", "Paris Nord"), "XKEYWORD:paris nord");
    EXPECT_EQ(ValueTerm("keyword", ""), "");
    EXPECT_EQ(ValueTerm("bad name", "x"), "");

    const std::string base(300, '\xE9');  // 600 bytes as UTF-8
    const std::string a = ValueTerm("keyword", base + "a");
    const std::string b = ValueTerm("keyword", base + "b");
    EXPECT_LE(a.size(), kMaxTermBytes);
    EXPECT_LE(b.size(), kMaxTermBytes);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(0, 9), "XKEYWORD:");
    EXPECT_EQ(a[a.size() - 17], '#');
    // The cut falls on a character boundary: the text before "#" is whole UTF-8.
    const std::string cut = a.substr(9, a.size() - 9 - 17);
    EXPECT_EQ(cut.size() % 2, 0u);
    // The same value in another letter case is the same term.
    EXPECT_EQ(ValueTerm("KEYWORD", std::string(300, '\xC9') + "A"), a);
}

TEST(IndexTermsTest, DateWordsAreRecognised) {
    EXPECT_TRUE(IsDateWord("2147485647M03D15"));
    EXPECT_FALSE(IsDateWord("2147485647M3D15"));
    EXPECT_FALSE(IsDateWord("214748564xM03D15"));
    EXPECT_FALSE(IsDateWord("M03D15"));
    EXPECT_FALSE(IsDateWord("2147485647M03D15 "));
}

}  // namespace
