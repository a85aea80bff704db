#include "platform/fs/CodePage.h"
#include "platform/fs/Composition.h"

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

// Host names fold as their code page forms compare: for every pair of code page characters the
// folded host forms agree exactly when EqualsNoCase holds; characters beyond the code page and
// malformed bytes stay as written, so such a name never folds like a code page name.
TEST(CodePageTest, HostNamesFoldAsTheirCodePageForms) {
    std::string foldedA;
    std::string foldedB;
    for (int a = 1; a < 256; ++a) {
        FoldHostName(Cp1252ToUtf8(std::string(1, static_cast<char>(a))), foldedA);
        for (int b = 1; b < 256; ++b) {
            const std::string textA(1, static_cast<char>(a));
            const std::string textB(1, static_cast<char>(b));
            FoldHostName(Cp1252ToUtf8(textB), foldedB);
            ASSERT_EQ(foldedA == foldedB, EqualsNoCase(textA, textB)) << a << " " << b;
        }
    }
    std::string folded;
    // "ГЛАВА.HTML": the Cyrillic capitals stay, the code page's letters fold.
    FoldHostName("\xD0\x93\xD0\x9B\xD0\x90\xD0\x92\xD0\x90.HTML", folded);
    EXPECT_EQ(folded, "\xD0\x93\xD0\x9B\xD0\x90\xD0\x92\xD0\x90.html");
    // "ÉTÉ" folds; U+1F600 and malformed bytes stay.
    FoldHostName("\xC3\x89T\xC3\x89 \xF0\x9F\x98\x80 \xFF\xC3", folded);
    EXPECT_EQ(folded, "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 \xFF\xC3");
    std::string utf8;
    for (const char32_t c : {U'A', U'\u00E9', U'\u0433', U'\u7AE0', U'\U0001F600'}) {
        AppendUtf8(c, utf8);
    }
    EXPECT_EQ(utf8, "A\xC3\xA9\xD0\xB3\xE7\xAB\xA0\xF0\x9F\x98\x80");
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

// Letters given with their accents apart are composed before the text takes the code page:
// marks put in canonical order, a mark joined to its letter unless a mark of its class stands
// between them; composed text, marks without a letter and other planes stay as they are.
TEST(CompositionTest, LettersGivenWithTheirAccentsApartAreComposed) {
    const struct {
        std::u16string m_In;
        std::u16string m_Out;
    } cases[] = {
        {u"cafe\u0301", u"caf\u00E9"},
        {u"cre\u0300me bru\u0302le\u0301e", u"cr\u00E8me br\u00FBl\u00E9e"},
        {u"caf\u00E9", u"caf\u00E9"},
        {u"S\u030Cko\u0308l", u"\u0160k\u00F6l"},
        {u"a\u0302\u0323", u"\u1EAD"},  // dot below (220) joins before the circumflex (230)
        {u"a\u0301\u0301", u"\u00E1\u0301"},
        {u"\u0301e", u"\u0301e"},
        {u"x\u0301", u"x\u0301"},
        {u"\U0001F600e\u0301\U0001F600", u"\U0001F600\u00E9\U0001F600"},
        {std::u16string(1, char16_t{0xD800}) + u"e\u0301",
         std::u16string(1, char16_t{0xD800}) + u"\u00E9"},  // an unpaired surrogate
        {u"", u""},
    };
    for (const auto& test : cases) {
        std::u16string text = test.m_In;
        plat::fs::ComposeCharacters(text);
        EXPECT_EQ(text, test.m_Out);
    }
    const struct {
        const char* m_pUtf8;
        bool m_bHeld;
        const char* m_pCp1252;
    } typed[] = {
        {"cafe\xCC\x81", true, "caf\xE9"},
        {"caf\xC3\xA9", true, "caf\xE9"},
        {"S\xCC\x8C", true, "\x8A"},
        {"e\xCC\x81\xCC\x81", false, ""},  // the second accent has no letter of the code page
        {"caf\xC3", false, ""},
    };
    for (const auto& test : typed) {
        std::string out;
        EXPECT_EQ(plat::fs::ComposedUtf8ToCp1252(test.m_pUtf8, out), test.m_bHeld) << test.m_pUtf8;
        if (test.m_bHeld) {
            EXPECT_EQ(out, test.m_pCp1252);
        }
    }
}
