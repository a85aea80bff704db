/*
 * Pins down the limits of case folding, the first-match rule of the list lookup, and the byte
 * values that widening and narrowing must keep.
 */
#include "html/KruParseUtils.h"

#include <gtest/gtest.h>

TEST(KruParseUtils, CaseInsensitiveComparisonFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsIgnoreCase("Script", "SCRIPT"));
    EXPECT_TRUE(EqualsIgnoreCase("", ""));
    EXPECT_FALSE(EqualsIgnoreCase("script", "scrip"));
    EXPECT_FALSE(EqualsIgnoreCase("\xC9t\xE9", "\xE9t\xE9"));  // accented letters are not folded
    // "[" and "{" differ by 32, as "A" and "a" do, so folding without a letter range check would
    // make them equal.
    EXPECT_FALSE(EqualsIgnoreCase("[", "{"));
    EXPECT_TRUE(WideEqualsIgnoreCase(u"Caf\xE9", u"cAF\xE9"));
    EXPECT_FALSE(WideEqualsIgnoreCase(u"a", u"ab"));
}

TEST(KruParseUtils, NameLists) {
    const char* const kList[] = {"img", "image", "IMG", nullptr};
    int lIndex = -1;
    EXPECT_TRUE(IndexInList("Image", kList, lIndex));
    EXPECT_EQ(lIndex, 1);
    EXPECT_TRUE(IndexInList("IMG", kList, lIndex));
    EXPECT_EQ(lIndex, 0);  // the first equal entry
    // 7 is no index of this list, so finding it afterwards shows that a failed search leaves the
    // output alone; "im" fails although "img" begins with it.
    lIndex = 7;
    EXPECT_FALSE(IndexInList("im", kList, lIndex));
    EXPECT_EQ(lIndex, 7);
    EXPECT_TRUE(IsInList("img", kList));
    EXPECT_FALSE(IsInList("img", nullptr));
    const char* const kEmpty[] = {nullptr};
    EXPECT_FALSE(IsInList("", kEmpty));
}

TEST(KruParseUtils, NumbersAndConversions) {
    const std::string first = NumberText(-12);
    const std::string second = NumberText(2147483647L);
    EXPECT_EQ(first, "-12");  // a later call does not change an earlier text
    EXPECT_EQ(second, "2147483647");
    EXPECT_EQ(NumberText(0), "0");

    std::string bytes;
    // The counter is an int because an 8-bit char could not reach 256 to end the loop.
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<char>(i));
    }
    const wstring wide = NarrowToWide(bytes);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(wide[233], u'\xE9');
    EXPECT_EQ(WideToNarrowString(wide), bytes);
    EXPECT_EQ(WideToNarrowString(u"\x2019\x20AC\x4E2D"), "\x92\x80?");
}
