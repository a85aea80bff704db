#include "platform/fs/CodePage.h"

#include <gtest/gtest.h>

namespace plat::fs {
namespace {

TEST(CodePageTest, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int i = 1; i < 256; ++i) {
        all.push_back(static_cast<char>(i));
    }
    std::string back;
    ASSERT_TRUE(Utf8ToCp1252(Cp1252ToUtf8(all), back));
    EXPECT_EQ(back, all);
}

TEST(CodePageTest, KnownCharacters) {
    struct Case {
        std::string m_Cp1252;
        std::string m_Utf8;
    };
    const Case cases[] = {
        {"caf\xE9", "caf\xC3\xA9"},        // e acute
        {"\x80", "\xE2\x82\xAC"},          // euro sign
        {"\x8A\x9A", "\xC5\xA0\xC5\xA1"},  // S and s with caron
        {"\x81", "\xC2\x81"},              // undefined byte: the C1 control of its number
        {"\xFF", "\xC3\xBF"},              // y diaeresis
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.m_Cp1252), c.m_Utf8);
        std::string back;
        ASSERT_TRUE(Utf8ToCp1252(c.m_Utf8, back)) << c.m_Utf8;
        EXPECT_EQ(back, c.m_Cp1252);
    }
}

TEST(CodePageTest, HostNamesWithoutCodePageFormAreReported) {
    const char* refused[] = {
        "\xD0\x96",      // Cyrillic Zhe: not in the code page
        "\xC2\x80",      // U+0080: the byte 0x80 is the euro sign, so no byte is left for it
        "\xE4\xB8\xAD",  // a CJK character
        "\xC3",          // cut UTF-8
        "\xC0\xAF",      // overlong slash
        "\xED\xA0\x80",  // a surrogate
        "\xFF",          // not UTF-8 at all
    };
    for (const char* name : refused) {
        std::string out;
        EXPECT_FALSE(Utf8ToCp1252(name, out)) << name;
        // Text that may hold anything keeps its place: one replacement per character or byte.
        const std::string lossy = Utf8ToCp1252Lossy(std::string("a") + name + "b", '?');
        EXPECT_EQ(lossy.front(), 'a') << name;
        EXPECT_EQ(lossy.back(), 'b') << name;
        EXPECT_EQ(lossy.find_first_not_of("ab?"), std::string::npos) << name;
    }
    EXPECT_EQ(Utf8ToCp1252Lossy("caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD", '?'), "caf\xE9 \x80 ?");
}

TEST(CodePageTest, LetterCaseOfCodePageLetters) {
    EXPECT_TRUE(EqualsNoCase("CAF\xC9", "caf\xE9"));  // E acute
    EXPECT_TRUE(EqualsNoCase("\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"));
    EXPECT_FALSE(EqualsNoCase("\xD7", "\xF7"));  // multiplication and division signs
    EXPECT_FALSE(EqualsNoCase("\xDF", "ss"));    // sharp s folds to nothing else
    EXPECT_FALSE(EqualsNoCase("a", "ab"));
}

TEST(CodePageTest, CompareNoCaseIsATotalStableOrder) {
    EXPECT_LT(CompareNoCase("apple", "Banana"), 0);
    EXPECT_GT(CompareNoCase("banana", "APPLE"), 0);
    EXPECT_LT(CompareNoCase("ab", "ABC"), 0);
    // Names equal without regard to case are still ordered, by their bytes.
    EXPECT_LT(CompareNoCase("ABC", "abc"), 0);
    EXPECT_GT(CompareNoCase("abc", "ABC"), 0);
    EXPECT_EQ(CompareNoCase("abc", "abc"), 0);
}

}  // namespace
}  // namespace plat::fs
